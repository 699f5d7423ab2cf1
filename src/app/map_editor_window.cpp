#include "app/map_editor_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QWebEngineView>

#include "app/web_page.h"
#include "maps/geojson_workspace.h"
#include "maps/map_pages.h"

namespace velmora::app {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

QString MarkerStatus(const maps::MapPoint& p) {
  return "マーカー位置: " + FromUtf8(p.lat) + ", " + FromUtf8(p.lon);
}

}  // namespace

MapEditorWindow::MapEditorWindow(Hooks hooks, QWidget* parent)
    : QMainWindow(parent), hooks_(std::move(hooks)) {
  setObjectName("TEditMapForm");
  setWindowTitle("地図をクリックして修正");
  setWindowFlag(Qt::Window);
  resize(800, 600);
  const maps::MapFormSettings stored = maps::ReadMapFormSettings(hooks_.settingsFile->read());
  zoom_ = FromUtf8(stored.zoom);
  stored_bounds_ = stored.bounds;
  if (stored.bounds)
    setGeometry(stored.bounds->left, stored.bounds->top, stored.bounds->width, stored.bounds->height);

  page_ = new VelmoraWebPage(this);
  bridge_ = new PageBridge(this);
  InstallPageBridge(page_, bridge_);
  connect(bridge_, &PageBridge::messageReceived, this, &MapEditorWindow::receiveMessage);
  view_ = new QWebEngineView(this);
  view_->setPage(page_);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  setCentralWidget(view_);

  const auto add = [this](const QString& caption, const char* name, auto slot) {
    QAction* action = menuBar()->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  add("閉じる", "ActionClose", [this] { close(); })->setShortcut(Qt::Key_Escape);
  add("クリック位置を書込み", "ActionWirteCrickPosition", [this] { writeClickedPosition(); });
  undo_ = add("元に戻す", "ActionLatLonUnDo", [this] { undoWrite(); });
  add("書込み書式設定", "ActionLatLonFormat", [this] { showWriteNotation(); });
  undo_->setEnabled(false);
  status_ = new QLabel;
  statusBar()->addWidget(status_, 1);
}

MapEditorWindow::~MapEditorWindow() {
  maps::MapFormSettings settings;
  settings.zoom = zoom_.toStdString();
  const QRect g = geometry();
  settings.bounds = shown_ ? WindowBounds{g.left(), g.top(), g.width(), g.height()} : stored_bounds_;
  hooks_.settingsFile->update([&](IniFile& ini) { maps::WriteMapFormSettings(ini, settings); });
}

QString MapEditorWindow::pageFileUrl() const {
  return QString::fromStdString(maps::FileUrl(hooks_.userFolder / std::string(maps::kEditorPageFileName)));
}

void MapEditorWindow::showPoint(const maps::MapPoint& point) {
  point_ = point;
  undo_->setEnabled(false);
  last_write_.reset();
  if (!point.valid()) {
    view_->setUrl(QUrl("about:blank"));
  } else if (const std::optional<std::string> tpl =
                 maps::ReadTemplate(hooks_.htmlFolder / "MapGetClickLatLonHtml.txt")) {
    const std::string page = maps::FillEditorPage(*tpl, point.lat, point.lon, zoom_.toStdString(),
                                                  maps::FileUrl(hooks_.htmlFolder));
    const std::filesystem::path file = hooks_.userFolder / std::string(maps::kEditorPageFileName);
    maps::WriteWorkingText(file, page);  // a page that cannot be saved shows nothing new
    const QUrl url(pageFileUrl());
    page_->allow(url);
    view_->setUrl(url);
    status_->setText(MarkerStatus(point));
  }
  shown_ = true;
  show();
  raise();
  activateWindow();
}

void MapEditorWindow::moveToPoint(const maps::MapPoint& point) {
  if (!point.valid()) return;
  point_ = point;
  const QString lat = FromUtf8(point.lat), lon = FromUtf8(point.lon);
  // `SetMapCenter` and `SetMarkerToMap`; the texts are checked decimal degrees.
  page_->runJavaScript("map.setView([" + lat + " ," + lon + "]);");
  page_->runJavaScript(
      "//マップ上からマーカーを削除するのと\nmap.removeLayer(marker);\n//マーカー自体をnullにしておく\n"
      "marker = null;\nvar marker = L.marker([" +
      lat + ", " + lon + "]).addTo(map);");
  status_->setText(MarkerStatus(point));
  undo_->setEnabled(false);
  last_write_.reset();
}

void MapEditorWindow::receiveMessage(const QString& text) {
  // Only the editor's own page may report clicks.
  if (page_->url() != QUrl(pageFileUrl())) return;
  if (const std::optional<maps::ClickedPosition> click = maps::ParseClickMessage(text.toStdString()))
    click_ = click;
}

void MapEditorWindow::syncPage() {
  RunScriptAndWait(page_, "encodeURI(document.documentElement.innerHTML)", hooks_.scriptTimeoutMs);
}

void MapEditorWindow::writeClickedPosition() {
  syncPage();
  if (!click_) return;
  std::optional<maps::EditorWrite> written =
      maps::WriteClickedPosition(*hooks_.document, *hooks_.history, point_, *click_, hooks_.displayFormat());
  if (written) {
    last_write_ = std::move(written);
    if (hooks_.historyChanged) hooks_.historyChanged();
  }
  undo_->setEnabled(last_write_.has_value());
}

void MapEditorWindow::undoWrite() {
  if (last_write_ && maps::UndoEditorWrite(*hooks_.document, *hooks_.history, *last_write_) &&
      hooks_.historyChanged)
    hooks_.historyChanged();
  last_write_.reset();
  undo_->setEnabled(false);
}

void MapEditorWindow::showWriteNotation() {
  syncPage();
  if (!hooks_.showNotationSettings) return;
  if (click_)
    hooks_.showNotationSettings(FromUtf8(maps::ClickText(click_->lat)),
                                FromUtf8(maps::ClickText(click_->lon)));
  else
    hooks_.showNotationSettings(FromUtf8(point_.lat), FromUtf8(point_.lon));
}

void MapEditorWindow::closeEvent(QCloseEvent* event) {
  // The zoom the user left the map at is kept; a page that does not answer
  // keeps the previous one.
  if (const std::optional<QVariant> zoom = RunScriptAndWait(page_, "map.getZoom()", hooks_.scriptTimeoutMs))
    if (bool number = false; zoom->isValid()) {
      const double value = zoom->toDouble(&number);
      if (number) zoom_ = FromUtf8(maps::ValidZoomText(std::to_string(qRound(value))));
    }
  QMainWindow::closeEvent(event);
}

}  // namespace velmora::app
