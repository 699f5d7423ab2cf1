/*
 * Provides the column and code choice dialogs of the coordinate commands, and two helpers:
 * SampleCodesOf computes the mesh and MGRS texts that ConfigForm's code source returns, and
 * ColumnHeaderTexts lists the grid's header captions for the column lists. Callers fill a dialog
 * (setColumns, setSystemRows, setItems, setSample), run it and read the choice back. Column
 * getters return 1-based grid columns, with 0 for none. PlaneSystemDialog and PolygonColumnsDialog
 * override accept, so an incomplete choice does not close them.
 */
#include "app/coordinate_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/dialog_buttons.h"
#include "app/message_box.h"
#include "app/radio_group_box.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "coords/plane_rectangular.h"
#include "coords/utm_mgrs.h"

namespace velmora::app {
namespace {

// fromStdString reads the bytes as UTF-8.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Refills a column list, keeping the chosen item when it still exists.
void RefillColumns(QComboBox* combo, const QStringList& headers) {
  // The choice is kept by position, not by text. For example, index 4 with a new list of three
  // headers becomes -1, meaning nothing is chosen, and an earlier -1 stays -1.
  const int chosen = combo->currentIndex();
  combo->clear();
  combo->addItems(headers);
  combo->setCurrentIndex(chosen < combo->count() ? chosen : -1);
}

// The caption of the finer mesh levels, before their codes.
// Room the window manager's title bar takes beside the title (icon and
// buttons), for dialogs whose controls are narrower than their title.
constexpr int kTitleBarButtonsWidth = 160;

// Entry i names mesh type i + 4; both the initial captions and refreshItems in MeshCodeDialog
// index it that way.
constexpr const char* kExtendedMeshNames[] = {"２分の１地域ﾒｯｼｭ＝500mﾒｯｼｭ",
                                              "４分の１地域ﾒｯｼｭ＝250mﾒｯｼｭ",
                                              "８分の１地域ﾒｯｼｭ＝125mﾒｯｼｭ",
                                              "拡張100mﾒｯｼｭ",
                                              "拡張10mﾒｯｼｭ",
                                              "拡張1mﾒｯｼｭ"};

}  // namespace

SampleCodeTexts SampleCodesOf(LatLon point) {
  SampleCodeTexts codes;
  // Each layout writes the slot IndexOf gives it, so the array order follows IndexOf rather than
  // the order of this list.
  for (const MeshCodeLayout layout : {MeshCodeLayout::Plain, MeshCodeLayout::Grouped, MeshCodeLayout::Paired})
    codes.meshCodes[static_cast<std::size_t>(IndexOf(layout))] = StandardMeshCodeOf(layout, point);
  for (const MgrsStyle style : {MgrsStyle::kUtm1m, MgrsStyle::kMgrs1m, MgrsStyle::kMgrs10m,
                                MgrsStyle::kMgrs100m, MgrsStyle::kMgrs1km})
    codes.mgrsTexts[static_cast<std::size_t>(style)] = MgrsTextOf(style, point);
  return codes;
}

// Row 0 holds the headers and column 0 is skipped, so list index i stands for grid column i + 1;
// this is why the dialogs' column getters add 1 to currentIndex. A grid with at most one column
// gives an empty list.
QStringList ColumnHeaderTexts(const grid::TableDocument& document) {
  QStringList headers;
  const grid::Grid& g = document.grid();
  for (int c = 1; c < g.colCount(); ++c) headers << FromUtf8(g.cellText(c, 0));
  return headers;
}

// ---- PlaneSystemDialog ----------------------------------------------------

PlaneSystemDialog::PlaneSystemDialog(bool withXYColumns, QWidget* parent)
    : QDialog(parent),
      kei_no_(new QComboBox(this)),
      kei_col_(new QComboBox(this)),
      table_(new QTableWidget(this)),
      origin_(new QLabel(this)),
      area_(new QLabel(this)) {
  // The XY variant gets X and Y column lists and the other gets the digits spin box; the pointers
  // of the absent controls stay null, and every getter and setter tests them.
  setObjectName(withXYColumns ? "SelectXYtoLatLonForm" : "SelectZahyoukeiForm");
  setWindowTitle(withXYColumns ? QStringLiteral("直角座標→緯度経度") : QStringLiteral("座標系の指定"));
  kei_no_->setObjectName("ComboBoxKeiNo");
  // Combo index i stands for system i + 1; system() and setSystem use that offset.
  for (int i = 1; i <= kPlaneSystemCount; ++i) kei_no_->addItem(QString::number(i));
  kei_col_->setObjectName("ComboBoxKeiCol");
  table_->setObjectName("SystemRecordGrid");
  table_->setColumnCount(2);
  table_->setHorizontalHeaderLabels({QStringLiteral("系"), QStringLiteral("対象地域")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setMinimumSize(520, 200);
  area_->setWordWrap(true);
  area_->setMinimumWidth(480);

  auto* menu = new QMenuBar(this);
  QAction* close = menu->addAction(QStringLiteral("閉じる"));
  connect(close, &QAction::triggered, this, &QDialog::reject);
  QAction* link = menu->addAction(QStringLiteral("地理院URL の参照(&B)"));
  connect(link, &QAction::triggered, this, [this] {
    // Does nothing until openUrl has been set.
    if (openUrl) openUrl(kPlaneSystemPageUrl);
  });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("平面直角座標系"), kei_no_);
  form->addRow(QStringLiteral("系の原点の緯度経度"), origin_);
  form->addRow(QStringLiteral("対象地域"), area_);
  form->addRow(QStringLiteral("又は列指定"), kei_col_);
  if (withXYColumns) {
    x_col_ = new QComboBox(this);
    x_col_->setObjectName("ComboBox2");
    y_col_ = new QComboBox(this);
    y_col_->setObjectName("ComboBox3");
    form->addRow(QStringLiteral("直角座標 (南北) X の列"), x_col_);
    form->addRow(QStringLiteral("直角座標 (東西) Y の列"), y_col_);
    // Choosing X moves Y to the next column when there is one. For example, X at index 2 (column
    // 3) puts Y at index 3 (column 4). This runs only on a user choice, since activated is not
    // emitted for programmatic changes.
    connect(x_col_, &QComboBox::activated, this, [this](int index) {
      if (index + 1 < y_col_->count()) y_col_->setCurrentIndex(index + 1);
    });
  } else {
    digits_ = new QSpinBox(this);
    digits_->setObjectName("SpinEditXYZ");
    digits_->setRange(0, DisplayFormatRanges::kXyzDigitsMax);
    form->addRow(QStringLiteral("小数点以下の桁"), digits_);
  }

  auto* buttons = new QDialogButtonBox(this);
  run_ = buttons->addButton(QStringLiteral("実行"), QDialogButtonBox::AcceptRole);
  run_->setObjectName("BitBtn1");
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &PlaneSystemDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menu);
  layout->addLayout(form);
  layout->addWidget(table_);
  layout->addWidget(buttons);

  // A system number and a system column exclude each other: picking one clears the other, and
  // picking a column also clears the shown origin and area.
  connect(kei_no_, &QComboBox::activated, this, [this](int index) {
    kei_col_->setCurrentIndex(-1);
    showSystemRow(index + 1);
  });
  connect(kei_col_, &QComboBox::activated, this, [this](int) {
    kei_no_->setCurrentIndex(-1);
    origin_->clear();
    area_->clear();
  });
  // A clicked row is taken as system row + 1, so the click handlers assume the rows come in system
  // order.
  connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
    kei_col_->setCurrentIndex(-1);
    setSystem(row + 1);
  });
  // Only keyboard moves while the table has focus count; the selection made by showSystemRow runs
  // under a signal blocker and would not reach here anyway.
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (row < 0 || !table_->hasFocus()) return;
    kei_col_->setCurrentIndex(-1);
    setSystem(row + 1);
  });
  if (withXYColumns) {
    // "実行" only once both columns are chosen.
    for (QComboBox* combo : {x_col_, y_col_})
      connect(combo, &QComboBox::currentIndexChanged, this, [this] { run_->setEnabled(columnsChosen()); });
    run_->setEnabled(columnsChosen());
  }
}

