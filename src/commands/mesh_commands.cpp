#include "commands/mesh_commands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "coords/mesh_code.h"
#include "grid/designations.h"

namespace velmora::commands {
namespace {

constexpr std::string_view kMeshTypeTitles[] = {"標準地域ﾒｯｼｭ", "標準地域ﾒｯｼｭ", "標準地域ﾒｯｼｭ",
                                                "500mﾒｯｼｭ",     "250mﾒｯｼｭ",     "125mﾒｯｼｭ",
                                                "100mﾒｯｼｭ",     "10mﾒｯｼｭ",      "1mﾒｯｼｭ"};
constexpr int kMeshTypeMax = 9;

// Writes the six cell texts from result cell `first` on, in title order.
void SetCellTexts(const MeshPointTexts& t, int first, grid::RowCells& out) {
  out.set(first + 0, t.centreLatitude);
  out.set(first + 1, t.centreLongitude);
  out.set(first + 2, t.southLatitude);
  out.set(first + 3, t.northLatitude);
  out.set(first + 4, t.westLongitude);
  out.set(first + 5, t.eastLongitude);
}

std::vector<std::string> CellTitles() { return {std::begin(kMeshCellTitles), std::end(kMeshCellTitles)}; }

}  // namespace

std::string_view MeshTypeTitle(int type) {
  return type >= 1 && type <= kMeshTypeMax ? kMeshTypeTitles[type - 1] : std::string_view{};
}

grid::ColumnCommandResult ActionMeshCode(CommandEnv& env, int type) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  type = std::clamp(type, 1, kMeshTypeMax);
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {std::string(MeshTypeTitle(type))};
  command.computeRow = [columns, type, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    const std::optional<RowLatLon> p =
        CheckedLatLon(grid.cell(columns.latCol, row), grid.cell(columns.lonCol, row), settings);
    if (!p) return false;
    const std::string code = MeshCodeOf(type, p->longitude, p->latitude);
    if (code.empty()) return false;
    out.set(0, code);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionMeshPointLatLon(CommandEnv& env, int layout) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  env.displayFormat.meshType = std::clamp(layout, 0, DisplayFormatRanges::kMeshTypeMax);
  layout = env.displayFormat.meshType;
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = CellTitles();
  command.titles.insert(command.titles.begin(), std::string(kMeshCodeTitle));
  command.computeRow = [columns, layout, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    const std::optional<RowLatLon> p =
        CheckedLatLon(grid.cell(columns.latCol, row), grid.cell(columns.lonCol, row), settings);
    if (!p) return false;
    const std::string code = StandardMeshCodeOf(layout, p->longitude, p->latitude);
    if (code.empty()) return false;
    out.set(0, code);
    if (const std::optional<MeshPointTexts> cell = MeshCodeToPoints(code, settings))
      SetCellTexts(*cell, 1, out);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionMeshTo5PLatLon(CommandEnv& env, int column) {
  if (env.frame.gate.busy()) return {};
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = CellTitles();
  command.computeRow = [column, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    if (!grid.contains(column, row)) return false;
    const std::optional<MeshPointTexts> cell = MeshCodeToPoints(grid.cell(column, row), settings);
    if (!cell) return false;
    SetCellTexts(*cell, 0, out);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

constexpr OptionSpec kMeshCodeOptions[] = {
    {kMeshTypeOption, OptionKind::Integer, "N",
     "1-3 standard (layouts 0-2), 4 500m, 5 250m, 6 125m, 7 100m, 8 10m, 9 1m (default: the display setting)",
     1, kMeshTypeMax},
};

constexpr OptionSpec kMeshPointOptions[] = {
    {kMeshLayoutOption, OptionKind::Integer, "N",
     "standard code layout 0 \"53394654\", 1 \"5339-46-54\", 2 \"5339-4654\" (default: the display setting)",
     0, DisplayFormatRanges::kMeshTypeMax},
};

constexpr OptionSpec kMeshDecodeOptions[] = {
    {kMeshColumnOption, OptionKind::Column, "C", "the column holding the mesh codes"},
};

constexpr std::array kMeshCommands = {
    CommandEntry{
        .action = "ActionMeshCode",
        .cliName = "mesh",
        .summary = "緯度経度→地域メッシュコード: the mesh code of a chosen level",
        .needs = Needs::LatLonColumns,
        .options = kMeshCodeOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o.setInteger(kMeshTypeOption, s.meshType + 1); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              return ActionMeshCode(env, o.integer(kMeshTypeOption, env.displayFormat.meshType + 1));
            },
    },
    CommandEntry{
        .action = "ActionMeshPointLatLon",
        .cliName = "mesh-points",
        .summary = "緯度経度→標準地域メッシュ コードと座標(南北西東+中心): the code, its centre and edges",
        .needs = Needs::LatLonColumns,
        .options = kMeshPointOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o.setInteger(kMeshLayoutOption, s.meshType); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              return ActionMeshPointLatLon(env, o.integer(kMeshLayoutOption, env.displayFormat.meshType));
            },
    },
    CommandEntry{
        .action = "ActionMeshTo5PLatLon",
        .cliName = "mesh-decode",
        .summary = "地域メッシュコード→緯度経度(南北西東+中心): centre and edges of the codes of a column",
        .needs = Needs::LatLonColumns,
        .options = kMeshDecodeOptions,
        .defaults = [](const DisplayFormatSettings&, CommandOptions& o) { o.set(kMeshColumnOption, ""); },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          if (env.frame.gate.busy()) return {};
          const std::optional<int> col = SourceColumnOf(env, o.text(kMeshColumnOption), "地域メッシュコード");
          if (!col) return {};
          return ActionMeshTo5PLatLon(env, *col);
        },
    },
};

}  // namespace

std::span<const CommandEntry> MeshCommands() { return kMeshCommands; }

}  // namespace velmora::commands
