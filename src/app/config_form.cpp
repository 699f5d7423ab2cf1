/*
 * Builds the settings dialog and keeps its controls, the ConfigSettings they stand for and the
 * sample preview in step. The constructor builds the widgets, fills the sample edits, loads the
 * settings and only then connects the change signals, so loading starts no refresh through them.
 * settings() and displayFormat() read the controls back, while setSettings, setDisplayFormat and
 * the single setters write them under signal blockers and refresh once themselves. refreshPreview
 * passes the two sample edits and displayFormat() to BuildFormatPreview. showPreview spreads a
 * valid result over the labels and the radio group captions, adding mesh and MGRS codes when a
 * code source is set; an invalid result clears the default-style samples and reports through the
 * message sink unless quiet_ is set.
 */
#include "app/config_form.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/message_box.h"
#include "app/radio_group_box.h"
#include "common/number_format.h"

namespace velmora::app {

// Shown in the read-only memo built by buildUi, which reads it as UTF-8.
const char* const kPrecisionNoteText =
    "*** 精度について ***\n"
    "国土交通省の電子納品要領（測量成果）では、緯度を（DD°．MM′SS″SSSS）、"
    "経度を（DDD°．MM′SS″SSSS）と秒の小数点以下4桁で、X、Y をメートル単位の"
    "小数点以下3桁で記載することになっています。\n"
    "60進書式の「35°.42′36″0659」がこの表記です。";

namespace {

// The spin edits of the group "地図縮尺": caption, range, and the field of
// MapZoomSettings they hold.
struct ZoomControl {
  const char* objectName;
  const char* caption;
  int minimum;
  int maximum;
  // Pointer to member: buildZoomGroup, settings() and setSettings all reach the matching
  // MapZoomSettings field through it, so one table row ties a spin box to its field for both
  // reading and writing.
  int MapZoomSettings::*field;
};

// Row i belongs to zooms_[i], and the loops run over kZoomControls.size(), so this table and the
// zooms_ array must keep the same length; the row order is the only link between a spin box and
// its field.
constexpr std::array<ZoomControl, 8> kZoomControls{{
    {"SpinEditGsiGoZoom", "国土地理院", 5, 18, &MapZoomSettings::gsi},
    {"SpinEditGoogleZoom", "GoogleMap", 3, 21, &MapZoomSettings::google},
    {"SpinEditYahooZoom", "YahooJapanMap", 3, 22, &MapZoomSettings::yahoo},
    {"SpinEditMapFanZoom", "MapFan", 6, 21, &MapZoomSettings::mapFan},
    {"SpinEditMapionZoom", "Mapion", 6, 19, &MapZoomSettings::mapion},
    {"SpinEditOpenStreetMapZoom", "OpenStreetMap", 5, 19, &MapZoomSettings::openStreet},
    {"SpinEditBingMapZoom", "BingMap", 5, 22, &MapZoomSettings::bing},
    {"SpinEditItumoNaviMapZoom", "いつもNavi", 1, 18, &MapZoomSettings::itsumoNavi},
}};

// Captions of the UTM items 0-4, as the MGRS styles name them (the 10 m
// style is the notation of the GSI's UTM); the sample's text follows on a
// second line.
const std::array<QString, 5> kUtmCaptions{
    QStringLiteral("格子ＩＤなし 1m精度"), QStringLiteral("ＭＧＲS   1m精度"),
    QStringLiteral("ＭＧＲS 10m精度(=地理院UTM)"), QStringLiteral("ＭＧＲS 100m精度"),
    QStringLiteral("ＭＧＲS 1000m精度")};

// Initial captions of the mesh items 0-2; showPreview replaces an item only when the code source
// gives a non-empty code for it.
const std::array<QString, 3> kMeshCaptions{QStringLiteral("区切りなし"), QStringLiteral("4-2-2桁区切り"),
                                           QStringLiteral("4-4桁区切り")};

// The range is set before the value because QSpinBox clamps setValue to the current range; in the
// other order the value would first be clamped to the default range of 0 to 99.
QSpinBox* NewSpin(QWidget* parent, const char* objectName, int minimum, int maximum, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(objectName);
  spin->setRange(minimum, maximum);
  spin->setValue(value);
  return spin;
}

// The fixed-width system font lines up the digits of the latitude and longitude columns, and the
// text stays selectable so it can be copied.
QLabel* NewPreviewLabel(QWidget* parent, const char* objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Builds six items: each of the five captions, a line break and the MGRS text at the same index,
// then the last item. With the empty array that buildCodeColumn passes, each of the first five
// ends in the line break and two spaces, with no code after it.
QStringList UtmItemTexts(const std::array<std::string, 5>& mgrs) {
  QStringList items;
  for (std::size_t i = 0; i < kUtmCaptions.size(); ++i)
    items << kUtmCaptions[i] + "\n  " + QString::fromStdString(mgrs[i]);
  items << QStringLiteral("全部");
  return items;
}

}  // namespace

// Order matters: the sample edits are filled before setSettings, so the refresh inside
// setDisplayFormat has a sample to format, and wire() comes last, so loading the settings emits
// nothing through the connections.
ConfigForm::ConfigForm(const ConfigSettings& settings, QWidget* parent) : QDialog(parent) {
  setObjectName("ConfigForm");
  setWindowTitle(QStringLiteral("表示書式等の設定"));
  // Default sink for the unfit-sample message, an error box over this dialog; setMessageSink
  // replaces it.
  message_sink_ = [this](const QString& text) {
    ShowMessage(this, grid::MessageKind::Error, text, grid::MessageButtons::Ok);
  };
  buildUi();
  edit_lat_->setText(kSampleLatitudeText);
  edit_lon_->setText(kSampleLongitudeText);
  setSettings(settings);
  wire();
}

void ConfigForm::buildUi() {
  auto* columns = new QHBoxLayout;
  columns->addWidget(buildFormatColumn());
  // The five items start as placeholders "0" to "4"; showPreview overwrites them with the sample
  // in each sexagesimal style once a preview succeeds.
  sexagesimal_style_ = new RadioGroupBox(QStringLiteral("緯度経度60進書式"), {"0", "1", "2", "3", "4"}, this);
  sexagesimal_style_->setObjectName("RadioGroup60Style");
  columns->addWidget(sexagesimal_style_);
  columns->addWidget(buildCodeColumn());
  columns->addWidget(buildZoomGroup());

  auto* note = new QPlainTextEdit(QString::fromUtf8(kPrecisionNoteText), this);
  note->setObjectName("MemoPrecision");
  note->setReadOnly(true);
  note->setMinimumWidth(260);

  auto* lower = new QHBoxLayout;
  // The preview and the note share the lower row in a 3:2 width ratio.
  lower->addWidget(buildPreviewGroup(), 3);
  lower->addWidget(note, 2);

  open_last_file_ = new QCheckBox(QStringLiteral("前回の状態で開く"), this);
  open_last_file_->setObjectName("CheckBoxOPenLastFile");
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName("ButtonClose");
  // Without auto-default the button cannot become the dialog's default button, so Enter in a
  // sample edit does not close the window.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(open_last_file_);
  bottom->addStretch();
  bottom->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(lower);
  layout->addWidget(buildTeamServerGroup());
  layout->addLayout(bottom);
}

QWidget* ConfigForm::buildTeamServerGroup() {
  auto* group =
      new QGroupBox(QStringLiteral("チーム履歴サーバー (Services.ini の [TeamHistory] Server)"), this);
  team_server_ = new QLineEdit(group);
  team_server_->setObjectName("EditTeamServer");
  team_server_->setReadOnly(true);
  team_server_->setPlaceholderText(QStringLiteral("設定なし (このプログラムフォルダーの履歴を使います)"));
  auto* test = new QPushButton(QStringLiteral("接続テスト"), group);
  test->setObjectName("ButtonTeamServerTest");
  test->setAutoDefault(false);
  // The button does nothing until setTeamServer has supplied a test; the text the test returns is
  // shown in an information box.
  connect(test, &QPushButton::clicked, this, [this] {
    if (team_server_test_)
      ShowMessage(this, grid::MessageKind::Information, team_server_test_(), grid::MessageButtons::Ok);
  });
  auto* row = new QHBoxLayout(group);
  row->addWidget(team_server_, 1);
  row->addWidget(test);
  return group;
}

// Replaces both the shown line and the test; an empty function turns the button into a no-op.
void ConfigForm::setTeamServer(const QString& serverLine, TeamServerTest test) {
  team_server_->setText(serverLine);
  team_server_test_ = std::move(test);
}

QWidget* ConfigForm::buildFormatColumn() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  // Item index is what displayFormat passes to LatLonStyleFromIndex and what setDisplayFormat gets
  // from IndexOf, so the item order is tied to those mappings.
  lat_lon_style_ = new RadioGroupBox(QStringLiteral("緯度経度の既定書式"),
                                     {QStringLiteral("10進"), QStringLiteral("60進")}, column);
  lat_lon_style_->setObjectName("RadioGroupLatLonStyle");
  layout->addWidget(lat_lon_style_);