// Always true in the variant without XY columns, because x_col_ is null there.
bool PlaneSystemDialog::columnsChosen() const { return !x_col_ || (xColumn() > 0 && yColumn() > 0); }

// After the table is refilled, the current system is shown again so its origin, area and selected
// row match the new rows.
void PlaneSystemDialog::setSystemRows(std::vector<store::VelmoraDb::PlaneSystemRow> rows) {
  rows_ = std::move(rows);
  table_->setRowCount(static_cast<int>(rows_.size()));
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    table_->setItem(i, 0, new QTableWidgetItem(FromUtf8(rows_[static_cast<std::size_t>(i)].keiNo)));
    table_->setItem(i, 1, new QTableWidgetItem(FromUtf8(rows_[static_cast<std::size_t>(i)].hani)));
  }
  showSystemRow(system());
}

void PlaneSystemDialog::setColumns(const QStringList& headers) {
  RefillColumns(kei_col_, headers);
  if (x_col_) RefillColumns(x_col_, headers);
  if (y_col_) RefillColumns(y_col_, headers);
}

void PlaneSystemDialog::setSystem(int system) {
  // An out-of-range number clears the choice, so system() returns 0 and showSystemRow looks up 0.
  kei_no_->setCurrentIndex(system >= 1 && system <= kPlaneSystemCount ? system - 1 : -1);
  showSystemRow(this->system());
}

