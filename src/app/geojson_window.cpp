/*
 * Builds three GeoJSON texts (Point, MultiPoint, LineString) and an HTML map page from the table's
 * designated latitude and longitude columns. The texts are shown on tabs beside a web view of the
 * page, and can be exported or opened in a browser. Settings are read through the settings-file
 * hook in the constructor and written back from the widgets in the destructor. prepare has to run
 * before make, because make uses the columns and the valid-row count that prepare records. The
 * whole texts live in texts_ and page_text_, while a memo may show a shortened read-only copy;
 * MemoText chooses between the two.
 */
#include "app/geojson_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/web_page.h"
#include "coords/latlon_text.h"
#include "maps/map_pages.h"

namespace velmora::app {

namespace {

// A text larger than this is shown cut short (and read-only) on its tab;
// the whole text is kept and saved.
constexpr qsizetype kMemoLimit = 2 * 1024 * 1024;

// The explicit length means the view needs no terminating null byte.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// ColourValue keeps red in the low byte, green in the next and blue in the third. For example,
// 0x00FF0000 gives red 0, green 0, blue 255.
QColor ToQColor(ColourValue c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The icon buttons' pictures: coloured dots and pushpins for the Point
// markers, small numbered symbols for the MultiPoint markers.
QIcon PointIconPicture(int index) {
  // Indexes 0–3 draw a teardrop with a black centre dot; higher indexes draw a round head with a
  // stick. The fill colour repeats every four, so index 5 is blue.
  static const QColor colours[] = {Qt::red, Qt::blue, Qt::darkGreen, QColor(255, 105, 180)};
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colours[index % 4]);
  p.setPen(Qt::black);
  if (index < 4) {
    QPainterPath drop;
    drop.moveTo(12, 23);
    drop.cubicTo(2, 12, 4, 1, 12, 1);
    drop.cubicTo(20, 1, 22, 12, 12, 23);
    p.drawPath(drop);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(12, 9), 2.5, 2.5);
  } else {
    p.drawEllipse(QPointF(14, 7), 6, 6);
    p.drawLine(QPointF(11, 12), QPointF(4, 23));
  }
  return pixmap;
}

QIcon MultiPointIconPicture(int index) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  // The hue advances 45 degrees per index.
  p.setBrush(QColor::fromHsv(index * 45, 200, 230));
  p.drawEllipse(QPointF(12, 12), 8, 8);
  return pixmap;
}

// The group is exclusive, and each button's id is its icon index. checkedId therefore returns the
// index that options and the settings store, or -1 when no button is checked.
QButtonGroup* IconButtons(QWidget* owner, QGridLayout* layout, bool point) {
  auto* group = new QButtonGroup(owner);
  group->setExclusive(true);
  for (int i = 0; i < maps::kIconCount; ++i) {
    auto* button = new QToolButton;
    button->setCheckable(true);
    button->setIcon(point ? PointIconPicture(i) : MultiPointIconPicture(i));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(point ? maps::kPointIconFiles[i] : maps::kMultiPointIconFiles[i]);
    group->addButton(button, i);
    layout->addWidget(button, i / 4, i % 4);
  }
  return group;
}

QSlider* SizeSlider(int low, int high, int value, QLabel* label) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(low, high);
  slider->setValue(value);
  label->setText(QString::number(value));
  // The label is set once here and then on every change, so the number always follows the bar.
  QObject::connect(slider, &QSlider::valueChanged, label,
                   [label](int v) { label->setText(QString::number(v)); });
  return slider;
}

// The preview of a size bar (the icon at its size, or the line swatch at its
// width); it is resized as the bar moves.
QLabel* SizePreview(const char* name, int largest) {
  auto* preview = new QLabel;
  preview->setObjectName(name);
  preview->setAlignment(Qt::AlignCenter);
  // The preview starts at its largest size because AddSizeRow reads this width for the column
  // minimum before showIconPreviews shrinks the label. The column therefore stays wide enough for
  // the largest icon.
  preview->setFixedSize(largest, largest);
  return preview;
}

// A size bar with its preview and its number on row `row`: the preview sits
// in a column as wide as its largest size, centred on the bar's height.
void AddSizeRow(QGridLayout* layout, int row, QSlider* bar, QLabel* preview, QLabel* number,
                int previewColumnWidth = 0) {
  layout->addWidget(bar, row, 0, 1, 2, Qt::AlignVCenter);
  layout->addWidget(preview, row, 2, Qt::AlignCenter);
  layout->addWidget(number, row, 3, Qt::AlignVCenter);
  // The width is read when the row is added. The swatch keeps a fixed width of 40, so 40 is passed
  // explicitly for the line row.
  layout->setColumnMinimumWidth(2, std::max(previewColumnWidth, preview->width()));
}

