#pragma once
// Letter case of ASCII text. Bytes outside ASCII (UTF-8 sequences) are left
// as they are, so Japanese text passes unchanged.

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

/// One byte with A-Z lowered / a-z raised; every other byte as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// The text with A-Z lowered.
std::string AsciiLower(std::string_view text);

/// The text with a-z raised.
std::string AsciiUpper(std::string_view text);

/// The extension of a path (with its dot), lowered: "Track.GPX" gives ".gpx".
std::string LowerExtension(const std::filesystem::path& path);

}  // namespace velmora
