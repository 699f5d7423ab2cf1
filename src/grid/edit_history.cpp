/*
 * Keeps the undo and redo stacks of a document's grid as EditRecord values, each holding either
 * one cell's earlier text or a whole-grid snapshot. Records whose joinsPrevious is set undo
 * together with the record before them. Typed edits are not reported directly: the selected cell's
 * text is remembered on selection and compared with the grid at the next event, which records the
 * old text when it differs. A header press takes a snapshot that moved pushes if the drag changed
 * the cells. undo and redo apply one group and push its inverse onto the other stack.
 */
#include "grid/edit_history.h"

#include "grid/command_frame.h"

namespace velmora::grid {

EditHistory::EditHistory(TableDocument& document, Clock clock) : doc_(document), clock_(std::move(clock)) {
  // With no clock given, the system clock stamps each record.
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

void EditHistory::setStartCaptions() {
  undo_caption_ = "元に戻す";
  redo_caption_ = "やり直す";
}

EditRecord EditHistory::cellRecord(int col, int row, std::string text) const {
  EditRecord r;
  r.kind = EditRecord::Kind::Cell;
  r.col = col;
  r.row = row;
  r.cellText = std::move(text);
  r.postTime = clock_();
  return r;
}

EditRecord EditHistory::gridRecord(GridSnapshot snapshot) const {
  EditRecord r;
  r.kind = EditRecord::Kind::WholeGrid;
  r.grid = std::move(snapshot);
  r.postTime = clock_();
  return r;
}

bool EditHistory::rememberedCellChanged() const {
  // A column of 0 or less or a negative row means nothing is remembered, so column 0 is never
  // recorded as a typed edit.
  if (temp_col_ <= 0 || temp_row_ < 0) return false;
  return doc_.grid().cell(temp_col_, temp_row_) != temp_text_;
}

void EditHistory::pushUndoEmptyingRedo(EditRecord record) {
  undo_.push_back(std::move(record));
  redo_.clear();
}

void EditHistory::forgetRememberedCell() {
  temp_col_ = -1;
  temp_row_ = -1;
  temp_text_.clear();
}

bool EditHistory::appendGridRecord() {
  // A pending in-place edit belongs before the whole-grid change.
  if (rememberedCellChanged()) pushUndoEmptyingRedo(cellRecord(temp_col_, temp_row_, temp_text_));
  forgetRememberedCell();

  GridSnapshot now = doc_.grid().snapshot();
  // A snapshot equal to the newest whole-grid record is not pushed again, and false tells the
  // caller that nothing was recorded.
  if (!undo_.empty() && undo_.back().kind == EditRecord::Kind::WholeGrid && undo_.back().grid.sameCells(now))
    return false;
  pushUndoEmptyingRedo(gridRecord(std::move(now)));
  // The header picture is dropped, so a later moved pushes no second snapshot.
  header_picture_.reset();
  return true;
}

void EditHistory::cellsWritten(const std::vector<CellWrite>& writes) {
  if (writes.empty()) return;
  // A typed edit of the remembered cell is recorded first. When the write
  // itself changed that cell, the cell's text before the write tells it.
  bool pending = rememberedCellChanged();
  for (const CellWrite& w : writes)
    if (w.col == temp_col_ && w.row == temp_row_) pending = w.before != temp_text_;
  if (pending) pushUndoEmptyingRedo(cellRecord(temp_col_, temp_row_, temp_text_));
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EditRecord record = cellRecord(writes[i].col, writes[i].row, writes[i].before);
    // The first write opens a group and the others join it, so one undo restores all of them.
    record.joinsPrevious = i > 0;
    pushUndoEmptyingRedo(std::move(record));
  }
  redo_caption_ = "やり直し";
  // The first written cell is remembered with its new text, so a later typed change to it is
  // caught.
  temp_col_ = writes.front().col;
  temp_row_ = writes.front().row;
  temp_text_ = doc_.grid().cellText(temp_col_, temp_row_);
}

bool EditHistory::newestAreCellsWritten(const std::vector<CellWrite>& writes) const {
  // Only an exact match counts: the newest records must hold the same cells, texts and grouping in
  // order, so anything pushed after them makes the test fail.
  if (writes.empty() || undo_.size() < writes.size()) return false;
  const std::size_t first = undo_.size() - writes.size();
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const EditRecord& r = undo_[first + i];
    if (r.kind != EditRecord::Kind::Cell || r.col != writes[i].col || r.row != writes[i].row ||
        r.cellText != writes[i].before || r.joinsPrevious != (i > 0))
      return false;
  }
  return true;
}

