#include "grid/table_parser.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "grid/encoding.h"
#include "grid/ordered_chunks.h"
#include "grid/text_decoder.h"

namespace velmora::grid {
namespace {

// A field that begins and ends with a double quote (and is longer than one
// character) loses its outer quotes; two quotes inside become one.
std::string_view UnquoteOnceMore(std::string_view field, std::string& scratch) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return field;
  const std::string_view inner = field.substr(1, field.size() - 2);
  if (inner.find("\"\"") == std::string_view::npos) return inner;
  scratch.clear();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    scratch.push_back(inner[i]);
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return scratch;
}

// Calls `emit` with each field of `record`.
// A double quote at `literalAt` is an ordinary character even where it would
// open a quoted field.
template <class Emit>
void ForEachField(std::string_view record, std::string& scratch, std::string& unquoteScratch, Emit&& emit,
                  std::size_t literalAt = std::string_view::npos) {
  const std::size_t n = record.size();
  std::size_t p = 0;
  while (p < n) {
    std::string_view field;
    if (record[p] == '"' && p != literalAt) {
      std::size_t start = p + 1;
      std::size_t close = record.find('"', start);
      if (close == std::string_view::npos) {
        field = record.substr(start);
        p = n;
      } else if (close + 1 < n && record[close + 1] == '"') {
        scratch.clear();
        while (true) {
          scratch.append(record.substr(start, close - start));
          if (close + 1 < n && record[close + 1] == '"') {
            scratch.push_back('"');
            start = close + 2;
            close = record.find('"', start);
            if (close == std::string_view::npos) {
              scratch.append(record.substr(start));
              p = n;
              break;
            }
          } else {
            p = close + 1;
            break;
          }
        }
        field = scratch;
      } else {
        field = record.substr(start, close - start);
        p = close + 1;
      }
    } else {
      std::size_t comma = record.find(',', p);
      if (comma == std::string_view::npos) comma = n;
      field = record.substr(p, comma - p);
      p = comma;
    }
    emit(UnquoteOnceMore(field, unquoteScratch));
    if (p < n && record[p] == ',') {
      ++p;
      if (p == n) emit(std::string_view(""));
    }
  }
}

// Where the field split stands after a character, for deciding whether a
// line ends inside a quoted field (and so joins with the next line). A double
// quote opens a field only at the field's start; one inside an unquoted field
// is an ordinary character.
using QuoteState = TableTextParser::QuoteState;

inline QuoteState AfterOrdinary(QuoteState s) {
  return s == QuoteState::FieldStart || s == QuoteState::AfterClose ? QuoteState::Unquoted : s;
}
inline QuoteState AfterComma(QuoteState s) { return s == QuoteState::Quoted ? s : QuoteState::FieldStart; }
inline QuoteState AfterQuote(QuoteState s) {
  switch (s) {
    case QuoteState::FieldStart:
    case QuoteState::AfterClose:
      return QuoteState::Quoted;
    case QuoteState::Quoted:
      return QuoteState::AfterClose;
    case QuoteState::Unquoted:
      break;
  }
  return s;
}

struct LineScan {
  QuoteState end = QuoteState::FieldStart;
  std::size_t lastOpen = std::string_view::npos;  // the quote that opened the field still open at the end
};

LineScan ScanLine(std::string_view line, QuoteState start) {
  LineScan scan;
  QuoteState s = start;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      const QuoteState next = AfterQuote(s);
      if (next == QuoteState::Quoted && s == QuoteState::FieldStart) scan.lastOpen = i;
      s = next;
    } else if (c == ',') {
      s = AfterComma(s);
    } else {
      s = AfterOrdinary(s);
    }
  }
  scan.end = s;
  return scan;
}

// The CR, LF, double quotes and commas of a text, found 64 bytes at a time:
// one pass of compares over a block marks all of them in a word, and the
// following searches in that block read the word. The searches of one text
// go forward.
class SpecialFinder {
 public:
  SpecialFinder(const char* p, std::size_t n) : p_(p), n_(n) {}

  // Index of the next special byte at or after `j`, or n.
  std::size_t next(std::size_t j) {
    while (j < n_) {
      if (j < base_ || j - base_ >= 64) load(j & ~std::size_t{63});
      const std::uint64_t ahead = bits_ >> (j - base_);
      if (ahead != 0) return j + static_cast<std::size_t>(std::countr_zero(ahead));
      j = base_ + 64;
    }
    return n_;
  }

