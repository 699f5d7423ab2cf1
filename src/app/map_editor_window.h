#pragma once
// TEditMapForm "地図をクリックして修正": the map point as a marker on a
// web map; a click on the map shows at once where it is (a marker of its own
// and, in the status bar, the texts a write would put into the cells) and can
// be written into the row's latitude and longitude cells and undone once.
// The window is a tool window of the main window (it stays above it) and
// first opens beside it. Closing only hides the window; its zoom and bounds
// are kept in the "MapForm" settings.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/settings.h"
#include "grid/command_context.h"
#include "grid/document.h"
#include "grid/edit_history.h"
#include "maps/map_editor.h"
#include "maps/map_point.h"

class QAction;
class QLabel;
class QWebEngineView;

namespace velmora::app {

class PageBridge;
class VelmoraWebPage;

class MapEditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  struct Hooks {
    grid::TableDocument* document = nullptr;
    grid::EditHistory* history = nullptr;
    /// Measures the written columns' texts when they are fitted.
    grid::CommandContext* context = nullptr;
    const SettingsFile* settingsFile = nullptr;
    std::filesystem::path userFolder;  ///< where "PhotoFormMap.html" is written
    std::filesystem::path htmlFolder;  ///< the program folder's "Html"
    /// The live display settings (the write notation).
    std::function<DisplayFormatSettings()> displayFormat;
    /// Shows the settings window with the pair as its sample.
    std::function<void(const QString& lat, const QString& lon)> showNotationSettings;
    /// A clicked pair was written: the settings window takes it as its sample.
    std::function<void(const QString& lat, const QString& lon)> offerSample;
    /// The edit history and the cells changed (the main window's Undo/Redo
    /// and samples follow).
    std::function<void()> historyChanged;
    /// How long a script of the page may take to answer.
    int scriptTimeoutMs = 3000;
  };

  explicit MapEditorWindow(Hooks hooks, QWidget* parent = nullptr);
  /// Writes the "MapForm" settings (not while the program is initialising).
  ~MapEditorWindow() override;

  /// Builds the page for `point` (a valid map point), loads it and shows the
  /// window (on its first showing beside its owner, on the owner's screen);
  /// "元に戻す" is disabled.
  void showPoint(const maps::MapPoint& point);
  /// The grid link: re-centres the shown page on `point` and moves the marker.
  void moveToPoint(const maps::MapPoint& point);
  /// The edit history or the cells changed elsewhere (the grid's Undo/Redo,
  /// a typed edit, a command): "元に戻す" is enabled only while the last
  /// write can still be undone here, and the marker follows the texts of the
  /// point's cells.
  void followGrid();

  /// "クリック位置を書込み" / "元に戻す" / "書込み書式設定".
  void writeClickedPosition();
  void undoWrite();
  void showWriteNotation();

  // For the tests.
  VelmoraWebPage* page() const { return page_; }
  QWebEngineView* view() const { return view_; }
  QAction* undoAction() const { return undo_; }
  const std::optional<maps::ClickedPosition>& clickedPosition() const { return click_; }
  const QString& zoom() const { return zoom_; }
  const maps::MapPoint& point() const { return point_; }
  QString markerStatus() const;
  QString clickStatus() const;
  /// A message as the page's bridge delivers it.
  void receiveMessage(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  /// Waits until every message the page sent before has arrived.
  void syncPage();
  QString pageFileUrl() const;
  /// Moves the point's marker (without re-centring) and shows its position.
  void placeMarker(const maps::MapPoint& point);
  /// Shows the clicked position (when there is one): its own marker and the
  /// texts a write puts into the cells.
  void showClick();

  Hooks hooks_;
  VelmoraWebPage* page_ = nullptr;
  QWebEngineView* view_ = nullptr;
  PageBridge* bridge_ = nullptr;
  QAction* undo_ = nullptr;
  QLabel* marker_status_ = nullptr;
  QLabel* click_status_ = nullptr;
  QString zoom_ = "12";
  maps::MapPoint point_;
  std::optional<maps::ClickedPosition> click_;
  std::optional<maps::EditorWrite> last_write_;
  std::optional<WindowBounds> stored_bounds_;
  bool shown_ = false;
  bool placed_ = false;  ///< placed beside the owner (or at its stored bounds)
};

}  // namespace velmora::app
