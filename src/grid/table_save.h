#pragma once
// Saving the table as comma- or tab-separated UTF-16 text (the program's own
// save format, see csv_writer.h for the quoting).
//
// The text is written to a temporary file beside the target and renamed over
// it only when every byte has been written, so a failed save never leaves a
// half-written file in place of a good one. The text is converted and written
// through fixed buffers, so a large table is never held whole in either form.

#include <string>

#include "grid/grid.h"

namespace velmora::grid {

/// Writes rows 1 … last, columns 1 … last of `grid` to `path` as UTF-16LE
/// with a byte-order mark and CR LF line ends. Throws TextFileError naming
/// the file and the reason when it cannot; the file at `path` is then as it
/// was.
void SaveTableFile(const Grid& grid, const std::string& path, char delimiter);

/// The file-type choice of the save: "," or tab.
inline constexpr char kCommaDelimiter = ',';
inline constexpr char kTabDelimiter = '\t';

}  // namespace velmora::grid