 private:
  static bool isSpecial(char c) { return c == '\n' || c == '\r' || c == '"' || c == ','; }

  void load(std::size_t base) {
    base_ = base;
    bits_ = 0;
#if defined(__SSE2__)
    if (n_ - base >= 64) {
      const __m128i lf = _mm_set1_epi8('\n');
      const __m128i cr = _mm_set1_epi8('\r');
      const __m128i quote = _mm_set1_epi8('"');
      const __m128i comma = _mm_set1_epi8(',');
      for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + base + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, comma)));
        bits_ |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * k);
      }
      return;
    }
#endif
    const std::size_t count = std::min<std::size_t>(64, n_ - base);
    for (std::size_t k = 0; k < count; ++k)
      if (isSpecial(p_[base + k])) bits_ |= std::uint64_t{1} << k;
  }

  const char* p_;
  std::size_t n_;
  std::size_t base_ = SIZE_MAX;  // no block loaded
  std::uint64_t bits_ = 0;
};

std::size_t EstimateLineBreaks(std::string_view text) {
  std::uint64_t lf = 0;
  std::uint64_t cr = 0;
  CountLineBreakBytes(text, lf, cr);
  return static_cast<std::size_t>(std::max(lf, cr));
}

// A parser sized for a text of `bytes` bytes and about `lineBreaks` lines.
TableTextParser SizedParser(std::uint64_t bytes, std::uint64_t lineBreaks) {
  const auto rows = static_cast<std::size_t>(lineBreaks) + 1;
  return TableTextParser(rows, static_cast<std::size_t>(bytes / 2) + rows + 1024);
}

}  // namespace

TableTextParser::TableTextParser(std::size_t expectedRows, std::size_t reserveBudgetCells)
    : expected_rows_(expectedRows), reserve_budget_(reserveBudgetCells) {
  column(0).push_back(std::string_view(""));  // row 0 of the record-number column
}

Column& TableTextParser::column(std::size_t index) {
  while (columns_.size() <= index) {
    columns_.emplace_back();
    if (columns_.size() == 1) reserveTall(columns_.back());  // the record numbers
  }
  return columns_[index];
}

void TableTextParser::reserveTall(Column& c) {
  // Sized up front only once a column reaches the second record: a column
  // that only the first line fills (a wide header) stays small.
  const std::size_t want = expected_rows_ + 1;
  if (want <= reserve_budget_) {
    c.reserveForBulkFill(want);
    reserve_budget_ -= want;
  }
}

std::size_t TableTextParser::startRecord() {
  if (records_ >= static_cast<std::size_t>(std::numeric_limits<int>::max() - 1))
    throw std::length_error("too many records for the grid");
  const std::size_t row = ++records_;
  char number[24];
  const auto written = std::to_chars(number, number + sizeof number, row);
  columns_[0].push_back(std::string_view(number, static_cast<std::size_t>(written.ptr - number)));
  return row;
}

void TableTextParser::emitRecord(std::string_view record, std::size_t literalAt) {
  const std::size_t row = startRecord();
  std::size_t k = 0;
  ForEachField(
      record, field_scratch_, unquote_scratch_,
      [&](std::string_view field) {
        ++k;
        Column& c = k < columns_.size() ? columns_[k] : column(k);
        if (row == 2) reserveTall(c);
        if (c.size() < row) c.resize(row);
        c.push_back(field);
      },
      literalAt);
}

void TableTextParser::beginPendingLine() {
  if (pending_starts_.empty()) pending_first_line_ = lines_ + 1;
  if (join_pending_) {
    pending_.push_back(' ');
    join_pending_ = false;
  }
  pending_starts_.push_back(pending_.size());
}

void TableTextParser::lineEnd(std::string_view line, QuoteState end) {
  if (!line_open_ && !join_pending_ && end != QuoteState::Quoted) {
    ++lines_;
    emitRecord(line);
    return;
  }
  if (!line_open_) beginPendingLine();
  ++lines_;
  pending_.append(line);
  line_open_ = false;
  if (end != QuoteState::Quoted) {
    emitRecord(pending_);
    pending_.clear();
    pending_starts_.clear();
  } else {
    join_pending_ = true;
  }
}

