#pragma once
// The folder a verb writes several files into (`geojson -o DIR`): made when
// missing, as `mkdir -p` makes it, and tried once before anything is
// written, so that a folder that cannot take the files is told in one line
// with the reason instead of file by file.

#include <filesystem>
#include <string>

namespace velmora::cli {

/// Makes `folder` (and its missing parents) and checks that a file can be
/// created in it (a probe file, removed at once). "" when it can take the
/// files; else the reason for the user, naming the folder.
std::string PrepareOutputFolder(const std::filesystem::path& folder);

}  // namespace velmora::cli