bool EditHistory::dropCellsWritten(const std::vector<CellWrite>& writes) {
  if (!newestAreCellsWritten(writes)) return false;
  undo_.resize(undo_.size() - writes.size());
  forgetRememberedCell();
  return true;
}

void EditHistory::deleteAll() {
  undo_.clear();
  redo_.clear();
  forgetRememberedCell();
  header_picture_.reset();
}

void EditHistory::cellSelected(int col, int row) {
  if (rememberedCellChanged()) pushUndoEmptyingRedo(cellRecord(temp_col_, temp_row_, temp_text_));
  temp_col_ = col;
  temp_row_ = row;
  temp_text_ = std::string(doc_.grid().cell(col, row));
}

void EditHistory::pointerLeftGrid() {
  if (!rememberedCellChanged()) return;
  pushUndoEmptyingRedo(cellRecord(temp_col_, temp_row_, temp_text_));
  redo_caption_ = "やり直し";
  forgetRememberedCell();
}

void EditHistory::headerPressed() { header_picture_ = doc_.grid().snapshot(); }

void EditHistory::moved(bool column) {
  if (header_picture_) {
    const GridSnapshot now = doc_.grid().snapshot();
    const bool gridChanged = !header_picture_->sameCells(now);
    // The picture is pushed only when the drag changed the cells and the newest record is not
    // already that picture. The column flag only sets the redo caption.
    const bool newestIsPicture = !undo_.empty() && undo_.back().kind == EditRecord::Kind::WholeGrid &&
                                 undo_.back().grid.sameCells(*header_picture_);
    if (gridChanged && !newestIsPicture) {
      pushUndoEmptyingRedo(gridRecord(*header_picture_));
      if (column) redo_caption_ = "やり直し";
    }
  }
  header_picture_.reset();
  // A move rearranges the grid, so the remembered position no longer holds
  // the remembered text.
  forgetRememberedCell();
}

std::optional<EditRecord> EditHistory::apply(const EditRecord& record, CommandContext& context) {
  Grid& grid = doc_.grid();
  if (record.kind == EditRecord::Kind::Cell) {
    // A cell outside the current grid yields no inverse, and applyNewestChange skips it.
    if (!grid.contains(record.col, record.row)) return std::nullopt;
    EditRecord current = cellRecord(record.col, record.row, grid.cellText(record.col, record.row));
    grid.setCell(record.col, record.row, record.cellText);
    return current;
  }
  EditRecord current = gridRecord(grid.snapshot());
  {
    Grid::Batch batch(grid);
    grid.restore(record.grid);
    doc_.writeColumnLetters();
    // Only the columns whose cells changed are fitted again; the others keep
    // their widths (a long table is not measured again on every undo).
    const GridSnapshot& before = current.grid;
    for (int col = 0; col < grid.colCount(); ++col)
      if (!record.grid.sameColumn(col, before))
        doc_.setColumnWidths(col, {FittedColumnWidth(grid, col, context)});
  }
  return current;
}

bool EditHistory::applyNewestChange(std::vector<EditRecord>& from, std::vector<EditRecord>& to,
                                    CommandContext& context) {
  if (from.empty()) return false;
  // The group comes off newest first, so its states go onto the other stack
  // in the opposite order: the first one pushed opens the group there.
  bool opensGroup = true;
  bool more = true;
  // Example: an undo stack ending A, B, C, where B and C join, pops C, then B, then A, which does
  // not join. Redo receives C', B' and A', with C' opening the group and the others joining, so
  // the next redo takes all three. A skipped record leaves opensGroup set for the next one.
  while (more && !from.empty()) {
    const EditRecord record = std::move(from.back());
    from.pop_back();
    more = record.joinsPrevious;
    if (std::optional<EditRecord> current = apply(record, context)) {
      current->joinsPrevious = !opensGroup;
      opensGroup = false;
      to.push_back(std::move(*current));
    }
  }
  forgetRememberedCell();
  // Returns true whenever the stack had records, even when none of them applied.
  return true;
}