void TableTextParser::resolveUnbalanced() {
  // The lines of the record that never closed, read again one by one: a
  // record that opens a quote and finds no closing one before the end takes
  // its opening quote as an ordinary character and ends with its line.
  std::vector<std::string_view> lines;
  for (std::size_t k = 0; k < pending_starts_.size(); ++k) {
    const std::size_t start = pending_starts_[k];
    const std::size_t end = k + 1 < pending_starts_.size() ? pending_starts_[k + 1] - 1 : pending_.size();
    lines.emplace_back(pending_.data() + start, end - start);
  }
  const std::size_t m = lines.size();
  // closeAt[k]: the first line at or after k that leaves a quoted field, m when none does.
  std::vector<std::size_t> closeAt(m + 1, m);
  for (std::size_t k = m; k-- > 0;)
    closeAt[k] = ScanLine(lines[k], QuoteState::Quoted).end != QuoteState::Quoted ? k : closeAt[k + 1];
  std::string joined;
  std::size_t k = 0;
  while (k < m) {
    const LineScan fresh = ScanLine(lines[k], QuoteState::FieldStart);
    if (fresh.end != QuoteState::Quoted) {
      emitRecord(lines[k]);
      ++k;
      continue;
    }
    const std::size_t close = k + 1 < m ? closeAt[k + 1] : m;
    if (close < m) {
      joined.assign(lines[k]);
      for (std::size_t j = k + 1; j <= close; ++j) joined.append(" ").append(lines[j]);
      emitRecord(joined);
      k = close + 1;
      continue;
    }
    if (unbalanced_line_ == 0) unbalanced_line_ = pending_first_line_ + k;
    emitRecord(lines[k], fresh.lastOpen);
    ++k;
  }
}

void TableTextParser::feed(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  if (skip_lf_ && n > 0) {
    if (p[0] == '\n') i = 1;
    skip_lf_ = false;
  }
  SpecialFinder specials(p, n);
  while (i < n) {
    // One pass over the line: its end, its quotes and the commas that
    // separate its fields. `irregular`: a quote that neither opens a field
    // nor closes one right before a comma or the line's end.
    commas_.clear();
    std::size_t quotes = 0;
    bool irregular = false;
    std::size_t j = i;
    // The state in a local while the line is scanned (a member would be
    // stored and reloaded at every special byte).
    QuoteState state = line_open_ ? state_ : join_pending_ ? QuoteState::Quoted : QuoteState::FieldStart;
    while (true) {
      const std::size_t special = specials.next(j);
      if (special > j) {
        irregular = irregular || state == QuoteState::AfterClose;
        state = AfterOrdinary(state);
      }
      j = special;
      if (j == n) break;
      const char c = p[j];
      if (c == ',') {
        if (state != QuoteState::Quoted) commas_.push_back(j);
        state = AfterComma(state);
      } else if (c == '"') {
        ++quotes;
        irregular = irregular || state == QuoteState::Unquoted || state == QuoteState::AfterClose;
        state = AfterQuote(state);
      } else {
        break;  // CR or LF
      }
      ++j;
    }
    state_ = state;
    if (j == n) {  // the line goes on in the next piece
      if (!line_open_) beginPendingLine();
      pending_.append(p + i, n - i);
      line_open_ = true;
      return;
    }
    if (!line_open_ && !join_pending_ && (quotes == 0 || (!irregular && state_ != QuoteState::Quoted))) {
      ++lines_;
      emitPlainRecord(p + i, j - i, i, quotes != 0);
    } else {
      lineEnd(std::string_view(p + i, j - i), state_);
    }
    if (p[j] == '\r') {
      if (j + 1 < n) {
        if (p[j + 1] == '\n') ++j;
      } else {
        skip_lf_ = true;
      }
    }
    i = j + 1;
  }
}

void TableTextParser::emitPlainRecord(const char* line, std::size_t size, std::size_t offset, bool quoted) {
  const std::size_t row = startRecord();
  if (size == 0) return;  // an empty record has no fields
  std::size_t start = 0;
  std::size_t k = 0;
  auto put = [&](std::size_t end) {
    ++k;
    Column& c = k < columns_.size() ? columns_[k] : column(k);
    if (row == 2) reserveTall(c);
    if (c.size() < row) c.resize(row);
    // A field that starts with a quote is "…" whole, with no quote inside.
    if (quoted && end > start && line[start] == '"')
      c.push_back(std::string_view(line + start + 1, end - start - 2));
    else
      c.push_back(std::string_view(line + start, end - start));
  };
  for (const std::size_t comma : commas_) {
    put(comma - offset);
    start = comma - offset + 1;
  }
  put(size);
}

