#pragma once
// XDG_RUNTIME_DIR pointed at a folder of one test (made owner-only), the old
// value put back when the object ends: where the private per-user folder
// goes when the program folder's cannot be used.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora::testsupport {

class RuntimeFolderFor {
 public:
  explicit RuntimeFolderFor(const std::filesystem::path& folder) {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR")) old_ = v;
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  ~RuntimeFolderFor() {
    old_ ? ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
  }
  RuntimeFolderFor(const RuntimeFolderFor&) = delete;
  RuntimeFolderFor& operator=(const RuntimeFolderFor&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace velmora::testsupport
