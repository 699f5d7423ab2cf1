#pragma once
// The table view of the main window: letters and, with the title row on, the
// titles in a fixed two-line header; record numbers at the left; cell colours
// and alignment from the designations; Ctrl+wheel changes the font; dragging
// a header moves the data in the document.

#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include "grid/document.h"
#include "maps/map_point.h"

namespace velmora::app {

class GridModel;

/// Horizontal header: the column letter centred; below it, when the title row
/// is on, the column's title, both on the button face.
class GridHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit GridHeader(QWidget* parent = nullptr);
  void setTitleRowShown(bool shown);
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

 private:
  /// One line for the letters, two with the title row.
  int headerHeight() const;

  bool title_row_ = false;
};

/// Paints data cells: designated columns in their colours, numbers
/// right-aligned 2 pixels from the right edge, other texts left-aligned 2
/// pixels from the left, 2 pixels below the top; selected cells white on the
/// highlight colour.
class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  CellDelegate(const grid::TableDocument& doc, QObject* parent = nullptr);
  void setColours(QColor latLon, QColor placeName);
  /// The grid font's colour ("FontColor"), for every other data cell; an
  /// invalid colour leaves the palette's text colour.
  void setTextColour(QColor text) { text_ = text; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const grid::TableDocument& doc_;
  QColor lat_lon_{Qt::blue};
  QColor place_name_{Qt::darkGreen};
  QColor text_;
};

class GridView : public QTableView {
  Q_OBJECT

 public:
  explicit GridView(QWidget* parent = nullptr);
  void setGridModel(GridModel* model);
  GridHeader* gridHeader() const { return header_; }
  CellDelegate* cellDelegate() const { return delegate_; }

  void applyTitleRow();
  /// Gives every column that has a width in the document that width; the
  /// others keep theirs. Runs again after each model reset, once the header
  /// knows the columns appended meanwhile.
  void applyColumnWidths();

  /// The selected cells in grid numbering: the rectangle around every
  /// selected cell, or the current cell when none is selected; all zero
  /// when the table has no data cell.
  maps::GridSelection gridSelection() const;
  /// Selects the grid cells of `cells` (data cells only) and makes the first
  /// of them current.
  void selectGridCells(const maps::GridSelection& cells);

 Q_SIGNALS:
  /// Ctrl+wheel: +1 or -1 point.
  void fontStepRequested(int step);
  /// A header drag asks to move grid column `from` to `to` (grid numbering).
  void columnMoveRequested(int from, int to);
  void rowMoveRequested(int from, int to);
  /// The mouse was pressed on a header cell (a possible drag).
  void headerPressed();
  /// The current cell moved to grid cell (col, row).
  void cellSelected(int col, int row);
  /// The mouse pointer left the grid.
  void pointerLeft();
  /// The right mouse button asks for the map menu over a data cell or a
  /// header (letters, titles, record numbers).
  void cellContextMenuRequested(const QPoint& globalPos);
  /// A data cell was clicked with the left button (grid numbering).
  void dataCellClicked(int col, int row);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void onColumnSectionMoved(int logical, int oldVisual, int newVisual);
  void onRowSectionMoved(int logical, int oldVisual, int newVisual);

  GridModel* model_ = nullptr;
  GridHeader* header_ = nullptr;
  CellDelegate* delegate_ = nullptr;
  bool undoing_move_ = false;
  /// Set while widths come from the document or the header rebuilds its
  /// sections: only the user's own resizing is kept in the document.
  bool setting_widths_ = false;
};

}  // namespace velmora::app
