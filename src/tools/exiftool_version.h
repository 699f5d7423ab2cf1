#pragma once
// "ExifToolの更新" on this platform: the program uses the system's ExifTool
// (or one placed in the program folder), so instead of downloading a build it
// says which ExifTool and which version are in use and who updates it.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::tools {

/// The question before the check (buttons OK and Cancel).
inline constexpr std::string_view kExifToolCheckQuestion =
    "写真の位置情報を取り出すためのExifToolのバージョンを確認します。";
/// The processing notice while ExifTool is asked.
inline constexpr std::string_view kExifToolCheckNotice = "Check Exiftool.....";

/// The version ExifTool reports ("exiftool -ver"), run from an argument
/// vector in a private folder below `workFolder`; empty when it does not
/// answer within `timeLimit`.
std::string ExifToolVersion(const std::filesystem::path& program, const std::filesystem::path& workFolder,
                            std::chrono::seconds timeLimit);

/// What the user is told: the ExifTool in use with its version, and that the
/// system's package manager updates the system's ExifTool (or that a newer
/// one is placed in the program folder to replace the program folder's).
/// `program` empty: the message that none is there.
std::string ExifToolReport(const std::filesystem::path& program, const std::filesystem::path& programFolder,
                           const std::string& version);

}  // namespace velmora::tools