  auto* digits = new QGroupBox(QStringLiteral("表示桁数"), column);
  auto* form = new QFormLayout(digits);
  // The starting values here are overwritten by setSettings in the constructor; the maxima come
  // from DisplayFormatRanges.
  decimal_digits_ = NewSpin(digits, "SpinEditDecimalLatLon", 0, DisplayFormatRanges::kDecimalDigitsMax, 8);
  zero_fill_ = new QCheckBox(QStringLiteral("0で桁を揃える"), digits);
  zero_fill_->setObjectName("CheckBoxZeroFill");
  second_digits_ = NewSpin(digits, "SpinEditHexadecimalLatLon", 0, DisplayFormatRanges::kSecondDigitsMax, 4);
  xyz_digits_ = NewSpin(digits, "SpinEditXYZ", 0, DisplayFormatRanges::kXyzDigitsMax, 4);
  form->addRow(QStringLiteral("10進表記 小数点以下"), decimal_digits_);
  form->addRow(QString(), zero_fill_);
  form->addRow(QStringLiteral("60進表記 秒の小数点以下"), second_digits_);
  form->addRow(QStringLiteral("XY,XYZ 小数点以下"), xyz_digits_);
  layout->addWidget(digits);
  layout->addStretch();
  return column;
}

QWidget* ConfigForm::buildCodeColumn() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  mesh_type_ = new RadioGroupBox(QStringLiteral("地域メッシュコードタイプ"),
                                 {kMeshCaptions[0], kMeshCaptions[1], kMeshCaptions[2]}, column);
  mesh_type_->setObjectName("RadioGroupMeshType");
  layout->addWidget(mesh_type_);

