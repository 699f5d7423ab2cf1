/*
 * Makes the output folder with its parents, then proves it writable by creating and removing a
 * probe file. Returns an empty string on success, else a message naming the folder.
 */
#include "cli/output_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmora::cli {

std::string PrepareOutputFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    return folder.string() + " はフォルダではありません";
  if (fs::create_directories(folder, ec); ec)
    return "フォルダを作れません: " + folder.string() + " (" + ec.message() + ")";
  // mkstemp rewrites the trailing XXXXXX in place, so it needs this writable copy.
  std::string probe = (folder / ".velmora-write-check-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return folder.string() + " に書き込めません (" + std::strerror(errno) + ")";
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

}  // namespace velmora::cli
