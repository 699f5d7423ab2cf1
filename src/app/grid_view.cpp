/*
 * Builds the main table view from three parts. GridHeader paints the column letters and, with the
 * title row on, the titles in a double-height header. CellDelegate paints data cells in
 * designation colours with number alignment. GridView turns header, selection and mouse events
 * into signals in grid numbering. Header drags are undone at once and sent as move requests, so
 * the document keeps the order. Column widths flow both ways: user resizes are remembered in the
 * document while setting_widths_ is clear, and document widths are applied again after each model
 * reset.
 */
#include "app/grid_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>
#include <climits>

#include "app/grid_model.h"
#include "grid/cell_style.h"

namespace velmora::app {

namespace {

// Smallest column width and row height the headers allow.
constexpr int kMinimumSectionSize = 4;

}  // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
}

void GridHeader::setTitleRowShown(bool shown) {
  title_row_ = shown;
  // updateGeometries lays the header out again at its new height before the repaint.
  updateGeometries();
  viewport()->update();
}

int GridHeader::headerHeight() const {
  // Font height plus 6 pixels of padding. For example, a 16-pixel font gives 22 pixels, or 44 with
  // the title row.
  const int line = fontMetrics().height() + 6;
  return title_row_ ? 2 * line : line;
}

QSize GridHeader::sizeHint() const { return {QHeaderView::sizeHint().width(), headerHeight()}; }

// Both the size hint and every section report headerHeight, so the header grows to two lines when
// the title row is shown.
QSize GridHeader::sectionSizeFromContents(int logicalIndex) const {
  return {QHeaderView::sectionSizeFromContents(logicalIndex).width(), headerHeight()};
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  const QPalette& pal = palette();
  painter->save();
  painter->fillRect(rect, pal.button());
  painter->setPen(pal.mid().color());
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  painter->setPen(pal.windowText().color());
  // Without a model the letter is empty, but the face and border lines are still drawn.
  const QString letter = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  if (!title_row_) {
    painter->drawText(rect, Qt::AlignCenter, letter);
  } else {
    const QRect top(rect.left(), rect.top(), rect.width(), rect.height() / 2);
    // The lower half takes any odd pixel: a 45-pixel section gives a 22-pixel top and a 23-pixel
    // bottom.
    const QRect bottom(rect.left(), top.bottom() + 1, rect.width(), rect.height() - top.height());
    painter->setPen(pal.mid().color());
    painter->drawLine(bottom.topLeft(), bottom.topRight());
    painter->setPen(pal.windowText().color());
    painter->drawText(top, Qt::AlignCenter, letter);
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal, GridModel::TitleRole).toString();
    const bool numeric = grid::IsNumericForAlignment(title.toStdString());
    // Clipping keeps a long title out of the next section and off the border lines.
    painter->setClipRect(bottom.adjusted(0, 0, -1, -1));
    painter->drawText(bottom.adjusted(2, 2, -2, 0), (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                      title);
  }
  painter->restore();
}

CellDelegate::CellDelegate(const grid::TableDocument& doc, QObject* parent)
    : QStyledItemDelegate(parent), doc_(doc) {}

void CellDelegate::setColours(QColor latLon, QColor placeName) {
  lat_lon_ = latLon;
  place_name_ = placeName;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  if (selected) painter->fillRect(option.rect, option.palette.highlight());
  // Colour starts from the grid font colour when one is set, else the palette. Selection then
  // overrides any designation colour.
  QColor colour = text_.isValid() ? text_ : option.palette.text().color();
  if (selected) {
    colour = Qt::white;
  } else {
    // Model columns are one less than grid columns, hence the +1 for the designation lookup.
    switch (grid::DataCellColour(doc_, index.column() + 1)) {
      case grid::CellColour::LatLon:
        colour = lat_lon_;
        break;
      case grid::CellColour::PlaceName:
        colour = place_name_;
        break;
      case grid::CellColour::Default:
        break;
    }
  }
  painter->setPen(colour);
  painter->setFont(option.font);
  painter->setClipRect(option.rect);
  const bool numeric = grid::IsNumericForAlignment(text.toStdString());
  const QRect area = option.rect.adjusted(2, 2, -2, 0);
  painter->drawText(area, (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                    text);
  painter->restore();
}

GridView::GridView(QWidget* parent) : QTableView(parent) {
  header_ = new GridHeader(this);
  setHorizontalHeader(header_);
  horizontalHeader()->setSectionsMovable(true);
  verticalHeader()->setSectionsMovable(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Widths and heights are the program's own (fitted text plus a margin,
  // text height plus 2); the style's larger minimums would override them.
  horizontalHeader()->setMinimumSectionSize(kMinimumSectionSize);
  verticalHeader()->setMinimumSectionSize(kMinimumSectionSize);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Only the platform's edit key starts editing; clicks and typing do not.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &GridView::onColumnSectionMoved);
  connect(verticalHeader(), &QHeaderView::sectionMoved, this, &GridView::onRowSectionMoved);
  connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { Q_EMIT headerPressed(); });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && model_)
      Q_EMIT dataCellClicked(model_->gridColumn(index.column()), model_->gridRow(index.row()));
  });
  connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this] { Q_EMIT headerPressed(); });
  // A right click on the column letters, the title row or the record numbers
  // asks for the map menu as one on a cell does (the selection decides the
  // point); the top-left corner asks for nothing.
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
      Q_EMIT cellContextMenuRequested(header->viewport()->mapToGlobal(pos));
    });
  }
}

