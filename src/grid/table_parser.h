#pragma once
// Splitting table text into records and fields, the way every import ends.
//
// Lines end at CR LF, CR or LF (a line break at the very end of the text does
// not start another line). A line that ends inside a quoted field is joined
// with the next line by one space, again and again, until the quoted field
// closes; each such line or joined text is one record. Only a double quote at
// the start of a field opens one: a quote inside an unquoted field (the
// seconds mark of 35°40'10") is an ordinary character here as in the split.
// A record whose quoted field is still open at the end of the text is read
// line by line instead, its opening quote taken as an ordinary character; the
// table names the line where that record began.
//
// Records split at commas, strictly: blanks belong to the fields; a field that
// starts with a double quote runs to its closing quote (two quotes inside
// stand for one, a missing closing quote runs to the end of the record), and
// text after a closing quote up to the next comma is a field of its own; a
// comma at the end gives a final empty field, an empty record no field at
// all. A field that still begins and ends with a double quote and is longer
// than one character is unquoted once more.
//
// The result has the grid's layout: column 0 holds the record numbers, row 0
// is empty (the caller writes the letters), and every column is rowCount
// cells long. Hand it to `Grid::adoptColumns`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/column.h"
#include "grid/text_file.h"

namespace velmora::grid {

struct ParsedTable {
  std::vector<Column> columns;  ///< colCount columns of rowCount cells
  int rowCount = 1;             ///< records + 1 (row 0)
  int colCount = 1;             ///< largest field count + 1, at least 1
  int codePage = 0;             ///< code page the file was decoded with; 0 when it was not text
  std::string encodingName;     ///< status-bar name of that code page, empty when none
  /// First line (1-based) of a record whose quoted field never closed, read
  /// line by line with its opening quote as a character; 0 when none.
  std::size_t unbalancedQuoteLine = 0;
};

/// Incremental parser: feed UTF-8 text in pieces of any size (a piece may
/// end inside a line, but not inside a character), then take the table.
class TableTextParser {
 public:
  /// `expectedRows` and `reserveBudgetCells` only size the columns up front
  /// (no more than the budget of cells is reserved in total); any values work.
  explicit TableTextParser(std::size_t expectedRows = 0, std::size_t reserveBudgetCells = 0);

  void feed(std::string_view utf8);
  /// Ends the text and returns the table (code page fields left at 0/empty).
  ParsedTable finish();

  /// Where the field split stands while a line is scanned.
  enum class QuoteState : std::uint8_t { FieldStart, Unquoted, Quoted, AfterClose };

 private:
  void lineEnd(std::string_view line, QuoteState end);
  void beginPendingLine();
  void resolveUnbalanced();
  void emitRecord(std::string_view record, std::size_t literalAt = std::string_view::npos);
  // A record split at the commas found while scanning it (`commas_` holds
  // the positions in the piece of those outside quotes, `offset` the
  // line's): one without quotes, or (`quoted`) one whose every quote opens a
  // field or closes it right before a comma or the record's end, so that a
  // quoted field is "…" with no quote inside.
  void emitPlainRecord(const char* line, std::size_t size, std::size_t offset, bool quoted);
  // Counts a new record and writes its number; returns its row.
  std::size_t startRecord();
  Column& column(std::size_t index);
  void reserveTall(Column& c);

  std::vector<Column> columns_;
  std::size_t records_ = 0;
  std::size_t expected_rows_;
  std::size_t reserve_budget_;
  std::string pending_;                      // the record so far, when it spans pieces or lines
  std::vector<std::size_t> pending_starts_;  // where each line of pending_ starts
  std::size_t pending_first_line_ = 0;       // line number of pending_'s first line
  std::size_t lines_ = 0;                    // lines ended so far
  std::size_t unbalanced_line_ = 0;
  QuoteState state_ = QuoteState::FieldStart;  // of the line being scanned
  bool line_open_ = false;                     // pending_ ends inside a line
  bool join_pending_ = false;  // pending_ ended with an odd count; the next line joins with a space
  bool skip_lf_ = false;       // the last piece ended with CR
  std::vector<std::size_t> commas_;
  std::string field_scratch_;
  std::string unquote_scratch_;
};

/// The fields of one record (for tests and for callers that split single records).
std::vector<std::string> SplitRecordFields(std::string_view record);

/// Parses UTF-8 text.
ParsedTable ParseTableText(std::string_view utf8);

/// Detects, decodes and parses the bytes of a whole file. Bytes the detection
/// calls not text (or none) give the empty table with code page 0.
ParsedTable ParseTableBytes(std::string_view bytes);

/// Reads a file of any supported encoding, decodes and parses it. A file the
/// detection calls not text (or an empty file) gives the empty table with
/// code page 0. The file is read once, in blocks, and never held whole: the
/// blocks read until the encoding is settled (for a Japanese table the
/// first) wait to be decoded with the rest, which is decoded a few blocks
/// ahead of the parser. Only a file whose first 16 MiB leave the encoding
/// open (valid UTF-8 or plain ASCII so far) is surveyed to its end and read
/// a second time; a file changed in between is refused. `bytesRead`, when
/// given, receives the file's size. Throws TextFileError when the file
/// cannot be read.
ParsedTable ParseTableFile(const std::string& path, const ByteSourceOpener& open = OpenFileBytes,
                           std::uint64_t* bytesRead = nullptr);

}  // namespace velmora::grid