void PlaneSystemDialog::setXyzDigits(int digits) {
  if (digits_) digits_->setValue(digits);
}

int PlaneSystemDialog::system() const { return kei_no_->currentIndex() + 1; }
int PlaneSystemDialog::systemColumn() const { return kei_col_->currentIndex() + 1; }
int PlaneSystemDialog::xColumn() const { return x_col_ ? x_col_->currentIndex() + 1 : 0; }
int PlaneSystemDialog::yColumn() const { return y_col_ ? y_col_->currentIndex() + 1 : 0; }
int PlaneSystemDialog::xyzDigits() const { return digits_ ? digits_->value() : 0; }

// With neither a system nor a column chosen, the message goes to messageSink when one is set,
// otherwise to a warning box, and the dialog stays open.
void PlaneSystemDialog::accept() {
  if (!columnsChosen()) return;  // "実行" is not offered then
  if (system() == 0 && systemColumn() == 0) {
    if (messageSink)
      messageSink(QString::fromUtf8(kNoSystemMessage));
    else
      ShowMessage(this, grid::MessageKind::Warning, QString::fromUtf8(kNoSystemMessage),
                  grid::MessageButtons::Ok);
    return;
  }
  QDialog::accept();
}

// Rows are matched by their trimmed integer keiNo, not by position, and the first match wins.
// Without a match, origin and area are cleared and the table selection stays as it was.
void PlaneSystemDialog::showSystemRow(int system) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::optional<long long> kei = ParseInteger(TrimBlanks(rows_[i].keiNo));
    if (!kei || *kei != system) continue;
    origin_->setText(FromUtf8(rows_[i].lat0) + QStringLiteral("  ") + FromUtf8(rows_[i].lon0));
    area_->setText(FromUtf8(rows_[i].hani));
    const QSignalBlocker block(table_);
    table_->selectRow(static_cast<int>(i));
    return;
  }
  origin_->clear();
  area_->clear();
}

// ---- MeshCodeDialog -------------------------------------------------------

