// The map page of 100,000 and of 1,000,000 points (in the compact form:
// Point and MultiPoint dots on canvas tiles, the line listed but not drawn)
// loaded in the browser engine offscreen, from the request until the page
// has drawn its points (bar: under 5 s for 100,000, 10 s for 1,000,000);
// and "作成" of 100,000 rows as the GeoJSON window runs it: the texts and
// pages made and written, then the page loaded until drawn (bar: 5 s).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>

#include "app/web_page.h"
#include "grid/document.h"
#include "maps/geojson_workspace.h"
#include "maps/map_pages.h"
#include "point_table.h"

namespace {

using namespace velmora;

maps::GeoJsonOutputs MakeOutputs(const grid::TableDocument& doc) {
  maps::GeoJsonOptions options;
  options.labels = {{"名称", 3}};
  const auto points = maps::CollectValidPoints(doc, 1, 2, {});
  return maps::MakeGeoJsonOutputs(doc.grid(), points, options,
                                  {std::filesystem::path(VELMORA_PROGRAM_DIR) / "Html"});
}

// The displayed page of a table of `rows` points, written into `dir`.
std::filesystem::path WritePointsPage(const QTemporaryDir& dir, int rows) {
  const std::filesystem::path file = dir.filePath("MapOnGpxExif.html").toStdString();
  maps::WriteWorkingText(file, MakeOutputs(bench::PointTable(rows)).displayedPage);
  return file;
}

// A view of 1000 x 700 on screen whose page may show `url`.
struct MapView {
  explicit MapView(const QUrl& url) : page(new app::VelmoraWebPage(&view)) {
    page->allow(url);
    view.setPage(page);
    view.resize(1000, 700);
    view.show();
  }
  QWebEngineView view;
  app::VelmoraWebPage* page;
};

// Loads `url` into `view` and waits until the page has drawn its points;
// false when it did not within a minute.
bool LoadUntilDrawn(QWebEngineView& view, app::VelmoraWebPage* page, const QUrl& url) {
  QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
  view.setUrl(url);
  if (!loaded.wait(60000)) return false;
  QElapsedTimer waited;
  waited.start();
  while (!app::RunScriptAndWait(page, "!!(window.velmoraState && window.velmoraState.drawn)", 60000)
              .value_or(false)
              .toBool()) {
    if (waited.elapsed() > 60000) return false;
    QTest::qWait(10);
  }
  return true;
}

void Report(app::VelmoraWebPage* page, QWebEngineView& view, const char* shotName) {
  std::fprintf(stderr, "timings: %s\n",
               app::RunScriptAndWait(page, "JSON.stringify(window.velmoraTimings || [])", 60000)
                   .value_or(QVariant())
                   .toString()
                   .toUtf8()
                   .constData());
  if (const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR"); !shots.isEmpty()) {
    QTest::qWait(1000);
    view.grab().save(shots + "/" + shotName);
  }
  if (!page->consoleMessages().isEmpty())
    std::fprintf(stderr, "console: %s\n", page->consoleMessages().join("\n").toUtf8().constData());
}

void BM_LoadMapPage(benchmark::State& state) {
  QTemporaryDir dir;
  const std::filesystem::path file = WritePointsPage(dir, static_cast<int>(state.range(0)));
  // VELMORA_MAP_PAGE names another page to time instead.
  const QByteArray other = qgetenv("VELMORA_MAP_PAGE");
  const QUrl url(QString::fromStdString(
      maps::FileUrl(other.isEmpty() ? file : std::filesystem::path(other.toStdString()))));
  for (auto _ : state) {
    MapView shown(url);
    QWebEngineView& view = shown.view;
    app::VelmoraWebPage* page = shown.page;
    QElapsedTimer timer;
    timer.start();
    if (!LoadUntilDrawn(view, page, url)) state.SkipWithError("the page did not draw");
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    Report(page, view, state.range(0) == 100000 ? "map_page_100000.png" : "map_page_1000000.png");
  }
}
BENCHMARK(BM_LoadMapPage)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The hidden line of a large page turned on: from the click in the layer list
// until its tiles are drawn (what a user waits for; measured to choose the
// size above which the line starts hidden).
void BM_TurnLineOn(benchmark::State& state) {
  QTemporaryDir dir;
  const std::filesystem::path file = WritePointsPage(dir, static_cast<int>(state.range(0)));
  const QUrl url(QString::fromStdString(maps::FileUrl(file)));
  for (auto _ : state) {
    MapView shown(url);
    QWebEngineView& view = shown.view;
    app::VelmoraWebPage* page = shown.page;
    if (!LoadUntilDrawn(view, page, url)) state.SkipWithError("the page did not draw");
    QElapsedTimer timer;
    timer.start();
    app::RunScriptAndWait(
        page,
        "var line = window.velmoraState.overlays.LineString; window.lineDrawn = false;"
        "line.once('load', function () { window.lineDrawn = true; }); line.addTo(window.map); 0",
        60000);
    QElapsedTimer waited;
    waited.start();
    while (!app::RunScriptAndWait(page, "window.lineDrawn === true", 60000).value_or(false).toBool()) {
      if (waited.elapsed() > 60000) {
        state.SkipWithError("the line did not draw");
        break;
      }
      QTest::qWait(10);
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    Report(page, view, "line_on.png");
  }
}
BENCHMARK(BM_TurnLineOn)
    ->Arg(30000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// "作成" of the GeoJSON window: texts, pages, working files, then the page
// shown until drawn.
void BM_MakeAndShow(benchmark::State& state) {
  QTemporaryDir dir;
  const grid::TableDocument doc = bench::PointTable(static_cast<int>(state.range(0)));
  const std::filesystem::path file = dir.filePath("MapOnGpxExif.html").toStdString();
  const QUrl url(QString::fromStdString(maps::FileUrl(file)));
  for (auto _ : state) {
    MapView shown(url);
    QWebEngineView& view = shown.view;
    app::VelmoraWebPage* page = shown.page;
    QElapsedTimer timer;
    timer.start();
    const maps::GeoJsonOutputs outputs = MakeOutputs(doc);
    maps::WriteGeoJsonOutputs(dir.path().toStdString(), outputs, true);
    if (!LoadUntilDrawn(view, page, url)) state.SkipWithError("the page did not draw");
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    Report(page, view, "make_and_show_100000.png");
  }
}
BENCHMARK(BM_MakeAndShow)->Arg(100000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
