/*
 * Replaces a file whole through a temporary file created beside it. The FileReplacement
 * constructor resolves links, creates the temporary file exclusively and opens a stream on it. The
 * caller writes to stream(); commit then flushes, closes and renames the temporary file over the
 * target. The destructor closes an open stream and removes an uncommitted temporary file. A target
 * that exists but is neither a regular file nor a folder is opened directly, with no temporary
 * file. ReplaceFileWith runs this sequence for one byte string.
 */
#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace velmora {
namespace fs = std::filesystem;

fs::path FollowLinks(const fs::path& path) {
  fs::path current = path;
  // A chain of more than 40 links is treated as a loop. The walk stops at the first path that is
  // not a link or cannot be lstat'ed, so a dangling link yields its not-yet-existing end. A
  // relative link is resolved against the folder of the link itself: "/a/l" pointing to "../b"
  // gives "/a/../b".
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    const fs::path to = fs::read_symlink(current, ec);
    if (ec) return current;
    current = to.is_absolute() ? to : current.parent_path() / to;
  }
  throw FileReplaceError("cannot write " + path.string() + ": too many levels of symbolic links");
}

FileReplacement::FileReplacement(const fs::path& target) : named_(target) {
  struct stat st {};
  // stat follows links, so a link to a folder or a device is judged by what it points to.
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    throw FileReplaceError("cannot write " + target.string() + ": it is a folder");
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe: nothing to replace, written as it is.
    target_ = target;
    file_ = std::fopen(target.c_str(), "wb");
    if (file_ == nullptr) fail(errno);
    return;
  }
  target_ = FollowLinks(target);
  std::random_device random;
  // A bare file name has an empty parent, so the temporary file goes into the current folder.
  const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // Names look like ".<name>.tmp<n>" with n below 10^8. Only EEXIST leads to another try, at
    // most 100 in all. O_NOFOLLOW refuses a link lying under the temporary name.
    temporary_ = folder / ("." + target_.filename().string() + ".tmp" + std::to_string(random() % 100000000));
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    temporary_.clear();
    fail(error);
  }
  // Applied after creation so the new file takes the replaced file's mode exactly, not 0666 less
  // the umask. A failure here is ignored.
  if (exists) (void)::fchmod(fd, st.st_mode & 07777);  // the replaced file's permissions
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    ::close(fd);
    fail(error);
  }
}

FileReplacement::~FileReplacement() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temporary_.empty()) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
}

void FileReplacement::fail(int error) const {
  throw FileReplaceError("cannot write " + named_.string() + ": " +
                         (error != 0 ? std::strerror(error) : "write error"));
}

void FileReplacement::commit() {
  if (file_ == nullptr) fail(EBADF);
  const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  // errno is saved right after each call because fclose may change it. The stream is closed and
  // file_ cleared even when the flush failed, so the destructor never closes it again.
  const int flushError = errno;
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  if (!flushed) fail(flushError);
  if (!closed) fail(closeError);
  // The rename goes to target_, the path after following links, so a link at the named path stays
  // a link. Direct writes have no temporary file and nothing to rename.
  if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  committed_ = true;
}

void ReplaceFileWith(const fs::path& target, std::string_view bytes) {
  FileReplacement file(target);
  // Empty `bytes` skips fwrite, and commit still replaces the file with an empty one.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
    throw FileReplaceError("cannot write " + target.string() + ": " + std::strerror(errno));
  file.commit();
}

}  // namespace velmora
