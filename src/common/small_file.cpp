/*
 * Reads a whole file through one descriptor. The descriptor is opened without blocking, checked
 * with fstat to be a regular file within maxBytes, switched back to blocking and then read to its
 * end. A missing file gives the default result, with Outcome Missing and no bytes. Every other
 * failure returns Refused, with the message built by Refused.
 */
#include "common/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

SmallFileRead Refused(const std::filesystem::path& file, const std::string& why) {
  SmallFileRead read;
  read.outcome = SmallFileRead::Outcome::Refused;
  read.problem = file.string() + " を読めません (" + why + ")";
  return read;
}

// Closes the descriptor on every return path, the early refusals included.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

SmallFileRead ReadSmallRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  // Opened without waiting (a FIFO would block until a writer came), then
  // checked on the descriptor, so the file read is the file checked.
  const Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (in.fd < 0) {
    // Only ENOENT counts as missing; a permission error or any other open error is a refusal.
    if (errno == ENOENT) return {};
    return Refused(file, std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return Refused(file, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Refused(file, "通常のファイルではありません");
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
    return Refused(file, std::to_string(st.st_size) + " バイトは大きすぎます (上限 " +
                             std::to_string(maxBytes) + " バイト)");
  const int flags = ::fcntl(in.fd, F_GETFL);
  // Blocking is restored only when F_GETFL succeeds.
  if (flags >= 0) ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK);
  SmallFileRead read;
  // A file that fstat reported as 100 bytes gets a 101-byte buffer, so if the file has grown, the
  // loop fills all 101 bytes and used goes past the stated size.
  read.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more: a file that grew is seen
  std::size_t used = 0;
  while (used < read.bytes.size()) {
    const ssize_t got = ::read(in.fd, read.bytes.data() + used, read.bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Refused(file, std::strerror(errno));
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  // Growth is tolerated up to maxBytes; only content beyond the bound is refused. A file that
  // shrank is read as shorter.
  if (used > maxBytes) return Refused(file, "上限 " + std::to_string(maxBytes) + " バイトを超えました");
  read.bytes.resize(used);
  read.outcome = SmallFileRead::Outcome::Read;
  return read;
}

}  // namespace velmora
