/*
 * Registers the geodesic commands and runs them over the grid. Each one checks the frame's busy
 * gate, reads points from the cells with ReadCellLatLon and computes every row's result before any
 * cell is written. It then hands the frame a computeRow that only copies the stored texts into the
 * new columns. The results sit in a shared_ptr captured by value, so they outlive the run function
 * while the frame fills the rows. The two-point command takes its columns from an option; the
 * others use the designated latitude/longitude columns through ReadRowPoints, which sorts each row
 * into a point, a blank row or a bad row.
 */
#include "commands/geodesic_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "commands/distance_mapcode_commands.h"
#include "commands/row_texts.h"
#include "common/number_format.h"
#include "common/parallel_for.h"
#include "coords/latlon_text.h"
#include "grid/column_letters.h"
#include "grid/designations.h"
#include "tools/geodesic_texts.h"

namespace velmora::commands {
namespace {

// A point in decimal degrees.
using Point = tools::PolygonVertex;

// The row's point as every command reads it, in the doubles the geodesic
// solution takes.
std::optional<Point> PointOf(const grid::Grid& g, grid::LatLonColumns columns, int row,
                             const DisplayFormatSettings& settings) {
  // A pair ReadCellLatLon cannot read gives no point; each caller decides whether that row is
  // skipped, refused or left empty.
  const std::optional<LatLon> point = ReadCellLatLon(g, columns, row, settings);
  if (!point) return std::nullopt;
  return Point{static_cast<double>(point->latitude), static_cast<double>(point->longitude)};
}

// Returns an empty result when the frame is busy, and warns with the prompt and the typed text
// when the option does not parse as four column letters.
grid::ColumnCommandResult RunPairs(CommandEnv& env, const CommandOptions& options) {
  if (env.frame.gate.busy()) return {};
  const std::optional<std::array<int, 4>> pairColumns =
      grid::ColumnPairsOfList(options.text(kPairColumnsOption));
  if (!pairColumns) {
    env.context().message(grid::MessageKind::Warning,
                          std::string(kColumnPairPrompt) + ": " + options.text(kPairColumnsOption),
                          grid::MessageButtons::Ok);
    return {};
  }
  // Any unit value other than 1 gives kilometres.
  const bool metres = options.integer(kDistanceUnitOption) == 1;
  const std::array<int, 4> cols = *pairColumns;
  // The titles name the pairs by their letters: columns A, B, C, D give p1 "AB" and p2 "CD", so
  // the first title reads 方位角(AB→CD).
  const std::string p1 = grid::ColumnName(cols[0]) + grid::ColumnName(cols[1]);
  const std::string p2 = grid::ColumnName(cols[2]) + grid::ColumnName(cols[3]);
  grid::ColumnCommand command;
  command.titles = {"方位角(" + p1 + "→" + p2 + ")", "方位角(" + p1 + "←" + p2 + ")",
                    std::string(metres ? "距離m(" : "距離km(") + p1 + "-" + p2 + ")GeographicLib"};
  command.removeColumnsWhenNoDataRows = true;
  command.showsProgress = false;
  // Every row's texts first, on a few threads (rows without two valid
  // pairs get none).
  const grid::Grid& grid = env.document().grid();
  const int first = env.document().firstDataRow();
  const DisplayFormatSettings& settings = env.displayFormat;
  // The lambda captures locals by reference and is only called while the RowTexts below is being
  // built; a row adds all three texts or none.
  const auto solveRow = [&](std::size_t i, RowTexts::Row& out) {
    const int row = first + static_cast<int>(i);
    const auto a = PointOf(grid, {cols[0], cols[1]}, row, settings);
    const auto b = PointOf(grid, {cols[2], cols[3]}, row, settings);
    if (!a || !b) return;
    const tools::GeodesicInverseTexts t =
        tools::GeodesicInverse(a->latitude, a->longitude, b->latitude, b->longitude);
    out.add(t.azimuth1);
    out.add(t.azimuth2);
    if (metres) {
      out.add(t.distance);
    } else {
      // The solver writes metres, so kilometres divide the parsed value by 1000 and format it with
      // FormatGeneral(…, 15): "1234.5" becomes 1.2345. A text that does not parse is kept
      // unchanged, still in metres.
      const auto m = ParseDecimal(t.distance);
      out.add(m ? FormatGeneral(*m / 1000, 15) : t.distance);
    }
  };
  // One entry per row from the first data row to the grid's last row; a grid with no rows from
  // there gives zero entries rather than a negative count.
  auto texts = std::make_shared<const RowTexts>(
      static_cast<std::size_t>(std::max(0, grid.rowCount() - first)), 3, solveRow);
  command.computeRow = [texts, first](const grid::Grid&, int row, grid::RowCells& out) {
    const auto i = static_cast<std::size_t>(row - first);
    // Rows above the first data row and rows that solveRow left without texts return false, so
    // their cells stay empty.
    if (row < first || !texts->has(i)) return false;
    for (std::size_t k = 0; k < 3; ++k) out.set(static_cast<int>(k), texts->text(i, k));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

// How a data row reads as a point.
enum class RowKind : std::uint8_t { Point, Blank, Bad };

// Every data row's point from row `first` on, read on a few threads: one
// entry per row in both vectors (a row that is no point leaves its entry
// as it was).
struct RowPoints {
  std::vector<Point> points;
  // Only the entries whose kind is Point hold a read point; the others keep default values.
  std::vector<RowKind> kinds;
};
RowPoints ReadRowPoints(const grid::Grid& g, grid::LatLonColumns columns, int first,
                        const DisplayFormatSettings& settings) {
  RowPoints rows;
  const auto count = static_cast<std::size_t>(std::max(0, g.rowCount() - first));
  rows.points.resize(count);
  rows.kinds.resize(count);
  // Each call writes only index i of the pre-sized vectors, so no two threads touch the same
  // element.
  ParallelFor(count, [&](std::size_t i) {
    const int row = first + static_cast<int>(i);
    if (const auto p = PointOf(g, columns, row, settings)) {
      rows.points[i] = *p;
      rows.kinds[i] = RowKind::Point;
      return;
    }
    // A row is Blank only when both cells are absent or empty; one filled cell that does not read
    // as a point makes it Bad.
    const bool blank = (!g.contains(columns.latCol, row) || g.cell(columns.latCol, row).empty()) &&
                       (!g.contains(columns.lonCol, row) || g.cell(columns.lonCol, row).empty());
    rows.kinds[i] = blank ? RowKind::Blank : RowKind::Bad;
  });
  return rows;
}

// Every data row's point; at the first row without a valid pair, the row
// (after "緯度経度が不適当").
struct AllPointsOrBadRow {
  std::vector<Point> points;
  int badRow = 0;
};
AllPointsOrBadRow AllPoints(CommandEnv& env, grid::LatLonColumns columns) {
  const int first = env.document().firstDataRow();
  RowPoints rows = ReadRowPoints(env.document().grid(), columns, first, env.displayFormat);
  AllPointsOrBadRow all;
  const auto bad =
      std::find_if(rows.kinds.begin(), rows.kinds.end(), [](RowKind k) { return k != RowKind::Point; });
  if (bad != rows.kinds.end()) {
    env.context().message(grid::MessageKind::Warning, kBadLatLonMessage, grid::MessageButtons::Ok);
    // The grid row of the first failing entry: first 2 and index 3 give row 5.
    all.badRow = first + static_cast<int>(bad - rows.kinds.begin());
    return all;
  }
  all.points = std::move(rows.points);
  return all;
}

enum class Pairing { FromBase, ToNext };

grid::ColumnCommandResult RunDistances(CommandEnv& env, Pairing pairing) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  const int first = env.document().firstDataRow();
  std::shared_ptr<const RowTexts> distances;
  {
    // The points live only inside this block; the RowTexts built in it keeps the distance texts
    // that survive it.
    const AllPointsOrBadRow all = AllPoints(env, columns);
    if (all.badRow > 0) {
      // Nothing is added; the summary line names the row.
      grid::ColumnCommandResult refused;
      // ran is true with one counted error, so the summary names the row, while no column is
      // added; AllPoints has already shown the warning.
      refused.ran = true;
      refused.rowsWithError = 1;
      refused.firstError = "row " + std::to_string(all.badRow) + ": " + std::string(kBadLatLonMessage);
      return refused;
    }
    // Every row's distance first, on a few threads; the base row's own cell
    // stays empty. The points go before the cells are written.
    const std::vector<Point>& points = all.points;
    distances = std::make_shared<const RowTexts>(points.size(), 1, [&](std::size_t k, RowTexts::Row& out) {
      // ToNext pairs each point with the next one and the last with the first: three points give
      // 0→1, 1→2 and 2→0, and a single point gives 0→0. FromBase measures 0→k and leaves entry 0
      // empty.
      std::size_t from = k, to = k + 1 < points.size() ? k + 1 : 0;
      if (pairing == Pairing::FromBase) {
        if (k == 0) return;
        from = 0;
        to = k;
      }
      out.add(tools::DistanceText(tools::GeodesicDistance(points[from].latitude, points[from].longitude,
                                                          points[to].latitude, points[to].longitude)));
    });
  }
  grid::ColumnCommand command;
  command.titles = {pairing == Pairing::FromBase ? "基点からの距離m(GeographicLib)"
                                                 : "次点への距離m(GeographicLib)"};
  command.removeColumnsWhenNoDataRows = true;
  command.computeRow = [distances, first](const grid::Grid&, int row, grid::RowCells& out) {
    const auto k = static_cast<std::size_t>(row - first);
    if (row < first || !distances->has(k)) return false;
    out.set(0, distances->text(k, 0));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult RunPlanimeter(CommandEnv& env, const CommandOptions&) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  const grid::Grid& g = env.document().grid();
  const int first = env.document().firstDataRow();
  // A row with both cells empty is left out; any other row must hold a
  // valid point.
  RowPoints rows = ReadRowPoints(g, columns, first, env.displayFormat);
  std::vector<Point>& vertices = rows.points;
  // Moves the non-blank points to the front in grid order; kept never exceeds i, so each copy
  // reads an entry that has not yet been overwritten.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.kinds.size(); ++i) {
    if (rows.kinds[i] == RowKind::Blank) continue;
    // The first Bad row stops the command before anything is added, and the warning quotes its raw
    // cell texts (empty for a cell outside the grid).
    if (rows.kinds[i] == RowKind::Bad) {
      const int row = first + static_cast<int>(i);
      const std::string_view lat = g.contains(columns.latCol, row) ? g.cell(columns.latCol, row) : "";
      const std::string_view lon = g.contains(columns.lonCol, row) ? g.cell(columns.lonCol, row) : "";
      env.context().message(grid::MessageKind::Warning,
                            "不適切な緯度経度 " + std::string(lat) + ", " + std::string(lon),
                            grid::MessageButtons::Ok);
      return {};
    }
    vertices[kept++] = vertices[i];
  }
  vertices.resize(kept);
  auto result = std::make_shared<tools::PlanimeterTexts>();
  // When every row is blank the result stays default, and its empty count makes computeRow write
  // nothing.
  if (!vertices.empty()) *result = tools::Planimeter(vertices);
  const int lastRow = g.rowCount() - 1;
  grid::ColumnCommand command;
  command.titles = {"周長m(GeographicLib)", "面積㎡(GeographicLib)"};
  command.showsProgress = false;
  // Only the grid's last row receives the perimeter and area; every other row returns false.
  command.computeRow = [result, lastRow](const grid::Grid&, int row, grid::RowCells& out) {
    if (row != lastRow || result->count.empty()) return false;
    out.set(0, result->perimeter);
    out.set(1, result->area);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

constexpr OptionSpec kPairOptions[] = {
    {kPairColumnsOption, OptionKind::ColumnPairs, "AB-CD",
     "latitude/longitude columns of point 1 and point 2"},
    {kDistanceUnitOption, OptionKind::Integer, "U", "distance unit: 0 km, 1 m", 0, 1},
};

// The two-point entry declares no needs because its columns come from its own option; the other
// three need the designated columns with every pair readable.
const std::array kGeodesicCommands = {
    CommandEntry{
        .action = "ActionDistanceGeographicLib",
        .cliName = "geodesic-pairs",
        .summary = "２点間の距離(GeographicLib): azimuths and distance between two column pairs",
        .dialog = CommandDialog::DistancePairs,
        .options = kPairOptions,
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              o.set(kPairColumnsOption, "");
              o.setInteger(kDistanceUnitOption, 0);
            },
        .run = &RunPairs,
    },
    CommandEntry{
        .action = "ActionDistanceFromBasePointGeographiclib",
        .cliName = "geodesic-base",
        .summary = "基点からの距離(Geographiclib): distance in m from the first data row",
        .needs = Needs::LatLonColumns,
        .needsEveryPairReadable = true,
        .run = [](CommandEnv& env, const CommandOptions&) { return RunDistances(env, Pairing::FromBase); },
    },
    CommandEntry{
        .action = "ActionMovingDistanceGeographiclib",
        .cliName = "geodesic-next",
        .summary = "移動距離(Geographiclib): distance in m to the next row, the last row to the first",
        .needs = Needs::LatLonColumns,
        .needsEveryPairReadable = true,
        .run = [](CommandEnv& env, const CommandOptions&) { return RunDistances(env, Pairing::ToNext); },
    },
    CommandEntry{
        .action = "ActionPlanimeterGeographiclib",
        .cliName = "planimeter",
        .summary = "緯度・経度→周長、面積(Geographiclib): perimeter and area of the rows as a polygon",
        .needs = Needs::LatLonColumns,
        .needsEveryPairReadable = true,
        .run = &RunPlanimeter,
    },
};

}  // namespace

std::span<const CommandEntry> GeodesicCommands() { return kGeodesicCommands; }

}  // namespace velmora::commands
