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

/// A folder unique to one run of an external program or one download:
/// created exclusively with mode 0700 (mkdtemp: never an existing folder,
/// never through a link) and removed with everything in it when the object
/// ends.
class ExclusiveTempFolder {
 public:
  /// Creates `parent`/`prefix` + six random characters. Throws
  /// std::runtime_error when it cannot.
  ExclusiveTempFolder(const std::filesystem::path& parent, std::string_view prefix);
  ~ExclusiveTempFolder();
  ExclusiveTempFolder(const ExclusiveTempFolder&) = delete;
  ExclusiveTempFolder& operator=(const ExclusiveTempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace velmora