bool EditHistory::undo(CommandContext& context) { return applyNewestChange(undo_, redo_, context); }

bool EditHistory::redo(CommandContext& context) { return applyNewestChange(redo_, undo_, context); }

// ---- text form ----

namespace {

bool NeedsQuotes(std::string_view cell) {
  for (char ch : cell) {
    const auto u = static_cast<unsigned char>(ch);
    // Bytes up to 0x20 cover the space and control characters. Bytes from 0x80, as in UTF-8 text,
    // do not force quotes.
    if (u <= 0x20 || u == 0x7F || ch == '"' || ch == ',') return true;
  }
  return false;
}

void AppendCell(std::string& out, std::string_view cell) {
  if (!NeedsQuotes(cell)) {
    out += cell;
    return;
  }
  out += '"';
  for (char ch : cell) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

template <typename Picture>
std::string ToText(const Picture& p) {
  std::string out;
  for (int r = 0; r < p.rowCount(); ++r) {
    // A row that is one empty cell is written as two quotes, so ParseLines reads one empty item
    // instead of a line with none.
    if (p.colCount() == 1 && p.cell(0, r).empty()) {
      out += "\"\"";
    } else {
      for (int c = 0; c < p.colCount(); ++c) {
        if (c > 0) out += ',';
        AppendCell(out, p.cell(c, r));
      }
    }
    out += "\r\n";
  }
  return out;
}

bool IsSeparatorBlank(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  // NUL is not a blank, and CR and LF end lines instead.
  return u >= 1 && u <= 0x20 && ch != '\r' && ch != '\n';
}

// Splits the text into lines of items. Blanks around items are skipped; an
// unquoted item ends at a blank, a comma or the end of the line; a quoted item
// ends at its closing quote (doubled quotes stand for one) and may span line
// breaks; a comma at the end of a line adds an empty item.
std::vector<std::vector<std::string>> ParseLines(std::string_view text) {
  std::vector<std::vector<std::string>> lines;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::vector<std::string> items;
    auto atLineEnd = [&] { return i >= n || text[i] == '\r' || text[i] == '\n'; };
    while (!atLineEnd() && IsSeparatorBlank(text[i])) ++i;
    while (!atLineEnd()) {
      std::string item;
      if (text[i] == '"') {
        ++i;
        // A quoted item runs on past line ends, and with no closing quote it takes the rest of the
        // text.
        while (i < n) {
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              item += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          item += text[i++];
        }
      } else {
        const std::size_t start = i;
        while (!atLineEnd() && !IsSeparatorBlank(text[i]) && text[i] != ',') ++i;
        // Between two commas this loop stops at once and gives an empty item.
        item.assign(text.substr(start, i - start));
      }
      items.push_back(std::move(item));
      while (!atLineEnd() && IsSeparatorBlank(text[i])) ++i;
      if (!atLineEnd() && text[i] == ',') {
        ++i;
        // This makes "a," read as two items instead of one.
        if (atLineEnd()) items.emplace_back();
        while (!atLineEnd() && IsSeparatorBlank(text[i])) ++i;
      }
    }
    lines.push_back(std::move(items));
    // CR LF, a lone CR or a lone LF each end one line. A final line end adds no empty line,
    // because the outer loop stops at the end of the text.
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
  return lines;
}

}  // namespace

std::string GridToSnapshot(const GridSnapshot& snapshot) { return ToText(snapshot); }
std::string GridToSnapshot(const Grid& grid) { return ToText(grid); }

void SnapshotToGrid(std::string_view text, Grid& grid) {
  const auto lines = ParseLines(text);
  Grid::Batch batch(grid);
  // The first line sets the column count, and items beyond it on later lines are dropped. Empty
  // text gives one column and one row.
  const int cols = lines.empty() ? 1 : std::max<int>(1, static_cast<int>(lines.front().size()));
  const int rows = std::max<int>(1, static_cast<int>(lines.size()));
  std::vector<Column> columns(static_cast<std::size_t>(cols), Column(static_cast<std::size_t>(rows)));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r)
    for (int c = 0; c < cols && c < static_cast<int>(lines[r].size()); ++c)
      columns[static_cast<std::size_t>(c)].set(static_cast<std::size_t>(r), lines[r][c]);
  grid.adoptColumns(std::move(columns), rows);
}

}  // namespace velmora::grid