// The window's progress bar as the progress of the texts it makes: each step
// moves the bar, and the window is repainted every few milliseconds (user
// input waits until "作成" is done). Messages go to the window's context.
class ProgressBarSteps : public grid::CommandContext {
 public:
  ProgressBarSteps(QProgressBar* bar, grid::CommandContext& messages) : bar_(bar), messages_(messages) {}
  grid::MessageAnswer message(grid::MessageKind kind, std::string_view text,
                              grid::MessageButtons buttons) override {
    return messages_.message(kind, text, buttons);
  }
  void startProgress(int maximum) override {
    // std::max(1, …) keeps the range non-empty; a 0..0 range would turn the bar into a busy
    // indicator.
    bar_->setRange(0, std::max(1, maximum));
    bar_->setValue(0);
    // startProgress has to come first, because this repaint call is what starts since_repaint_ for
    // stepProgress.
    repaint();
  }
  void stepProgress() override {
    bar_->setValue(bar_->value() + 1);
    // Repainting at most about every 50 ms keeps a large table from spending its time in event
    // processing.
    if (since_repaint_.elapsed() >= 50) repaint();
  }

 private:
  void repaint() {
    // ExcludeUserInputEvents lets painting happen but leaves clicks and keys queued until the
    // build finishes.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    since_repaint_.restart();
  }
  QProgressBar* bar_;
  grid::CommandContext& messages_;
  QElapsedTimer since_repaint_;
};

// A memo shows a text; a very large one is cut short and cannot be edited.
// Returns whether it was cut.
bool ShowInMemo(QPlainTextEdit* memo, const std::string& text) {
  // The limit counts bytes of UTF-8, not characters.
  const bool cut = static_cast<qsizetype>(text.size()) > kMemoLimit;
  if (cut) {
    std::size_t end = static_cast<std::size_t>(kMemoLimit);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    memo->setPlainText(
        FromUtf8(std::string_view(text).substr(0, end)) +
        "\n…(大きなテキストのため先頭だけを表示しています。保存とエクスポートは全体を書き込みます)");
  } else {
    memo->setPlainText(FromUtf8(text));
  }
  // Read-only is the mark of a cut memo: MemoText relies on this flag to return the stored whole
  // text instead of the shortened display.
  memo->setReadOnly(cut);
  return cut;
}

// The text of a memo as the user left it, or the whole text when the memo
// shows it cut short.
std::string MemoText(const QPlainTextEdit* memo, const std::string& whole) {
  // Edits in an uncut memo are returned; a cut memo always yields the stored whole text.
  return memo->isReadOnly() ? whole : memo->toPlainText().toStdString();
}

}  // namespace

GeoJsonWindow::GeoJsonWindow(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
  setObjectName("TMakeGeoJsonForm");
  setWindowTitle("MakeGeoJson");
  resize(1100, 750);
  settings_ = maps::ReadGeoJsonSettings(hooks_.settingsFile->read(), maps::NowTimeStamp());
  // A colour text that cannot be read falls back to 0x00FF0000, which is blue in this byte order.
  line_colour_ = ColourFromText(settings_.lineStringColor).value_or(0x00FF0000);
  // buildUi sets the checked buttons, the slider values and the colour from settings_ and
  // line_colour_, so both have to be filled first.
  buildUi();
  if (settings_.bounds)
    setGeometry(settings_.bounds->left, settings_.bounds->top, settings_.bounds->width,
                settings_.bounds->height);
  // Restoring comes after buildUi, because it writes into the memos that buildUi creates.
  restoreTexts();
}

// The widgets' current state is copied into settings_ here. An unchecked icon group would store
// -1.
GeoJsonWindow::~GeoJsonWindow() {
  settings_.pointIconIndex = point_icons_->checkedId();
  settings_.pointIconSize = point_size_->value();
  settings_.multiPointIconIndex = multi_point_icons_->checkedId();
  settings_.multiPointIconSize = multi_point_size_->value();
  settings_.lineStringSize = line_width_->value();
  settings_.lineStringColor = maps::DelphiColourText(line_colour_);
  const QRect g = geometry();
  settings_.bounds = WindowBounds{g.left(), g.top(), g.width(), g.height()};
  const std::string stamp = maps::FileTimeStamp(working(maps::kDisplayedPageFileName));
  // The displayed page file's time is stored, or the current time when FileTimeStamp returns
  // empty. restoreTexts passes this stamp to RestoreWorkingTexts on the next opening.
  settings_.pageStamp = stamp.empty() ? maps::NowTimeStamp() : stamp;
  hooks_.settingsFile->update([this](IniFile& ini) { maps::WriteGeoJsonSettings(ini, settings_); });
}

