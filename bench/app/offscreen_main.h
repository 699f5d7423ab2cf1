#pragma once
// The main function of the desktop benchmarks: Qt on the offscreen platform,
// then the benchmarks named on the command line.

#include <benchmark/benchmark.h>

#include <QApplication>

#define VELMORA_OFFSCREEN_BENCHMARK_MAIN()   \
  int main(int argc, char** argv) {          \
    qputenv("QT_QPA_PLATFORM", "offscreen"); \
    QApplication app(argc, argv);            \
    benchmark::Initialize(&argc, argv);      \
    benchmark::RunSpecifiedBenchmarks();     \
    return 0;                                \
  }
