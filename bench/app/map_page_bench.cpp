// The map page of 100,000 points (Point markers clustered, MultiPoint on a
// canvas, the LineString) loaded in the browser engine offscreen, from the
// request to the page's first idle moment after loading (bar: under 5 s).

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

std::string MakePage(int rows) {
  const grid::TableDocument doc = bench::PointTable(rows);
  maps::GeoJsonOptions options;
  options.labels = {{"名称", 3}};
  const auto points = maps::CollectValidPoints(doc, 1, 2, {});
  return maps::MakeGeoJsonOutputs(doc.grid(), points, options,
                                  {std::filesystem::path(VELMORA_PROGRAM_DIR) / "Html"})
      .displayedPage;
}

void BM_LoadMapPage(benchmark::State& state) {
  QTemporaryDir dir;
  const std::filesystem::path file = dir.filePath("MapOnGpxExif.html").toStdString();
  maps::WriteWorkingText(file, MakePage(static_cast<int>(state.range(0))));
  // VELMORA_MAP_PAGE names another page to time instead.
  const QByteArray other = qgetenv("VELMORA_MAP_PAGE");
  const QUrl url(QString::fromStdString(
      maps::FileUrl(other.isEmpty() ? file : std::filesystem::path(other.toStdString()))));
  for (auto _ : state) {
    QWebEngineView view;
    auto* page = new app::VelmoraWebPage(&view);
    page->allow(url);
    view.setPage(page);
    view.resize(1000, 700);
    view.show();
    QElapsedTimer timer;
    timer.start();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    view.setUrl(url);
    if (!loaded.wait(60000)) state.SkipWithError("the page did not load");
    app::RunScriptAndWait(page, "requestIdleCallback(function () { window.velmoraIdle = true; }); 0", 60000);
    while (app::RunScriptAndWait(page, "window.velmoraIdle === true", 60000).value_or(false).toBool() ==
           false)
      QTest::qWait(10);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    std::fprintf(stderr, "timings: %s\n",
                 app::RunScriptAndWait(page, "JSON.stringify(window.velmoraTimings || [])", 60000)
                     .value_or(QVariant())
                     .toString()
                     .toUtf8()
                     .constData());
    if (const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR"); !shots.isEmpty()) {
      QTest::qWait(1000);
      view.grab().save(shots + "/map_page_100000.png");
    }
    if (!page->consoleMessages().isEmpty())
      std::fprintf(stderr, "console: %s\n", page->consoleMessages().join("\n").toUtf8().constData());
  }
}
BENCHMARK(BM_LoadMapPage)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
