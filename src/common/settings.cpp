/*
 * Maps the settings structs to and from keys of an in-memory IniFile, and wraps the file on disk
 * in SettingsFile. Each reader starts from the struct's defaults and passes each one as the
 * fallback, so a missing key keeps its default. Integers read from the MapZoom, 表示書式 and 表示桁数
 * sections are clamped to fixed ranges. Every SettingsFile save loads the file as it stands,
 * overwrites only the keys of the part being written and saves it back, so keys of other sections
 * survive. Once setInitialising has been called, every write returns false without touching the
 * file.
 */
#include "common/settings.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr const char* kMainForm = "MainForm";
constexpr const char* kStringGrid = "StringGrid";
constexpr const char* kMapZoom = "MapZoom";
constexpr const char* kFormat = "表示書式";
constexpr const char* kDigits = "表示桁数";
constexpr const char* kStart = "初期設定";

// Clamps whatever readInt returns, the fallback included: a stored 40 for a 5-18 key comes back as
// 18, and a stored -3 comes back as 5.
int ReadClamped(const IniFile& ini, const char* section, const char* key, int fallback, int low, int high) {
  return std::clamp(ini.readInt(section, key, fallback), low, high);
}

// One row of the zoom table: the key, a pointer to the MapZoomSettings member it fills, and the
// inclusive range it is clamped to.
struct ZoomKey {
  const char* key;
  int MapZoomSettings::*field;
  int low;
  int high;
};

// Reading and writing both walk this table, so a new zoom member needs only one row here to be
// both read and written under the same key.
constexpr ZoomKey kZoomKeys[] = {
    {"国土地理院", &MapZoomSettings::gsi, 5, 18}, {"Google", &MapZoomSettings::google, 3, 21},
    {"Yahoo", &MapZoomSettings::yahoo, 3, 22},    {"MapFan", &MapZoomSettings::mapFan, 6, 21},
    {"Mapion", &MapZoomSettings::mapion, 6, 19},  {"OpenStreet", &MapZoomSettings::openStreet, 5, 19},
    {"Bing", &MapZoomSettings::bing, 5, 22},      {"いつもNavi", &MapZoomSettings::itsumoNavi, 1, 18},
};

}  // namespace

MainFormSettings ReadMainFormSettings(const IniFile& ini) {
  MainFormSettings s;
  s.bounds.top = ini.readInt(kMainForm, "Top", s.bounds.top);
  s.bounds.left = ini.readInt(kMainForm, "Left", s.bounds.left);
  s.bounds.width = ini.readInt(kMainForm, "Width", s.bounds.width);
  s.bounds.height = ini.readInt(kMainForm, "Height", s.bounds.height);
  s.font.name = ini.readString(kStringGrid, "FontName", s.font.name);
  // An empty FontName falls back to the default face, the same result as a missing key.
  if (s.font.name.empty()) s.font.name = GridFontSettings{}.name;
  const int size = ini.readInt(kStringGrid, "FontSize", s.font.size);
  // A zero or negative size is ignored, and the default of 11 stays.
  if (size > 0) s.font.size = size;
  s.font.colour = ini.readColour(kStringGrid, "FontColor", s.font.colour);
  // Only the four style bits survive: 21 becomes 5, which is bold plus underline.
  s.font.style = ini.readInt(kStringGrid, "FontStyle", s.font.style) & 15;
  const int rowHeight = ini.readInt(kStringGrid, "DefaultRowHeight", s.font.defaultRowHeight);
  // Same rule as FontSize: a non-positive height keeps the default of 20.
  if (rowHeight > 0) s.font.defaultRowHeight = rowHeight;
  s.latLonColTextColour = ini.readColour(kStringGrid, "LatLonColFontColor", s.latLonColTextColour);
  s.addColTextColour = ini.readColour(kStringGrid, "AddColFontColor", s.addColTextColour);
  return s;
}

// Values are written as held, without the clamps or fallbacks that ReadMainFormSettings applies.
void WriteMainFormSettings(const MainFormSettings& s, IniFile& ini) {
  ini.writeInt(kMainForm, "Top", s.bounds.top);
  ini.writeInt(kMainForm, "Left", s.bounds.left);
  ini.writeInt(kMainForm, "Width", s.bounds.width);
  ini.writeInt(kMainForm, "Height", s.bounds.height);
  ini.writeString(kStringGrid, "FontName", s.font.name);
  ini.writeInt(kStringGrid, "FontSize", s.font.size);
  ini.writeColour(kStringGrid, "FontColor", s.font.colour);
  ini.writeInt(kStringGrid, "FontStyle", s.font.style);
  ini.writeInt(kStringGrid, "DefaultRowHeight", s.font.defaultRowHeight);
  ini.writeColour(kStringGrid, "LatLonColFontColor", s.latLonColTextColour);
  ini.writeColour(kStringGrid, "AddColFontColor", s.addColTextColour);
}