void GridView::setGridModel(GridModel* model) {
  model_ = model;
  setModel(model);
  // The delegate is created here because it needs the model's document; it is parented to the
  // view.
  delegate_ = new CellDelegate(model->document(), this);
  setItemDelegate(delegate_);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (current.isValid())
      Q_EMIT cellSelected(model_->gridColumn(current.column()), model_->gridRow(current.row()));
  });
  // The header rebuilds its sections on a reset (appended columns start at
  // the default width); the document's widths are applied afterwards.
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { setting_widths_ = true; });
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    setting_widths_ = false;
    applyColumnWidths();
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    // Only user resizes reach the document. Widths set by applyColumnWidths, or by the header
    // rebuilding its sections on a reset, are skipped through the flag.
    if (!setting_widths_ && model_) model_->document().rememberColumnWidth(model_->gridColumn(logical), size);
  });
}

void GridView::applyTitleRow() { header_->setTitleRowShown(model_ && model_->document().titleRow()); }

void GridView::applyColumnWidths() {
  if (!model_) return;
  const grid::TableDocument& doc = model_->document();
  // A call made while the flag is already set leaves it set, so only the outermost caller clears
  // it.
  const bool outer = !setting_widths_;
  setting_widths_ = true;
  for (int c = 0; c < model_->columnCount(); ++c)
    if (const int col = model_->gridColumn(c); doc.hasColumnWidth(col))
      setColumnWidth(c, doc.columnWidth(col));
  if (outer) setting_widths_ = false;
}

maps::GridSelection GridView::gridSelection() const {
  if (!model_) return {};
  const QItemSelection selection = selectionModel()->selection();
  QModelIndex current = currentIndex();
  if (selection.isEmpty() && !current.isValid()) return {};
  // The bounding box of all ranges in model coordinates. For example, rows 2 to 3 with col 1, plus
  // row 5 with cols 4 to 6, give rows 2 to 5 and cols 1 to 6.
  int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
  for (const QItemSelectionRange& range : selection) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
    left = std::min(left, range.left());
    right = std::max(right, range.right());
  }
  // With no ranges, bottom stays -1 and the current cell alone is used.
  if (bottom < 0) top = bottom = current.row(), left = right = current.column();
  return {model_->gridColumn(left), model_->gridRow(top), model_->gridColumn(right), model_->gridRow(bottom)};
}

void GridView::selectGridCells(const maps::GridSelection& cells) {
  if (!model_) return;
  // cells.left - 1 turns a grid column into a model column. A cell in a header row or column gives
  // an invalid index, and then nothing is selected.
  const QModelIndex first = model_->index(model_->modelRow(cells.top), cells.left - 1);
  const QModelIndex last = model_->index(model_->modelRow(cells.bottom), cells.right - 1);
  if (!first.isValid() || !last.isValid()) return;
  // The current cell is set without touching the selection; then the rectangle replaces the old
  // selection.
  selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
  // Only cells ask for the map menu here; the headers' menus are wired in the constructor. Other
  // spots go to the base handler.
  if (indexAt(event->pos()).isValid()) {
    Q_EMIT cellContextMenuRequested(event->globalPos());
    event->accept();
    return;
  }
  QTableView::contextMenuEvent(event);
}

void GridView::leaveEvent(QEvent* event) {
  QTableView::leaveEvent(event);
  Q_EMIT pointerLeft();
}

void GridView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Each wheel event gives exactly one step, whatever the size of its delta.
    Q_EMIT fontStepRequested(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
    return;
  }
  QTableView::wheelEvent(event);
}

void GridView::onColumnSectionMoved(int logical, int oldVisual, int newVisual) {
  // moveSection below emits sectionMoved again, and this flag stops that re-entry.
  if (undoing_move_) return;
  // The header only asks for the move: the data moves in the document and the
  // header returns to its natural order.
  undoing_move_ = true;
  horizontalHeader()->moveSection(newVisual, oldVisual);
  undoing_move_ = false;
  // The header stays in natural order, so visual positions are model columns, and +1 gives grid
  // columns.
  Q_EMIT columnMoveRequested(oldVisual + 1, newVisual + 1);
}

void GridView::onRowSectionMoved(int logical, int oldVisual, int newVisual) {
  if (undoing_move_ || !model_) return;
  undoing_move_ = true;
  verticalHeader()->moveSection(newVisual, oldVisual);
  undoing_move_ = false;
  // Rows convert through firstDataRow, since the rows before it are headers.
  Q_EMIT rowMoveRequested(model_->gridRow(oldVisual), model_->gridRow(newVisual));
}

}  // namespace velmora::app
