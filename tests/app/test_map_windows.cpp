// The map windows with a real browser engine (offscreen): the map editor's
// page, a click on its map shown at once, written into the row and undone,
// the editor in the main window (one Ctrl+Z / Ctrl+Y for a write, the row
// followed by the arrow keys, a tool window placed beside it), its zoom kept
// across showings and runs, a page that never answers; the GeoJSON window's
// menus, size previews, progress, texts and page loaded without a script
// error, hostile labels staying data; the popup of web maps (from cells and
// headers) and the route. With VELMORA_SCREENSHOT_DIR set, the windows are
// also saved as PNGs there.

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

#include "app/app_test_support.h"
#include "app/config_form.h"
#include "app/geojson_window.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/main_window.h"
#include "app/map_commands.h"
#include "app/map_editor_window.h"
#include "app/upper_panel.h"
#include "app/web_page.h"
#include "app/window_placement.h"
#include "grid/command_frame.h"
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

// A click on the editor's map, as the user makes it.
void ClickMap(MapEditorWindow* editor, double lat, double lon) {
  editor->page()->runJavaScript(
      QString("map.fire('click', {latlng: L.latLng(%1, %2)});").arg(lat, 0, 'f', 7).arg(lon, 0, 'f', 7));
}

double MarkerLatitude(MapEditorWindow* editor) {
  return Run(editor->page(), "marker.getLatLng().lat").toDouble();
}

// The whole program around a small table: a program folder whose "Html" is
// the built one, a settings file (no first-run window), the main window
// shown with the table loaded (title row, latitude in B, longitude in C).
// Message boxes that appear are closed and remembered.
struct ProgramRig {
  QTemporaryDir program;
  std::unique_ptr<AppSession> session;
  std::unique_ptr<MainWindow> window;
  QStringList messages;
  QTimer closer;

  bool start() {
    if (!program.isValid()) return false;
    QFile::link(QString::fromStdString(kHtml.string()), program.filePath("Html"));
    QDir(program.path()).mkpath("bin/GeographicLib");  // a normal install: no first-run repair
    session = std::make_unique<AppSession>(velmora::Folders(program.path().toStdString(), {"pc", "tester"}));
    std::filesystem::create_directories(session->folders.userFolder());
    QFile ini(QString::fromStdString(session->settingsFile.path().string()));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.close();
    window = std::make_unique<MainWindow>(*session);
    QObject::connect(&closer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          messages << box->text();
          box->defaultButton() ? box->defaultButton()->click() : box->reject();
        }
    });
    closer.start(20);
    QFile csv(program.filePath("points.csv"));
    if (!csv.open(QIODevice::WriteOnly)) return false;
    csv.write(
        "名称,緯度,経度\r\n東京駅,35.68,139.76\r\n大阪駅,34.7024854,135.4959506\r\n名古屋駅,35.170915,136."
        "881537\r\n");
    csv.close();
    window->resize(500, 400);
    window->move(0, 0);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return false;
    window->importer().parseTableFile(csv.fileName().toStdString());
    return session->document.designations().latCol == 2 && session->document.designations().lonCol == 3;
  }
  ~ProgramRig() {
    closer.stop();
    window.reset();
  }
  grid::Grid& grid() { return session->document.grid(); }
  QString cell(int col, int row) { return QString::fromStdString(grid().cellText(col, row)); }
};

}  // namespace

class MapWindowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<velmora::SettingsFile> settings_;
  grid::TableDocument doc_;
  std::unique_ptr<grid::EditHistory> history_;
  RecordingContext editor_context_;
  int history_changes_ = 0;
  QStringList offered_samples_;

  MapEditorWindow::Hooks editorHooks() {
    MapEditorWindow::Hooks hooks;
    hooks.document = &doc_;
    hooks.history = history_.get();
    hooks.context = &editor_context_;
    hooks.settingsFile = settings_.get();
    hooks.userFolder = dir_.path().toStdString();
    hooks.htmlFolder = kHtml;
    hooks.displayFormat = [] { return velmora::DisplayFormatSettings{}; };
    hooks.historyChanged = [this] { ++history_changes_; };
    hooks.offerSample = [this](const QString& lat, const QString& lon) {
      offered_samples_ << lat + "," + lon;
    };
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
    offered_samples_.clear();
  }

  // A click shows at once where it is (its own marker, the texts a write
  // puts into the cells); the write moves the row's marker there, fits the
  // columns, offers the pair to the settings window; the undo goes back.
  void editorShowsAClickAtOnceWritesItAndUndoesIt() {
    auto editor = std::make_unique<MapEditorWindow>(editorHooks());
    const maps::MapPoint point = maps::DesignatedMapPoint(doc_, 2, {});
    QSignalSpy loaded(editor->page(), &QWebEnginePage::loadFinished);
    editor->showPoint(point);
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.first().first().toBool());
    QCOMPARE(Run(editor->page(), "typeof map.getZoom()").toString(), QString("number"));
    QVERIFY(!editor->undoAction()->isEnabled());
    QCOMPARE(editor->markerStatus(), QString("マーカー位置: 35.681236, 139.767125"));
    QCOMPARE(editor->clickStatus(), QString());
    // A click on the map reaches the program through the page's bridge and
    // shows at once, before anything is written.
    ClickMap(editor.get(), 35.1234567, 139.7654321);
    QTRY_VERIFY_WITH_TIMEOUT(editor->clickedPosition().has_value(), 10000);
    QCOMPARE(editor->clickedPosition()->lat, 35.1234567);
    QTRY_COMPARE_WITH_TIMEOUT(
        Run(editor->page(), "window.velmoraClick ? velmoraClick.getLatLng().lat : 0").toDouble(), 35.1234567,
        10000);
    const velmora::LatLonTextPair toWrite = maps::ClickWriteTexts(*editor->clickedPosition(), {});
    QCOMPARE(editor->clickStatus(), "クリック位置: " + QString::fromStdString(toWrite.latitude).trimmed() +
                                        ", " + QString::fromStdString(toWrite.longitude).trimmed());
    QCOMPARE(MarkerLatitude(editor.get()), 35.681236);
    QCOMPARE(doc_.grid().cellText(1, 2), std::string("35.681236"));

    doc_.setColumnWidths(1, {30, 30});
    editor->writeClickedPosition();
    const std::string lat = doc_.grid().cellText(1, 2), lon = doc_.grid().cellText(2, 2);
    QCOMPARE(lat, toWrite.latitude);
    QCOMPARE(lon, toWrite.longitude);
    QVERIFY(editor->undoAction()->isEnabled());
    QCOMPARE(history_->undoRecords().size(), std::size_t(2));
    QCOMPARE(history_changes_, 1);
    // The row's marker and the status bar are at the written point; the
    // click keeps its own marker (a write puts it there again); the columns
    // fit their texts.
    QTRY_COMPARE_WITH_TIMEOUT(MarkerLatitude(editor.get()), 35.1234567, 10000);
    QCOMPARE(Run(editor->page(), "velmoraClick.getLatLng().lng").toDouble(), 139.7654321);
    QVERIFY2(editor->markerStatus().startsWith("マーカー位置: 35.1234567"),
             qPrintable(editor->markerStatus()));
    QCOMPARE(editor->clickStatus(), QString("クリック位置: 35.1234567, 139.7654321"));
    QCOMPARE(doc_.columnWidth(1), grid::FittedColumnWidth(doc_.grid(), 1, editor_context_));
    QCOMPARE(doc_.columnWidth(2), grid::FittedColumnWidth(doc_.grid(), 2, editor_context_));
    QCOMPARE(offered_samples_, QStringList{"35.123456699999998,139.765432099999998"});
    Screenshot(editor.get(), "map_editor");

    editor->undoWrite();
    QCOMPARE(doc_.grid().cellText(1, 2), std::string("35.681236"));
    QCOMPARE(doc_.grid().cellText(2, 2), std::string("139.767125"));
    QVERIFY(history_->undoRecords().empty());
    QVERIFY(!editor->undoAction()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(MarkerLatitude(editor.get()), 35.681236, 10000);
    // The grid link moves the marker to another row.
    editor->moveToPoint(maps::DesignatedMapPoint(doc_, 3, {}));
    QTRY_COMPARE_WITH_TIMEOUT(MarkerLatitude(editor.get()), 34.7024854, 10000);
    QVERIFY2(editor->page()->consoleMessages().isEmpty(),
             qPrintable(editor->page()->consoleMessages().join("\n")));
  }

  // Beside the owner: right of it when there is room, else left, else
  // against the side with more room; never off the area.
  void editorPlacementBesideItsOwner() {
    const QRect area(0, 0, 1600, 1000);
    const struct {
      const char* name;
      QRect owner;
      QSize size;
      QPoint expected;
    } cases[] = {
        {"room on the right", {100, 50, 700, 500}, {600, 540}, {800, 50}},
        {"room only on the left", {800, 100, 700, 500}, {600, 540}, {200, 100}},
        {"no room: the wider side, overlapping", {300, 0, 1000, 900}, {600, 540}, {1000, 0}},
        {"no room, more on the left", {400, 0, 1100, 900}, {600, 540}, {0, 0}},
        {"a low owner: moved up onto the area", {0, 800, 500, 200}, {600, 540}, {500, 460}},
    };
    for (const auto& c : cases) {
      const QPoint at = BesidePosition(c.owner, c.size, area);
      QVERIFY2(at == c.expected, qPrintable(QString("%1: %2,%3").arg(c.name).arg(at.x()).arg(at.y())));
      QVERIFY2(area.contains(QRect(at, c.size)), c.name);
    }
  }

  // In the program: the editor is a tool window of the main window, on the
  // screen; one write is one change for the main window's Ctrl+Z and
  // Ctrl+Y, and the editor's "元に戻す" follows them; the samples and the
  // settings window's sample show the written point; the editor follows the
  // current row as the arrow keys move it.
  void editorInTheProgramFollowsTheGridAndItsHistory() {
    ProgramRig rig;
    QVERIFY(rig.start());
    MainWindow* window = rig.window.get();
    auto* view = window->gridView();
    auto* model = view->model();
    view->setCurrentIndex(model->index(0, 1));
    window->actions().action("ActionEditOnMap")->trigger();
    MapEditorWindow* editor = window->mapCommands()->editor();
    QVERIFY(editor != nullptr && editor->isVisible());
    QCOMPARE(editor->windowType(), Qt::Tool);
    QCOMPARE(editor->parentWidget(), static_cast<QWidget*>(window));
    const QRect area = window->screen()->availableGeometry();
    QVERIFY(
        area.contains(QRect(editor->pos(), QSize(editor->width(), editor->height() + kTitleBarAllowance))));
    QVERIFY(WaitForLoad(editor->page()));
    QCOMPARE(editor->point().row, 2);
    const int narrowWidth = view->columnWidth(1);

    ClickMap(editor, 35.1234567, 139.7654321);
    QTRY_VERIFY_WITH_TIMEOUT(editor->clickedPosition().has_value(), 10000);
    editor->writeClickedPosition();
    const QString writtenLat = rig.cell(2, 2), writtenLon = rig.cell(3, 2);
    QVERIFY(writtenLat.contains("35.1234567"));
    QVERIFY(writtenLon.contains("139.7654321"));
    QCOMPARE(window->upperPanel()->latSample()->text(), writtenLat);
    QCOMPARE(window->configForm()->sampleLatitude(), QString("35.123456699999998"));
    QVERIFY(view->columnWidth(1) > narrowWidth);
    QVERIFY(view->columnWidth(1) >= view->fontMetrics().horizontalAdvance(writtenLat.trimmed()));
    QVERIFY(editor->undoAction()->isEnabled());

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rig.cell(2, 2), QString("35.68"));
    QCOMPARE(rig.cell(3, 2), QString("139.76"));  // one Ctrl+Z undoes both cells
    QVERIFY(!editor->undoAction()->isEnabled());
    QCOMPARE(window->upperPanel()->latSample()->text(), QString("35.68"));
    QTRY_COMPARE_WITH_TIMEOUT(MarkerLatitude(editor), 35.68, 10000);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rig.cell(2, 2), writtenLat);
    QCOMPARE(rig.cell(3, 2), writtenLon);
    QVERIFY(editor->undoAction()->isEnabled());
    editor->undoWrite();
    QCOMPARE(rig.cell(2, 2), QString("35.68"));
    QCOMPARE(rig.cell(3, 2), QString("139.76"));
    QVERIFY(!window->actions().action("ActionUndo")->isEnabled());
    QVERIFY(!window->actions().action("ActionReDo")->isEnabled());

    // The arrow keys move the current row, and the editor with it.
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(editor->point().row, 3);
    QTRY_COMPARE_WITH_TIMEOUT(MarkerLatitude(editor), 34.7024854, 10000);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(editor->point().row, 4);
    QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.join("\n")));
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
    QSignalSpy progress(window->progressBar(), &QProgressBar::valueChanged);
    window->make();
    // The Point text steps the bar once per feature (three valid rows).
    QCOMPARE(window->progressBar()->maximum(), 3);
    QVERIFY(progress.size() >= 3);
    QCOMPARE(progress.last().first().toInt(), 3);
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

  // The bar: "閉じる" and "作成" are commands on it, "エクスポート" and
  // "ツール" menus; no "ファイル".
  void geoJsonWindowMenuBar() {
    RecordingContext ctx;
    GeoJsonWindow window(geoJsonHooks(ctx));
    auto* bar = window.findChild<QMenuBar*>();
    QVERIFY(bar != nullptr);
    QStringList captions;
    for (QAction* a : bar->actions()) captions << a->text() + (a->menu() ? "▸" : "");
    QCOMPARE(captions, (QStringList{"閉じる", "作成", "エクスポート▸", "ツール▸"}));
    QCOMPARE(bar->actions()[1]->objectName(), QString("ActionMakeGeoJson"));
    QStringList exports, tools;
    for (QAction* a : bar->actions()[2]->menu()->actions()) exports << a->text();
    for (QAction* a : bar->actions()[3]->menu()->actions()) tools << a->text();
    QCOMPARE(exports,
             (QStringList{"地図の保存(Html)", "Point.GeoJson", "MultiPoint.GeoJson", "LineString.GeoJson"}));
    QCOMPARE(tools, (QStringList{"外部ブラウザー表示", "修正をMapに反映"}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->actions()[0]->trigger();
    QVERIFY(!window.isVisible());
  }

  // Each size bar resizes its preview (the chosen icon, the line swatch),
  // which stays centred on the bar's height.
  void geoJsonWindowSizeBarsResizeTheirPreviews() {
    RecordingContext ctx;
    GeoJsonWindow window(geoJsonHooks(ctx));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const struct {
      const char* bar;
      const char* preview;
      int value;
      QSize size;
    } cases[] = {
        {"ExifMarkerTrackBar", "ExifMarkerImage", 40, {40, 40}},
        {"ExifMarkerTrackBar", "ExifMarkerImage", 2, {2, 2}},
        {"GpxPointMarkerTrackBar", "GpxMarkerImage", 17, {17, 17}},
        {"GpxLineWidthTackBar", "LinePanel", 30, {40, 30}},
    };
    for (const auto& c : cases) {
      auto* bar = window.findChild<QSlider*>(c.bar);
      auto* preview = window.findChild<QLabel*>(c.preview);
      QVERIFY2(bar && preview, c.bar);
      bar->setValue(c.value);
      QCOMPARE(preview->size(), c.size);
      if (!preview->pixmap().isNull()) QCOMPARE(preview->pixmap().size(), c.size);
      const auto middles = [&] {
        return QString("%1: %2 / %3")
            .arg(c.bar)
            .arg(bar->mapTo(&window, bar->rect().center()).y())
            .arg(preview->mapTo(&window, preview->rect().center()).y());
      };
      QTRY_VERIFY2(std::abs(bar->mapTo(&window, bar->rect().center()).y() -
                            preview->mapTo(&window, preview->rect().center()).y()) <= 1,
                   qPrintable(middles()));
    }
    // Another icon shows in the preview at once.
    auto* preview = window.findChild<QLabel*>("ExifMarkerImage");
    const qint64 before = preview->pixmap().cacheKey();
    window.setPointIcon(5);
    QVERIFY(preview->pixmap().cacheKey() != before);
    Screenshot(&window, "geojson_size_previews");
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
    // A right click on the column letters (and titles) or on the record
    // numbers opens the menu for the selection's point, as one on a cell
    // does: a whole row uses the designated columns.
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    connect(&view, &GridView::cellContextMenuRequested, &commands, &MapCommands::showMapMenu);
    for (QHeaderView* header : {view.horizontalHeader(), view.verticalHeader()}) {
      menu->hide();
      view.selectRow(1);
      QSignalSpy asked(&view, &GridView::cellContextMenuRequested);
      const QPoint at = header->viewport()->rect().center();
      QContextMenuEvent click(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
      QApplication::sendEvent(header->viewport(), &click);
      QCOMPARE(asked.size(), 1);
      QCOMPARE(asked.first().first().toPoint(), header->viewport()->mapToGlobal(at));
      QTRY_VERIFY(menu->isVisible());
      QCOMPARE(commands.point().lat, std::string("34.7024854"));
      QCOMPARE(commands.point().row, 3);
    }
    menu->hide();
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