ConfigSettings ReadConfigSettings(const IniFile& ini) {
  using R = DisplayFormatRanges;
  ConfigSettings s;
  for (const auto& z : kZoomKeys)
    s.mapZoom.*z.field = ReadClamped(ini, kMapZoom, z.key, s.mapZoom.*z.field, z.low, z.high);
  DisplayFormatSettings& d = s.display;
  // Enum settings are stored as indices. The current value's index is the fallback, and the
  // clamped index is turned back into the enum, so a stored -2 becomes index 0.
  d.latLonStyle = LatLonStyleFromIndex(
      ReadClamped(ini, kFormat, "緯度経度", IndexOf(d.latLonStyle), 0, R::kLatLonStyleMax));
  d.sexagesimalStyle = SexagesimalStyleFromIndex(
      ReadClamped(ini, kFormat, "60進書式", IndexOf(d.sexagesimalStyle), 0, R::kSexagesimalStyleMax));
  d.meshType = MeshCodeLayoutFromIndex(
      ReadClamped(ini, kFormat, "メッシュコード", IndexOf(d.meshType), 0, R::kMeshTypeMax));
  d.utmStyle = UtmStyleFromIndex(ReadClamped(ini, kFormat, "UTM", IndexOf(d.utmStyle), 0, R::kUtmStyleMax));
  d.nacLength = ReadClamped(ini, kFormat, "NAC", d.nacLength, R::kNacLengthMin, R::kNacLengthMax);
  d.decimalDigits = ReadClamped(ini, kDigits, "10進表記", d.decimalDigits, 0, R::kDecimalDigitsMax);
  d.zeroFill = ini.readBool(kDigits, "10進表記ゼロ桁埋め", d.zeroFill);
  d.secondDigits = ReadClamped(ini, kDigits, "60進表記", d.secondDigits, 0, R::kSecondDigitsMax);
  d.xyzDigits = ReadClamped(ini, kDigits, "XY,XYZ", d.xyzDigits, 0, R::kXyzDigitsMax);
  s.openLastFile = ini.readBool(kStart, "前回の状態で開く", s.openLastFile);
  return s;
}

void WriteConfigSettings(const ConfigSettings& s, IniFile& ini) {
  for (const auto& z : kZoomKeys) ini.writeInt(kMapZoom, z.key, s.mapZoom.*z.field);
  const DisplayFormatSettings& d = s.display;
  // Enums are written as the same indices that ReadConfigSettings clamps and converts back.
  ini.writeInt(kFormat, "緯度経度", IndexOf(d.latLonStyle));
  ini.writeInt(kFormat, "60進書式", IndexOf(d.sexagesimalStyle));
  ini.writeInt(kFormat, "メッシュコード", IndexOf(d.meshType));
  ini.writeInt(kFormat, "UTM", IndexOf(d.utmStyle));
  ini.writeInt(kFormat, "NAC", d.nacLength);
  ini.writeInt(kDigits, "10進表記", d.decimalDigits);
  ini.writeBool(kDigits, "10進表記ゼロ桁埋め", d.zeroFill);
  ini.writeInt(kDigits, "60進表記", d.secondDigits);
  ini.writeInt(kDigits, "XY,XYZ", d.xyzDigits);
  ini.writeBool(kStart, "前回の状態で開く", s.openLastFile);
}

SettingsFile::SettingsFile(std::filesystem::path path, TextFileAccess files)
    : path_(std::move(path)), files_(std::move(files)) {}

// Existence means that files_ could produce content for the path, so a file that cannot be read
// counts as absent.
bool SettingsFile::exists() const { return files_.read(path_).has_value(); }

// Both parts are read from one parse of the file.
Settings SettingsFile::load() const {
  const IniFile ini = IniFile::Load(path_, files_);
  return Settings{ReadMainFormSettings(ini), ReadConfigSettings(ini)};
}

bool SettingsFile::saveConfig(const ConfigSettings& settings) const {
  // Checked before loading, so after setInitialising this neither reads nor writes the file.
  if (initialising_) return false;
  // Reloaded on each save rather than cached, so keys that another owner wrote in the meantime are
  // kept.
  IniFile ini = IniFile::Load(path_, files_);
  WriteConfigSettings(settings, ini);
  return ini.save(path_, files_);
}

bool SettingsFile::saveMainForm(const MainFormSettings& settings) const {
  if (initialising_) return false;
  IniFile ini = IniFile::Load(path_, files_);
  WriteMainFormSettings(settings, ini);
  return ini.save(path_, files_);
}

IniFile SettingsFile::read() const { return IniFile::Load(path_, files_); }

// change edits a fresh copy; its edits reach the disk only through the save that follows.
bool SettingsFile::update(const std::function<void(IniFile&)>& change) const {
  if (initialising_) return false;
  IniFile ini = IniFile::Load(path_, files_);
  change(ini);
  return ini.save(path_, files_);
}

bool SettingsFile::save(const Settings& settings) const {
  if (initialising_) return false;
  // One load and one save cover both parts, so neither part's write can land between the other's
  // load and save.
  IniFile ini = IniFile::Load(path_, files_);
  WriteConfigSettings(settings.config, ini);
  WriteMainFormSettings(settings.mainForm, ini);
  return ini.save(path_, files_);
}

}  // namespace velmora
