#pragma once
// Letter case of ASCII text. Bytes outside ASCII (UTF-8 sequences) are left
// as they are, so Japanese text passes unchanged.

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

/// The text with A-Z lowered.
std::string AsciiLower(std::string_view text);

/// The extension of a path (with its dot), lowered: "Track.GPX" gives ".gpx".
std::string LowerExtension(const std::filesystem::path& path);

}  // namespace velmora