ParsedTable TableTextParser::finish() {
  if (line_open_) lineEnd(std::string_view(""), state_);
  if (join_pending_) {
    join_pending_ = false;
    resolveUnbalanced();
  }
  pending_.clear();
  pending_.shrink_to_fit();
  pending_starts_.clear();
  ParsedTable table;
  table.unbalancedQuoteLine = unbalanced_line_;
  table.rowCount = static_cast<int>(records_ + 1);
  table.colCount = static_cast<int>(columns_.size());
  for (auto& c : columns_) c.resize(records_ + 1);
  table.columns = std::move(columns_);
  columns_.clear();
  return table;
}

std::vector<std::string> SplitRecordFields(std::string_view record) {
  std::vector<std::string> fields;
  std::string scratch;
  std::string unquote_scratch;
  ForEachField(record, scratch, unquote_scratch, [&](std::string_view f) { fields.emplace_back(f); });
  return fields;
}

ParsedTable ParseTableText(std::string_view utf8) {
  const std::size_t rows = EstimateLineBreaks(utf8) + 1;
  TableTextParser parser(rows, utf8.size() / 2 + rows + 1024);
  parser.feed(utf8);
  return parser.finish();
}

ParsedTable ParseTableBytes(std::string_view bytes) {
  const int detected = DetectFileCodePage(bytes);
  if (detected <= 0) return ParseTableText({});
  const int code_page = DecodingCodePage(detected);
  TableTextParser parser = SizedParser(bytes.size(), EstimateLineBreaks(bytes));
  auto decoder = MakeTextDecoder(code_page);
  for (std::size_t at = 0; at < bytes.size(); at += kReadChunkBytes) {
    const std::string_view piece = decoder->decodeView(bytes.substr(at, kReadChunkBytes));
    if (!piece.empty()) parser.feed(piece);
  }
  std::string tail;
  decoder->finish(tail);
  if (!tail.empty()) parser.feed(tail);
  ParsedTable table = parser.finish();
  table.codePage = code_page;
  table.encodingName = EncodingDisplayName(code_page);
  return table;
}

