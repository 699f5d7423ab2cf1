#pragma once
// Writing the grid as comma- or tab-separated text.
//
// Rows 1 to the last (the title row included, the letter row left out),
// columns 1 to the last (the record numbers left out). A cell is enclosed in
// double quotes, with its own double quotes doubled, when it contains a
// space, a control character, a double quote or the delimiter; a row that is
// one empty cell is written as two double quotes. Every line ends with CR LF.

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "grid/grid.h"

namespace velmora::grid {

/// One cell as the save writes it (quoted when needed).
std::string QuoteCsvCell(std::string_view cell, char delimiter);

/// The appended form of a cell: `out` += the cell, quoted when needed.
/// Appends `cell` enclosed in double quotes, every quote inside doubled.
void AppendQuotedCell(std::string& out, std::string_view cell);

void AppendCsvCell(std::string& out, std::string_view cell, char delimiter);

/// The whole grid as UTF-8 text (the same bytes `WriteCsv` streams).
std::string CsvText(const Grid& grid, char delimiter);

/// Streams the whole grid as UTF-8 text to `out` through a fixed buffer, so
/// that no copy of the text is ever held whole. Returns the stream's state
/// after the last write (false when a write failed).
bool WriteCsv(const Grid& grid, char delimiter, std::ostream& out);

/// The same to a C stream; false when a write failed.
bool WriteCsv(const Grid& grid, char delimiter, std::FILE* out);

/// Writes the grid to `path` as UTF-8 text, replacing the file. Throws
/// TextFileError (see text_file.h) when the file cannot be written.
void WriteCsvFile(const Grid& grid, const std::string& path, char delimiter);

/// UTF-8 text as UTF-16 little-endian bytes with a byte-order mark. Invalid
/// UTF-8 becomes U+FFFD; a U+FEFF the text starts with is kept.
std::string Utf16LeWithBom(std::string_view utf8);

/// Streams the whole grid as UTF-16LE text with a byte-order mark (the bytes
/// of `Utf16LeWithBom(CsvText(grid, delimiter))`) to `sink`, block by block
/// through fixed buffers, so that neither form of the text is ever held
/// whole. An exception thrown by `sink` ends the writing.
void WriteCsvUtf16(const Grid& grid, char delimiter, const std::function<void(std::string_view)>& sink);

/// Writes the grid to `path` as UTF-16LE with a byte-order mark. Throws
/// TextFileError (see text_file.h) when the file cannot be written.
void WriteCsvFileUtf16(const Grid& grid, const std::string& path, char delimiter);

}  // namespace velmora::grid