std::filesystem::path GeoJsonWindow::working(std::string_view name) const {
  return hooks_.userFolder / std::string(name);
}

void GeoJsonWindow::buildUi() {
  auto* menu = new QMenuBar(this);
  menu->setObjectName("MainMenu");
  // A single generic lambda serves both the menu bar and the submenus; each action gets an object
  // name.
  const auto add = [this](auto* m, const QString& caption, const char* name, auto slot) {
    QAction* action = m->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  // "閉じる" and "作成" are commands on the bar itself.
  add(menu, "閉じる", "ActionClose", [this] { close(); });
  add(menu, "作成", "ActionMakeGeoJson", [this] { make(); });
  QMenu* exports = menu->addMenu("エクスポート");
  add(exports, "地図の保存(Html)", "ActionSaveMapHtml", [this] { exportText(Export::Page); });
  add(exports, "Point.GeoJson", "ActionSaveExifPointGeoJson", [this] { exportText(Export::Point); });
  add(exports, "MultiPoint.GeoJson", "ActionGpxPointGeoJson", [this] { exportText(Export::MultiPoint); });
  add(exports, "LineString.GeoJson", "ActionSaveGpxLineGeoJson", [this] { exportText(Export::LineString); });
  QMenu* tools = menu->addMenu("ツール");
  add(tools, "外部ブラウザー表示", "ActionNavigate", [this] { openInBrowser(); });
  add(tools, "修正をMapに反映", "ActionGeoJsonToMap", [this] { applyEditedPage(); });

  auto* controls = new QWidget;
  controls->setFixedWidth(300);
  auto* left = new QVBoxLayout(controls);
  left->addWidget(new QLabel(
      "ポイントマーカー、マルチポイント、軌跡ライン\nの三つのGeoJsonファイル及び地図を表示し\nます。"));

  auto* pointBox = new QGroupBox("Point マーカー");
  auto* pointGrid = new QGridLayout(pointBox);
  point_icons_ = IconButtons(this, pointGrid, true);
  point_size_label_ = new QLabel;
  // The slider ranges match the preview sizes: up to 60 for Point here, and up to 20 for
  // MultiPoint below.
  point_size_ = SizeSlider(2, 60, settings_.pointIconSize, point_size_label_);
  point_size_->setObjectName("ExifMarkerTrackBar");
  point_preview_ = SizePreview("ExifMarkerImage", 60);
  AddSizeRow(pointGrid, 2, point_size_, point_preview_, point_size_label_);
  left->addWidget(pointBox);

  auto* multiBox = new QGroupBox("MultiPoint マーカー");
  auto* multiGrid = new QGridLayout(multiBox);
  multi_point_icons_ = IconButtons(this, multiGrid, false);
  multi_point_size_label_ = new QLabel;
  multi_point_size_ = SizeSlider(1, 20, settings_.multiPointIconSize, multi_point_size_label_);
  multi_point_size_->setObjectName("GpxPointMarkerTrackBar");
  multi_point_preview_ = SizePreview("GpxMarkerImage", 20);
  AddSizeRow(multiGrid, 2, multi_point_size_, multi_point_preview_, multi_point_size_label_);
  multi_point_title_ = new QLineEdit("CSVファイルから作成した MultiPoint");
  multi_point_title_->setObjectName("EditMultiPointTitle");
  multiGrid->addWidget(multi_point_title_, 3, 0, 1, 4);
  left->addWidget(multiBox);

  auto* lineBox = new QGroupBox("LineString");
  auto* lineGrid = new QGridLayout(lineBox);
  line_width_label_ = new QLabel;
  line_width_label_->setObjectName("LineWidthLabel");
  line_width_ = SizeSlider(2, 40, settings_.lineStringSize, line_width_label_);
  line_width_->setObjectName("GpxLineWidthTackBar");
  auto* colourButton = new QPushButton("色選択");
  colour_code_ = new QLabel;
  colour_code_->setObjectName("ColorCodeLabel");
  html_colour_code_ = new QLabel;
  html_colour_code_->setObjectName("HtmlColorCodeLabel");
  line_swatch_ = new QLabel;
  line_swatch_->setObjectName("LinePanel");
  line_swatch_->setFixedSize(40, 16);
  AddSizeRow(lineGrid, 0, line_width_, line_swatch_, line_width_label_, 40);
  lineGrid->addWidget(colourButton, 1, 0);
  lineGrid->addWidget(colour_code_, 1, 1);
  lineGrid->addWidget(html_colour_code_, 1, 2);
  line_string_title_ = new QLineEdit("CSVファイルから作成した LineString");
  line_string_title_->setObjectName("EditLineStringTitle");
  lineGrid->addWidget(line_string_title_, 2, 0, 1, 4);
  left->addWidget(lineBox);
  connect(colourButton, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(ToQColor(line_colour_), this);
    // Cancelling the dialog returns an invalid colour, which leaves the line colour unchanged.
    if (chosen.isValid()) setLineColour(RgbColour(chosen.red(), chosen.green(), chosen.blue()));
  });
  connect(line_width_, &QSlider::valueChanged, this,
          [this](int width) { line_swatch_->setFixedHeight(std::max(2, width)); });
  connect(point_size_, &QSlider::valueChanged, this, &GeoJsonWindow::showIconPreviews);
  connect(multi_point_size_, &QSlider::valueChanged, this, &GeoJsonWindow::showIconPreviews);
  connect(point_icons_, &QButtonGroup::idToggled, this, &GeoJsonWindow::showIconPreviews);
  connect(multi_point_icons_, &QButtonGroup::idToggled, this, &GeoJsonWindow::showIconPreviews);

  left->addWidget(new QLabel("PointLabel表示項目選択"));
  label_list_ = new QListWidget;
  label_list_->setObjectName("ListBoxPointLabelCol");
  // In MultiSelection mode each click toggles an item. options collects the chosen labels in list
  // order, not in click order.
  label_list_->setSelectionMode(QAbstractItemView::MultiSelection);
  left->addWidget(label_list_, 1);
  auto* makeButton = new QPushButton("作成");
  makeButton->setObjectName("BitBtn1");
  connect(makeButton, &QPushButton::clicked, this, &GeoJsonWindow::make);
  left->addWidget(makeButton);

  tabs_ = new QTabWidget;
  page_ = new VelmoraWebPage(this);
  // The displayed page's file URL is registered with page_; loadPage always writes to that same
  // file.
  page_->allow(QUrl(QString::fromStdString(maps::FileUrl(working(maps::kDisplayedPageFileName)))));
  view_ = new QWebEngineView;
  view_->setObjectName("EdgeBrowser1");
  view_->setPage(page_);
  tabs_->addTab(view_, "Map");
  const auto memo = [this](const char* name, const QString& tab) {
    auto* m = new QPlainTextEdit;
    m->setObjectName(name);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs_->addTab(m, tab);
    return m;
  };
  // The tabs are Map, then Map.Html, Point, MultiPoint and LineString, in that order.
  html_memo_ = memo("HtmlMemo", "Map.Html");
  point_memo_ = memo("ExifToGeoJsonMemo", "Point.GeoJson");
  multi_point_memo_ = memo("GpxPointToGeoJsonrMemo", "MultiPoint.GeoJson");
  line_memo_ = memo("GpxLoneToGeoJsonrMemo", "LineString.GeoJson");

  auto* body = new QHBoxLayout;
  body->addWidget(controls);
  body->addWidget(tabs_, 1);
  auto* status = new QStatusBar;
  progress_ = new QProgressBar;
  progress_->setObjectName("ProgressBar1");
  progress_->setMaximumWidth(300);
  progress_->hide();
  status->addPermanentWidget(progress_);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menu);
  layout->addLayout(body, 1);
  layout->addWidget(status);

  point_icons_->button(settings_.pointIconIndex)->setChecked(true);
  multi_point_icons_->button(settings_.multiPointIconIndex)->setChecked(true);
  setLineColour(line_colour_);
  line_swatch_->setFixedHeight(std::max(2, line_width_->value()));
  // The previews are drawn once here, since the connected signals fire only on later changes.
  showIconPreviews();
}

