// What closing the main window costs with a 1,000,000 x 10 table open: the
// time until the window is gone (close() returning), and until the window
// and the session are torn down (settings, database write-back, the table
// freed), as the program does before it ends.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "grid/import.h"
#include "grid/last_state.h"
#include "million_by_ten_table.h"
#include "offscreen_main.h"

namespace {

namespace fs = std::filesystem;
namespace grid = velmora::grid;

void CloseWithAMillionRows(benchmark::State& state) {
  const fs::path table = MillionByTenTable();
  // The first run's settings window (and any other box) is closed at once.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  });
  closer.start(50);
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir program;
    const fs::path folder = program.path().toStdString();
    fs::create_directories(folder / "bin" / "GeographicLib");
    fs::copy(fs::path(VELMORA_PROGRAM_DIR) / "DataBase", folder / "DataBase", fs::copy_options::recursive);
    auto session = std::make_unique<velmora::app::AppSession>(
        velmora::Folders(folder, velmora::MachineIdentity{"bench", "user"}));
    auto window = std::make_unique<velmora::app::MainWindow>(*session);
    if (!window->openDatabase()) {
      state.SkipWithError("the database did not open");
      break;
    }
    window->show();
    window->importer().parseTableFile(table);
    session->document.setTitleRow(true);
    QApplication::processEvents();
    state.ResumeTiming();

    QElapsedTimer clock;
    clock.start();
    window->close();
    const double closed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    window.reset();
    const double windowFreed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    session.reset();
    const double ended = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    state.counters["window_gone_ms"] = closed;
    state.counters["window_freed_ms"] = windowFreed;
    state.counters["torn_down_ms"] = ended;
    state.counters["last_state_MB"] =
        static_cast<double>(fs::file_size(folder / "UsersFiles" / "bench_user" / grid::kLastStateFileName)) /
        1e6;
  }
}
BENCHMARK(CloseWithAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

VELMORA_OFFSCREEN_BENCHMARK_MAIN()
