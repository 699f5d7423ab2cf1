#include "grid/csv_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "common/replace_file.h"
#include "grid/ordered_chunks.h"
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
  // Whether the cell holds a double quote (which quoting doubles).
  bool hasQuote(std::string_view cell) const {
    const char* p = cell.data();
    std::size_t n = cell.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (hasZero(word ^ quote_)) return true;
    }
    for (; n > 0; ++p, --n)
      if (*p == '"') return true;
    return false;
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
template <typename Flush, std::size_t Capacity = std::size_t{1} << 18>
class CsvStream {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  explicit CsvStream(Flush flush) : buffer_(new char[kCapacity]), flush_(std::move(flush)) {}

  // Most cells are short: those are copied in a few word moves (reading
  // nothing past the text) rather than through a call.
  static void copy(char* to, const char* from, std::size_t n) {
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      std::uint64_t a;
      std::uint64_t b;
      std::memcpy(&a, from, 8);
      std::memcpy(&b, from + n - 8, 8);
      std::memcpy(to, &a, 8);
      std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
      std::uint32_t a;
      std::uint32_t b;
      std::memcpy(&a, from, 4);
      std::memcpy(&b, from + n - 4, 4);
      std::memcpy(to, &a, 4);
      std::memcpy(to + n - 4, &b, 4);
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
  }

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
    copy(buffer_.get() + used_, text.data(), text.size());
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

  // Room for `bytes` more at the end of the buffer, drained first when
  // needed: false when they would not fit even then.
  bool makeRoom(std::size_t bytes) {
    if (bytes <= kCapacity - used_) return true;
    drain();
    return bytes <= kCapacity;
  }
  // Writing without checks into room made by `makeRoom`: `end()` is where
  // the next byte goes, `advanceTo` takes what was written up to there.
  char* end() { return buffer_.get() + used_; }
  void advanceTo(char* w) { used_ = static_cast<std::size_t>(w - buffer_.get()); }

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  Flush flush_;
};

// Rows `firstRow` … `endRow` - 1, columns 1 … last, through `stream`. The
// cells are fetched a block of rows at a time, one call per column, and
// written row by row.
template <typename Stream>
void StreamRows(const Grid& grid, char delimiter, int firstRow, int endRow, Stream& stream) {
  const QuoteBytes quoting(delimiter);
  const int cols = grid.colCount();
  if (cols < 2) {
    for (int row = firstRow; row < endRow; ++row) stream.put("\r\n");
    stream.drain();
    return;
  }
  const auto fields = static_cast<std::size_t>(cols - 1);
  // A block of cells stays well inside the first-level cache, and the fields
  // lie a cache line more than a multiple of 4 KiB apart: at exactly 4 KiB
  // the same cell of every field would compete for one cache set.
  const std::size_t block = std::clamp<std::size_t>((std::size_t{1} << 12) / fields, 1, 64);
  const std::size_t stride = block + 4;
  std::vector<const Column*> columns(fields);
  for (std::size_t f = 0; f < fields; ++f) columns[f] = &grid.column(static_cast<int>(f) + 1);
  std::vector<std::string_view> cells(fields * stride);  // cells[f * stride + k]: field f of row first + k
  for (int first = firstRow; first < endRow;) {
    const std::size_t count = std::min(block, static_cast<std::size_t>(endRow - first));
    for (std::size_t f = 0; f < fields; ++f)
      columns[f]->getRange(static_cast<std::size_t>(first), count, cells.data() + f * stride);
    for (std::size_t k = 0; k < count; ++k) {
      // Most rows fit the buffer whole even if every cell were quoted with
      // all its characters doubled: those are written without a check per
      // piece.
      std::size_t worst = 2 * fields + 2;  // delimiters, the line end and "" of a lone empty cell
      for (std::size_t f = 0; f < fields; ++f) worst += 2 * cells[f * stride + k].size() + 2;
      if (stream.makeRoom(worst)) {
        // The cells through a pointer of their own: one read from the vector
        // would be repeated after every byte written.
        const std::string_view* const row = cells.data() + k;
        char* w = stream.end();
        if (fields == 1 && row[0].empty()) {
          *w++ = '"';
          *w++ = '"';
        } else {
          for (std::size_t f = 0; f < fields; ++f) {
            if (f > 0) *w++ = delimiter;
            const std::string_view cell = row[f * stride];
            if (!quoting.needsQuotes(cell)) {
              Stream::copy(w, cell.data(), cell.size());
              w += cell.size();
              continue;
            }
            *w++ = '"';
            if (!quoting.hasQuote(cell)) {
              Stream::copy(w, cell.data(), cell.size());
              w += cell.size();
            } else {
              for (const char ch : cell) {
                *w++ = ch;
                if (ch == '"') *w++ = '"';  // doubled
              }
            }
            *w++ = '"';
          }
        }
        *w++ = '\r';
        *w++ = '\n';
        stream.advanceTo(w);
        continue;
      }
      if (fields == 1 && cells[k].empty()) {
        stream.put("\"\"");
      } else {
        for (std::size_t f = 0; f < fields; ++f) {
          if (f > 0) stream.put(delimiter);
          const std::string_view cell = cells[f * stride + k];
          if (quoting.needsQuotes(cell))
            stream.putQuoted(cell);
          else
            stream.put(cell);
        }
      }
      stream.put("\r\n");
    }
    first += static_cast<int>(count);
  }
  stream.drain();
}