  // The UTM items start with empty codes; showPreview rebuilds all six items when a code source is
  // set and the sample parses.
  utm_style_ = new RadioGroupBox(QStringLiteral("UTM(MGRS)書式"), UtmItemTexts({}), column);
  utm_style_->setObjectName("RadioGroupUTMStyle");
  layout->addWidget(utm_style_);

  auto* nac = new QHBoxLayout;
  nac_length_ = NewSpin(column, "SpinEditNACLength", DisplayFormatRanges::kNacLengthMin,
                        DisplayFormatRanges::kNacLengthMax, 8);
  nac->addWidget(new QLabel(QStringLiteral("NAC 桁数"), column));
  nac->addWidget(nac_length_);
  nac->addStretch();
  layout->addLayout(nac);
  layout->addStretch();
  return column;
}

QWidget* ConfigForm::buildZoomGroup() {
  auto* group = new QGroupBox(QStringLiteral("地図縮尺"), this);
  group->setObjectName("GroupBoxMapZoom");
  auto* form = new QFormLayout(group);
  // Starting values come from a default-constructed MapZoomSettings, clamped to each row's range
  // by NewSpin.
  const MapZoomSettings defaults;
  for (std::size_t i = 0; i < kZoomControls.size(); ++i) {
    const ZoomControl& control = kZoomControls[i];
    zooms_[i] = NewSpin(group, control.objectName, control.minimum, control.maximum, defaults.*control.field);
    form->addRow(QString::fromUtf8(control.caption), zooms_[i]);
  }
  return group;
}

