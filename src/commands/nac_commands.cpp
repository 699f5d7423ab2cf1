/*
 * Encodes designated latitude/longitude rows as Natural Area Codes, and decodes a column of codes
 * back into latitude and longitude, both as column commands handed to grid::RunColumnCommand. Each
 * action refuses while the frame's gate is busy and gives its row lambda a copy of the display
 * settings. kNacCommands binds the actions to their option keys, defaults and run lambdas. Only
 * the encoding entry declares a need for latitude/longitude columns.
 */
#include "commands/nac_commands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "common/number_format.h"
#include "coords/natural_area_code.h"
#include "grid/designations.h"

namespace velmora::commands {

grid::ColumnCommandResult ActionLatLngToNAC(CommandEnv& env, int length) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  // The length is clamped to kNacLengthMin..kNacLengthMax and stored before the snapshot, so the
  // settings keep the value actually used. With the header's 3..12, for example, a length of 20
  // runs and is saved as 12.
  env.displayFormat.nacLength =
      std::clamp(length, DisplayFormatRanges::kNacLengthMin, DisplayFormatRanges::kNacLengthMax);
  const DisplayFormatSettings settings = env.displayFormat;
  const int n = settings.nacLength;
  grid::ColumnCommand command;
  command.titles = {std::string(kNacTitle)};
  command.computeRow = [columns, n, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    const std::optional<LatLon> p = ReadCellLatLon(grid, columns, row, settings);
    if (!p) return false;
    const NacCode code = NacOf(n, *p);
    // A point NacOf cannot encode leaves its row empty without stopping the command.
    if (!code.ok) return false;
    out.set(0, code.text());
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionNACToLatLng(CommandEnv& env, int column) {
  if (env.frame.gate.busy()) return {};
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {std::string(kNacLatTitle), std::string(kNacLonTitle)};
  // Texts kept from row to row, so that their storage is reused.
  struct Buffers {
    std::string latitudeGeneral, longitudeGeneral;
    std::string latitude, longitude;
  };
  command.computeRow = [column, settings, buffers = Buffers{}](const grid::Grid& grid, int row,
                                                               grid::RowCells& out) mutable {
    if (!grid.contains(column, row)) return false;
    const std::string_view cell = grid.cell(column, row);
    // A blank or whitespace-only cell leaves its row empty, and the command goes on.
    if (TrimBlanks(cell).empty()) return false;
    const NacReading reading = NacTextToLatLon(cell);
    if (!reading.ok) {
      // The first unreadable code stops the command at this row with a quoted reason; returning
      // false leaves this row itself without cells.
      out.stopHere(QuotedReason(cell, " は NAC Address の2組の文字(各2文字以上)ではありません"));
      return false;
    }
    // The decoded point is narrowed to double for FormatGeneralInto.
    FormatGeneralInto(buffers.latitudeGeneral, static_cast<double>(reading.point.latitude));
    FormatGeneralInto(buffers.longitudeGeneral, static_cast<double>(reading.point.longitude));
    // When the default-style formatting fails, the row stays empty.
    if (!FormatLatLonDefault(buffers.latitudeGeneral, buffers.longitudeGeneral, settings, buffers.latitude,
                             buffers.longitude)) {
      return false;
    }
    out.set(0, buffers.latitude);
    out.set(1, buffers.longitude);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

// The bounds are the same range ActionLatLngToNAC clamps to.
constexpr OptionSpec kNacLengthOptions[] = {
    {kNacLengthOption, OptionKind::Integer, "N", "characters per group (default: the display setting)",
     DisplayFormatRanges::kNacLengthMin, DisplayFormatRanges::kNacLengthMax},
};

constexpr OptionSpec kNacDecodeOptions[] = {
    {kNacColumnOption, OptionKind::Column, "C", "the column holding the NAC Addresses"},
};

constexpr std::array kNacCommands = {
    CommandEntry{
        .action = "ActionLatLngToNAC",
        .cliName = "nac",
        .summary = "緯度緯度→NAC Address: the Natural Area Code of each row",
        .needs = Needs::LatLonColumns,
        .options = kNacLengthOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o.setInteger(kNacLengthOption, s.nacLength); },
        .run = [](CommandEnv& env,
                  const CommandOptions& o) { return ActionLatLngToNAC(env, o.integer(kNacLengthOption)); },
    },
    CommandEntry{
        .action = "ActionNACToLatLng",
        .cliName = "nac-decode",
        .summary = "NAC Address→緯度経度: latitude and longitude of the codes of a column",
        .dialog = CommandDialog::SourceColumn,
        .columnSubject = kNacSubject,
        .options = kNacDecodeOptions,
        .defaults = [](const DisplayFormatSettings&, CommandOptions& o) { o.setColumn(kNacColumnOption, 0); },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          // Column 0 is the default; if SourceColumnOf yields nullopt, the run ends with an empty
          // result.
          const std::optional<int> col = SourceColumnOf(env, o.column(kNacColumnOption), kNacSubject);
          if (!col) return {};
          return ActionNACToLatLng(env, *col);
        },
    },
};

}  // namespace

// A view of the static table of both NAC commands.
std::span<const CommandEntry> NacCommands() { return kNacCommands; }

}  // namespace velmora::commands
