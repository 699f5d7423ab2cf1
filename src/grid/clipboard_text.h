#pragma once
// Clipboard text (as a spreadsheet copies it: cells separated by tabs, rows
// by line breaks) turned into comma-separated text for the table parser.
//
// Line breaks become CR LF, each line ending with one; a line break at the
// very end does not add an empty line. Tabs become commas. A cell that
// contains a comma, a double quote or a control character is enclosed in
// double quotes with its quotes doubled, so it stays one cell; other cells are
// copied byte for byte. A cell the spreadsheet itself quoted (it starts with a
// double quote and a closing quote is followed by a tab, a line break or the
// end) is read as one cell; line breaks inside it become one space each, as
// the parser would make of them.

#include <string>
#include <string_view>

namespace velmora::grid {

std::string ClipboardTextToCsv(std::string_view text);

}  // namespace velmora::grid
