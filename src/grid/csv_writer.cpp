#include "grid/csv_writer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <utility>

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

// The bytes that make a cell quoted: control characters and the blank
// (0x00-0x20), DEL, the double quote and the delimiter. Eight bytes are tested
// at once; a word that may hold one is looked at byte by byte.
class QuoteBytes {
 public:
  explicit QuoteBytes(char delimiter)
      : quote_(kOnes * '"'), delimiter_(kOnes * static_cast<std::uint8_t>(delimiter)) {
    for (int b = 0; b <= 0x20; ++b) special_[static_cast<std::size_t>(b)] = true;
    special_[0x7F] = true;
    special_[static_cast<std::uint8_t>('"')] = true;
    special_[static_cast<std::uint8_t>(delimiter)] = true;
  }
  bool needsQuotes(std::string_view cell) const {
    const char* p = cell.data();
    std::size_t n = cell.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (mayHoldSpecial(word) && anySpecial(p, 8)) return true;
    }
    return anySpecial(p, n);
  }

 private:
  static constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  static constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  // Some byte below 0x21 (a byte with the high bit never counts).
  static bool hasBelow21(std::uint64_t x) { return ((x - kOnes * 0x21) & ~x & kHighs) != 0; }
  static bool hasZero(std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; }
  bool mayHoldSpecial(std::uint64_t x) const {
    return hasBelow21(x) || hasZero(x ^ (kOnes * 0x7F)) || hasZero(x ^ quote_) || hasZero(x ^ delimiter_);
  }
  bool anySpecial(const char* p, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i)
      if (special_[static_cast<std::uint8_t>(p[i])]) return true;
    return false;
  }

  std::uint64_t quote_;
  std::uint64_t delimiter_;
  std::array<bool, 256> special_{};
};

// A fixed buffer in front of a destination that takes whole blocks. A cell
// goes in with one copy when it needs no quotes; `Flush` receives the bytes
// whenever the buffer is full and once at the end.
template <typename Flush>
class CsvStream {
 public:
  static constexpr std::size_t kCapacity = std::size_t{1} << 18;

  explicit CsvStream(Flush flush) : buffer_(new char[kCapacity]), flush_(std::move(flush)) {}

  void put(char c) {
    if (used_ == kCapacity) drain();
    buffer_[used_++] = c;
  }
  void put(std::string_view text) {
    if (text.empty()) return;  // an empty view may have no data pointer at all
    if (text.size() > kCapacity - used_) {
      drain();
      if (text.size() >= kCapacity) {  // larger than the buffer: straight through
        flush_(text);
        return;
      }
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void putQuoted(std::string_view cell) {
    put('"');
    std::size_t from = 0;
    for (std::size_t q = cell.find('"'); q != std::string_view::npos; q = cell.find('"', q + 1)) {
      put(cell.substr(from, q + 1 - from));  // up to and with the quote,
      put('"');                              // which is doubled
      from = q + 1;
    }
    put(cell.substr(from));
    put('"');
  }
  void drain() {
    if (used_ > 0) flush_(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  Flush flush_;
};

// Rows 1 … last, columns 1 … last, through `stream`.
template <typename Stream>
void StreamGrid(const Grid& grid, char delimiter, Stream& stream) {
  const QuoteBytes quoting(delimiter);
  const int cols = grid.colCount();
  for (int row = 1; row < grid.rowCount(); ++row) {
    if (cols == 2 && grid.cell(1, row).empty()) {
      stream.put("\"\"");
    } else {
      for (int col = 1; col < cols; ++col) {
        if (col > 1) stream.put(delimiter);
        const std::string_view cell = grid.cell(col, row);
        if (quoting.needsQuotes(cell))
          stream.putQuoted(cell);
        else
          stream.put(cell);
      }
    }
    stream.put("\r\n");
  }
  stream.drain();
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
  CsvStream stream([&out](std::string_view block) { out.append(block); });
  StreamGrid(grid, delimiter, stream);
  return out;
}

bool WriteCsv(const Grid& grid, char delimiter, std::ostream& out) {
  CsvStream stream([&out](std::string_view block) {
    if (out) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  });
  StreamGrid(grid, delimiter, stream);
  return static_cast<bool>(out);
}

bool WriteCsv(const Grid& grid, char delimiter, std::FILE* out) {
  bool written = true;
  CsvStream stream([&](std::string_view block) {
    if (written) written = std::fwrite(block.data(), 1, block.size(), out) == block.size();
  });
  StreamGrid(grid, delimiter, stream);
  return written;
}

void WriteCsvFile(const Grid& grid, const std::string& path, char delimiter) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw TextFileError("cannot write file: " + path, path);
  std::setvbuf(file, nullptr, _IONBF, 0);  // the writer has its own buffer
  const bool written = WriteCsv(grid, delimiter, file);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw TextFileError("cannot write file: " + path, path);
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
