/*
 * Reads the X and Y columns row by row into a shared scan that cuts the rows into polygons
 * wherever a row lacks a numeric X or Y, then, once every row is read, measures each polygon and
 * writes its side lengths on its own rows and its area, centroid and perimeter on the row after
 * it. The same file holds the latitude/longitude difference of two column pairs, computed row by
 * row, and the registry entries that turn options into calls of both actions. The scan is filled
 * by `collectRow` and read by `writeAll`, so all rows must be collected before anything is
 * written.
 */
#include "commands/polygon_commands.h"

#include <algorithm>
#include <array>
#include <memory>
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
  // Grid row of the first vertex: side i goes on row firstRow + i and the summary on firstRow +
  // vertex count.
  int firstRow = 0;
  std::vector<PlanePoint> vertices;
};

// Every block of three or more consecutive rows with numeric X and Y, read
// row by row.
class PolygonScan {
 public:
  // A row missing X or Y ends the open block, and a block of fewer than three vertices is dropped.
  // Rows 2–4 numeric, row 5 blank and rows 6–7 numeric give one polygon starting at row 2; rows
  // 6–7 are dropped when the scan closes.
  void addRow(int row, std::optional<long double> x, std::optional<long double> y) {
    if (!x || !y) {
      close();
      return;
    }
    // Only the first vertex sets firstRow; since any non-numeric row closes the block, the later
    // vertices are the rows right after it.
    if (current_.vertices.empty()) current_.firstRow = row;
    current_.vertices.push_back({*x, *y});
  }
  /// The polygons, once the last row was read.
  const std::vector<PolygonBlock>& polygons() {
    // Closes the block still open when the last rows were numeric; a second call adds nothing,
    // because `current_` is empty by then.
    close();
    return polygons_;
  }

 private:
  void close() {
    // `current_` is reset after the move so the next block starts from an empty vector rather than
    // a moved-from one.
    if (current_.vertices.size() >= 3) polygons_.push_back(std::move(current_));
    current_ = {};
  }
  std::vector<PolygonBlock> polygons_;
  PolygonBlock current_;
};

}  // namespace

std::string PolygonSummaryText(long double value, int decimals) {
  // The clamp keeps the count inside 0..20, so a negative value gives no decimal point and
  // `std::string(decimals, '0')` never gets a negative length.
  decimals = std::clamp(decimals, 0, kPolygonDecimalsMax);
  // At 3 decimals the picture is "#,##0.000".
  return FormatPicture(value, decimals == 0 ? "#,##0" : "#,##0." + std::string(decimals, '0'));
}

grid::ColumnCommandResult ActionGetPolygonArea(CommandEnv& env, int xColumn, int yColumn, int decimals) {
  // Both lambdas capture this pointer, so the rows gathered by `collectRow` are the ones
  // `writeAll` measures.
  auto scan = std::make_shared<PolygonScan>();
  grid::BatchCommand command;
  command.titles = {std::string(kPolygonAreaTitle), std::string(kCentroidXTitle),
                    std::string(kCentroidYTitle), std::string(kSideLengthTitle)};
  // The bar is shown while the polygons are measured, but not stepped.
  command.collectProgress = grid::BatchCommand::CollectProgress::ShownOnly;
  command.fillsEveryRow = false;  // sides and summaries only on polygon rows
  command.collectRow = [scan, xColumn, yColumn](const grid::Grid& grid, int row) {
    // A cell `CellNumber` cannot read as a number closes the current polygon.
    scan->addRow(row, CellNumber(grid.cell(xColumn, row)), CellNumber(grid.cell(yColumn, row)));
  };
  command.writeAll = [scan, decimals](grid::BatchWriter& out) {
    for (const PolygonBlock& polygon : scan->polygons()) {
      const PolygonMeasurement m = PolygonMeasure(polygon.vertices);
      const int count = static_cast<int>(polygon.vertices.size());
      // A polygon `PolygonMeasure` rejects gets neither sides nor a summary, and all its rows
      // count as failed.
      if (!m.ok) {
        out.countFailed(count);
        continue;
      }
      // Side i is written in new column 3, next to vertex i.
      for (int i = 0; i < count; ++i)
        out.set(polygon.firstRow + i, 3, FormatGeneral(m.sides[static_cast<std::size_t>(i)]));
      // The summary goes on the row below the polygon (appended after the last row).
      const int summaryRow = polygon.firstRow + count;
      out.set(summaryRow, 0, PolygonSummaryText(m.area, decimals));
      out.set(summaryRow, 1, PolygonSummaryText(m.centroidX, decimals));
      out.set(summaryRow, 2, PolygonSummaryText(m.centroidY, decimals));
      out.set(summaryRow, 3, PolygonSummaryText(m.perimeter, decimals));
      // Only vertex rows are counted; the summary row is not.
      out.countPassed(count);
    }
    out.renumberRows();
  };
  return grid::RunBatchCommand(env.frame, command);
}

