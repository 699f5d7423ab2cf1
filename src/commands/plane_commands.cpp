/*
 * Converts designated latitude/longitude rows into plane rectangular X and Y, plus the direction
 * angle of true north and the scale factor. It also converts X/Y columns back into latitude and
 * longitude, plus the same two values. The system is either fixed for all rows or read from a
 * per-row system column; SystemOfRow resolves it for each row. Both actions refuse while the
 * frame's gate is busy, give their row lambda a copy of the display settings, and hand a
 * four-title ColumnCommand to grid::RunColumnCommand. SystemChoiceOf builds the PlaneSystemChoice
 * from the options for the run lambdas in kPlaneCommands.
 */
#include "commands/plane_commands.h"

#include <array>
#include <optional>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "common/number_format.h"
#include "coords/plane_rectangular.h"
#include "grid/designations.h"

namespace velmora::commands {
namespace {

// The system of one row: the fixed choice, or the row's system cell.
std::optional<int> SystemOfRow(const PlaneSystemChoice& choice, const grid::Grid& grid, int row) {
  // A system column of 0 or less means no column, so every row uses the fixed system.
  if (choice.systemColumn <= 0) return choice.system;
  // A row outside the system column gets no system, and its row stays empty.
  if (!grid.contains(choice.systemColumn, row)) return std::nullopt;
  // The system cell is parsed; a cell naming no system yields nullopt.
  return PlaneSystemOfCell(grid.cell(choice.systemColumn, row));
}

}  // namespace

grid::ColumnCommandResult ActionAddXY(CommandEnv& env, const PlaneSystemChoice& system, int xyzDigits) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  // The digits are clamped to 0..kXyzDigitsMax and stored before the snapshot. For example, -3
  // runs and is saved as 0 decimals.
  env.displayFormat.xyzDigits = std::clamp(xyzDigits, 0, DisplayFormatRanges::kXyzDigitsMax);
  const DisplayFormatSettings settings = env.displayFormat;
  const int digits = settings.xyzDigits;
  grid::ColumnCommand command;
  command.titles = {std::string(kPlaneXTitle), std::string(kPlaneYTitle), std::string(kNorthAngleTitle),
                    std::string(kScaleTitle)};
  // Set only for this command; ActionAddXYToLatLon leaves the field at its default.
  command.stepOnlyPassedRows = true;
  command.computeRow = [columns, system, settings, digits](const grid::Grid& grid, int row,
                                                           grid::RowCells& out) {
    const std::optional<LatLon> point = ReadCellLatLon(grid, columns, row, settings);
    if (!point) return false;
    // The system is looked up per row, so rows may lie in different systems; a row without a
    // system stays empty.
    const std::optional<int> kei = SystemOfRow(system, grid, row);
    if (!kei) return false;
    const PlaneXY xy = LatLonToPlaneXY(*kei, *point);
    if (!xy.ok) return false;
    // X and Y use the fixed decimals; the angle and the scale factor are written in general
    // format.
    out.set(0, FormatFixed(xy.x, digits));
    out.set(1, FormatFixed(xy.y, digits));
    out.set(2, FormatGeneral(xy.northAngle));
    out.set(3, FormatGeneral(xy.scale));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionAddXYToLatLon(CommandEnv& env, int xColumn, int yColumn,
                                              const PlaneSystemChoice& system, LatLonStyle style) {
  if (env.frame.gate.busy()) return {};
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {std::string(kPlaneLatTitle), std::string(kPlaneLonTitle), std::string(kNorthAngleTitle),
                    std::string(kScaleTitle)};
  // Captures by copy: the columns, the system choice, the style and the settings snapshot.
  command.computeRow = [=](const grid::Grid& grid, int row, grid::RowCells& out) {
    if (!grid.contains(xColumn, row) || !grid.contains(yColumn, row)) return false;
    const std::optional<long double> x = CellNumber(grid.cell(xColumn, row));
    const std::optional<long double> y = CellNumber(grid.cell(yColumn, row));
    // A non-numeric X or Y cell leaves its row empty.
    if (!x || !y) return false;
    const std::optional<int> kei = SystemOfRow(system, grid, row);
    if (!kei) return false;
    const PlaneLatLon p = PlaneXYToLatLon(*kei, *x, *y);
    if (!p.ok) return false;
    // The texts are written in the chosen decimal or sexagesimal style; a failure leaves the row
    // empty.
    const LatLonTextPair texts = DecodedLatLonTexts(p.point, style, settings);
    if (!texts.ok) return false;
    out.set(0, texts.latitude);
    out.set(1, texts.longitude);
    out.set(2, FormatGeneral(p.northAngle));
    out.set(3, FormatGeneral(p.scale));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

// The system choice of the options; nullopt (after the warning) when the
// system column is set but names no column of the grid.
std::optional<PlaneSystemChoice> SystemChoiceOf(CommandEnv& env, const CommandOptions& o) {
  PlaneSystemChoice choice;
  // The fixed system is always clamped to 1..kPlaneSystemCount. When a system column is set,
  // SystemOfRow ignores this value.
  choice.system = std::clamp(o.integer(kSystemOption), 1, kPlaneSystemCount);
  // Only a positive column is resolved; the default 0 keeps the fixed system.
  if (o.column(kSystemColumnOption) > 0) {
    const std::optional<int> col = SourceColumnOf(env, o.column(kSystemColumnOption), "座標系");
    if (!col) return std::nullopt;
    choice.systemColumn = *col;
  }
  return choice;
}

constexpr OptionSpec kAddXYOptions[] = {
    {kSystemOption, OptionKind::Integer, "N", "plane rectangular system 1..19 (default 1)", 1,
     kPlaneSystemCount},
    {kSystemColumnOption, OptionKind::Column, "C", "column holding each row's system (instead of --system)"},
    {kXyzDigitsOption, OptionKind::Integer, "N", "decimals of X and Y (default: the display setting)", 0,
     DisplayFormatRanges::kXyzDigitsMax},
};

constexpr OptionSpec kXYToLatLonOptions[] = {
    {kXColumnOption, OptionKind::Column, "C", "column of X (northing, m)"},
    {kYColumnOption, OptionKind::Column, "D", "column of Y (easting, m)"},
    {kSystemOption, OptionKind::Integer, "N", "plane rectangular system 1..19 (default 1)", 1,
     kPlaneSystemCount},
    {kSystemColumnOption, OptionKind::Column, "C", "column holding each row's system (instead of --system)"},
    {kLatLonStyleOption, OptionKind::Integer, "0|1",
     "latitude/longitude 0 decimal, 1 sexagesimal (default: the display setting)", 0,
     DisplayFormatRanges::kLatLonStyleMax},
};

constexpr std::array kPlaneCommands = {
    CommandEntry{
        .action = "ActionAddXY",
        .cliName = "plane-xy",
        .summary = "緯度経度→平面直角座標 XY: X, Y, direction angle of true north, scale factor",
        .needs = Needs::LatLonColumns,
        .dialog = CommandDialog::PlaneSystem,
        .options = kAddXYOptions,
        .defaults =
            [](const DisplayFormatSettings& s, CommandOptions& o) {
              // The defaults are system 1 with no system column; the decimals come from the
              // settings.
              o.setInteger(kSystemOption, 1);
              o.setColumn(kSystemColumnOption, 0);
              o.setInteger(kXyzDigitsOption, s.xyzDigits);
            },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          const std::optional<PlaneSystemChoice> choice = SystemChoiceOf(env, o);
          if (!choice) return {};
          return ActionAddXY(env, *choice, o.integer(kXyzDigitsOption));
        },
    },
    CommandEntry{
        .action = "ActionAddXYToLatLon",
        .cliName = "plane-latlon",
        .summary = "平面直角座標XY→緯度経度: latitude, longitude, direction angle, scale factor of X/Y",
        .dialog = CommandDialog::PlaneXYColumns,
        .options = kXYToLatLonOptions,
        .defaults =
            [](const DisplayFormatSettings& s, CommandOptions& o) {
              o.setColumn(kXColumnOption, 0);
              o.setColumn(kYColumnOption, 0);
              o.setInteger(kSystemOption, 1);
              o.setColumn(kSystemColumnOption, 0);
              // The style defaults to the one in the display settings.
              o.setInteger(kLatLonStyleOption, IndexOf(s.latLonStyle));
            },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          // Checked in order X, Y, then the system. The first one that fails ends the run with an
          // empty result, and the later ones are not looked at.
          const std::optional<int> x = SourceColumnOf(env, o.column(kXColumnOption), "直角座標 (南北) X");
          if (!x) return {};
          const std::optional<int> y = SourceColumnOf(env, o.column(kYColumnOption), "直角座標 (東西) Y");
          if (!y) return {};
          const std::optional<PlaneSystemChoice> choice = SystemChoiceOf(env, o);
          if (!choice) return {};
          // The style index 0 or 1 becomes a LatLonStyle before the action runs.
          const LatLonStyle style = LatLonStyleFromIndex(o.integer(kLatLonStyleOption));
          return ActionAddXYToLatLon(env, *x, *y, *choice, style);
        },
    },
};

}  // namespace

// A view of the static table of both plane commands.
std::span<const CommandEntry> PlaneCommands() { return kPlaneCommands; }

}  // namespace velmora::commands
