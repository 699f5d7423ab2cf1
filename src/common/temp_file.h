#pragma once
// A temporary file unique to one use: created exclusively (an existing file
// or link of that name is never opened, so a planted link cannot redirect the
// write), readable by its owner only, and removed when the object ends. Two
// runs of the program, or two imports of one run, never share one.

#include <filesystem>
#include <string_view>

namespace velmora {

class ExclusiveTempFile {
 public:
  /// Creates `folder`/`prefix` + six random characters + `suffix` and writes
  /// `content` to it. Throws std::runtime_error when it cannot.
  ExclusiveTempFile(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix,
                    std::string_view content);
  ~ExclusiveTempFile();
  ExclusiveTempFile(const ExclusiveTempFile&) = delete;
  ExclusiveTempFile& operator=(const ExclusiveTempFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace velmora
