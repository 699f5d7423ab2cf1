#pragma once
// Cell texts as a spreadsheet stores them.
//
// In the package's XML a text "_xHHHH_" (four hexadecimal digits) stands for
// the character U+HHHH, so a cell that holds those very characters would read
// back as another text ("_x0041_" as "A"). Its leading "_" is written as
// "_x005F_" instead, which reads back as "_".

#include <string>
#include <string_view>

namespace velmora::tools {

/// `text` with every "_" that starts "_xHHHH_" written as "_x005F_".
std::string EscapeXlsxText(std::string_view text);

}  // namespace velmora::tools