MeshCodeDialog::MeshCodeDialog(QWidget* parent)
    : QDialog(parent),
      lat_(new QLineEdit(this)),
      lon_(new QLineEdit(this)),
      standard_(new RadioGroupBox(QStringLiteral("標準地域メッシュコードタイプ"), {"", "", ""}, this)),
      extended_(new RadioGroupBox(QStringLiteral("拡張メッシュコード"), {"", "", "", "", "", ""}, this)) {
  setObjectName("SelectChiikeMeshCode2Form");
  setWindowTitle(QStringLiteral("地域メッシュコード"));
  lat_->setObjectName("LabeledEditLat");
  lon_->setObjectName("LabeledEditLon");
  standard_->setObjectName("RadioGroupMeshType");
  extended_->setObjectName("RadioGroupExMeshType");
  QStringList names;
  for (const char* name : kExtendedMeshNames) names << QString::fromUtf8(name);
  extended_->setItemTexts(names);

  auto* samples = new QFormLayout;
  samples->addRow(QStringLiteral("緯度"), lat_);
  samples->addRow(QStringLiteral("経度"), lon_);
  auto* groups = new QHBoxLayout;
  groups->addWidget(standard_);
  groups->addWidget(extended_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(samples);
  layout->addLayout(groups);
  layout->addWidget(OkCancelButtons(this));

  // The standard and extended groups exclude each other: a choice in one clears the other.
  connect(standard_, &RadioGroupBox::itemIndexChanged, this, [this](int) { extended_->setItemIndex(-1); });
  connect(extended_, &RadioGroupBox::itemIndexChanged, this, [this](int) { standard_->setItemIndex(-1); });
  connect(lat_, &QLineEdit::editingFinished, this, &MeshCodeDialog::refreshItems);
  connect(lon_, &QLineEdit::editingFinished, this, &MeshCodeDialog::refreshItems);
}

void MeshCodeDialog::setSample(const QString& latitude, const QString& longitude) {
  lat_->setText(latitude);
  lon_->setText(longitude);
  refreshItems();
}

// An unreadable pair leaves every caption as it is. Standard items show only their codes (types 1
// to 3), while extended items show the name, a line break and the code (types 4 to 9).
void MeshCodeDialog::refreshItems() {
  const std::optional<LatLon> point =
      ReadCheckedLatLon(lat_->text().toStdString(), lon_->text().toStdString(), {});
  if (!point) return;
  for (int type = 1; type <= 3; ++type)
    standard_->setItemText(type - 1, FromUtf8(MeshCodeOf(static_cast<MeshType>(type), *point)));
  for (int type = 4; type <= 9; ++type)
    extended_->setItemText(type - 4, QString::fromUtf8(kExtendedMeshNames[type - 4]) + QStringLiteral("\n") +
                                         FromUtf8(MeshCodeOf(static_cast<MeshType>(type), *point)));
}

// Types 4 to 9 select an extended item; any other value is clamped into 1 to 3. For example, 0
// gives standard item 0 (type 1), and 12 gives item 2 (type 3).
void MeshCodeDialog::setType(int type) {
  if (type >= 4 && type <= 9) {
    extended_->setItemIndex(type - 4);
    standard_->setItemIndex(-1);
  } else {
    standard_->setItemIndex(std::clamp(type, 1, 3) - 1);
    extended_->setItemIndex(-1);
  }
}

int MeshCodeDialog::type() const {
  if (standard_->itemIndex() >= 0) return standard_->itemIndex() + 1;
  if (extended_->itemIndex() >= 0) return extended_->itemIndex() + 4;
  // With nothing chosen in either group, type 1 is returned.
  return 1;
}

// ---- MeshLayoutDialog -----------------------------------------------------

MeshLayoutDialog::MeshLayoutDialog(QWidget* parent)
    : QDialog(parent),
      group_(new RadioGroupBox(QStringLiteral("地域メッシュコードタイプ"), {"", "", ""}, this)) {
  setObjectName("SelectChiikeMeshCodeForm");
  setWindowTitle(QStringLiteral("地域メッシュコード"));
  group_->setObjectName("RadioGroupMeshType");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group_);
  layout->addWidget(OkCancelButtons(this));
}

