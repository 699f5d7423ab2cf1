#include "grid/table_parser.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "grid/encoding.h"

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
template <class Emit>
void ForEachField(std::string_view record, std::string& scratch, std::string& unquoteScratch, Emit&& emit) {
  const std::size_t n = record.size();
  std::size_t p = 0;
  while (p < n) {
    std::string_view field;
    if (record[p] == '"') {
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

// Index of the next CR, LF, double quote or comma at or after `j`, or `n`.
inline std::size_t NextSpecial(const char* p, std::size_t j, std::size_t n) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  while (j + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, comma)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return j + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    j += 16;
  }
#endif
  while (j < n) {
    const char c = p[j];
    if (c == '\n' || c == '\r' || c == '"' || c == ',') return j;
    ++j;
  }
  return n;
}

std::size_t EstimateLineBreaks(std::string_view text) {
  return static_cast<std::size_t>(
      std::max(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r')));
}

}  // namespace

TableTextParser::TableTextParser(std::size_t expectedRows, std::size_t reserveBudgetCells)
    : expected_rows_(expectedRows), reserve_budget_(reserveBudgetCells) {
  column(0).push_back(std::string_view(""));  // row 0 of the record-number column
}

Column& TableTextParser::column(std::size_t index) {
  while (columns_.size() <= index) {
    Column c;
    const std::size_t want = expected_rows_ + 1;
    if (want <= reserve_budget_) {
      c.reserveForBulkFill(want);
      reserve_budget_ -= want;
    }
    columns_.push_back(std::move(c));
  }
  return columns_[index];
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

void TableTextParser::emitRecord(std::string_view record) {
  const std::size_t row = startRecord();
  std::size_t k = 0;
  ForEachField(record, field_scratch_, unquote_scratch_, [&](std::string_view field) {
    ++k;
    Column& c = k < columns_.size() ? columns_[k] : column(k);
    if (c.size() < row) c.resize(row);
    c.push_back(field);
  });
}

void TableTextParser::lineEnd(std::string_view line, std::size_t quotes) {
  if (!line_open_ && !join_pending_) {
    if (quotes % 2 == 0) {
      emitRecord(line);
      return;
    }
    pending_.assign(line);
    quotes_ = quotes;
    join_pending_ = true;
    return;
  }
  if (join_pending_) {
    pending_.push_back(' ');
    join_pending_ = false;
  }
  pending_.append(line);
  quotes_ += quotes;
  line_open_ = false;
  if (quotes_ % 2 == 0) {
    emitRecord(pending_);
    pending_.clear();
    quotes_ = 0;
  } else {
    join_pending_ = true;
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
  while (i < n) {
    // One pass over the line: its end, its quotes and its commas.
    commas_.clear();
    std::size_t quotes = 0;
    std::size_t j = i;
    while (true) {
      j = NextSpecial(p, j, n);
      if (j == n) break;
      const char c = p[j];
      if (c == ',') {
        commas_.push_back(j);
      } else if (c == '"') {
        ++quotes;
      } else {
        break;  // CR or LF
      }
      ++j;
    }
    if (j == n) {  // the line goes on in the next piece
      if (join_pending_) {
        pending_.push_back(' ');
        join_pending_ = false;
      }
      pending_.append(p + i, n - i);
      quotes_ += quotes;
      line_open_ = true;
      return;
    }
    if (quotes == 0 && !line_open_ && !join_pending_)
      emitPlainRecord(p + i, j - i, i);
    else
      lineEnd(std::string_view(p + i, j - i), quotes);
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

void TableTextParser::emitPlainRecord(const char* line, std::size_t size, std::size_t offset) {
  const std::size_t row = startRecord();
  if (size == 0) return;  // an empty record has no fields
  std::size_t start = 0;
  std::size_t k = 0;
  auto put = [&](std::size_t end) {
    ++k;
    Column& c = k < columns_.size() ? columns_[k] : column(k);
    if (c.size() < row) c.resize(row);
    c.push_back(std::string_view(line + start, end - start));
  };
  for (const std::size_t comma : commas_) {
    put(comma - offset);
    start = comma - offset + 1;
  }
  put(size);
}

ParsedTable TableTextParser::finish() {
  if (line_open_) lineEnd(std::string_view(""), 0);
  if (join_pending_) {  // quotes that never balance: the joined text is the last record
    join_pending_ = false;
    emitRecord(pending_);
  }
  pending_.clear();
  pending_.shrink_to_fit();
  ParsedTable table;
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
  TableTextParser parser(rows, utf8.size() + rows + 1024);
  parser.feed(utf8);
  return parser.finish();
}

ParsedTable ParseTableFile(const std::string& path, const ByteSourceOpener& open) {
  const TextFileSurvey survey = SurveyTextFile(path, open);
  if (survey.codePage <= 0) return ParseTableText({});
  const int code_page = DecodingCodePage(survey.codePage);
  const std::size_t rows = static_cast<std::size_t>(survey.lineBreaks) + 1;
  TableTextParser parser(rows, static_cast<std::size_t>(survey.bytes) + rows + 1024);
  DecodeTextFile(
      path, code_page, [&](std::string_view piece) { parser.feed(piece); }, open);
  ParsedTable table = parser.finish();
  table.codePage = code_page;
  table.encodingName = EncodingDisplayName(code_page);
  return table;
}

}  // namespace velmora::grid
