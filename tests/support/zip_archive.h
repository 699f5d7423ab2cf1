#pragma once
// ZIP archives made in a test, for the archive checks of the first-run repair
// and the self-update. Link libzip.

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testsupport {

/// A ZIP archive of (entry name, content) pairs, made in `scratch`; a name
/// ending in "/" is a folder. `unixModes` gives entries a Unix file type
/// (0120000 a link, 0020000 a character device).
inline std::string MakeZip(const std::filesystem::path& scratch,
                           const std::vector<std::pair<std::string, std::string>>& entries,
                           const std::map<std::string, unsigned>& unixModes = {}) {
  const std::filesystem::path file = scratch / "made.zip";
  std::filesystem::remove(file);
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    if (name.back() == '/') {
      zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (const auto mode = unixModes.find(name); mode != unixModes.end())
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       (mode->second | 0777u) << 16);
  }
  zip_close(zip);
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace velmora::testsupport
