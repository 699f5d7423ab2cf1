// The map windows with a real browser engine (offscreen): the map editor's
// page, a click on its map written into the row and undone, its zoom kept
// across showings and runs, a page that never answers; the GeoJSON window's
// texts and page loaded without a script error, hostile labels staying data;
// the popup of web maps and the route. With VELMORA_SCREENSHOT_DIR set, the
// windows are also saved as PNGs there.

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include "app/app_test_support.h"
#include "app/config_form.h"
#include "app/geojson_window.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/map_commands.h"
#include "app/map_editor_window.h"
#include "app/web_page.h"
#include "grid/document.h"
#include "maps/geojson_workspace.h"
#include "maps/map_pages.h"
#include "maps/working_file.h"

namespace grid = velmora::grid;
namespace maps = velmora::maps;
using namespace velmora::app;

namespace {

using velmora::testsupport::RecordingContext;

void Screenshot(QWidget* w, const QString& name) { velmora::testsupport::Screenshot(w, name, 500); }

const std::filesystem::path kHtml = std::filesystem::path(VELMORA_PROGRAM_DIR) / "Html";

void Fill(grid::TableDocument& doc, const std::vector<std::vector<std::string>>& rows) {
  grid::Grid& g = doc.grid();
  g.resize(static_cast<int>(rows[0].size()) + 1, static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) g.setCell(int(c) + 1, int(r) + 1, rows[r][c]);
  g.writeRecordNumbers();
  doc.setTitleRow(true);
  doc.writeColumnLetters();
}

bool WaitForLoad(QWebEnginePage* page, int ms = 20000) {
  QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
  return loaded.wait(ms) && loaded.first().first().toBool();
}

QVariant Run(QWebEnginePage* page, const QString& script) {
  return RunScriptAndWait(page, script, 10000).value_or(QVariant());
}

// A web server on 127.0.0.1 that answers every GET with one file, as a
// colleague's server would serve a saved page.
class OneFileServer : public QTcpServer {
 public:
  explicit OneFileServer(QString file) : file_(std::move(file)) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          if (!socket->readAll().contains("\r\n\r\n")) return;
          QFile f(file_);
          f.open(QIODevice::ReadOnly);
          const QByteArray body = f.readAll();
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    listen(QHostAddress::LocalHost);
  }
  QUrl url(const QString& name) const {
    return QUrl(QString("http://127.0.0.1:%1/%2").arg(serverPort()).arg(name));
  }

 private:
  QString file_;
};

// Loads `url` in a view of its own and waits until the page has drawn its
// points; the page's console messages are kept on the page.
std::unique_ptr<QWebEngineView> ShowDrawnPage(const QUrl& url) {
  auto view = std::make_unique<QWebEngineView>();
  auto* page = new VelmoraWebPage(view.get());
  page->allow(url);
  view->setPage(page);
  view->resize(900, 600);
  view->show();
  view->setUrl(url);
  if (!WaitForLoad(page)) return nullptr;
  QElapsedTimer waited;
  waited.start();
  while (!Run(page, "!!(window.velmoraState && window.velmoraState.drawn)").toBool() &&
         waited.elapsed() < 20000)
    QTest::qWait(50);
  return view;
}

VelmoraWebPage* PageOf(const std::unique_ptr<QWebEngineView>& view) {
  return static_cast<VelmoraWebPage*>(view->page());
}

// Clicks what lies on top at the middle of the first Point marker and
// returns the text of the popup that opened ("" when none did).
QString ClickFirstPointMarker(QWebEnginePage* page) {
  return Run(page, R"JS((function () {
    var marker = document.querySelector('.velmora-point');
    if (!marker) return 'no marker';
    var r = marker.getBoundingClientRect();
    var top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!top) return 'nothing on top';
    top.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: r.left + r.width / 2,
                                               clientY: r.top + r.height / 2}));
    var popup = document.querySelector('.leaflet-popup-content');
    return popup ? popup.textContent : '';
  })())JS")
      .toString();
}

}  // namespace

class MapWindowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<velmora::SettingsFile> settings_;
  grid::TableDocument doc_;
  std::unique_ptr<grid::EditHistory> history_;
  int history_changes_ = 0;

  MapEditorWindow::Hooks editorHooks() {
    MapEditorWindow::Hooks hooks;
    hooks.document = &doc_;
    hooks.history = history_.get();
    hooks.settingsFile = settings_.get();
    hooks.userFolder = dir_.path().toStdString();
    hooks.htmlFolder = kHtml;
    hooks.displayFormat = [] { return velmora::DisplayFormatSettings{}; };
    hooks.historyChanged = [this] { ++history_changes_; };
    hooks.scriptTimeoutMs = 5000;
    return hooks;
  }

  GeoJsonWindow::Hooks geoJsonHooks(RecordingContext& ctx) {
    GeoJsonWindow::Hooks hooks;
    hooks.document = &doc_;
    hooks.context = &ctx;
    hooks.settingsFile = settings_.get();
    hooks.userFolder = dir_.path().toStdString();
    hooks.htmlFolder = kHtml;
    hooks.displayFormat = [] { return velmora::DisplayFormatSettings{}; };
    hooks.askSaveFile = [](const QString&, const QString&, const QString&) { return QString(); };
    return hooks;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    settings_ = std::make_unique<velmora::SettingsFile>(dir_.filePath("Velmora.Ini").toStdString());
    doc_ = grid::TableDocument();
    Fill(doc_, {{"緯度", "経度", "名称"},
                {"35.681236", "139.767125", "東京駅"},
                {"34.7024854", "135.4959506", "大阪駅"}});
    doc_.setLatLon(1, 2);
    history_ = std::make_unique<grid::EditHistory>(doc_);
    history_changes_ = 0;
  }

  void editorWritesAClickAndUndoesIt() {
    auto editor = std::make_unique<MapEditorWindow>(editorHooks());
    const maps::MapPoint point = maps::DesignatedMapPoint(doc_, 2, {});
    QSignalSpy loaded(editor->page(), &QWebEnginePage::loadFinished);
    editor->showPoint(point);
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.first().first().toBool());
    QCOMPARE(Run(editor->page(), "typeof map.getZoom()").toString(), QString("number"));
    QVERIFY(!editor->undoAction()->isEnabled());
    // A click on the map reaches the program through the page's bridge.
    editor->page()->runJavaScript("map.fire('click', {latlng: L.latLng(35.1234567, 139.7654321)});");
    QTRY_VERIFY_WITH_TIMEOUT(editor->clickedPosition().has_value(), 10000);
    QCOMPARE(editor->clickedPosition()->lat, 35.1234567);
    editor->writeClickedPosition();
    const std::string lat = doc_.grid().cellText(1, 2), lon = doc_.grid().cellText(2, 2);
    QVERIFY(lat.find("35.12345") != std::string::npos);
    QVERIFY(lon.find("139.76543") != std::string::npos);
    QVERIFY(editor->undoAction()->isEnabled());
    QCOMPARE(history_->undoRecords().size(), std::size_t(2));
    QCOMPARE(history_changes_, 1);
    Screenshot(editor.get(), "map_editor");
    editor->undoWrite();
    QCOMPARE(doc_.grid().cellText(1, 2), std::string("35.681236"));
    QCOMPARE(doc_.grid().cellText(2, 2), std::string("139.767125"));
    QVERIFY(history_->undoRecords().empty());
    QVERIFY(!editor->undoAction()->isEnabled());
    // The grid link moves the marker to another row.
    editor->moveToPoint(maps::DesignatedMapPoint(doc_, 3, {}));
    QTRY_COMPARE_WITH_TIMEOUT(Run(editor->page(), "marker.getLatLng().lat").toDouble(), 34.7024854, 10000);
    QVERIFY2(editor->page()->consoleMessages().isEmpty(),
             qPrintable(editor->page()->consoleMessages().join("\n")));
  }

  void editorAcceptsMessagesOnlyFromItsPageAndOnlyClicks() {
    MapEditorWindow editor(editorHooks());
    editor.showPoint(maps::DesignatedMapPoint(doc_, 2, {}));
    QVERIFY(WaitForLoad(editor.page()));
    editor.receiveMessage(R"({"type":"click","lat":"35","lon":139})");
    editor.receiveMessage(R"({"type":"click","lat":95,"lon":139})");
    QVERIFY(!editor.clickedPosition());
    editor.view()->setUrl(QUrl("about:blank"));
    QVERIFY(WaitForLoad(editor.page()));
    editor.receiveMessage(R"({"type":"click","lat":35,"lon":139})");
    QVERIFY(!editor.clickedPosition());
    editor.writeClickedPosition();  // no click: nothing written
    QVERIFY(history_->undoRecords().empty());
  }

  void editorKeepsItsZoomAcrossShowingsAndRuns() {
    {
      MapEditorWindow editor(editorHooks());
      editor.showPoint(maps::DesignatedMapPoint(doc_, 2, {}));
      QVERIFY(WaitForLoad(editor.page()));
      Run(editor.page(), "map.setZoom(15, {animate: false}); map.getZoom()");
      editor.close();
      QCOMPARE(editor.zoom(), QString("15"));
      editor.showPoint(maps::DesignatedMapPoint(doc_, 3, {}));
      QVERIFY(WaitForLoad(editor.page()));
      QCOMPARE(Run(editor.page(), "map.getZoom()").toInt(), 15);
    }
    QCOMPARE(QString::fromStdString(settings_->read().readString("MapForm", "Zoom", "")), QString("15"));
    MapEditorWindow again(editorHooks());
    QCOMPARE(again.zoom(), QString("15"));
  }

  void editorClosesWhenThePageNeverAnswers() {
    MapEditorWindow::Hooks hooks = editorHooks();
    hooks.scriptTimeoutMs = 300;
    MapEditorWindow editor(std::move(hooks));
    editor.show();
    editor.view()->setHtml("<script>while (true) {}</script>");
    QTest::qWait(500);
    const QString before = editor.zoom();
    editor.close();
    QVERIFY(!editor.isVisible());
    QCOMPARE(editor.zoom(), before);
  }

  void geoJsonWindowMakesTextsAndAPageWithoutScriptErrors() {
    Fill(doc_, {{"緯度", "経度", "名称"},
                {"35.681236", "139.767125", "</script><script>window.hacked = 1</script>"},
                {"34.7024854", "135.4959506", "大阪駅"},
                {"35.0", "136.9", "名古屋"}});
    RecordingContext ctx;
    QString savedTo;
    GeoJsonWindow::Hooks hooks = geoJsonHooks(ctx);
    hooks.askSaveFile = [&](const QString&, const QString&, const QString&) { return savedTo; };
    auto window = std::make_unique<GeoJsonWindow>(hooks);
    window->prepare();
    QCOMPARE(window->validRowCount(), 2);
    QCOMPARE(window->labelList()->count(), 3);
    window->labelList()->item(2)->setSelected(true);
    window->show();
    QSignalSpy loaded(window->page(), &QWebEnginePage::loadFinished);
    window->make();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().first().toBool() &&
                                 window->page()->url().fileName() == "MapOnGpxExif.html",
                             20000);
    QTRY_COMPARE_WITH_TIMEOUT(Run(window->page(), "typeof window.map").toString(), QString("object"), 10000);
    QCOMPARE(Run(window->page(), "typeof window.hacked").toString(), QString("undefined"));
    QCOMPARE(Run(window->page(), "document.querySelectorAll('.leaflet-marker-icon').length >= 3").toBool(),
             true);
    QVERIFY2(window->page()->consoleMessages().isEmpty(),
             qPrintable(window->page()->consoleMessages().join("\n")));
    const maps::GeoJsonTexts texts = window->texts();
    QVERIFY(texts.point.find("名称") != std::string::npos);
    QVERIFY(!texts.lineString.empty());
    QVERIFY(std::filesystem::exists(dir_.filePath("GpxL.GeoJson").toStdString()));
    window->tabs()->setCurrentIndex(0);
    Screenshot(window.get(), "geojson_window");

    // Exports: a chosen name without an extension gets one; the folder is kept.
    savedTo = dir_.filePath("points");
    window->exportText(GeoJsonWindow::Export::Point);
    QVERIFY(QFile::exists(dir_.filePath("points.GeoJson")));
    // The texts come back in the next run while the page is untouched.
    window.reset();
    GeoJsonWindow next(hooks);
    QCOMPARE(next.texts().point, texts.point);
    QCOMPARE(QString::fromStdString(settings_->read().readString("GeoJson", "Defaultfolder", "")),
             dir_.path());
  }

  // The page saved by "地図の保存(Html)" works on its own: moved to another
  // folder and served by a web server, it draws its points with no console
  // message, and a click on a Point marker opens the Point popup although a
  // MultiPoint marker lies at the same place.
  void savedPageWorksOnItsOwnAndPointPopupsOpen() {
    RecordingContext ctx;
    QTemporaryDir savedIn, movedTo;
    GeoJsonWindow::Hooks hooks = geoJsonHooks(ctx);
    hooks.askSaveFile = [&](const QString&, const QString&, const QString&) {
      return savedIn.filePath("地図");
    };
    GeoJsonWindow window(hooks);
    window.prepare();
    window.labelList()->item(2)->setSelected(true);
    window.make();
    window.exportText(GeoJsonWindow::Export::Page);
    QVERIFY(QFile::rename(savedIn.filePath("地図.html"), movedTo.filePath("map.html")));
    OneFileServer server(movedTo.filePath("map.html"));
    QVERIFY(server.isListening());
    const std::unique_ptr<QWebEngineView> view = ShowDrawnPage(server.url("map.html"));
    QVERIFY(view);
    VelmoraWebPage* page = PageOf(view);
    QVERIFY2(Run(page, "window.velmoraState.drawn").toBool(), "the page did not draw");
    QCOMPARE(Run(page, "document.querySelectorAll('.velmora-point').length").toInt(), 2);
    QCOMPARE(Run(page, "document.querySelectorAll('.velmora-multipoint').length").toInt(), 2);
    QVERIFY2(page->consoleMessages().isEmpty(), qPrintable(page->consoleMessages().join("\n")));
    const QString popup = ClickFirstPointMarker(page);
    QVERIFY2(popup.contains("東京駅") || popup.contains("大阪駅"), qPrintable(popup));
    QVERIFY(popup.contains("lat="));
  }

  // A page in the compact form of a large table (here of three points, so
  // the test stays quick) read by the browser engine: no console message,
  // its points drawn, a popup with every chosen label.
  void compactPageLoadsInTheBrowserEngine() {
    Fill(doc_, {{"緯度", "経度", "名称", "名称", "point"},
                {"35.681236", "139.767125", "東京駅", "丸の内", "p1"},
                {"34.7024854", "135.4959506", "大阪駅", "梅田", "p2"},
                {"35.170915", "136.881537", "名古屋駅", "名駅", "p3"}});
    const std::vector<maps::ValidPoint> points = maps::CollectValidPoints(doc_, 1, 2, {});
    maps::GeoJsonOptions options;
    options.labels = {{"名称", 3}, {"名称", 4}, {"point", 5}};
    const std::optional<std::string> tpl = maps::ReadTemplate(kHtml / "MapOnGpxExifHtml.txt");
    const std::optional<maps::PageLibrary> library = maps::ReadPageLibrary(kHtml);
    QVERIFY(tpl && library);
    const std::filesystem::path file = dir_.filePath("compact.html").toStdString();
    QVERIFY(maps::WriteWorkingFile(file, [&](maps::TextOut& out) {
              maps::WriteCompactMapPage(out, *tpl, "compact", {doc_.grid(), points, options}, "35.68,139.76",
                                        *library);
            }).empty());
    const std::unique_ptr<QWebEngineView> view =
        ShowDrawnPage(QUrl(QString::fromStdString(maps::FileUrl(file))));
    QVERIFY(view);
    VelmoraWebPage* page = PageOf(view);
    QVERIFY2(page->consoleMessages().isEmpty(), qPrintable(page->consoleMessages().join("\n")));
    QVERIFY(Run(page, "window.velmoraState.drawn").toBool());
    QCOMPARE(Run(page, "window.velmoraState.points").toInt(), 3);
    QCOMPARE(Run(page, "window.velmoraState.layers.LineString").toBool(), true);
    const QString popup = ClickFirstPointMarker(page);
    for (const char* text : {"名称", "名称 (D)", "point (E)", "p", "point", "lat="})
      QVERIFY2(popup.contains(QString::fromUtf8(text)), qPrintable(popup));
    Screenshot(view.get(), "compact_page");

    // Above the marker limit the points are dots: a click near one opens
    // the popup of the nearest with its labels.
    std::vector<std::vector<std::string>> rows = {{"緯度", "経度", "名称"}};
    for (int i = 0; i < 12000; ++i)
      rows.push_back({std::to_string(35 + (i % 100) * 0.01), std::to_string(139 + (i / 100) * 0.01),
                      "地点" + std::to_string(i)});
    Fill(doc_, rows);
    const std::vector<maps::ValidPoint> many = maps::CollectValidPoints(doc_, 1, 2, {});
    options.labels = {{"名称", 3}};
    QVERIFY(
        maps::WriteWorkingFile(file, [&](maps::TextOut& out) {
          maps::WriteCompactMapPage(out, *tpl, "compact", {doc_.grid(), many, options}, "35,139", *library);
        }).empty());
    const std::unique_ptr<QWebEngineView> dots =
        ShowDrawnPage(QUrl(QString::fromStdString(maps::FileUrl(file))));
    QVERIFY(dots);
    QVERIFY2(PageOf(dots)->consoleMessages().isEmpty(),
             qPrintable(PageOf(dots)->consoleMessages().join("\n")));
    QCOMPARE(Run(PageOf(dots), "window.velmoraState.points").toInt(), 12000);
    QCOMPARE(Run(PageOf(dots), "window.velmoraState.layers.LineString").toBool(), true);
    const QString dotPopup = Run(PageOf(dots), R"JS((function () {
      window.map.fire('click', {latlng: L.latLng(35.99, 140.19)});
      var popup = document.querySelector('.leaflet-popup-content');
      return popup ? popup.textContent : '';
    })())JS")
                                 .toString();
    QVERIFY2(dotPopup.contains("地点11999") && dotPopup.contains("lat=35.99"), qPrintable(dotPopup));
  }

  void geoJsonWindowWarnsWithoutValidRows() {
    Fill(doc_, {{"緯度", "経度"}, {"x", "y"}});
    RecordingContext ctx;
    GeoJsonWindow window(geoJsonHooks(ctx));
    window.prepare();
    QCOMPARE(ctx.messages, QStringList{"有効な緯度、経度がありません"});
    window.exportText(GeoJsonWindow::Export::Page);
    QCOMPARE(ctx.messages.last(), QString("地図のHtmlが作成されていません！！"));
  }

  void engineCheckNamesWhyTheBrowserCannotStart() {
    QVERIFY(CheckWebEngine().ok);
    if (::geteuid() != 0) QSKIP("the sandbox rule applies to the superuser");
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const WebEngineCheck check = CheckWebEngine();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QVERIFY(!check.ok);
    QVERIFY(check.reason.contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
  }

  void mapMenuOpensEveryMapInOrderAndTheRoute() {
    RecordingContext ctx;
    doc_.setLoaded(true);
    GridView view;
    GridModel model(doc_);
    view.setGridModel(&model);
    velmora::ConfigSettings config;
    ConfigForm form(config);
    std::vector<std::string> opened;
    velmora::Folders folders(dir_.path().toStdString(), velmora::MachineIdentity{"host", "user"});
    MapCommands::Parts parts;
    parts.document = &doc_;
    parts.history = history_.get();
    parts.view = &view;
    parts.config = &form;
    parts.context = &ctx;
    parts.settingsFile = settings_.get();
    parts.folders = &folders;
    parts.openUrl = [&](const std::string& url) { opened.push_back(url); };
    MapCommands commands(std::move(parts));
    QMenu* menu = commands.mapMenu();
    QCOMPARE(menu->actions().size(), 11);
    QCOMPARE(menu->actions()[0]->objectName(), QString("GsiGoMap1"));
    QCOMPARE(menu->actions()[10]->text(), QString("全ての地図"));
    // One cell whose right neighbour is the longitude: the selection widens.
    view.selectGridCells({1, 2, 1, 2});
    const velmora::maps::GridSelection s = view.gridSelection();
    QVERIFY2(commands.choosePoint().valid(),
             qPrintable(QString("%1 %2 %3 %4").arg(s.left).arg(s.top).arg(s.right).arg(s.bottom)));
    QCOMPARE(view.gridSelection().right, 2);
    if (!qEnvironmentVariableIsEmpty("VELMORA_SCREENSHOT_DIR")) {
      view.resize(500, 200);
      view.show();
      menu->popup(view.mapToGlobal(QPoint(60, 40)));
      QTest::qWait(300);
      Screenshot(menu, "map_menu");
      menu->hide();
    }
    menu->actions()[10]->trigger();
    QCOMPARE(opened.size(), std::size_t(9));
    QVERIFY(QString::fromStdString(opened[7]).contains("128440787_503173292"));
    // Two rows: no point, nothing opens.
    view.selectGridCells({1, 2, 2, 3});
    QVERIFY(!commands.choosePoint().valid());
    opened.clear();
    commands.openRoute();
    QCOMPARE(opened.size(), std::size_t(1));
    QVERIFY(
        QString::fromStdString(opened[0]).endsWith("/maps/dir/35.681236,139.767125/34.7024854,135.4959506"));
  }
};

int main(int argc, char** argv) {
  // The browser engine's sandbox does not run for the superuser (tests run
  // as root in CI) nor without a display's GPU.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
  QApplication app(argc, argv);
  MapWindowsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_map_windows.moc"
