/*
 * Connects the main window's map actions and grid signals to a popup of web maps, the route map,
 * the map editor and the GeoJSON window. Most commands start from the map point: choosePoint
 * derives it from the grid selection and keeps it in point_, which openMap, openEditor and
 * followRow then use. The editor and GeoJSON windows are made on first use, parented to the Parts
 * window, and reused afterwards. While the editor is visible, grid clicks and current-cell moves
 * keep it on the designated point of the row. The menu actions and grid signals take effect only
 * once wire has run.
 */
#include "app/map_commands.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>

#include "app/config_form.h"
#include "app/geojson_window.h"
#include "app/grid_view.h"
#include "app/map_editor_window.h"
#include "common/shell_open.h"
#include "maps/map_pages.h"
#include "maps/route_map.h"

namespace velmora::app {

MapCommands::MapCommands(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
  // A Parts without openUrl falls back to ShellOpen, so later calls of parts_.openUrl need no null
  // check.
  if (!parts_.openUrl) parts_.openUrl = [](const std::string& url) { ShellOpen(url); };
  buildMapMenu();
}

DisplayFormatSettings MapCommands::displayFormat() const { return parts_.config->displayFormat(); }

void MapCommands::buildMapMenu() {
  map_menu_ = new QMenu(parts_.window);
  map_menu_->setObjectName("PopupMenuInternetMap");
  // Links built from empty coordinates serve only for their captions and menu names; openMap
  // builds them again with the point.
  const auto links = maps::BuildWebMapLinks("", "", {});
  for (int i = 0; i < maps::kWebMapCount; ++i) {
    QAction* action =
        map_menu_->addAction(QString::fromUtf8(links[i].caption.data(), links[i].caption.size()));
    action->setObjectName(QString::fromUtf8(links[i].menuName.data(), links[i].menuName.size()));
    // The index is captured by value so each item opens its own map; the item added below passes
    // -1 to open them all.
    connect(action, &QAction::triggered, this, [this, i] { openMap(i); });
  }
  map_menu_->addSeparator();
  QAction* all = map_menu_->addAction("全ての地図");
  all->setObjectName("N2");
  connect(all, &QAction::triggered, this, [this] { openMap(-1); });
}

void MapCommands::wire(const MenuActions& actions) {
  // Actions missing from the menu tree are skipped; present ones are enabled here and connected to
  // the slot.
  const auto on = [&](const char* name, auto slot) {
    if (!actions.has(name)) return;
    QAction* action = actions.action(name);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, slot);
  };
  on("ActionMapNemuShow", [this] { showMapMenu(QCursor::pos()); });
  on("ActionRouteMapGoogle", [this] { openRoute(); });
  on("ActionEditOnMap", [this] { openEditor(); });
  on("ActionMakeGeoJson", [this] { openGeoJson(); });
  if (actions.has("ActionEditOnMap")) actions.action("ActionEditOnMap")->setShortcut(Qt::Key_F8);
  for (const maps::DocumentationLink& link : maps::DocumentationLinks()) {
    const std::string url(link.url);
    // The URL is held as a std::string inside the lambda, so the handler keeps its own text.
    on(std::string(link.action).c_str(), [this, url] { parts_.openUrl(url); });
  }
  // The grid's context menu, clicks and current-cell moves drive the popup and keep the editor on
  // the row.
  connect(parts_.view, &GridView::cellContextMenuRequested, this, &MapCommands::showMapMenu);
  connect(parts_.view, &GridView::dataCellClicked, this, &MapCommands::gridCellClicked);
  connect(parts_.view, &GridView::cellSelected, this, &MapCommands::currentCellChanged);
}

const maps::MapPoint& MapCommands::choosePoint() {
  const maps::MapPointChoice choice =
      maps::ChooseMapPoint(*parts_.document, parts_.view->gridSelection(), displayFormat());
  point_ = choice.point;
  // When the chooser asks for it, the grid selects the cells from the latitude column to the
  // longitude column on the point's row.
  if (choice.widenSelection)
    parts_.view->selectGridCells({point_.latCol, point_.row, point_.lonCol, point_.row});
  return point_;
}

void MapCommands::showMapMenu(const QPoint& globalPos) {
  // An invalid point shows no popup.
  if (choosePoint().valid()) map_menu_->popup(globalPos);
}

void MapCommands::openMap(int index) {
  // Uses the point the last choosePoint left; before any valid choice nothing opens.
  if (!point_.valid()) return;
  const auto links =
      maps::BuildWebMapLinks(point_.lat, point_.lon, parts_.config->settings().mapZoom, parts_.hosts);
  // With index 2 only the third map opens; with -1 the test index < 0 holds for every i, so every
  // map opens.
  for (int i = 0; i < maps::kWebMapCount; ++i)
    if (index < 0 || index == i) parts_.openUrl(links[i].url);
}

