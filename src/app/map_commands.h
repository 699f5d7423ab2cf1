#pragma once
// The maps family of the main window: the map point and its popup of web
// maps (right click, "地図表示"), the Google route, the map editor (F8), the
// GeoJSON window and the documentation links of the help menu.

#include <QObject>
#include <functional>
#include <string>

#include "app/menu_tree.h"
#include "common/folders.h"
#include "common/settings.h"
#include "grid/command_context.h"
#include "grid/document.h"
#include "grid/edit_history.h"
#include "maps/map_point.h"
#include "maps/web_map_links.h"

class QMenu;
class QPoint;
class QWidget;

namespace velmora::app {

class ConfigForm;
class GeoJsonWindow;
class GridView;
class MapEditorWindow;

class MapCommands : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    grid::TableDocument* document = nullptr;
    grid::EditHistory* history = nullptr;
    GridView* view = nullptr;
    ConfigForm* config = nullptr;
    grid::CommandContext* context = nullptr;
    const SettingsFile* settingsFile = nullptr;
    const Folders* folders = nullptr;
    QWidget* window = nullptr;  ///< owner of the map windows
    maps::WebMapHosts hosts;
    /// The address of a row as the geocoding commands send it.
    std::function<std::string(int row)> rowAddress;
    /// Opens a URL in the user's browser (the desktop's by default).
    std::function<void(const std::string& url)> openUrl;
    /// The edit history changed.
    std::function<void()> historyChanged;
    /// Whether the browser engine can start (asked before a map window opens).
    std::function<bool()> ensureWebEngine;
  };

  explicit MapCommands(Parts parts, QObject* parent = nullptr);

  /// Connects the menu's map actions, the documentation links and the grid.
  void wire(const MenuActions& actions);

  /// `ActionMapLatLonSet`: the map point from the selection.
  const maps::MapPoint& choosePoint();
  const maps::MapPoint& point() const { return point_; }
  /// The popup of web maps at `globalPos`, when the selection gives a point.
  void showMapMenu(const QPoint& globalPos);
  /// Opens map `index` (menu order) or, with -1, all of them for the point.
  void openMap(int index);
  /// `ActionRouteMapGoogle`.
  void openRoute();
  /// `ActionEditOnMap`.
  void openEditor();
  /// `ActionMakeGeoJson`.
  void openGeoJson();
  /// The grid link of the map editor: a left click on a data cell (which
  /// asks for the designations when they are missing) ...
  void gridCellClicked(int col, int row);
  /// ... and every move of the current cell, by the mouse or the keys.
  void currentCellChanged(int col, int row);
  /// The edit history changed: the map editor follows it.
  void historyRefreshed();
  /// While the map editor is shown, makes (lat, lon) of `row` the map point
  /// (the designated columns) and moves the editor there (the duplicate list).
  void showInEditor(const std::string& lat, const std::string& lon, int row);

  QMenu* mapMenu() const { return map_menu_; }
  MapEditorWindow* editor() const { return editor_; }
  GeoJsonWindow* geoJsonWindow() const { return geojson_; }

 private:
  void buildMapMenu();
  DisplayFormatSettings displayFormat() const;
  /// Moves the shown editor to the designated point of `row`, unless it
  /// shows that point already.
  void followRow(int row);

  Parts parts_;
  maps::MapPoint point_;
  QMenu* map_menu_ = nullptr;
  MapEditorWindow* editor_ = nullptr;
  GeoJsonWindow* geojson_ = nullptr;
};

}  // namespace velmora::app
