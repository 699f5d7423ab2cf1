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

namespace {

namespace fs = std::filesystem;
namespace grid = velmora::grid;

// A 1,000,000-row table of ten columns, written once.
const fs::path& MillionByTenTable() {
  static const fs::path path = [] {
    const fs::path file = fs::temp_directory_path() / "velmora_bench_exit_1m_x10.csv";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "番号,名称,緯度,経度,住所,種別,電話,備考,更新日,区分\r\n";
    std::string line;
    for (int i = 1; i <= 1'000'000; ++i) {
      char numbers[96];
      std::snprintf(numbers, sizeof numbers, "%d,地点%d,%.7f,%.7f,", i, i % 997, 24.0 + (i % 215000) * 1e-4,
                    123.0 + (i % 230000) * 1e-4);
      line.assign(numbers);
      line += "東京都千代田区丸の内" + std::to_string(i % 9 + 1) + "丁目,避難所,03-1234-" +
              std::to_string(1000 + i % 9000) + ",備考" + std::to_string(i % 13) + ",2026/12/01," +
              std::to_string(i % 5) + "\r\n";
      out << line;
    }
    return file;
  }();
  return path;
}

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

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
