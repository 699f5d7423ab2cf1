/*
 * Builds the two-tab panel and turns raw input on its column widgets into signals. The constructor
 * fills each tab through buildReverseTab and buildForwardTab, which create the widgets the
 * accessors return and install this panel as event filter on the groups, the column lists and the
 * place-name edit; eventFilter then maps double clicks and delete keys to the panel's signals. The
 * service getters and setters translate between radio buttons and the indices 0 and 1.
 * setColumnLetters and showSample are called from outside to refill the lists and colour the
 * sample labels.
 */
#include "app/upper_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora::app {
namespace {

// The caption font is 1.4 times the default size and bold, with a 220×48 minimum, for the two main
// command buttons; the button has no parent until a layout takes it.
QPushButton* LargeButton(const QString& caption) {
  auto* button = new QPushButton(caption);
  QFont f = button->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  button->setFont(f);
  button->setMinimumSize(220, 48);
  return button;
}

// The sample's text can be selected with the mouse for copying but not edited, and the 160-pixel
// minimum keeps its grid column from collapsing while it is empty.
QLabel* SampleLabel(const QString& name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setMinimumWidth(160);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

UpperPanel::UpperPanel(QWidget* parent) : QTabWidget(parent) {
  addTab(buildReverseTab(), "緯度経度⇒地名");
  addTab(buildForwardTab(), "地名⇒緯度経度");
  setCurrentIndex(0);
  // The fixed vertical policy keeps the panel at its layout's height when the main window grows,
  // so the extra room goes to other widgets.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QWidget* UpperPanel::buildReverseTab() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);

  lat_lon_group_ = new QGroupBox("行・列指定");
  lat_lon_group_->setObjectName("GroupBoxLatLon");
  auto* grid = new QGridLayout(lat_lon_group_);
  lat_combo_ = new QComboBox;
  lat_combo_->setObjectName("ComboBoxLatCol");
  lon_combo_ = new QComboBox;
  lon_combo_->setObjectName("ComboBoxLonCol");
  lat_label_ = SampleLabel("LatColLabel");
  lon_label_ = SampleLabel("LonColLabel");
  grid->addWidget(new QLabel("緯度列"), 0, 0);
  grid->addWidget(lat_combo_, 0, 1);
  grid->addWidget(lat_label_, 0, 2);
  grid->addWidget(new QLabel("経度列"), 1, 0);
  grid->addWidget(lon_combo_, 1, 1);
  grid->addWidget(lon_label_, 1, 2);
  row->addWidget(lat_lon_group_);

  auto* service = new QGroupBox("逆ジオコーデングサービスの選択");
  service->setObjectName("SelectService");
  auto* serviceLayout = new QVBoxLayout(service);
  reverse_gsi_ = new QRadioButton("国土地理院");
  reverse_yahoo_ = new QRadioButton("Yahoo!API");
  // Yahoo!API starts selected, so reverseService returns 1 until setReverseService or the user
  // changes it.
  reverse_yahoo_->setChecked(true);
  serviceLayout->addWidget(reverse_gsi_);
  serviceLayout->addWidget(reverse_yahoo_);
  row->addWidget(service);

  to_place_name_ = LargeButton("緯度経度→地名");
  to_place_name_->setObjectName("ButtonAddToPlaceName");
  row->addWidget(to_place_name_);
  row->addStretch(1);

  // The group and both column lists feed eventFilter: a double click on any of them asks for a new
  // latitude/longitude guess, and Delete or Backspace in a list clears the designations.
  for (QObject* o : {static_cast<QObject*>(lat_lon_group_), static_cast<QObject*>(lat_combo_),
                     static_cast<QObject*>(lon_combo_)})
    o->installEventFilter(this);
  return page;
}

QWidget* UpperPanel::buildForwardTab() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);

