#pragma once
// One column of text cells, stored compactly.
//
// A cell is 16 bytes: texts of up to 15 bytes are kept inline, longer ones
// live in append-only text blocks. A column filled in bulk whose texts are
// mostly short (record numbers, codes, flags) takes a narrow form of 8-byte
// cells holding up to 7 bytes inline; its few longer texts (a header, an odd
// value) are kept aside with their rows, and it turns into the usual form
// once they are more than a quarter of its cells or an edit asks for it.
// Empty cells cost next to nothing: a dense
// column stores its cells up to the last one written (the rest read as
// empty), and a column whose texts are few and far apart switches to a
// sparse form that stores only its non-empty cells with their rows. Either
// way a column holds memory in proportion to its texts, not to its size, so
// a ragged or wide table costs what its content needs. Text blocks start
// small and grow. Blocks are never changed once written and
// are shared between copies of a column, so copying a column (an undo
// snapshot) costs its cell array, not its text. A column in use by the grid is
// mutable; a column held by a snapshot is shared as `const`, and the grid
// copies it before the first write (copy on write).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velmora::grid {

class Column {
 public:
  Column() = default;
  explicit Column(std::size_t rows);
  /// A copy shares the text blocks; it appends new texts to blocks of its own.
  Column(const Column& other);
  Column& operator=(const Column& other);
  Column(Column&&) noexcept = default;
  Column& operator=(Column&&) noexcept = default;

  std::size_t size() const { return size_; }
  std::string_view get(std::size_t row) const;
  /// The texts of rows `first` … `first + count - 1` into `out` (rows past
  /// the end read as empty): one call for a run of cells, for writers that
  /// walk a whole column. Valid until the next change.
  void getRange(std::size_t first, std::size_t count, std::string_view* out) const;
  void set(std::size_t row, std::string_view text);

  void resize(std::size_t rows);
  void reserve(std::size_t rows);
  /// Cells actually stored (the rest of the column is empty).
  std::size_t storedCells() const { return narrow_ ? narrow_cells_.size() : cells_.size(); }
  /// Whether only the non-empty cells are stored (with their rows).
  bool isSparse() const { return sparse_; }
  /// Whether the column is in the narrow form (8-byte cells).
  bool isNarrow() const { return narrow_; }
  /// Like reserve, for importers about to fill a large column: a column that
  /// holds next to nothing yet takes the narrow form (it widens by itself at
  /// the first run of long texts). On Linux the cell array and the column's
  /// later text blocks (which grow larger than an edited column's) are
  /// offered huge pages, which saves most of the page faults of filling
  /// them. A hint only: the texts read the same whatever form is taken.
  void reserveForBulkFill(std::size_t rows);
  void push_back(std::string_view text);
  void insert(std::size_t row, std::size_t count);
  void erase(std::size_t row, std::size_t count);
  /// Moves the cell at `from` to `to`, shifting the cells between.
  void move(std::size_t from, std::size_t to);
  /// A copy with cells `first` … `first + order.size() - 1` reordered: cell
  /// first + i takes the cell that stood at first + order[i]. `order` is a
  /// permutation of 0 … order.size() - 1. The texts are shared, not copied.
  Column permuted(std::size_t first, const std::vector<std::uint32_t>& order) const;
  /// Empties every cell from `first` on, keeping the size.
  void clearFrom(std::size_t first);

  /// Bytes this column holds itself (cell array and the text blocks it owns or
  /// shares); for memory accounting in benchmarks.
  std::size_t memoryBytes() const;

 private:
  struct Cell {
    // Inline: `tag` = size <= 15, the bytes in `bytes`.
    // Block: `tag` = kBlockTag, `bytes` holds a BlockRef.
    char bytes[15] = {};
    std::uint8_t tag = 0;
  };
  struct BlockRef {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t size;
  };
  static_assert(sizeof(Cell) == 16);
  static constexpr std::uint8_t kBlockTag = 0xFF;
  // Narrow form: `tag` = size <= 7, the bytes in `bytes`; kLongTag = the
  // text is in long_cells_ (at the position of the row in long_rows_).
  struct NarrowCell {
    char bytes[7] = {};
    std::uint8_t tag = 0;
  };
  static_assert(sizeof(NarrowCell) == 8);
  static constexpr std::uint8_t kLongTag = 0xFF;

  Cell makeCell(std::string_view text);
  static void writeInline(Cell& c, std::string_view text);  // a text of at most 15 bytes
  Cell makeBlockCell(std::string_view text);                // a text longer than a cell holds
  std::string_view view(const Cell& c) const;
  static bool isEmpty(const Cell& c) { return c.tag == 0; }
  // The cell at `row` (an empty one where none is stored).
  Cell rawAt(std::size_t row) const;
  // Writes a cell, switching between the dense and the sparse form as the
  // share of non-empty cells asks.
  void putRaw(std::size_t row, const Cell& cell);
  // Index in rows_ of the first stored row at or after `row` (sparse form).
  std::size_t sparseIndex(std::size_t row) const;
  void toSparse();
  void toDense();
  // Dense form: switch to sparse when the stored cells are mostly empty.
  void checkDensity();
  std::size_t countNonEmpty(std::size_t from, std::size_t to) const;  // stored rows, either dense form

  // Narrow form.
  void toNarrow();  // from the dense form
  void widen();     // to the dense form, keeping the reserved capacity
  // Writes a cell in the narrow form; false (nothing changed) where the
  // narrow form cannot take it and the column must widen first. `made` is
  // the text's cell where one exists already (a moved cell keeps its text).
  bool setNarrow(std::size_t row, std::string_view text, const Cell* made = nullptr);
  static void writeNarrow(NarrowCell& c, std::string_view text);  // a text of at most 7 bytes
  std::size_t longIndex(std::size_t row) const;                   // first entry of long_rows_ at or after row
  bool roomForLongText() const;
  std::string_view narrowView(std::size_t row) const;
  void checkNarrowDensity();  // widens (and goes sparse) once mostly empty

  // Dense form: cells_[r] is row r, rows past cells_.size() are empty.
  // Sparse form: cells_[i] is row rows_[i] (ascending), every one non-empty.
  // Narrow form: narrow_cells_[r] is row r (cells_ and rows_ are empty).
  std::vector<Cell> cells_;
  std::vector<std::uint32_t> rows_;
  bool narrow_ = false;
  std::vector<NarrowCell> narrow_cells_;
  std::vector<std::uint32_t> long_rows_;  // ascending
  std::vector<Cell> long_cells_;
  std::size_t size_ = 0;
  std::size_t non_empty_ = 0;  // non-empty cells stored
  bool sparse_ = false;
  std::vector<std::shared_ptr<std::vector<char>>> blocks_;
  std::size_t open_block_ = SIZE_MAX;  // index of the block this column appends to
  bool bulk_ = false;                  // reserved for a bulk fill: larger text blocks
};

}  // namespace velmora::grid