QWidget* ConfigForm::buildPreviewGroup() {
  auto* group = new QGroupBox(QStringLiteral("表示例"), this);
  auto* grid = new QGridLayout(group);
  edit_lat_ = new QLineEdit(group);
  edit_lat_->setObjectName("EditLat");
  edit_lon_ = new QLineEdit(group);
  edit_lon_->setObjectName("EditLon");
  label_lat_ = NewPreviewLabel(group, "LabelLat");
  label_lon_ = NewPreviewLabel(group, "LabelLon");
  label_format_lat_ = NewPreviewLabel(group, "LabelFormatLat");
  label_format_lon_ = NewPreviewLabel(group, "LabelFormatLon");
  label_lat_error10_ = NewPreviewLabel(group, "LabelLatEror10");
  label_lon_error10_ = NewPreviewLabel(group, "LabelLonEror10");
  label_lat_error60_ = NewPreviewLabel(group, "LabelLatEror60");
  label_lon_error60_ = NewPreviewLabel(group, "LabelLonEror60");
  label_default_lat_ = NewPreviewLabel(group, "LabelDefaultLat");
  label_default_lon_ = NewPreviewLabel(group, "LabelDefaultLon");

  // Display order of the preview rows; a new row only needs an entry here, and its caption lands
  // in column 0 while the latitude and longitude widgets take columns 1 and 2 under the headers of
  // row 0.
  const struct {
    QString caption;
    QWidget* lat;
    QWidget* lon;
  } rows[] = {
      {QStringLiteral("例"), edit_lat_, edit_lon_},
      {QStringLiteral("10進"), label_lat_, label_lon_},
      {QStringLiteral("10進 表示桁数"), label_format_lat_, label_format_lon_},
      {QStringLiteral("10進の理論精度"), label_lat_error10_, label_lon_error10_},
      {QStringLiteral("60進の理論精度"), label_lat_error60_, label_lon_error60_},
      {QStringLiteral("既定書式"), label_default_lat_, label_default_lon_},
  };
  grid->addWidget(new QLabel(QStringLiteral("緯度"), group), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("経度"), group), 0, 2);
  int row = 1;
  for (const auto& r : rows) {
    grid->addWidget(new QLabel(r.caption, group), row, 0);
    grid->addWidget(r.lat, row, 1);
    grid->addWidget(r.lon, row, 2);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  return group;
}

// Only the sample edits, the latitude/longitude style, the sexagesimal style, the zero-fill box
// and the three digit spins start a refresh. The edits fire on editingFinished, that is on Enter
// or loss of focus, not on every keystroke.
void ConfigForm::wire() {
  const auto refresh = [this] { refreshPreview(); };
  connect(edit_lat_, &QLineEdit::editingFinished, this, refresh);
  connect(edit_lon_, &QLineEdit::editingFinished, this, refresh);
  connect(lat_lon_style_, &RadioGroupBox::itemIndexChanged, this, refresh);
  connect(sexagesimal_style_, &RadioGroupBox::itemIndexChanged, this, refresh);
  connect(zero_fill_, &QCheckBox::toggled, this, refresh);
  for (QSpinBox* spin : {decimal_digits_, second_digits_, xyz_digits_})
    connect(spin, &QSpinBox::valueChanged, this, refresh);
  // A user toggle is passed on as openLastFileChanged; the setters change the box under a blocker,
  // so they never emit it.
  connect(open_last_file_, &QCheckBox::toggled, this, &ConfigForm::openLastFileChanged);
}

ConfigSettings ConfigForm::settings() const {
  ConfigSettings settings;
  for (std::size_t i = 0; i < kZoomControls.size(); ++i)
    settings.mapZoom.*kZoomControls[i].field = zooms_[i]->value();
  settings.display = displayFormat();
  settings.openLastFile = open_last_file_->isChecked();
  return settings;
}

// Values outside a spin's range are clamped by QSpinBox. The blocker on the check box keeps the
// load from emitting openLastFileChanged, and setDisplayFormat ends with the one refresh.
void ConfigForm::setSettings(const ConfigSettings& settings) {
  for (std::size_t i = 0; i < kZoomControls.size(); ++i) {
    const QSignalBlocker block(zooms_[i]);
    zooms_[i]->setValue(settings.mapZoom.*kZoomControls[i].field);
  }
  {
    const QSignalBlocker block(open_last_file_);
    open_last_file_->setChecked(settings.openLastFile);
  }
  setDisplayFormat(settings.display);
}

// Read fresh from the controls on every call, so each preview uses the formats as they are at that
// moment.
DisplayFormatSettings ConfigForm::displayFormat() const {
  DisplayFormatSettings display;
  display.latLonStyle = LatLonStyleFromIndex(lat_lon_style_->itemIndex());
  display.sexagesimalStyle = SexagesimalStyleFromIndex(sexagesimal_style_->itemIndex());
  display.decimalDigits = decimal_digits_->value();
  display.zeroFill = zero_fill_->isChecked();
  display.secondDigits = second_digits_->value();
  display.xyzDigits = xyz_digits_->value();
  display.meshType = MeshCodeLayoutFromIndex(mesh_type_->itemIndex());
  display.utmStyle = UtmStyleFromIndex(utm_style_->itemIndex());
  display.nacLength = nac_length_->value();
  return display;
}

