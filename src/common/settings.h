#pragma once
// The user's settings and the settings file "Velmora.Ini" in the per-user
// folder.
//
// Two owners write the file at shutdown: the settings window its part
// (ConfigSettings: map zooms, display formats, reopen switch) and, last, the
// main window its part (MainFormSettings: geometry, grid font, the two column
// colours). Each write reads the file again and replaces only its own keys, so
// the sections other windows own ("平面直角座標系", "MapForm", "GeoJson" …)
// are kept. After "初期化して終了" nothing is written at all (SettingsFile).
//
// Every key has a default used when the key is missing or its value cannot be
// read; integers from the file are clamped to the ranges of the settings
// window's controls.

#include <filesystem>
#include <functional>
#include <string>

#include "common/display_format_settings.h"
#include "common/ini_file.h"
#include "common/window_geometry.h"

namespace velmora {

inline constexpr const char* kSettingsFileName = "Velmora.Ini";

/// Bits of "StringGrid" / "FontStyle".
enum FontStyleBits : int { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

/// The grid font ("StringGrid" section).
struct GridFontSettings {
  std::string name = "ＭＳ Ｐゴシック";  ///< "FontName"
  int size = 11;                         ///< "FontSize", points (15 pixels at 96 dpi)
  ColourValue colour = 0;                ///< "FontColor", black
  int style = 0;                         ///< "FontStyle", FontStyleBits
  int defaultRowHeight = 20;             ///< "DefaultRowHeight", pixels; recomputed at start
};

/// What the main window keeps in the file ("MainForm" and "StringGrid").
struct MainFormSettings {
  WindowBounds bounds{50, 50, 1280, 800};  ///< "Left", "Top", "Width", "Height"
  GridFontSettings font;
  /// `LatLonColTextColor`: text of the designated latitude and longitude
  /// columns ("LatLonColFontColor", red 0, green 64, blue 128).
  ColourValue latLonColTextColour = RgbColour(0, 64, 128);
  /// `AddColTextColor`: text of the place-name columns ("AddColFontColor",
  /// red 128, green 0, blue 64).
  ColourValue addColTextColour = RgbColour(128, 0, 64);
};

/// Zoom level per web map ("MapZoom" section), with the ranges of the
/// settings window.
struct MapZoomSettings {
  int gsi = 15;         ///< "国土地理院", 5-18
  int google = 15;      ///< "Google", 3-21
  int yahoo = 16;       ///< "Yahoo", 3-22
  int mapFan = 15;      ///< "MapFan", 6-21
  int mapion = 15;      ///< "Mapion", 6-19
  int openStreet = 15;  ///< "OpenStreet", 5-19
  int bing = 15;        ///< "Bing", 5-22
  int itsumoNavi = 12;  ///< "いつもNavi", 1-18
};

/// What the settings window keeps in the file.
struct ConfigSettings {
  MapZoomSettings mapZoom;
  DisplayFormatSettings display;
  /// "初期設定" / "前回の状態で開く": reopen the last-state table at start.
  bool openLastFile = true;
};

struct Settings {
  MainFormSettings mainForm;
  ConfigSettings config;
};

/// Reading and writing the two parts in an INI file held in memory.
MainFormSettings ReadMainFormSettings(const IniFile& ini);
void WriteMainFormSettings(const MainFormSettings& settings, IniFile& ini);
ConfigSettings ReadConfigSettings(const IniFile& ini);
void WriteConfigSettings(const ConfigSettings& settings, IniFile& ini);

/// The settings file of one user, and the switch that stops every write once
/// "初期化して終了" has run.
class SettingsFile {
 public:
  explicit SettingsFile(std::filesystem::path path, TextFileAccess files = TextFileAccess::Disk());

  const std::filesystem::path& path() const { return path_; }
  /// Whether the file exists: a first run for this computer and user when not.
  bool exists() const;

  /// All settings; defaults for whatever is missing (or for a missing file).
  Settings load() const;

  /// "初期化して終了": from now on the save functions write nothing.
  void setInitialising() { initialising_ = true; }
  bool initialising() const { return initialising_; }

  /// Written at shutdown by the settings window, then by the main window.
  /// Each replaces its own keys in the file as it stands. False when nothing
  /// was written (initialising, or the write failed).
  bool saveConfig(const ConfigSettings& settings) const;
  bool saveMainForm(const MainFormSettings& settings) const;
  /// Both parts at once.
  bool save(const Settings& settings) const;

  /// The whole file, for the sections other windows own ("MapForm",
  /// "GeoJson"); a missing file reads as empty.
  IniFile read() const;
  /// Loads the file, lets `change` edit it and writes it back; false when
  /// nothing was written (initialising, or the write failed).
  bool update(const std::function<void(IniFile&)>& change) const;

 private:
  std::filesystem::path path_;
  TextFileAccess files_;
  bool initialising_ = false;
};

}  // namespace velmora
