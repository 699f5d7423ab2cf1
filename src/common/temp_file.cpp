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

ExclusiveTempFile::ExclusiveTempFile(const std::filesystem::path& folder, std::string_view prefix,
                                     std::string_view suffix, std::string_view content) {
  std::string name = (folder / std::string(prefix)).string();
  name.append("XXXXXX").append(suffix);
  // mkstemps opens with O_CREAT | O_EXCL and mode 0600: never an existing
  // file, never through a link.
  const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0)
    throw std::runtime_error("cannot create a temporary file in " + folder.string() + " (" +
                             std::strerror(errno) + ")");
  path_ = name;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int error = errno;
      ::close(fd);
      std::error_code ec;
      std::filesystem::remove(path_, ec);
      throw std::runtime_error("cannot write " + name + " (" + std::strerror(error) + ")");
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::close(fd) != 0) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    throw std::runtime_error("cannot write " + name);
  }
}

ExclusiveTempFile::~ExclusiveTempFile() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

ExclusiveTempFolder::ExclusiveTempFolder(const std::filesystem::path& parent, std::string_view prefix) {
  std::string name = (parent / std::string(prefix)).string();
  name.append("XXXXXX");
  if (::mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder in " + parent.string() + " (" +
                             std::strerror(errno) + ")");
  path_ = name;
}

ExclusiveTempFolder::~ExclusiveTempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace velmora