void ConfigForm::setDisplayFormat(const DisplayFormatSettings& display) {
  // The sample has not changed: an unfit sample was reported when it came.
  const bool wasQuiet = quiet_;
  // The old flag is restored rather than cleared, so a caller that was already quiet stays quiet
  // after this returns.
  quiet_ = true;
  {
    // Only the spins and the check box are blocked. The radio groups are not, so any refresh their
    // change signals start here runs with quiet_ set. The blockers end before refreshPreview,
    // which then runs once with every value in place.
    const QSignalBlocker blocks[] = {QSignalBlocker(decimal_digits_), QSignalBlocker(zero_fill_),
                                     QSignalBlocker(second_digits_), QSignalBlocker(xyz_digits_),
                                     QSignalBlocker(nac_length_)};
    lat_lon_style_->setItemIndex(IndexOf(display.latLonStyle));
    sexagesimal_style_->setItemIndex(IndexOf(display.sexagesimalStyle));
    decimal_digits_->setValue(display.decimalDigits);
    zero_fill_->setChecked(display.zeroFill);
    second_digits_->setValue(display.secondDigits);
    xyz_digits_->setValue(display.xyzDigits);
    mesh_type_->setItemIndex(IndexOf(display.meshType));
    utm_style_->setItemIndex(IndexOf(display.utmStyle));
    nac_length_->setValue(display.nacLength);
  }
  refreshPreview();
  quiet_ = wasQuiet;
}

// Each setter refreshes through the control's change signal when the value
// changes, and explicitly otherwise, so that a new sample always shows.
void ConfigForm::setDecimalDigits(int digits) {
  // The blocker suppresses the valueChanged refresh, so the explicit refresh below is the only
  // one, whether or not the value changed.
  const QSignalBlocker block(decimal_digits_);
  decimal_digits_->setValue(digits);
  refreshPreview();
}

void ConfigForm::setSecondDigits(int digits) {
  const QSignalBlocker block(second_digits_);
  second_digits_->setValue(digits);
  refreshPreview();
}

// No blocker here, so a refresh started by the group's change signal may run in addition to the
// explicit one.
void ConfigForm::setSexagesimalStyle(int style) {
  sexagesimal_style_->setItemIndex(style);
  refreshPreview();
}

void ConfigForm::setXyzDigits(int digits) {
  const QSignalBlocker block(xyz_digits_);
  xyz_digits_->setValue(digits);
}

bool ConfigForm::openLastFile() const { return open_last_file_->isChecked(); }

// Blocked so a change made from outside does not emit openLastFileChanged; only a user toggle
// does.
void ConfigForm::setOpenLastFile(bool on) {
  const QSignalBlocker block(open_last_file_);
  open_last_file_->setChecked(on);
}

// setText does not emit editingFinished, so the preview has to be refreshed explicitly.
void ConfigForm::setSample(const QString& latitude, const QString& longitude) {
  edit_lat_->setText(latitude);
  edit_lon_->setText(longitude);
  refreshPreview();
}

// The pair is checked against the current formats before the edits are touched. On an invalid pair
// the edits and the preview stay as they were, and no message is shown because refreshPreview is
// not reached.
bool ConfigForm::offerSample(const QString& latitude, const QString& longitude) {
  if (!BuildFormatPreview(latitude.toStdString(), longitude.toStdString(), displayFormat()).ok) return false;
  setSample(latitude, longitude);
  return true;
}

// The result rests on refreshPreview: a valid pair fills default_lat_ and default_lon_ through
// showPreview, and an invalid one clears them, so ok is false. The edits keep the new text either
// way.
ConfigForm::DefaultSamples ConfigForm::formatLatLonDefault(const QString& latitude,
                                                           const QString& longitude) {
  setSample(latitude, longitude);
  return {!default_lat_.isEmpty() && !default_lon_.isEmpty(), default_lat_, default_lon_};
}

QString ConfigForm::sampleLatitude() const { return edit_lat_->text(); }
QString ConfigForm::sampleLongitude() const { return edit_lon_->text(); }

// The captions as the last successful preview left them; before any success they are the
// placeholders "0" to "4".
QStringList ConfigForm::sexagesimalItems() const {
  QStringList items;
  for (int i = 0; i < sexagesimal_style_->count(); ++i) items << sexagesimal_style_->itemText(i);
  return items;
}

