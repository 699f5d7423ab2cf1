#include "app/map_editor_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QWebEngineView>

#include "app/web_page.h"
#include "app/window_placement.h"
#include "maps/geojson_workspace.h"
#include "maps/map_pages.h"

namespace velmora::app {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

QString MarkerStatus(const maps::MapPoint& p) {
  return "マーカー位置: " + FromUtf8(p.lat) + ", " + FromUtf8(p.lon);
}

// The clicked position's own marker: a red ring, so that it stands apart
// from the row's marker. Its layer is kept in `velmoraClick`.
QString ClickMarkerScript(const QString& lat, const QString& lon) {
  return "if (window.velmoraClick) map.removeLayer(window.velmoraClick);\n"
         "window.velmoraClick = L.circleMarker([" +
         lat + ", " + lon +
         "], {radius: 10, color: '#e00000', weight: 3, fillColor: '#ff4040', fillOpacity: 0.3})"
         ".addTo(map);";
}

// The clicked position as a write would put it into the cells (the user's
// default notation); in degrees when the notation cannot write it.
QString ClickStatus(const maps::ClickedPosition& click, const DisplayFormatSettings& settings) {
  const LatLonTextPair texts = maps::ClickWriteTexts(click, settings);
  if (!texts.ok)
    return "クリック位置: " + QString::number(click.lat, 'f', 7) + ", " + QString::number(click.lon, 'f', 7);
  return "クリック位置: " + FromUtf8(texts.latitude).trimmed() + ", " + FromUtf8(texts.longitude).trimmed();
}

}  // namespace

MapEditorWindow::MapEditorWindow(Hooks hooks, QWidget* parent)
    : QMainWindow(parent), hooks_(std::move(hooks)) {
  setObjectName("TEditMapForm");
  setWindowTitle("地図をクリックして修正");
  // A tool window of the main window: it stays above it while the user
  // clicks rows there.
  setWindowFlag(Qt::Tool);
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
  // A click kept from before (it is still what a write would put into the
  // cells) gets its marker on every new page.
  connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (ok && click_ && page_->url() == QUrl(pageFileUrl())) showClick();
  });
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
  marker_status_ = new QLabel;
  marker_status_->setObjectName("MarkerStatus");
  click_status_ = new QLabel;
  click_status_->setObjectName("ClickStatus");
  statusBar()->addWidget(marker_status_, 1);
  statusBar()->addWidget(click_status_, 1);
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
    marker_status_->setText(MarkerStatus(point));
  }
  if (!placed_ && parentWidget()) PlaceBesideOwner(*this, *parentWidget());
  placed_ = true;
  shown_ = true;
  show();
  raise();
  activateWindow();
}

QString MapEditorWindow::markerStatus() const { return marker_status_->text(); }
QString MapEditorWindow::clickStatus() const { return click_status_->text(); }

void MapEditorWindow::placeMarker(const maps::MapPoint& point) {
  // `SetMarkerToMap`; the texts are checked decimal degrees.
  page_->runJavaScript(
      "//マップ上からマーカーを削除するのと\nmap.removeLayer(marker);\n//マーカー自体をnullにしておく\n"
      "marker = null;\nvar marker = L.marker([" +
      FromUtf8(point.lat) + ", " + FromUtf8(point.lon) + "]).addTo(map);");
  marker_status_->setText(MarkerStatus(point));
}

void MapEditorWindow::moveToPoint(const maps::MapPoint& point) {
  if (!point.valid()) return;
  point_ = point;
  // `SetMapCenter`, then the marker.
  page_->runJavaScript("map.setView([" + FromUtf8(point.lat) + " ," + FromUtf8(point.lon) + "]);");
  placeMarker(point);
  undo_->setEnabled(false);
  last_write_.reset();
}

void MapEditorWindow::followGrid() {
  undo_->setEnabled(last_write_ && maps::CanUndoEditorWrite(*hooks_.document, *hooks_.history, *last_write_));
  if (!point_.valid() || !isVisible()) return;
  const maps::MapPoint now = maps::CellsMapPoint(hooks_.document->grid(), point_.latCol, point_.lonCol,
                                                 point_.row, hooks_.displayFormat());
  if (now.valid() && (now.lat != point_.lat || now.lon != point_.lon)) {
    point_ = now;
    placeMarker(point_);
  }
}

void MapEditorWindow::showClick() {
  if (!click_) return;
  page_->runJavaScript(
      ClickMarkerScript(FromUtf8(maps::ClickText(click_->lat)), FromUtf8(maps::ClickText(click_->lon))));
  click_status_->setText(ClickStatus(*click_, hooks_.displayFormat()));
}

void MapEditorWindow::receiveMessage(const QString& text) {
  // Only the editor's own page may report clicks.
  if (page_->url() != QUrl(pageFileUrl())) return;
  if (const std::optional<maps::ClickedPosition> click = maps::ParseClickMessage(text.toStdString())) {
    click_ = click;
    showClick();
  }
}

void MapEditorWindow::syncPage() {
  RunScriptAndWait(page_, "encodeURI(document.documentElement.innerHTML)", hooks_.scriptTimeoutMs);
}

void MapEditorWindow::writeClickedPosition() {
  syncPage();
  if (!click_) return;
  std::optional<maps::EditorWrite> written = maps::WriteClickedPosition(
      *hooks_.document, *hooks_.history, point_, *click_, hooks_.displayFormat(), *hooks_.context);
  if (written) {
    last_write_ = std::move(written);
    // The row's marker goes where the cells now say (the click keeps its
    // own, as it is still what a write puts into the cells), and the
    // settings window's sample is the clicked pair.
    if (last_write_->written.valid()) {
      point_ = last_write_->written;
      placeMarker(point_);
    }
    if (hooks_.offerSample)
      hooks_.offerSample(FromUtf8(maps::ClickText(click_->lat)), FromUtf8(maps::ClickText(click_->lon)));
    if (hooks_.historyChanged) hooks_.historyChanged();
  }
  followGrid();
}

void MapEditorWindow::undoWrite() {
  if (last_write_ && maps::UndoEditorWrite(*hooks_.document, *hooks_.history, *last_write_) &&
      hooks_.historyChanged)
    hooks_.historyChanged();
  last_write_.reset();
  followGrid();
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
