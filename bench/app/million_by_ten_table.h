#pragma once
// The 1,000,000-row table of ten columns the desktop benchmarks open.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// A 1,000,000-row table of ten columns (about 110 MB of UTF-8), written once.
inline const std::filesystem::path& MillionByTenTable() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velmora_bench_1m_x10.csv";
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
