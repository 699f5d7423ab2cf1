/*
 * Turns designated latitude/longitude rows into regional mesh codes, and mesh codes back into a
 * cell's centre and edges, each as a column command handed to grid::RunColumnCommand. Every action
 * first refuses while the frame's gate is busy. It then takes a copy of the display settings and
 * builds a ColumnCommand: its titles name the appended columns and its computeRow fills one row.
 * The two code-to-point paths share SetCellTexts and a per-command CellTextBuffers. kMeshCommands
 * binds each action to its option keys, to defaults drawn from the settings, and to a run lambda
 * that turns the option numbers into typed arguments.
 */
#include "commands/mesh_commands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "coords/mesh_code.h"
#include "grid/designations.h"

namespace velmora::commands {
namespace {

// Indexed by a code type's number minus one. Numbers 1..3 are the three standard layouts and share
// one title; 4..9 are the finer levels.
constexpr std::string_view kMeshTypeTitles[] = {"標準地域ﾒｯｼｭ", "標準地域ﾒｯｼｭ", "標準地域ﾒｯｼｭ",
                                                "500mﾒｯｼｭ",     "250mﾒｯｼｭ",     "125mﾒｯｼｭ",
                                                "100mﾒｯｼｭ",     "10mﾒｯｼｭ",      "1mﾒｯｼｭ"};

// Texts a row loop keeps from row to row, so that their storage is reused.
struct CellTextBuffers {
  // General-format texts of the point, which are the input of LatLonToDefaultText.
  std::string latitudeGeneral, longitudeGeneral;
  // Its default-style output, copied into the row by out.set.
  std::string latitude, longitude;
};

// The six cell texts of a code as `MeshCodeToPoints` writes them, from
// result cell `first` on in title order; false when the code names no cell.
bool SetCellTexts(std::string_view code, const DisplayFormatSettings& settings, CellTextBuffers& buffers,
                  int first, grid::RowCells& out) {
  // A code that MeshCellOf cannot read returns false before any cell is set.
  const std::optional<MeshCell> cell = MeshCellOf(code);
  if (!cell) return false;
  auto put = [&](LatLon point, int latIndex, int lonIndex) {
    FormatGeneralInto(buffers.latitudeGeneral, point.latitude);
    FormatGeneralInto(buffers.longitudeGeneral, point.longitude);
    // When the conversion fails, only this point's two cells stay unset; SetCellTexts still
    // returns true.
    if (!LatLonToDefaultText(buffers.latitudeGeneral, buffers.longitudeGeneral, settings, buffers.latitude,
                             buffers.longitude)) {
      return;
    }
    out.set(first + latIndex, buffers.latitude);
    out.set(first + lonIndex, buffers.longitude);
  };
  // Indices follow kMeshCellTitles: the centre fills 0 and 1, the south-west corner gives south
  // latitude 2 and west longitude 4, and the north-east corner gives north latitude 3 and east
  // longitude 5. With first = 1, for example, the south latitude lands in result column 3.
  put(cell->centre, 0, 1);
  put(cell->southWest(), 2, 4);
  put(cell->northEast(), 3, 5);
  return true;
}

// A fresh vector per call, so callers may insert into it.
std::vector<std::string> CellTitles() { return {std::begin(kMeshCellTitles), std::end(kMeshCellTitles)}; }

}  // namespace

std::string_view MeshTypeTitle(MeshType type) {
  // For example, number 4 selects entry 3, "500mﾒｯｼｭ"; a number outside 1..9 yields an empty
  // title.
  const int number = NumberOf(type);
  return number >= 1 && number <= static_cast<int>(std::size(kMeshTypeTitles)) ? kMeshTypeTitles[number - 1]
                                                                               : std::string_view{};
}

grid::ColumnCommandResult ActionMeshCode(CommandEnv& env, MeshType type) {
  // While another command runs, the default result is returned and nothing is touched.
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  // Without designated latitude/longitude columns the command ends here with an empty result.
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  // Captured by value, so every row uses the settings as they were when the command started.
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {std::string(MeshTypeTitle(type))};
  command.computeRow = [columns, type, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    const std::optional<LatLon> p = ReadCellLatLon(grid, columns, row, settings);
    if (!p) return false;
    const std::string code = MeshCodeOf(type, *p);
    // Rows with no readable point, or whose point MeshCodeOf gives no code for, return false and
    // get no cell.
    if (code.empty()) return false;
    out.set(0, code);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionMeshPointLatLon(CommandEnv& env, MeshCodeLayout layout) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  // The layout reaches the shared settings only after the busy and designation checks pass, so a
  // refused run leaves it unchanged. The copy on the next line carries it into every row.
  env.displayFormat.meshType = layout;
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = CellTitles();
  // Result column 0 is the code and the six cell columns follow from 1, matching SetCellTexts(…,
  // 1, …).
  command.titles.insert(command.titles.begin(), std::string(kMeshCodeTitle));
  // mutable, so that the buffers owned by this lambda keep their storage from row to row.
  command.computeRow = [columns, layout, settings, buffers = CellTextBuffers{}](
                           const grid::Grid& grid, int row, grid::RowCells& out) mutable {
    const std::optional<LatLon> p = ReadCellLatLon(grid, columns, row, settings);
    if (!p) return false;
    const std::string code = StandardMeshCodeOf(layout, *p);
    if (code.empty()) return false;
    out.set(0, code);
    // The return value is ignored: the code cell is kept even when the six texts cannot be
    // produced.
    SetCellTexts(code, settings, buffers, 1, out);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

// No designation check is made here; `column` is a grid column the caller has already resolved.
grid::ColumnCommandResult ActionMeshTo5PLatLon(CommandEnv& env, int column) {
  if (env.frame.gate.busy()) return {};
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = CellTitles();
  command.computeRow = [column, settings, buffers = CellTextBuffers{}](const grid::Grid& grid, int row,
                                                                       grid::RowCells& out) mutable {
    // A row outside the code column's extent returns false and stays empty.
    if (!grid.contains(column, row)) return false;
    return SetCellTexts(grid.cell(column, row), settings, buffers, 0, out);
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

// The standard code type of the settings' layout: kStandard … kStandardPaired.
int DefaultMeshTypeNumber(const DisplayFormatSettings& s) { return IndexOf(s.meshType) + 1; }

// The code type of the options (a number the option table keeps within 1..9).
MeshType MeshTypeOption(const CommandOptions& o) {
  // The number is clamped to the numbers of kStandard..kExtended1m; kStandard is the fallback if
  // no type matches.
  const int number = o.integer(kMeshTypeOption);
  return MeshTypeOfNumber(std::clamp(number, NumberOf(MeshType::kStandard), NumberOf(MeshType::kExtended1m)))
      .value_or(MeshType::kStandard);
}

// The bounds are the numbers of the first and last code types, the same range MeshTypeOption
// clamps to.
constexpr OptionSpec kMeshCodeOptions[] = {
    {kMeshTypeOption, OptionKind::Integer, "N",
     "1-3 standard (layouts 0-2), 4 500m, 5 250m, 6 125m, 7 100m, 8 10m, 9 1m (default: the display setting)",
     NumberOf(MeshType::kStandard), NumberOf(MeshType::kExtended1m)},
};

constexpr OptionSpec kMeshPointOptions[] = {
    {kMeshLayoutOption, OptionKind::Integer, "N",
     "standard code layout 0 \"53394654\", 1 \"5339-46-54\", 2 \"5339-4654\" (default: the display setting)",
     0, DisplayFormatRanges::kMeshTypeMax},
};

constexpr OptionSpec kMeshDecodeOptions[] = {
    {kMeshColumnOption, OptionKind::Column, "C", "the column holding the mesh codes"},
};

// For each entry, defaults writes every option from the settings; run then reads them back as
// typed arguments.
constexpr std::array kMeshCommands = {
    CommandEntry{
        .action = "ActionMeshCode",
        .cliName = "mesh",
        .summary = "緯度経度→地域メッシュコード: the mesh code of a chosen level",
        .needs = Needs::LatLonColumns,
        .dialog = CommandDialog::MeshCode,
        .options = kMeshCodeOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o.setInteger(kMeshTypeOption, DefaultMeshTypeNumber(s)); },
        .run = [](CommandEnv& env,
                  const CommandOptions& o) { return ActionMeshCode(env, MeshTypeOption(o)); },
    },
    CommandEntry{
        .action = "ActionMeshPointLatLon",
        .cliName = "mesh-points",
        .summary = "緯度経度→標準地域メッシュ コードと座標(南北西東+中心): the code, its centre and edges",
        .needs = Needs::LatLonColumns,
        .dialog = CommandDialog::MeshLayout,
        .options = kMeshPointOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o.setInteger(kMeshLayoutOption, IndexOf(s.meshType)); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              // The layout index 0..2 of the option becomes a MeshCodeLayout before the action
              // runs.
              return ActionMeshPointLatLon(env, MeshCodeLayoutFromIndex(o.integer(kMeshLayoutOption)));
            },
    },
    CommandEntry{
        .action = "ActionMeshTo5PLatLon",
        .cliName = "mesh-decode",
        .summary = "地域メッシュコード→緯度経度(南北西東+中心): centre and edges of the codes of a column",
        .needs = Needs::LatLonColumns,
        .dialog = CommandDialog::SourceColumn,
        .columnSubject = kMeshCodeSubject,
        .options = kMeshDecodeOptions,
        .defaults = [](const DisplayFormatSettings&,
                       CommandOptions& o) { o.setColumn(kMeshColumnOption, 0); },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          // Column 0 is the default. SourceColumnOf resolves it to a grid column, or yields
          // nullopt, in which case the run ends with an empty result.
          const std::optional<int> col = SourceColumnOf(env, o.column(kMeshColumnOption), kMeshCodeSubject);
          if (!col) return {};
          return ActionMeshTo5PLatLon(env, *col);
        },
    },
};

}  // namespace

// A view of the static table; it stays valid for the whole run of the program.
std::span<const CommandEntry> MeshCommands() { return kMeshCommands; }

}  // namespace velmora::commands
