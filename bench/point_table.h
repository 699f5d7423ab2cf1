#pragma once
// A table of `rows` points for the map benchmarks: a title row (緯度, 経度,
// 名称), then a grid of points 0.001 degree apart, 1,000 to a column.

#include <string>

#include "grid/document.h"

namespace velmora::bench {

inline grid::TableDocument PointTable(int rows) {
  grid::TableDocument doc;
  grid::Grid& g = doc.grid();
  g.resize(4, rows + 2);
  g.setCell(1, 1, "緯度");
  g.setCell(2, 1, "経度");
  g.setCell(3, 1, "名称");
  for (int r = 0; r < rows; ++r) {
    g.setCell(1, r + 2, std::to_string(35.0 + (r % 1000) * 0.001));
    g.setCell(2, r + 2, std::to_string(139.0 + (r / 1000) * 0.001));
    g.setCell(3, r + 2, "地点" + std::to_string(r));
  }
  g.writeRecordNumbers();
  doc.setTitleRow(true);
  doc.writeColumnLetters();
  return doc;
}

}  // namespace velmora::bench
