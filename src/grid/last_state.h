#pragma once
// The last-state file: the grid as it was at the last exit, brought back at
// the next start when the user wants it.

#include <cstdint>
#include <filesystem>

#include "grid/document.h"

namespace velmora::grid {

/// File name in the per-user folder.
inline constexpr const char* kLastStateFileName = "前回終了時の状態.csv";
/// Files of this size or larger are not loaded at start.
inline constexpr std::uintmax_t kLastStateSizeLimit = std::uintmax_t{1} << 20;

/// Whether the start should load the file: the setting is on, the file exists
/// and it is smaller than 1,048,576 bytes.
bool ShouldLoadLastState(const std::filesystem::path& file, bool reopenSettingOn);

/// Parses the file straight into the document (no row limit, no recent-files
/// entry). A file that cannot be read is skipped silently; false then.
bool LoadLastState(TableDocument& doc, const std::filesystem::path& file);

/// Writes the grid with the comma save (UTF-16 with byte-order mark). Errors
/// are reported as false and otherwise ignored: the exit goes on.
bool SaveLastState(const Grid& grid, const std::filesystem::path& file);

}  // namespace velmora::grid
