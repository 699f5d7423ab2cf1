#pragma once
// TMakeGeoJsonForm "MakeGeoJson": the table's points as three GeoJSON texts
// and a map page shown in the embedded browser; the texts can be edited,
// saved and exported, and survive between runs through the working files of
// the per-user folder.

#include <QDialog>
#include <filesystem>
#include <functional>

#include "common/settings.h"
#include "grid/command_context.h"
#include "grid/document.h"
#include "maps/geojson_workspace.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSlider;
class QTabWidget;
class QWebEngineView;

namespace velmora::app {

class VelmoraWebPage;

class GeoJsonWindow : public QDialog {
  Q_OBJECT

 public:
  struct Hooks {
    const grid::TableDocument* document = nullptr;
    grid::CommandContext* context = nullptr;  ///< messages
    const SettingsFile* settingsFile = nullptr;
    std::filesystem::path userFolder;
    std::filesystem::path htmlFolder;
    std::function<DisplayFormatSettings()> displayFormat;
    /// Asks for a file name to save to ("" when cancelled); the tests answer.
    std::function<QString(const QString& title, const QString& folder, const QString& suffix)> askSaveFile;
    /// Opens a file in the user's browser.
    std::function<void(const std::filesystem::path&)> openExternally;
  };

  explicit GeoJsonWindow(Hooks hooks, QWidget* parent = nullptr);
  /// Writes the "GeoJson" settings (not while the program is initialising).
  ~GeoJsonWindow() override;

  /// Counts the valid rows and refills the column list; warns when there is
  /// none. Called before every showing.
  void prepare();

  /// "作成": the three texts, the displayed page, the two stand-alone pages.
  void make();
  /// "修正をMapに反映": the page as edited on its tab, saved and shown.
  void applyEditedPage();
  /// "外部ブラウザー表示".
  void openInBrowser();
  /// The four exports ("Point.GeoJson" … "地図の保存(Html)").
  enum class Export { Point, MultiPoint, LineString, Page };
  void exportText(Export which);

  // For the tests.
  maps::GeoJsonTexts texts() const;
  QString pageText() const;
  QListWidget* labelList() const { return label_list_; }
  VelmoraWebPage* page() const { return page_; }
  QTabWidget* tabs() const { return tabs_; }
  int validRowCount() const { return valid_rows_; }
  void setPointIcon(int index);
  void setLineColour(ColourValue colour);
  QProgressBar* progressBar() const { return progress_; }

 private:
  void buildUi();
  /// The Point and MultiPoint previews: the chosen icon at its size.
  void showIconPreviews();
  void restoreTexts();
  maps::GeoJsonOptions options() const;
  void showTexts(const maps::GeoJsonTexts& texts, const std::string& page);
  void loadPage(const std::string& page);
  void blankPage();
  std::filesystem::path working(std::string_view name) const;

  Hooks hooks_;
  maps::GeoJsonSettings settings_;
  int valid_rows_ = 0;
  int lat_col_ = -1, lon_col_ = -1;
  ColourValue line_colour_ = 0x00FF0000;
  /// The texts as made; a text too large for its tab is shown cut short and
  /// kept whole here.
  maps::GeoJsonTexts texts_;
  std::string page_text_;
  bool page_cut_ = false;

  QButtonGroup* point_icons_ = nullptr;
  QButtonGroup* multi_point_icons_ = nullptr;
  QSlider* point_size_ = nullptr;
  QSlider* multi_point_size_ = nullptr;
  QSlider* line_width_ = nullptr;
  QLabel* point_size_label_ = nullptr;
  QLabel* multi_point_size_label_ = nullptr;
  QLabel* line_width_label_ = nullptr;
  QLabel* colour_code_ = nullptr;
  QLabel* html_colour_code_ = nullptr;
  QLabel* line_swatch_ = nullptr;
  QLabel* point_preview_ = nullptr;
  QLabel* multi_point_preview_ = nullptr;
  QLineEdit* multi_point_title_ = nullptr;
  QLineEdit* line_string_title_ = nullptr;
  QListWidget* label_list_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWebEngineView* view_ = nullptr;
  VelmoraWebPage* page_ = nullptr;
  QPlainTextEdit* html_memo_ = nullptr;
  QPlainTextEdit* point_memo_ = nullptr;
  QPlainTextEdit* multi_point_memo_ = nullptr;
  QPlainTextEdit* line_memo_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace velmora::app
