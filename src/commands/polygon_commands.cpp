#include "commands/polygon_commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "commands/distance_mapcode_commands.h"
#include "common/number_format.h"
#include "coords/polygon_measure.h"
#include "grid/column_letters.h"

namespace velmora::commands {
namespace {

// One polygon of the scan: its rows and vertices.
struct PolygonBlock {
  int firstRow = 0;
  std::vector<PlanePoint> vertices;
};

// Every block of three or more consecutive rows with numeric X and Y.
std::vector<PolygonBlock> FindPolygons(const grid::Grid& grid, int firstRow, int xColumn, int yColumn) {
  std::vector<PolygonBlock> polygons;
  PolygonBlock current;
  auto close = [&] {
    if (current.vertices.size() >= 3) polygons.push_back(std::move(current));
    current = {};
  };
  for (int r = firstRow; r < grid.rowCount(); ++r) {
    const std::optional<long double> x = CellNumber(grid.cell(xColumn, r));
    const std::optional<long double> y = CellNumber(grid.cell(yColumn, r));
    if (!x || !y) {
      close();
      continue;
    }
    if (current.vertices.empty()) current.firstRow = r;
    current.vertices.push_back({*x, *y});
  }
  close();
  return polygons;
}

}  // namespace

std::string PolygonSummaryText(long double value, int decimals) {
  decimals = std::clamp(decimals, 0, kPolygonDecimalsMax);
  return FormatPicture(value, decimals == 0 ? "#,##0" : "#,##0." + std::string(decimals, '0'));
}

grid::ColumnCommandResult ActionGetPolygonArea(CommandEnv& env, int xColumn, int yColumn, int decimals) {
  grid::ColumnCommandResult result;
  grid::CommandGate::Hold hold(env.frame.gate);
  if (!hold.acquired()) return result;
  result.ran = true;
  grid::TableDocument& doc = env.document();
  grid::Grid& grid = doc.grid();
  grid::CommandContext& ctx = env.context();
  const std::vector<PolygonBlock> polygons = FindPolygons(grid, doc.firstDataRow(), xColumn, yColumn);

  env.frame.history.appendGridRecord();
  const int k = grid.colCount();
  result.firstResultCol = k;
  result.resultColCount = 4;
  {
    grid::Grid::Batch batch(grid);
    grid.setColCount(k + 4);
    if (doc.titleRow() && grid.rowCount() > 1) {
      const std::string_view titles[] = {kPolygonAreaTitle, kCentroidXTitle, kCentroidYTitle,
                                         kSideLengthTitle};
      for (int i = 0; i < 4; ++i) grid.setCell(k + i, 1, titles[i]);
    }
    ctx.startProgress(grid.rowCount());
    for (const PolygonBlock& polygon : polygons) {
      const PolygonMeasurement m = PolygonMeasure(polygon.vertices);
      const int count = static_cast<int>(polygon.vertices.size());
      if (!m.ok) {
        result.rowsFailed += count;
        continue;
      }
      for (int i = 0; i < count; ++i)
        grid.setCell(k + 3, polygon.firstRow + i, FormatGeneral(m.sides[static_cast<std::size_t>(i)]));
      const int summaryRow = polygon.firstRow + count;
      if (summaryRow >= grid.rowCount()) grid.setRowCount(summaryRow + 1);
      grid.setCell(k + 0, summaryRow, PolygonSummaryText(m.area, decimals));
      grid.setCell(k + 1, summaryRow, PolygonSummaryText(m.centroidX, decimals));
      grid.setCell(k + 2, summaryRow, PolygonSummaryText(m.centroidY, decimals));
      grid.setCell(k + 3, summaryRow, PolygonSummaryText(m.perimeter, decimals));
      result.rowsPassed += count;
    }
    if (grid.rowCount() > 0) doc.grid().writeRecordNumbers();
    grid::FitColumnWidths(doc, ctx, k, k + 3);
    ctx.finishProgress();
  }
  return result;
}

grid::ColumnCommandResult ActionDifference10(CommandEnv& env, std::string_view pairs, int unit) {
  if (env.frame.gate.busy()) return {};
  const std::optional<std::array<std::string, 4>> letters = ParseColumnPair(pairs);
  std::array<int, 4> cols{};
  bool known = letters.has_value();
  for (std::size_t i = 0; known && i < 4; ++i) known = (cols[i] = grid::LetterPosition((*letters)[i])) > 0;
  if (!known) {
    // Told, as the geodesic pairs tell it, rather than ending without a word.
    env.context().message(grid::MessageKind::Warning,
                          std::string(kColumnPairPrompt) + ": " + std::string(pairs),
                          grid::MessageButtons::Ok);
    return {};
  }
  const DifferenceUnit differenceUnit = unit == 1 ? DifferenceUnit::kSexagesimal : DifferenceUnit::kDecimal;
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {"緯度差 " + (*letters)[0] + "-" + (*letters)[2],
                    "経度差 " + (*letters)[1] + "-" + (*letters)[3]};
  command.showsProgress = false;
  command.computeRow = [cols, differenceUnit, settings](const grid::Grid& grid, int row,
                                                        grid::RowCells& out) {
    for (int c : cols)
      if (!grid.contains(c, row)) return false;
    const std::optional<DifferenceTexts> texts =
        LatLonDifferenceTexts(grid.cell(cols[0], row), grid.cell(cols[1], row), grid.cell(cols[2], row),
                              grid.cell(cols[3], row), differenceUnit, settings);
    if (!texts) return false;
    out.set(0, texts->latitude);
    out.set(1, texts->longitude);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

constexpr OptionSpec kPolygonOptions[] = {
    {kPolygonXOption, OptionKind::Column, "C", "column of X"},
    {kPolygonYOption, OptionKind::Column, "D", "column of Y"},
    {kPolygonDecimalsOption, OptionKind::Integer, "N", "decimals of area, centroid and perimeter (default 8)",
     0, kPolygonDecimalsMax},
};

constexpr OptionSpec kDifferenceOptions[] = {
    {kDifferencePairsOption, OptionKind::Text, "AB-CD", "latitude/longitude columns of pair 1 and pair 2"},
    {kDifferenceUnitOption, OptionKind::Integer, "0|1", "0 decimal degrees (default), 1 sexagesimal", 0, 1},
};

constexpr std::array kPolygonCommands = {
    CommandEntry{
        .action = "ActionGetPolygonArea",
        .cliName = "polygon",
        .summary = "X,Y→多角形の面積、重心、周長: area, centroid, sides and perimeter of polygons",
        .options = kPolygonOptions,
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              o.set(kPolygonXOption, "");
              o.set(kPolygonYOption, "");
              o.setInteger(kPolygonDecimalsOption, kPolygonDecimalsDefault);
            },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          const std::optional<int> x = SourceColumnOf(env, o.text(kPolygonXOption), "X");
          if (!x) return {};
          const std::optional<int> y = SourceColumnOf(env, o.text(kPolygonYOption), "Y");
          if (!y) return {};
          return ActionGetPolygonArea(env, *x, *y,
                                      o.integer(kPolygonDecimalsOption, kPolygonDecimalsDefault));
        },
    },
    CommandEntry{
        .action = "ActionDifference10",
        .cliName = "difference",
        .summary = "緯度経度差: first pair minus second pair of each row",
        .options = kDifferenceOptions,
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              o.set(kDifferencePairsOption, "");
              o.setInteger(kDifferenceUnitOption, 0);
            },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              return ActionDifference10(env, o.text(kDifferencePairsOption),
                                        o.integer(kDifferenceUnitOption, 0));
            },
    },
};

}  // namespace

std::span<const CommandEntry> PolygonCommands() { return kPolygonCommands; }

}  // namespace velmora::commands
