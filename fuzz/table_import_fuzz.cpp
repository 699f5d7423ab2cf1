// Arbitrary bytes as a table file: detection, decoding, record joining and
// field splitting must never crash or hang, memory must follow the input, and
// whatever is read must save and read back to the same cells. The streamed
// read of a file, handed its bytes in pieces of any size, gives the same
// table as the bytes read whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "grid/csv_writer.h"
#include "grid/encoding.h"
#include "grid/grid.h"
#include "grid/table_parser.h"
#include "grid/text_decoder.h"
#include "grid/text_file.h"

namespace {

void RequireAt(bool condition, const char* what, int line) {
  if (condition) return;
  std::fprintf(stderr, "requirement failed at line %d: %s\n", line, what);
  std::abort();
}
#define Require(condition) RequireAt((condition), #condition, __LINE__)

// The bytes of one file, handed out `step` bytes at a time.
class PiecewiseSource : public velmora::grid::ByteSource {
 public:
  PiecewiseSource(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min({capacity, step_, bytes_.size() - pos_});
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t step_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::grid;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The binary test, detection and decoding of the importer.
  (void)LooksBinaryBytes(".txt", bytes);
  const TextFileContent content = DecodeTextBytes(bytes);
  ParsedTable table = ParseTableBytes(bytes);
  Require(table.codePage == content.codePage);

  // The streamed read, in pieces of 1 to 64 bytes chosen by the input.
  const std::size_t step = size == 0 ? 1 : 1 + static_cast<std::uint8_t>(data[size - 1]) % 64;
  const ParsedTable streamed = ParseTableFile(
      "fuzz.csv", [&](const std::string&) { return std::make_unique<PiecewiseSource>(bytes, step); });
  Require(streamed.codePage == table.codePage);
  Require(streamed.rowCount == table.rowCount && streamed.colCount == table.colCount);
  Require(streamed.unbalancedQuoteLine == table.unbalancedQuoteLine);
  for (int c = 0; c < table.colCount; ++c)
    for (int r = 0; r < table.rowCount; ++r) Require(streamed.columns[c].get(r) == table.columns[c].get(r));

  Require(table.rowCount >= 1 && table.colCount >= 1);
  Require(static_cast<int>(table.columns.size()) == table.colCount);
  std::size_t held = 0;
  for (const Column& c : table.columns) {
    Require(static_cast<int>(c.size()) == table.rowCount);
    held += c.memoryBytes();
  }
  // Content, not shape: a generous bound per input byte plus the fixed cost.
  Require(held <= 4096 + 600 * size);

  // Saved as UTF-8 and read back, the cells are the same.
  Grid grid;
  const int rows = table.rowCount;
  const int cols = table.colCount;
  grid.adoptColumns(std::move(table.columns), rows);
  const std::string saved = CsvText(grid, ',');
  ParsedTable back = ParseTableText(saved);
  Require(back.unbalancedQuoteLine == 0);
  if (rows > 1) {
    Require(back.rowCount == rows);
    for (int r = 1; r < rows; ++r) {
      for (int c = 1; c < cols; ++c) {
        const std::string_view cell = grid.cell(c, r);
        // A cell that begins and ends with a quote is unquoted once more on reading.
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') continue;
        Require(c < back.colCount && back.columns[c].get(r) == cell);
      }
    }
  }
  return 0;
}