void MapCommands::openRoute() {
  maps::RouteMap route;
  try {
    route = maps::BuildRouteMap(*parts_.document, parts_.view->gridSelection(), displayFormat(),
                                parts_.rowAddress, parts_.hosts);
  } catch (const std::exception& e) {
    // The addresses could not be composed (the replacement list): nothing opens.
    parts_.context->message(grid::MessageKind::Error, e.what(), grid::MessageButtons::Ok);
    return;
  }
  if (!route.error.empty()) {
    parts_.context->message(grid::MessageKind::Warning, route.error, grid::MessageButtons::Ok);
    return;
  }
  // A too-long route only warns; its URL still opens.
  if (route.tooLong)
    parts_.context->message(grid::MessageKind::Warning, maps::kRouteTooLongWarning, grid::MessageButtons::Ok);
  parts_.openUrl(route.url);
}

void MapCommands::openEditor() {
  // When the browser engine cannot start, no window is made.
  if (parts_.ensureWebEngine && !parts_.ensureWebEngine()) return;
  if (!editor_) {
    MapEditorWindow::Hooks hooks;
    hooks.document = parts_.document;
    hooks.history = parts_.history;
    hooks.context = parts_.context;
    hooks.settingsFile = parts_.settingsFile;
    hooks.userFolder = parts_.folders->userFilePath({});
    hooks.htmlFolder = parts_.folders->programFolder() / std::string(maps::kHtmlFolderName);
    hooks.displayFormat = [this] { return displayFormat(); };
    hooks.showNotationSettings = [this](const QString& lat, const QString& lon) {
      parts_.config->offerSample(lat, lon);
      parts_.config->exec();
    };
    hooks.offerSample = [this](const QString& lat, const QString& lon) {
      parts_.config->offerSample(lat, lon);
    };
    hooks.historyChanged = parts_.historyChanged;
    editor_ = new MapEditorWindow(std::move(hooks), parts_.window);
  }
  // With an invalid point the editor is made but showPoint is not called.
  if (choosePoint().valid()) editor_->showPoint(point_);
}

void MapCommands::gridCellClicked(int col, int row) {
  // Ignored unless the editor exists and is visible, and for column 0.
  if (!editor_ || !editor_->isVisible() || col < 1) return;
  // A click without designated latitude and longitude columns warns the user, whereas
  // currentCellChanged returns silently.
  if (!parts_.document->designations().hasLatLon()) {
    parts_.context->message(grid::MessageKind::Warning, "緯度・経度列を指定してください。",
                            grid::MessageButtons::Ok);
    return;
  }
  followRow(row);
}

void MapCommands::currentCellChanged(int col, int row) {
  if (!editor_ || !editor_->isVisible() || col < 1 || !parts_.document->designations().hasLatLon()) return;
  followRow(row);
}

void MapCommands::followRow(int row) {
  const maps::MapPoint point = maps::DesignatedMapPoint(*parts_.document, row, displayFormat());
  if (!point.valid()) return;
  const maps::MapPoint& shown = editor_->point();
  // Equal row, latitude column and both texts, e.g. a second click on the same row, leave the
  // editor's marker untouched.
  if (point.row == shown.row && point.latCol == shown.latCol && point.lat == shown.lat &&
      point.lon == shown.lon)
    return;
  point_ = point;
  editor_->moveToPoint(point_);
}

void MapCommands::historyRefreshed() {
  // The editor updates its undo action and its marker from the changed cells.
  if (editor_) editor_->followGrid();
}

void MapCommands::showInEditor(const std::string& lat, const std::string& lon, int row) {
  if (!editor_ || !editor_->isVisible()) return;
  const grid::Designations& d = parts_.document->designations();
  // The given texts become point_ with the designated columns, so a later openMap uses them too.
  point_ = {lat, lon, d.latCol, d.lonCol, row};
  editor_->moveToPoint(point_);
}

void MapCommands::openGeoJson() {
  if (parts_.ensureWebEngine && !parts_.ensureWebEngine()) return;
  if (!geojson_) {
    GeoJsonWindow::Hooks hooks;
    hooks.document = parts_.document;
    hooks.context = parts_.context;
    hooks.settingsFile = parts_.settingsFile;
    hooks.userFolder = parts_.folders->userFilePath({});
    hooks.htmlFolder = parts_.folders->programFolder() / std::string(maps::kHtmlFolderName);
    hooks.displayFormat = [this] { return displayFormat(); };
    hooks.askSaveFile = [this](const QString& title, const QString& folder, const QString& suffix) {
      // The filter comes from the suffix: "geojson" gives "*.geojson".
      return QFileDialog::getSaveFileName(parts_.window, title, folder, "*." + suffix);
    };
    hooks.openExternally = [this](const std::filesystem::path& file) { parts_.openUrl(maps::FileUrl(file)); };
    geojson_ = new GeoJsonWindow(std::move(hooks), parts_.window);
  }
  // prepare runs on every opening, including when the existing window is reused, before exec.
  geojson_->prepare();
  geojson_->exec();
}

}  // namespace velmora::app