// Refused while another command runs; the pair text must give four columns in the order latitude
// 1, longitude 1, latitude 2, longitude 2.
grid::ColumnCommandResult ActionDifference10(CommandEnv& env, std::string_view pairs, DifferenceUnit unit) {
  if (env.frame.gate.busy()) return {};
  const std::optional<std::array<int, 4>> pairColumns = grid::ColumnPairsOfList(pairs);
  if (!pairColumns) {
    // Told, as the geodesic pairs tell it, rather than ending without a word.
    env.context().message(grid::MessageKind::Warning,
                          std::string(kColumnPairPrompt) + ": " + std::string(pairs),
                          grid::MessageButtons::Ok);
    return {};
  }
  // The format is copied at the start and captured by value, so every row is read with the same
  // settings.
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  const std::array<int, 4> cols = *pairColumns;
  command.titles = {"緯度差 " + grid::ColumnName(cols[0]) + "-" + grid::ColumnName(cols[2]),
                    "経度差 " + grid::ColumnName(cols[1]) + "-" + grid::ColumnName(cols[3])};
  command.showsProgress = false;
  const grid::LatLonColumns first{cols[0], cols[1]};
  const grid::LatLonColumns second{cols[2], cols[3]};
  command.computeRow = [first, second, unit, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    const std::optional<LatLon> a = ReadCellLatLon(grid, first, row, settings);
    const std::optional<LatLon> b = ReadCellLatLon(grid, second, row, settings);
    // A row where either pair cannot be read stays blank and counts as failed.
    if (!a || !b) return false;
    // The first pair is passed first, so each result is the first pair minus the second.
    const DifferenceTexts texts = DifferenceTextsOf(LatLonDifferenceOf(*a, *b), unit);
    out.set(0, texts.latitude);
    out.set(1, texts.longitude);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

// The decimals range matches the clamp in PolygonSummaryText.
constexpr OptionSpec kPolygonOptions[] = {
    {kPolygonXOption, OptionKind::Column, "C", "column of X"},
    {kPolygonYOption, OptionKind::Column, "D", "column of Y"},
    {kPolygonDecimalsOption, OptionKind::Integer, "N", "decimals of area, centroid and perimeter (default 8)",
     0, kPolygonDecimalsMax},
};

constexpr OptionSpec kDifferenceOptions[] = {
    {kDifferencePairsOption, OptionKind::ColumnPairs, "AB-CD",
     "latitude/longitude columns of pair 1 and pair 2"},
    {kDifferenceUnitOption, OptionKind::Integer, "0|1", "0 decimal degrees (default), 1 sexagesimal", 0, 1},
};

constexpr std::array kPolygonCommands = {
    CommandEntry{
        .action = "ActionGetPolygonArea",
        .cliName = "polygon",
        .summary = "X,Y→多角形の面積、重心、周長: area, centroid, sides and perimeter of polygons",
        .dialog = CommandDialog::PolygonColumns,
        .options = kPolygonOptions,
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              o.setColumn(kPolygonXOption, 0);
              o.setColumn(kPolygonYOption, 0);
              o.setInteger(kPolygonDecimalsOption, kPolygonDecimalsDefault);
            },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          // Each column is resolved in turn; when X has none, Y is not looked at and nothing runs.
          const std::optional<int> x = SourceColumnOf(env, o.column(kPolygonXOption), "X");
          if (!x) return {};
          const std::optional<int> y = SourceColumnOf(env, o.column(kPolygonYOption), "Y");
          if (!y) return {};
          return ActionGetPolygonArea(env, *x, *y, o.integer(kPolygonDecimalsOption));
        },
    },
    CommandEntry{
        .action = "ActionDifference10",
        .cliName = "difference",
        .summary = "緯度経度差: first pair minus second pair of each row",
        .dialog = CommandDialog::DifferencePairs,
        .options = kDifferenceOptions,
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              // Unless the caller names pairs, the empty text reaches ActionDifference10, which
              // warns when it cannot read the pairs.
              o.set(kDifferencePairsOption, "");
              o.setInteger(kDifferenceUnitOption, 0);
            },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              // Any unit other than 1 means decimal degrees.
              return ActionDifference10(env, o.text(kDifferencePairsOption),
                                        o.integer(kDifferenceUnitOption) == 1 ? DifferenceUnit::kSexagesimal
                                                                              : DifferenceUnit::kDecimal);
            },
    },
};

}  // namespace

std::span<const CommandEntry> PolygonCommands() { return kPolygonCommands; }

}  // namespace velmora::commands
