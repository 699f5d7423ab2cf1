#pragma once
// Writing a file so that it is replaced whole or not at all.
//
// The new content goes to a temporary file created exclusively beside the
// file it replaces (same folder, so the rename stays on one file system);
// `commit` flushes and closes it and only then renames it over the target.
// Until then the old file stays as it was: a failed write (full disk, quota,
// a file size limit), an exception or the end of the program leaves the old
// file and removes the temporary one. Two writers of one file each replace
// it whole; the last rename wins.
//
// A target that is a symbolic link is followed: the file the link points to
// is replaced and the link stays. A replaced file keeps its permission bits;
// a new one gets 0666 less the umask. A target that exists but is neither a
// regular file nor a folder (a device such as /dev/null, a FIFO, a terminal)
// is written directly, as there is nothing to replace.

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

class FileReplaceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileReplacement {
 public:
  /// Opens the temporary file for `target`. Throws FileReplaceError ("cannot
  /// write TARGET: reason") when it cannot, e.g. when `target` is a folder.
  explicit FileReplacement(const std::filesystem::path& target);
  /// Removes the temporary file unless `commit` succeeded.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  /// Where to write (unbuffered is the caller's choice).
  std::FILE* stream() const { return file_; }
  /// The file that `commit` replaces (a link's target).
  const std::filesystem::path& target() const { return target_; }

  /// Flushes and closes the temporary file, then renames it over the target.
  /// Throws FileReplaceError naming the file and the reason (the old file
  /// untouched) when a write, the flush, the close or the rename failed.
  void commit();

 private:
  [[noreturn]] void fail(int error) const;

  std::filesystem::path named_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;  ///< empty when writing directly
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

/// Writes `bytes` as the whole new content of `target` through a
/// FileReplacement (the rules above). Throws FileReplaceError naming the file
/// and the reason; the old file is then untouched.
void ReplaceFileWith(const std::filesystem::path& target, std::string_view bytes);

/// The file a path finally names: symbolic links followed (also a last one
/// that points nowhere yet). Throws FileReplaceError for a loop of links.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

}  // namespace velmora
