#pragma once
// The GeoJSON texts and map pages as files: UTF-8 with a byte-order mark and
// CR LF line ends, written whole through `FileReplacement` (a temporary file
// beside the target, renamed over it after a complete write; a link at the
// target stays and its target is replaced).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "maps/text_out.h"

namespace velmora::maps {

/// Writes the text `write` makes into `file`, handing it over in blocks (the
/// text is never held whole). "\n" becomes "\r\n"; a "\r\n" already there
/// stays. Returns the reason when the file could not be written (the old
/// file is then untouched), empty on success.
std::string WriteWorkingFile(const std::filesystem::path& file, const std::function<void(TextOut&)>& write);

}  // namespace velmora::maps
