#pragma once
// The table document: the grid plus what the main window shows about it —
// the title-row switch, the column designations, the source label and the
// encoding of the loaded file. The view observes it; commands change it.

#include <string>
#include <vector>

#include "grid/grid.h"

namespace velmora::grid {

/// Which columns hold latitude, longitude and the parts of an address.
struct Designations {
  int latCol = -1;          ///< grid column, -1 when not designated
  int lonCol = -1;          ///< grid column, -1 when not designated
  std::string posAddCols;   ///< place-name columns as letters ("BCD"), UTF-8
  std::string chimeiHokan;  ///< text put in front of every composed address
  bool hasLatLon() const { return latCol > 0 && lonCol > 0; }
};

/// Receives the document's non-cell changes (cells go through Grid's listener).
class DocumentListener {
 public:
  virtual ~DocumentListener() = default;
  virtual void titleRowChanged() {}
  virtual void designationsChanged() {}
  virtual void sourceChanged() {}
  /// A new table replaced the grid (a load): edit history and widths start over.
  virtual void tableLoaded() {}
  /// Column widths were fitted or moved with their columns.
  virtual void columnWidthsChanged() {}
  /// The column letters of row 0 were rewritten: lists of letters start over.
  virtual void columnLettersChanged() {}
};

class TableDocument {
 public:
  Grid& grid() { return grid_; }
  const Grid& grid() const { return grid_; }

  /// "先頭行はタイトル": with it, row 1 is a fixed title row.
  bool titleRow() const { return title_row_; }
  void setTitleRow(bool on);
  /// First data row: 2 with the title row, else 1.
  int firstDataRow() const { return title_row_ ? 2 : 1; }
  /// Number of data rows (row count minus 2, or minus 1), never negative.
  int dataRowCount() const;

  const Designations& designations() const { return designations_; }
  void setDesignations(const Designations& d);
  void setLatLon(int latCol, int lonCol);
  void setPosAddCols(std::string letters);
  void setChimeiHokan(std::string text);

  /// The label above the grid (file path, "クリップボードから"), and whether it shows.
  const std::string& sourceLabel() const { return source_label_; }
  bool sourceLabelVisible() const { return source_label_visible_; }
  void setSourceLabel(std::string label, bool visible = true);
  /// Display name of the encoding the table was read in (empty when none).
  const std::string& encodingName() const { return encoding_name_; }
  void setEncodingName(std::string name);

  /// Whether the grid is shown: hidden until the first load.
  bool loaded() const { return loaded_; }
  void setLoaded(bool loaded) { loaded_ = loaded; }

  /// Writes the column letters into row 0 for columns 1 … colCount - 1 and
  /// the letter of the position one beyond the last column (a column appended
  /// later shows it until the letters are rewritten), then tells the
  /// listeners.
  void writeColumnLetters();

  /// Moves column `from` to position `to` (the ones between shift by one
  /// towards `from`); its width travels with it.
  void moveColumn(int from, int to);

  /// Tells the listeners that a load replaced the whole table, which counts
  /// as saved from then on.
  void notifyTableLoaded() {
    markSaved();
    tell(&DocumentListener::tableLoaded);
  }

  /// Whether the cells differ from those last loaded or saved: there is a
  /// table (a data row at least) and a cell, a row or a column changed since.
  /// The picture of the saved cells shares its columns with the grid, so the
  /// test costs one pointer comparison per unchanged column.
  bool hasUnsavedChanges() const;
  /// The cells as they are now count as saved (a load, a save to a file).
  void markSaved() { saved_ = grid_.snapshot(); }

  /// Column widths in pixels as fitted by the commands (the view applies
  /// them); a column never fitted has kDefaultColumnWidth.
  static constexpr int kDefaultColumnWidth = 64;
  int columnWidth(int col) const;
  /// Whether the column has a width of its own (fitted or dragged).
  bool hasColumnWidth(int col) const;
  /// Sets the widths of columns first, first + 1, … and tells the listeners
  /// once.
  void setColumnWidths(int first, const std::vector<int>& widths);
  /// Keeps a width the user gave a column in the view; the view already
  /// shows it, so nobody is told.
  void rememberColumnWidth(int col, int width);
  /// Forgets every fitted width (a new table starts with default widths).
  void clearColumnWidths();

  void addListener(DocumentListener* listener) { listeners_.push_back(listener); }
  void removeListener(DocumentListener* listener);

 private:
  template <typename F>
  void tell(F f) {
    for (auto* l : listeners_) (l->*f)();
  }

  Grid grid_;
  GridSnapshot saved_;  ///< the cells as last loaded or saved
  bool title_row_ = false;
  Designations designations_;
  std::string source_label_;
  bool source_label_visible_ = true;
  std::string encoding_name_;
  bool loaded_ = false;
  std::vector<int> column_widths_;
  std::vector<DocumentListener*> listeners_;
};

}  // namespace velmora::grid
