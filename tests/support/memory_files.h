#pragma once
// Text files held in memory, for the settings code's file seam: every read
// and write goes to a map; `failWrites` makes every write fail.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/ini_file.h"

namespace velmora::testsupport {

struct MemoryFiles {
  std::map<std::string, std::string> files;
  bool failWrites = false;
  int writes = 0;  ///< writes attempted

  TextFileAccess access() {
    TextFileAccess a;
    a.read = [this](const std::filesystem::path& p) -> std::optional<std::string> {
      auto it = files.find(p.string());
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    a.write = [this](const std::filesystem::path& p, std::string_view text) {
      ++writes;
      if (failWrites) return false;
      files[p.string()] = std::string(text);
      return true;
    };
    return a;
  }
};

}  // namespace velmora::testsupport