void GeoJsonWindow::showIconPreviews() {
  const auto show = [](QLabel* preview, const QIcon& icon, int size) {
    preview->setFixedSize(size, size);
    preview->setPixmap(icon.pixmap(24, 24).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  };
  // std::max(0, …) draws icon 0 when no button is checked (checkedId -1).
  show(point_preview_, PointIconPicture(std::max(0, point_icons_->checkedId())), point_size_->value());
  show(multi_point_preview_, MultiPointIconPicture(std::max(0, multi_point_icons_->checkedId())),
       multi_point_size_->value());
}

void GeoJsonWindow::setPointIcon(int index) {
  if (QAbstractButton* b = point_icons_->button(index)) b->setChecked(true);
}

void GeoJsonWindow::setLineColour(ColourValue colour) {
  line_colour_ = colour;
  colour_code_->setText(FromUtf8(maps::DelphiColourText(colour)));
  html_colour_code_->setText(FromUtf8(maps::HtmlColourText(colour)));
  line_swatch_->setStyleSheet("background-color: " + FromUtf8(maps::HtmlColourText(colour)) + ";");
}

void GeoJsonWindow::restoreTexts() {
  // The texts are shown only when RestoreWorkingTexts returns a value for the folder and the saved
  // stamp; otherwise the memos stay empty.
  if (const std::optional<maps::RestoredTexts> restored =
          maps::RestoreWorkingTexts(hooks_.userFolder, settings_.pageStamp))
    showTexts(restored->texts, restored->page);
}

void GeoJsonWindow::showTexts(const maps::GeoJsonTexts& texts, const std::string& page) {
  texts_ = texts;
  page_text_ = page;
  ShowInMemo(point_memo_, texts.point);
  ShowInMemo(multi_point_memo_, texts.multiPoint);
  ShowInMemo(line_memo_, texts.lineString);
  // Only the page's cut flag is kept; the GeoJSON memos carry theirs in their read-only state.
  page_cut_ = ShowInMemo(html_memo_, page);
}

maps::GeoJsonTexts GeoJsonWindow::texts() const {
  return {MemoText(point_memo_, texts_.point), MemoText(multi_point_memo_, texts_.multiPoint),
          MemoText(line_memo_, texts_.lineString)};
}

QString GeoJsonWindow::pageText() const { return FromUtf8(MemoText(html_memo_, page_text_)); }

void GeoJsonWindow::prepare() {
  const grid::TableDocument& doc = *hooks_.document;
  lat_col_ = doc.designations().latCol;
  lon_col_ = doc.designations().lonCol;
  valid_rows_ = 0;
  const grid::Grid& g = doc.grid();
  const DisplayFormatSettings settings = hooks_.displayFormat();
  // Both columns must lie in 1..colCount-1. Counting stops at 2, since make only needs to know
  // whether there are none, one, or at least two valid rows.
  if (lat_col_ > 0 && lon_col_ > 0 && lat_col_ < g.colCount() && lon_col_ < g.colCount())
    for (int row = doc.firstDataRow(); row < g.rowCount() && valid_rows_ < 2; ++row)
      if (CheckLatLon(g.cell(lat_col_, row), g.cell(lon_col_, row), settings).ok) ++valid_rows_;
  // With no valid row, the memos and the map are cleared and a warning is shown. The label list is
  // still filled below, and make can still be run.
  if (valid_rows_ == 0) {
    showTexts({}, {});
    blankPage();
    hooks_.context->message(grid::MessageKind::Warning, "有効な緯度、経度がありません",
                            grid::MessageButtons::Ok);
  }
  // The list names each column by the text above the first data row.
  label_list_->clear();
  // The titles come from the row just above the first data row: if data starts at row 2, they come
  // from row 1. Column 0 is skipped, so list item i stands for grid column i+1.
  const int titleRow = doc.firstDataRow() - 1;
  for (int col = 1; col < g.colCount(); ++col) label_list_->addItem(FromUtf8(g.cell(col, titleRow)));
}

maps::GeoJsonOptions GeoJsonWindow::options() const {
  maps::GeoJsonOptions o;
  for (int i = 0; i < label_list_->count(); ++i)
    if (label_list_->item(i)->isSelected())
      o.labels.push_back({label_list_->item(i)->text().toStdString(), i + 1});
  o.pointIconIndex = point_icons_->checkedId();
  o.pointIconSize = point_size_->value();
  o.multiPointIconIndex = multi_point_icons_->checkedId();
  o.multiPointIconSize = multi_point_size_->value();
  o.lineWidth = line_width_->value();
  o.lineColour = line_colour_;
  o.multiPointTitle = multi_point_title_->text().toStdString();
  o.lineStringTitle = line_string_title_->text().toStdString();
  return o;
}

void GeoJsonWindow::make() {
  const grid::TableDocument& doc = *hooks_.document;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A 0..0 range shows a busy bar until ProgressBarSteps sets a real range. processEvents paints
  // the bar before the long work begins.
  progress_->setRange(0, 0);
  progress_->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The columns recorded by prepare are used, not the designations as they are now.
  const std::vector<maps::ValidPoint> points =
      maps::CollectValidPoints(doc, lat_col_, lon_col_, hooks_.displayFormat());
  const maps::TemplateFolder templates{hooks_.htmlFolder};
  ProgressBarSteps progress(progress_, *hooks_.context);
  maps::GeoJsonOutputs outputs =
      maps::MakeGeoJsonOutputs(doc.grid(), points, options(), templates, &progress);
  // With fewer than two valid rows found on showing, no line is made; the
  // text and file of an earlier table are not left behind.
  if (valid_rows_ < 2) outputs.texts.lineString.clear();
  maps::WriteGeoJsonOutputs(hooks_.userFolder, outputs, true);
  showTexts(outputs.texts, outputs.displayedPage);
  progress_->hide();
  QApplication::restoreOverrideCursor();
  // An empty page blanks the view instead of writing and loading an empty file.
  if (outputs.displayedPage.empty())
    blankPage();
  else
    loadPage(outputs.displayedPage);
}

void GeoJsonWindow::blankPage() { view_->setUrl(QUrl("about:blank")); }

void GeoJsonWindow::loadPage(const std::string& page) {
  const std::filesystem::path file = working(maps::kDisplayedPageFileName);
  maps::WriteWorkingText(file, page);
  // The view is sent to about:blank before the rewritten file is loaded, so it leaves the old page
  // first.
  blankPage();
  view_->setUrl(QUrl(QString::fromStdString(maps::FileUrl(file))));
}

void GeoJsonWindow::applyEditedPage() {
  // The HTML memo's edits are applied. A cut memo yields the stored page unchanged, and an empty
  // memo does nothing.
  const std::string page = MemoText(html_memo_, page_text_);
  if (page.empty()) return;
  page_text_ = page;
  loadPage(page);
}

void GeoJsonWindow::openInBrowser() {
  const std::filesystem::path file = working(maps::kDisplayedPageFileName);
  // Nothing happens when there is no hook or the page file has not been written yet.
  if (hooks_.openExternally && std::filesystem::exists(file)) hooks_.openExternally(file);
}

void GeoJsonWindow::exportText(Export which) {
  struct Choice {
    std::string text;
    const char* title;
    const char* suffix;
    const char* emptyWarning;
  };
  // The texts are taken through the memos, so edits in uncut memos are what gets exported.
  const maps::GeoJsonTexts now = texts();
  const Choice choice = [&]() -> Choice {
    switch (which) {
      case Export::Point:
        return {now.point, "撮影位置マーカーGeoJsonのセーブ", "GeoJson",
                "GeoJsonファイルが作成されていません！！"};
      case Export::MultiPoint:
        return {now.multiPoint, "GpxポイントマーカーGeoJsonのセーブ", "GeoJson",
                "GeoJsonファイルが作成されていません！！"};
      case Export::LineString:
        return {now.lineString, "GpxラインGeoJsonのセーブ", "GeoJson",
                "GeoJsonファイルが作成されていません！！"};
      case Export::Page:
        break;
    }
    // Export::Page breaks out of the switch and is handled here, after it.
    return {pageText().toStdString(), "地図Htmlのセーブ", "html", "地図のHtmlが作成されていません！！"};
  }();
  // An empty text only warns; no file name is asked for.
  if (choice.text.empty()) {
    hooks_.context->message(grid::MessageKind::Warning, choice.emptyWarning, grid::MessageButtons::Ok);
    return;
  }
  QString name = hooks_.askSaveFile(choice.title, FromUtf8(settings_.defaultFolder), choice.suffix);
  // An empty name means the save dialog was cancelled.
  if (name.isEmpty()) return;
  // A missing suffix is added, so "map" becomes "map.html"; a name that already has one, like
  // "map.txt", is kept.
  if (QFileInfo(name).suffix().isEmpty()) name += QString(".") + choice.suffix;
  if (!maps::WriteWorkingText(name.toStdString(), choice.text)) {
    hooks_.context->message(grid::MessageKind::Error, (name + " に書き込めません").toStdString(),
                            grid::MessageButtons::Ok);
    return;
  }
  // The folder is remembered only after a successful write; the destructor saves it with the other
  // settings.
  settings_.defaultFolder = QFileInfo(name).absolutePath().toStdString();
}

}  // namespace velmora::app