// Rows 1 … last, columns 1 … last, through `stream`.
template <typename Stream>
void StreamGrid(const Grid& grid, char delimiter, Stream& stream) {
  StreamRows(grid, delimiter, 1, grid.rowCount(), stream);
}

// Rows a chunk of a large grid holds when it is written on several threads.
// Small, so that the chunks made ahead hold little memory.
constexpr int kRowsPerChunk = 2048;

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
  auto write = [out](std::string_view block) {
    return block.empty() || std::fwrite(block.data(), 1, block.size(), out) == block.size();
  };
  const int records = grid.rowCount() - 1;
  const unsigned cores = std::thread::hardware_concurrency();
  if (records < 2 * kRowsPerChunk || cores < 2) {
    bool written = true;
    CsvStream stream([&](std::string_view block) { written = written && write(block); });
    StreamGrid(grid, delimiter, stream);
    return written;
  }
  // A large grid: chunks of rows are made on two threads while this one
  // writes the chunks before them.
  const auto chunks = static_cast<std::size_t>((records + kRowsPerChunk - 1) / kRowsPerChunk);
  return MakeChunksInOrder(
      chunks, 2, 3,
      [&](std::size_t i, std::string& text) {
        const int first = 1 + static_cast<int>(i) * kRowsPerChunk;
        const int end = std::min(grid.rowCount(), first + kRowsPerChunk);
        auto append = [&text](std::string_view block) { text.append(block); };
        CsvStream<decltype(append), std::size_t{1} << 15> stream(append);
        StreamRows(grid, delimiter, first, end, stream);
      },
      write);
}

void WriteCsvFile(const Grid& grid, const std::string& path, char delimiter) {
  try {
    FileReplacement file(path);
    std::setvbuf(file.stream(), nullptr, _IONBF, 0);  // the writer has its own buffer
    if (!WriteCsv(grid, delimiter, file.stream()))
      throw TextFileError("cannot write file: " + path + " (" + std::strerror(errno) + ")", path);
    file.commit();
  } catch (const FileReplaceError& e) {
    throw TextFileError(e.what(), path);
  }
}

namespace {

// UTF-8 text arriving in pieces (cut anywhere, even inside a character) as
// UTF-16LE bytes, through a buffer that is reused. Bytes that are not UTF-8
// become U+FFFD, as the UTF-8 decoder replaces them; a U+FEFF at the start of
// the text is a character of the text, not a byte-order mark.
class Utf16Converter {
 public:
  Utf16Converter() : decoder_(MakeTextDecoder(65001)) {
    (void)decoder_->decodeView("\n");  // past the start, where a mark would be dropped
  }

  // The UTF-16LE bytes of the next piece; valid until the next call.
  std::string_view convert(std::string_view utf8) { return widen(decoder_->decodeView(utf8)); }
  // The bytes of a character the last piece left incomplete (as U+FFFD).
  std::string_view finish() {
    std::string rest;
    decoder_->finish(rest);
    return widen(rest);
  }

 private:
  // `text` is well-formed UTF-8 (the decoder's output).
  std::string_view widen(std::string_view text) {
    if (capacity_ < 2 * text.size()) {
      capacity_ = 2 * text.size();
      out_ = std::make_unique<char[]>(capacity_);
    }
    const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    char* w = out_.get();
    auto put_unit = [&w](char16_t u) {
      *w++ = static_cast<char>(u & 0xFF);
      *w++ = static_cast<char>(u >> 8);
    };
    std::size_t i = 0;
    while (i < n) {
      if (b[i] < 0x80) {
        // A run of ASCII, eight bytes at a time where it can.
        while (i + 8 <= n) {
          std::uint64_t word;
          std::memcpy(&word, b + i, 8);
          if ((word & 0x8080808080808080ULL) != 0) break;
          for (int k = 0; k < 8; ++k) {
            *w++ = static_cast<char>(b[i + k]);
            *w++ = '\0';
          }
          i += 8;
        }
        while (i < n && b[i] < 0x80) put_unit(b[i++]);
        continue;
      }
      char32_t cp;
      if (b[i] < 0xE0) {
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
    return {out_.get(), static_cast<std::size_t>(w - out_.get())};
  }

  std::unique_ptr<TextDecoder> decoder_;
  std::unique_ptr<char[]> out_;
  std::size_t capacity_ = 0;
};

}  // namespace

std::string Utf16LeWithBom(std::string_view utf8) {
  Utf16Converter converter;
  std::string out("\xFF\xFE");
  out.append(converter.convert(utf8));
  out.append(converter.finish());
  return out;
}

void WriteCsvUtf16(const Grid& grid, char delimiter, const std::function<void(std::string_view)>& sink) {
  Utf16Converter converter;
  sink("\xFF\xFE");
  CsvStream stream([&](std::string_view block) {
    const std::string_view utf16 = converter.convert(block);
    if (!utf16.empty()) sink(utf16);
  });
  StreamGrid(grid, delimiter, stream);
  const std::string_view rest = converter.finish();
  if (!rest.empty()) sink(rest);
}

void WriteCsvFileUtf16(const Grid& grid, const std::string& path, char delimiter) {
  try {
    FileReplacement file(path);
    std::setvbuf(file.stream(), nullptr, _IONBF, 0);  // the writer has its own buffers
    WriteCsvUtf16(grid, delimiter, [&](std::string_view bytes) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        throw TextFileError("cannot write file: " + path + " (" + std::strerror(errno) + ")", path);
    });
    file.commit();
  } catch (const FileReplaceError& e) {
    throw TextFileError(e.what(), path);
  }
}

}  // namespace velmora::grid
