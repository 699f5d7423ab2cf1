#include "grid/csv_writer.h"

#include <cstdint>
#include <cstdio>

#include "grid/text_decoder.h"
#include "grid/text_file.h"

namespace velmora::grid {
namespace {

bool NeedsQuotes(std::string_view cell, char delimiter) {
  for (const char ch : cell) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b <= 0x20 || b == 0x7F || ch == '"' || ch == delimiter) return true;
  }
  return false;
}

}  // namespace

void AppendQuotedCell(std::string& out, std::string_view cell) {
  out.push_back('"');
  for (const char ch : cell) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

void AppendCsvCell(std::string& out, std::string_view cell, char delimiter) {
  if (NeedsQuotes(cell, delimiter))
    AppendQuotedCell(out, cell);
  else
    out.append(cell);
}

std::string QuoteCsvCell(std::string_view cell, char delimiter) {
  std::string out;
  AppendCsvCell(out, cell, delimiter);
  return out;
}

std::string CsvText(const Grid& grid, char delimiter) {
  std::string out;
  for (int row = 1; row < grid.rowCount(); ++row) {
    if (grid.colCount() == 2 && grid.cell(1, row).empty()) {
      out.append("\"\"");
    } else {
      for (int col = 1; col < grid.colCount(); ++col) {
        if (col > 1) out.push_back(delimiter);
        AppendCsvCell(out, grid.cell(col, row), delimiter);
      }
    }
    out.append("\r\n");
  }
  return out;
}

std::string Utf16LeWithBom(std::string_view utf8) {
  // Decode through the UTF-8 decoder so that bad bytes become U+FFFD.
  const std::string clean = DecodeText(65001, utf8);
  std::string out;
  out.reserve(2 + clean.size() * 2);
  auto put_unit = [&](char16_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  put_unit(0xFEFF);
  const auto* b = reinterpret_cast<const std::uint8_t*>(clean.data());
  const std::size_t n = clean.size();
  std::size_t i = 0;
  while (i < n) {
    char32_t cp;
    if (b[i] < 0x80) {
      cp = b[i];
      i += 1;
    } else if (b[i] < 0xE0) {
      cp = (b[i] & 0x1Fu) << 6 | (b[i + 1] & 0x3Fu);
      i += 2;
    } else if (b[i] < 0xF0) {
      cp = (b[i] & 0x0Fu) << 12 | (b[i + 1] & 0x3Fu) << 6 | (b[i + 2] & 0x3Fu);
      i += 3;
    } else {
      cp = (b[i] & 0x07u) << 18 | (b[i + 1] & 0x3Fu) << 12 | (b[i + 2] & 0x3Fu) << 6 | (b[i + 3] & 0x3Fu);
      i += 4;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put_unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put_unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put_unit(static_cast<char16_t>(cp));
    }
  }
  return out;
}

void WriteCsvFileUtf16(const Grid& grid, const std::string& path, char delimiter) {
  const std::string bytes = Utf16LeWithBom(CsvText(grid, delimiter));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw TextFileError("cannot write file: " + path, path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw TextFileError("cannot write file: " + path, path);
}

}  // namespace velmora::grid