  pos_add_group_ = new QGroupBox("行・列指定");
  pos_add_group_->setObjectName("GroupBoxPosAdd");
  auto* grid = new QGridLayout(pos_add_group_);
  pos_add_edit_ = new QLineEdit;
  pos_add_edit_->setObjectName("EditPosAddCol");
  chimei_hokan_edit_ = new QLineEdit;
  chimei_hokan_edit_->setObjectName("EditChimeiHokan");
  chimei_hokan_edit_->setToolTip("地名の先頭に補完する都道府県市区町村等");
  chimei_hokan_edit_->setPlaceholderText(chimei_hokan_edit_->toolTip());
  req_pos_add_label_ = SampleLabel("ReqPosAddLabel");
  grid->addWidget(new QLabel("地名列"), 0, 0);
  grid->addWidget(pos_add_edit_, 0, 1);
  grid->addWidget(new QLabel("BCDのように複数指定可"), 0, 2);
  grid->addWidget(new QLabel("地名先頭補完"), 1, 0);
  grid->addWidget(chimei_hokan_edit_, 1, 1);
  // The sample label spans all three grid columns of the third row.
  grid->addWidget(req_pos_add_label_, 2, 0, 1, 3);
  row->addWidget(pos_add_group_);

  auto* service = new QGroupBox("ジオコーデングサービスの選択");
  service->setObjectName("SelectService2");
  auto* serviceLayout = new QVBoxLayout(service);
  forward_tokyo_ = new QRadioButton("東京大学空間情報科学研究センター");
  forward_yahoo_ = new QRadioButton("Yahoo!API");
  forward_yahoo_->setChecked(true);
  serviceLayout->addWidget(forward_tokyo_);
  serviceLayout->addWidget(forward_yahoo_);
  row->addWidget(service);

  auto* buttons = new QVBoxLayout;
  to_lat_lon_ = LargeButton("地名⇒緯度経度");
  to_lat_lon_->setObjectName("ButtonAddToLatLon");
  duplicate_list_ = new QPushButton("緯度・経度重複リスト");
  duplicate_list_->setObjectName("ButtonLatLonDuplicateCheck");
  buttons->addWidget(to_lat_lon_);
  buttons->addWidget(duplicate_list_);
  row->addLayout(buttons);
  row->addStretch(1);

  // Only the group and the place-name edit are watched here, so the supplement edit gets no
  // double-click guess.
  for (QObject* o : {static_cast<QObject*>(pos_add_group_), static_cast<QObject*>(pos_add_edit_)})
    o->installEventFilter(this);
  return page;
}

// Any state other than 国土地理院 checked counts as 1, in line with the Yahoo!API default.
int UpperPanel::reverseService() const { return reverse_gsi_->isChecked() ? 0 : 1; }
void UpperPanel::setReverseService(int index) {
  (index <= 0 ? reverse_gsi_ : reverse_yahoo_)->setChecked(true);
}
void UpperPanel::setGeocodingService(int index) {
  (index <= 0 ? forward_tokyo_ : forward_yahoo_)->setChecked(true);
}
int UpperPanel::geocodingService() const { return forward_tokyo_->isChecked() ? 0 : 1; }

void UpperPanel::setColumnLetters(const QStringList& letters) {
  for (QComboBox* combo : {lat_combo_, lon_combo_}) {
    // The old selection is kept by position, not by text: with index 3 selected, refilling with 3
    // letters leaves nothing selected (-1), while 4 letters keeps index 3.
    const int keep = combo->currentIndex();
    // Blocks the list's signals while it is cleared and refilled, so listeners never see the
    // passing empty selection.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(letters);
    combo->setCurrentIndex(keep < combo->count() ? keep : -1);
  }
}

void UpperPanel::showSample(QLabel* label, const QString& text, bool valid) {
  label->setText(text);
  // Empty text clears the style sheet; otherwise the text is blue when valid and red when not.
  label->setStyleSheet(text.isEmpty() ? QString() : valid ? "color: #0000FF;" : "color: #FF0000;");
}

bool UpperPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    // Anything watched that is not the forward tab's group or edit belongs to the reverse tab.
    if (watched == pos_add_group_ || watched == pos_add_edit_)
      Q_EMIT placeNameGuessRequested();
    else
      Q_EMIT latLonGuessRequested();
  } else if (event->type() == QEvent::KeyPress && (watched == lat_combo_ || watched == lon_combo_)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
      Q_EMIT designationsCleared();
      // The key is consumed, so the combo box never acts on it itself.
      return true;
    }
  }
  return QTabWidget::eventFilter(watched, event);
}

}  // namespace velmora::app