// Refreshes at once so the mesh and UTM captions pick up codes from the new source.
void ConfigForm::setSampleCodeSource(SampleCodeSource source) {
  code_source_ = std::move(source);
  refreshPreview();
}

void ConfigForm::setMessageSink(PreviewMessageSink sink) { message_sink_ = std::move(sink); }

FormatPreview ConfigForm::refreshPreview() {
  // Re-entry guard: a refresh started while one is running returns the last valid preview without
  // rebuilding. This happens, for example, when focusNextChild below takes focus from a sample
  // edit and the edit emits editingFinished.
  if (refreshing_) return preview_;
  refreshing_ = true;
  const FormatPreview preview =
      BuildFormatPreview(edit_lat_->text().toStdString(), edit_lon_->text().toStdString(), displayFormat());
  // preview_ keeps only valid previews; on failure it keeps the last good one while the failed
  // result is returned.
  if (preview.ok) {
    preview_ = preview;
    showPreview(preview);
  } else {
    default_lat_.clear();
    default_lon_.clear();
    label_default_lat_->clear();
    label_default_lon_->clear();
    if (message_sink_ && !quiet_)
      message_sink_(QString::fromUtf8(kInvalidSampleMessage.data(), kInvalidSampleMessage.size()));
    // Moving focus on takes the cursor out of the unfit edit; any refresh this sets off returns at
    // the guard above.
    focusNextChild();
  }
  refreshing_ = false;
  return preview;
}

// Latitude, longitude, formatted values, the sexagesimal items, the default-style samples and the
// precision texts always come from the preview. The mesh and UTM captions change only when a code
// source is set and both decimal texts parse after trimming; otherwise the captions from an
// earlier preview stay.
void ConfigForm::showPreview(const FormatPreview& preview) {
  const auto text = [](const std::string& s) { return QString::fromStdString(s); };
  label_lat_->setText(text(preview.latitude));
  label_lon_->setText(text(preview.longitude));
  label_format_lat_->setText(text(preview.formattedLatitude));
  label_format_lon_->setText(text(preview.formattedLongitude));
  for (std::size_t k = 0; k < preview.sexagesimalItems.size(); ++k)
    sexagesimal_style_->setItemText(static_cast<int>(k), text(preview.sexagesimalItems[k]));
  default_lat_ = text(preview.defaultLatitude);
  default_lon_ = text(preview.defaultLongitude);
  label_default_lat_->setText(default_lat_);
  label_default_lon_->setText(default_lon_);
  label_lat_error10_->setText(text(preview.latitudeErrorDecimal));
  label_lon_error10_->setText(text(preview.longitudeErrorDecimal));
  label_lat_error60_->setText(text(preview.latitudeErrorSexagesimal));
  label_lon_error60_->setText(text(preview.longitudeErrorSexagesimal));

  if (!code_source_) return;
  const auto lat = ParseDecimal(TrimBlanks(preview.latitude));
  const auto lon = ParseDecimal(TrimBlanks(preview.longitude));
  if (!lat || !lon) return;
  const SampleCodeTexts codes = code_source_(LatLon{*lat, *lon});
  // An empty mesh code leaves that caption as it was, for example the initial caption from
  // kMeshCaptions. The UTM items are always rebuilt, so an empty MGRS text gives a caption with an
  // empty second line.
  for (std::size_t i = 0; i < codes.meshCodes.size(); ++i)
    if (!codes.meshCodes[i].empty()) mesh_type_->setItemText(static_cast<int>(i), text(codes.meshCodes[i]));
  utm_style_->setItemTexts(UtmItemTexts(codes.mgrsTexts));
}

void ConfigForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The preview is re-run every time the window is shown, after the base class has handled the
  // event.
  refreshPreview();
}

QStringList ConfigForm::meshTypeItems() const {
  QStringList items;
  for (int i = 0; i < mesh_type_->count(); ++i) items << mesh_type_->itemText(i);
  return items;
}

// Six items: the five styles with their sample codes and the closing one.
QStringList ConfigForm::utmStyleItems() const {
  QStringList items;
  for (int i = 0; i < utm_style_->count(); ++i) items << utm_style_->itemText(i);
  return items;
}

QString ConfigForm::previewLatitudeCaption() const { return label_lat_->text(); }
QString ConfigForm::previewLongitudeCaption() const { return label_lon_->text(); }

}  // namespace velmora::app
