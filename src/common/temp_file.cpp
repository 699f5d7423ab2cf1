/*
 * Creates temporary files and folders with the C library's exclusive creators, and deletes them in
 * destructors. Content is written through WriteAllAndClose. A failed write removes the
 * half-written file before throwing, so a constructor that throws leaves no file behind. Removing
 * a folder removes its whole tree.
 */
#include "common/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmora {
namespace {

// Writes all of `content` to `fd` and closes it; false (errno kept) when it cannot.
bool WriteAllAndClose(int fd, std::string_view content) {
  std::size_t done = 0;
  // Loops because write may store fewer bytes than asked; EINTR retries the same chunk.
  while (done < content.size()) {
    const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of zero bytes would repeat forever, so it ends the loop and is reported as EIO.
      const int error = wrote == 0 ? EIO : errno;
      ::close(fd);
      // close may change errno, so the write's error is put back for the caller.
      errno = error;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // A failing close also counts as a failed write.
  return ::close(fd) == 0;
}

}  // namespace

ExclusiveTempFile::ExclusiveTempFile(const std::filesystem::path& folder, std::string_view prefix,
                                     std::string_view suffix, std::string_view content) {
  std::string name = (folder / std::string(prefix)).string();
  // For example, folder /tmp, prefix imp and suffix .csv give /tmp/impXXXXXX.csv; mkstemps fills
  // the six X's that stand just before the suffix length.
  name.append("XXXXXX").append(suffix);
  // mkstemps opens with O_CREAT | O_EXCL and mode 0600: never an existing
  // file, never through a link.
  const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary file in " + folder.string() + " (" +
                             std::strerror(errno) + ")");
  path_ = name;
  if (!WriteAllAndClose(fd, content)) {
    // errno is saved first because the removal and the message building may change it.
    const int error = errno;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    throw std::runtime_error("cannot write " + name + " (" + std::strerror(error) + ")");
  }
}

ExclusiveTempFile::~ExclusiveTempFile() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

void WriteNewFile(const std::filesystem::path& path, std::string_view content) {
  // O_EXCL refuses any existing name, and O_NOFOLLOW refuses a symbolic link as the last
  // component; mode 0600 applies only because the file is new.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path.string() + " (" + std::strerror(errno) + ")");
  if (!WriteAllAndClose(fd, content)) {
    const int error = errno;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw std::runtime_error("cannot write " + path.string() + " (" + std::strerror(error) + ")");
  }
}

ExclusiveTempFolder::ExclusiveTempFolder(const std::filesystem::path& parent, std::string_view prefix) {
  std::string name = (parent / std::string(prefix)).string();
  name.append("XXXXXX");
  // mkdtemp fills the X's in place, so name becomes the path of the created folder.
  if (::mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder in " + parent.string() + " (" +
                             std::strerror(errno) + ")");
  path_ = name;
}

ExclusiveTempFolder::~ExclusiveTempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a failed removal is dropped.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace velmora