namespace {

// What the read holds of a file while its encoding is not settled; a file
// still open past it (valid UTF-8 or plain ASCII so far) is surveyed to its
// end and then read a second time, so that it is never held whole.
constexpr std::size_t kHeldBytesLimit = std::size_t{16} << 20;
// Decoded pieces (of about one read each) waiting for the parser at most.
constexpr std::size_t kPiecesDecodedAhead = 4;

// Reads into `block` until it is full or the file ends; the bytes read.
std::size_t ReadBlock(ByteSource& source, std::string& block) {
  std::size_t got = 0;
  while (got < block.size()) {
    const std::size_t n = source.read(block.data() + got, block.size() - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// The file's first blocks, read until its encoding is settled, the file
// ends or the held bytes reach kHeldBytesLimit.
struct FileHead {
  std::vector<std::string> blocks;
  std::uint64_t bytes = 0;
  std::uint64_t lf = 0;
  std::uint64_t cr = 0;
  bool ended = false;  // the blocks are the whole file
  std::optional<int> settled;
};

FileHead ReadHead(ByteSource& source, CodePageDetector& detector) {
  FileHead head;
  while (!head.settled && head.bytes < kHeldBytesLimit) {
    std::string block(kReadChunkBytes, '\0');
    const std::size_t got = ReadBlock(source, block);
    block.resize(got);
    head.bytes += got;
    detector.feed(block);
    CountLineBreakBytes(block, head.lf, head.cr);
    if (got > 0) head.blocks.push_back(std::move(block));
    head.ended = got < kReadChunkBytes;
    if (head.ended) break;
    head.settled = detector.settled();
  }
  return head;
}

// Decodes the held blocks and then the rest of `source` (unless the blocks
// are the whole file), handing the text to `parser`: on a thread of its own,
// a few pieces ahead of the parser (see `MakePiecesAhead`).
void DecodeInto(TableTextParser& parser, int codePage, FileHead& head, ByteSource& source,
                std::uint64_t& bytes) {
  auto decoder = MakeTextDecoder(codePage);
  const auto decodeAll = [&](const PutPiece& put) {
    std::string piece;
    const auto decode = [&](std::string_view chunk) {
      decoder->decode(chunk, piece);
      if (!piece.empty()) put(piece);
    };
    for (std::string& block : head.blocks) {
      decode(block);
      block = std::string();
    }
    if (!head.ended) {
      std::string block(kReadChunkBytes, '\0');
      while (const std::size_t got = ReadBlock(source, block)) {
        bytes += got;
        decode(std::string_view(block.data(), got));
        if (got < block.size()) break;
      }
    }
    decoder->finish(piece);
    if (!piece.empty()) put(piece);
  };
  MakePiecesAhead(kPiecesDecodedAhead, decodeAll, [&parser](std::string_view piece) { parser.feed(piece); });
}

// The rest of a file whose encoding the held bytes did not settle: surveyed
// to its end, then decoded from a second read, which must find the same file.
ParsedTable ParseUnsettledFile(const std::string& path, const ByteSourceOpener& open, ByteSource& source,
                               CodePageDetector& detector, FileHead& head, std::uint64_t& bytes) {
  head.blocks.clear();
  std::string block(kReadChunkBytes, '\0');
  while (const std::size_t got = ReadBlock(source, block)) {
    bytes += got;
    const std::string_view chunk(block.data(), got);
    detector.feed(chunk);
    CountLineBreakBytes(chunk, head.lf, head.cr);
    if (got < block.size()) break;
  }
  const int detected = detector.finish();
  if (detected <= 0) return ParseTableText({});
  const int code_page = DecodingCodePage(detected);
  TableTextParser parser = SizedParser(bytes, std::max(head.lf, head.cr));
  const std::string identity = source.identity();
  bool same = true;
  DecodeTextFile(
      path, code_page, [&parser](std::string_view piece) { parser.feed(piece); },
      [&](const std::string& p) {
        std::unique_ptr<ByteSource> again = open(p);
        if (again) same = again->identity() == identity;
        return again;
      });
  if (!same) throw TextFileError("the file changed while it was read: " + path, path);
  ParsedTable table = parser.finish();
  table.codePage = code_page;
  table.encodingName = EncodingDisplayName(code_page);
  return table;
}

}  // namespace

ParsedTable ParseTableFile(const std::string& path, const ByteSourceOpener& open, std::uint64_t* bytesRead) {
  // One read of the file: the blocks read until the encoding is settled
  // (for a Japanese table, the first) are held, then decoded and parsed,
  // and the rest is decoded and parsed as it is read.
  const std::unique_ptr<ByteSource> source = open(path);
  if (!source) throw TextFileError("cannot open file: " + path, path);
  CodePageDetector detector;
  FileHead head = ReadHead(*source, detector);
  std::uint64_t bytes = head.bytes;
  if (!head.ended && !head.settled) {
    ParsedTable table = ParseUnsettledFile(path, open, *source, detector, head, bytes);
    if (bytesRead != nullptr) *bytesRead = bytes;
    return table;
  }
  const int detected = head.ended ? detector.finish() : *head.settled;
  if (detected <= 0) {
    if (bytesRead != nullptr) *bytesRead = std::max<std::uint64_t>(bytes, source->sizeHint());
    return ParseTableText({});
  }
  const int code_page = DecodingCodePage(detected);
  // The lines of the held bytes stand for the whole file's (its size as
  // opened), with an eighth more room: the estimate only sizes the columns.
  std::uint64_t lines = std::max(head.lf, head.cr);
  const std::uint64_t size = std::max<std::uint64_t>(head.bytes, source->sizeHint());
  if (!head.ended && head.bytes > 0) lines = lines * size / head.bytes + lines * size / head.bytes / 8 + 16;
  TableTextParser parser = SizedParser(size, lines);
  DecodeInto(parser, code_page, head, *source, bytes);
  if (bytesRead != nullptr) *bytesRead = bytes;
  ParsedTable table = parser.finish();
  table.codePage = code_page;
  table.encodingName = EncodingDisplayName(code_page);
  return table;
}

}  // namespace velmora::grid
