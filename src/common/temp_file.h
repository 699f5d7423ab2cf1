#pragma once
// Temporary files and folders unique to one use.
//
// A temporary file is created exclusively (an existing file or link of that
// name is never opened, so a planted link cannot redirect the write),
// readable by its owner only, and removed when the object ends. Two runs of
// the program, or two imports of one run, never share one.
//
// A folder of one run holds the exchange files of one run of an external
// program: made exclusively (mode 0700), its files created there
// exclusively (WriteNewFile), and removed with everything in it when the run
// ends, so that two runs at once never read each other's files.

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

/// Creates `path`, which must not exist yet (never an existing file, never
/// through a link), owner-only, and writes `content`. Throws
/// std::runtime_error naming the file and the reason when it cannot.
void WriteNewFile(const std::filesystem::path& path, std::string_view content);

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
