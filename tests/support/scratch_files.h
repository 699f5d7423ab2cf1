#pragma once
// Files a test makes for itself (a model, a stand-in program: a shell
// script), in a folder of their own below the temporary folder that is
// removed with the object, so no run leaves anything behind.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::testsupport {

class ScratchFiles {
 public:
  /// A new folder "<tag>_<process>_<n>" below the temporary folder.
  explicit ScratchFiles(const std::string& tag) {
    static int made = 0;
    folder_ = std::filesystem::temp_directory_path() /
              (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
    std::filesystem::create_directories(folder_);
  }
  ~ScratchFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  /// Writes `text` as file `name` (owner-only, executable).
  std::filesystem::path file(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = folder_ / name;
    std::ofstream(file, std::ios::binary) << text;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
  }
  /// A shell script `name` running `body`.
  std::filesystem::path script(const std::string& name, const std::string& body) const {
    return file(name, "#!/bin/sh\n" + body);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace velmora::testsupport
