#pragma once
// TConfigForm "表示書式等の設定": the settings window. Its controls hold the
// live display formats, map zooms and the reopen switch from start to
// shutdown; it shows a live preview of the sample pair in every format and
// the theoretical precision the chosen digits give.
//
// The window only shows and collects: the preview texts come from
// `BuildFormatPreview` of the core. The main window owns the Settings object:
// it builds this window from `ConfigSettings` at start and saves `settings()`
// at shutdown. "閉じる" keeps every change in the controls.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string>

#include "common/settings.h"
#include "coords/format_preview.h"
#include "coords/latlon.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace velmora::app {

class RadioGroupBox;

/// Mesh codes and MGRS texts of the sample point for the items of the mesh
/// and UTM radio groups. Empty texts leave the items' captions alone.
struct SampleCodeTexts {
  /// Standard third-mesh code in layouts 0, 1, 2.
  std::array<std::string, 3> meshCodes;
  /// UTM without grid ID (1 m) and MGRS at 1, 10, 100, 1000 m.
  std::array<std::string, 5> mgrsTexts;
};
/// Computes the codes of a point in decimal degrees (latitude, longitude).
using SampleCodeSource = std::function<SampleCodeTexts(LatLon point)>;

/// Shows the preview's only message, "緯度経度が不適当".
using PreviewMessageSink = std::function<void(const QString& text)>;

/// The fixed note of the window.
extern const char* const kPrecisionNoteText;

class ConfigForm : public QDialog {
  Q_OBJECT

 public:
  explicit ConfigForm(const ConfigSettings& settings, QWidget* parent = nullptr);

  /// All settings as the controls hold them now.
  ConfigSettings settings() const;
  /// Puts `settings` into the controls (clamped to their ranges) and
  /// refreshes the preview.
  void setSettings(const ConfigSettings& settings);

  /// The live display formats (`DisplayFormatSettings`).
  DisplayFormatSettings displayFormat() const;
  void setDisplayFormat(const DisplayFormatSettings& display);
  /// Single digit settings, as the format dialogs write them back; each
  /// refreshes the preview.
  void setDecimalDigits(int digits);
  void setSecondDigits(int digits);
  void setSexagesimalStyle(int style);
  void setXyzDigits(int digits);

  /// "前回の状態で開く", mirrored by the menu item "開始時に前回のファイルを開く".
  bool openLastFile() const;
  void setOpenLastFile(bool on);

  /// Puts a sample pair into `EditLat`/`EditLon` and refreshes the preview.
  void setSample(const QString& latitude, const QString& longitude);
  /// "書式": takes the pair as the sample only when it is a valid pair.
  /// Returns whether it was taken.
  bool offerSample(const QString& latitude, const QString& longitude);
  /// `FormatLatLonDefault`: puts the pair into the sample edits, runs the
  /// preview and returns the default-style samples; ok when both are
  /// non-empty (an invalid pair also brings the preview's message).
  struct DefaultSamples {
    bool ok = false;
    QString latitude;
    QString longitude;
  };
  DefaultSamples formatLatLonDefault(const QString& latitude, const QString& longitude);
  QString sampleLatitude() const;
  QString sampleLongitude() const;

  /// The preview of the current sample (step run on show, on leaving a
  /// sample edit, on every format change). On an invalid pair the message
  /// sink is told, the default-style samples are cleared, the other captions
  /// stay, and focus moves on.
  FormatPreview refreshPreview();
  const FormatPreview& preview() const { return preview_; }
  /// The default-style samples of the last preview (empty after a failure).
  QString defaultLatitude() const { return default_lat_; }
  QString defaultLongitude() const { return default_lon_; }
  /// The five items of `RadioGroup60Style`: latitude, line break, longitude.
  QStringList sexagesimalItems() const;

  void setSampleCodeSource(SampleCodeSource source);

  /// The team history server of "Services.ini" (read-only here; the file is
  /// the place to change it) and what "接続テスト" runs: it returns the
  /// result's text, which the window shows.
  using TeamServerTest = std::function<QString()>;
  void setTeamServer(const QString& serverLine, TeamServerTest test);

  /// The captions of `RadioGroupMeshType` and `RadioGroupUTMStyle` (with the
  /// sample codes of the last preview) and the sample's decimal captions
  /// (`LabelLat`, `LabelLon`), which the code dialogs show.
  QStringList meshTypeItems() const;
  QStringList utmStyleItems() const;
  QString previewLatitudeCaption() const;
  QString previewLongitudeCaption() const;
  void setMessageSink(PreviewMessageSink sink);

 Q_SIGNALS:
  /// The user switched "前回の状態で開く".
  void openLastFileChanged(bool on);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildUi();
  QWidget* buildFormatColumn();
  QWidget* buildCodeColumn();
  QWidget* buildZoomGroup();
  QWidget* buildPreviewGroup();
  QWidget* buildTeamServerGroup();
  void wire();
  void showPreview(const FormatPreview& preview);

  // The team history server ("Services.ini", read-only).
  QLineEdit* team_server_ = nullptr;  // EditTeamServer
  TeamServerTest team_server_test_;

  // Display formats.
  RadioGroupBox* lat_lon_style_ = nullptr;      // RadioGroupLatLonStyle
  RadioGroupBox* sexagesimal_style_ = nullptr;  // RadioGroup60Style
  QSpinBox* decimal_digits_ = nullptr;          // SpinEditDecimalLatLon
  QCheckBox* zero_fill_ = nullptr;              // CheckBoxZeroFill
  QSpinBox* second_digits_ = nullptr;           // SpinEditHexadecimalLatLon
  QSpinBox* xyz_digits_ = nullptr;              // SpinEditXYZ
  RadioGroupBox* mesh_type_ = nullptr;          // RadioGroupMeshType
  RadioGroupBox* utm_style_ = nullptr;          // RadioGroupUTMStyle
  QSpinBox* nac_length_ = nullptr;              // SpinEditNACLength

  // Map zooms, in the order of MapZoomSettings.
  std::array<QSpinBox*, 8> zooms_{};

  QCheckBox* open_last_file_ = nullptr;  // CheckBoxOPenLastFile

  // Sample and preview.
  QLineEdit* edit_lat_ = nullptr;
  QLineEdit* edit_lon_ = nullptr;
  QLabel* label_lat_ = nullptr;
  QLabel* label_lon_ = nullptr;
  QLabel* label_format_lat_ = nullptr;
  QLabel* label_format_lon_ = nullptr;
  QLabel* label_lat_error10_ = nullptr;
  QLabel* label_lon_error10_ = nullptr;
  QLabel* label_lat_error60_ = nullptr;
  QLabel* label_lon_error60_ = nullptr;
  QLabel* label_default_lat_ = nullptr;
  QLabel* label_default_lon_ = nullptr;

  FormatPreview preview_;
  QString default_lat_;
  QString default_lon_;
  SampleCodeSource code_source_;
  PreviewMessageSink message_sink_;
  bool quiet_ = false;  ///< refreshes without the unfit-sample message
  bool refreshing_ = false;
};

}  // namespace velmora::app