void MeshLayoutDialog::setItems(const QStringList& items, int layout) {
  group_->setItemTexts(items);
  group_->setItemIndex(layout);
}

// With no item chosen, layout 0 is returned.
int MeshLayoutDialog::layout() const { return std::max(group_->itemIndex(), 0); }

// ---- UtmStyleDialog -------------------------------------------------------

UtmStyleDialog::UtmStyleDialog(QWidget* parent)
    : QDialog(parent),
      sample_(new QLabel(this)),
      group_(new RadioGroupBox(QStringLiteral("UTM(MGRS)書式"), {"", "", "", "", "", ""}, this)) {
  setObjectName("SelectUTMStyleForm");
  setWindowTitle(QStringLiteral("MGRS(UTM)タイプ"));
  group_->setObjectName("RadioGroupUTMStyle");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sample_);
  layout->addWidget(group_);
  layout->addWidget(OkCancelButtons(this));
}

// The captions are trimmed, for example those from ConfigForm's previewLatitudeCaption and
// previewLongitudeCaption.
void UtmStyleDialog::setSample(const QString& latitudeCaption, const QString& longitudeCaption) {
  sample_->setText(QStringLiteral("緯度・経度  ") + latitudeCaption.trimmed() + QStringLiteral(", ") +
                   longitudeCaption.trimmed());
}

void UtmStyleDialog::setItems(const QStringList& items, int style) {
  group_->setItemTexts(items);
  group_->setItemIndex(style);
}

// With no item chosen, style 0 is returned.
int UtmStyleDialog::style() const { return std::max(group_->itemIndex(), 0); }

// ---- PolygonColumnsDialog -------------------------------------------------

PolygonColumnsDialog::PolygonColumnsDialog(QWidget* parent)
    : QDialog(parent), x_(new QComboBox(this)), y_(new QComboBox(this)), decimals_(new QSpinBox(this)) {
  setObjectName("SelectXYforSForm");
  setWindowTitle(QStringLiteral("平面直角座標列と桁選択"));
  x_->setObjectName("ComboBoxX");
  y_->setObjectName("ComboBoxY");
  decimals_->setObjectName("SpinEdit1");
  decimals_->setRange(0, 20);
  decimals_->setValue(8);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("X の列"), x_);
  form->addRow(QStringLiteral("Y の列"), y_);
  form->addRow(QStringLiteral("小数点以下の桁数"), decimals_);
  QDialogButtonBox* buttons = OkCancelButtons(this);
  // The accept-role button of OkCancelButtons is looked up so it can be enabled only while both
  // columns are chosen.
  for (QAbstractButton* button : buttons->buttons())
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) ok_ = qobject_cast<QPushButton*>(button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(x_, &QComboBox::activated, this, [this](int index) {
    if (index + 1 < y_->count()) y_->setCurrentIndex(index + 1);
  });
  // OK only once both columns are chosen.
  for (QComboBox* combo : {x_, y_})
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this] { ok_->setEnabled(xColumn() > 0 && yColumn() > 0); });
  // Starts disabled because both lists are empty. setColumns fills them and re-runs the check
  // through currentIndexChanged.
  ok_->setEnabled(false);
  // Wide enough for its whole title beside the title bar's buttons.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtonsWidth);
}

void PolygonColumnsDialog::accept() {
  // Also covers an accept that does not come through the OK button: with a column missing, the
  // dialog simply stays open without a message.
  if (xColumn() > 0 && yColumn() > 0) QDialog::accept();
}

// The earlier positions are kept when they still fit the new headers.
void PolygonColumnsDialog::setColumns(const QStringList& headers) {
  RefillColumns(x_, headers);
  RefillColumns(y_, headers);
}

int PolygonColumnsDialog::xColumn() const { return x_->currentIndex() + 1; }
int PolygonColumnsDialog::yColumn() const { return y_->currentIndex() + 1; }
int PolygonColumnsDialog::decimals() const { return decimals_->value(); }

}  // namespace velmora::app
