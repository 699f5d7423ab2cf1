/*
 * Converts the designated latitude/longitude pair of every row into two new columns of
 * decimal-degree or sexagesimal text. The typed option structs and the generic CommandOptions are
 * translated both ways here, and each translation starts from the display settings. The run path
 * applies the options to those settings, builds a ColumnCommand around a copy of them and one
 * conversion function, and lets the frame fill the rows. The registry entries pass
 * env.displayFormat itself, so whatever ApplyTo changes there remains after the command.
 */
#include "commands/latlon_format_commands.h"

#include <array>
#include <utility>

#include "commands/command_families.h"
#include "coords/latlon_text.h"

namespace velmora::commands {
namespace {

// Converts one pair of cell texts into the two result texts, written into
// strings kept across rows.
using PairConversion = bool (*)(std::string_view, std::string_view, const DisplayFormatSettings&,
                                std::string&, std::string&);

// The command as the frame runs it: two result columns, every row converted
// with `convert` under a copy of the settings taken when the command starts.
// The two texts live in the row function and keep their storage from row to
// row, so a row allocates nothing.
grid::ColumnCommand FormatCommand(grid::LatLonColumns columns, PairConversion convert,
                                  const DisplayFormatSettings& settings) {
  grid::ColumnCommand command;
  command.titles = {std::string(kLatitudeColumnTitle), std::string(kLongitudeColumnTitle)};
  // The settings are captured by copy, so the rows use the values from when the command was built;
  // mutable lets the two captured strings be rewritten on each row.
  command.computeRow = [columns, convert, settings, latitude = std::string(), longitude = std::string()](
                           const grid::Grid& grid, int row, grid::RowCells& out) mutable {
    // A row where either cell lies outside the grid produces nothing.
    if (!grid.contains(columns.latCol, row) || !grid.contains(columns.lonCol, row)) return false;
    // A failed conversion returns false and leaves that row's new cells empty.
    if (!convert(grid.cell(columns.latCol, row), grid.cell(columns.lonCol, row), settings, latitude,
                 longitude))
      return false;
    out.set(0, latitude);
    out.set(1, longitude);
    return true;
  };
  return command;
}

// Runs `convert` over the designated columns once the designations pass.
template <typename Options>
grid::ColumnCommandResult RunFormatCommand(grid::CommandEnvironment& env, const Options& options,
                                           DisplayFormatSettings& settings, PairConversion convert) {
  // A busy frame or undesignated columns end the command with an empty result before the options
  // reach the settings.
  if (env.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document, env.context, columns)) return {};
  // This has to come before FormatCommand, because the copy taken there is what every row uses.
  options.ApplyTo(settings);
  return grid::RunColumnCommand(env, FormatCommand(columns, convert, settings));
}

}  // namespace

CommandOptions ToCommandOptions(const DecimalPointPositionOptions& options) {
  CommandOptions result;
  // Only the digit count goes into the generic options; DecimalOptionsOf takes the other fields
  // back from the display settings.
  result.setInteger(kDigitsOption, options.decimalDigits);
  return result;
}

CommandOptions ToCommandOptions(const SexagesimalTypeOptions& options) {
  CommandOptions result;
  result.setInteger(kSecondDigitsOption, options.secondDigits);
  // The style is stored as its index, and SexagesimalStyleFromIndex turns it back into a style.
  result.setInteger(kSexagesimalStyleOption, IndexOf(options.sexagesimalStyle));
  return result;
}

DecimalPointPositionOptions DecimalOptionsOf(const CommandOptions& options,
                                             const DisplayFormatSettings& settings) {
  // Fields the generic options do not carry keep the display settings' values, and then the digit
  // count is overridden.
  DecimalPointPositionOptions result = DecimalPointPositionOptions::FromSettings(settings);
  result.decimalDigits = options.integer(kDigitsOption);
  return result;
}

SexagesimalTypeOptions SexagesimalOptionsOf(const CommandOptions& options,
                                            const DisplayFormatSettings& settings) {
  SexagesimalTypeOptions result = SexagesimalTypeOptions::FromSettings(settings);
  result.secondDigits = options.integer(kSecondDigitsOption);
  result.sexagesimalStyle = SexagesimalStyleFromIndex(options.integer(kSexagesimalStyleOption));
  return result;
}

grid::ColumnCommandResult ActionLatLonFormatConv10(grid::CommandEnvironment& env,
                                                   const DecimalPointPositionOptions& options,
                                                   DisplayFormatSettings& settings) {
  return RunFormatCommand(env, options, settings, &PairToDecimalText);
}

grid::ColumnCommandResult ActionLatLonFormatConv60(grid::CommandEnvironment& env,
                                                   const SexagesimalTypeOptions& options,
                                                   DisplayFormatSettings& settings) {
  return RunFormatCommand(env, options, settings, &LatLonTo60Text);
}

namespace {

// The allowed digit counts run from 0 to the display format's maximum.
constexpr OptionSpec kDecimalFormatOptions[] = {
    {kDigitsOption, OptionKind::Integer, "N", "decimals of decimal degrees (default: the display setting)", 0,
     DisplayFormatRanges::kDecimalDigitsMax},
};

constexpr OptionSpec kSexagesimalFormatOptions[] = {
    {kSecondDigitsOption, OptionKind::Integer, "N", "decimals of the seconds (default: the display setting)",
     0, DisplayFormatRanges::kSecondDigitsMax},
    {kSexagesimalStyleOption, OptionKind::Integer, "K", "sexagesimal style (default: the display setting)", 0,
     DisplayFormatRanges::kSexagesimalStyleMax},
};

constexpr std::array kLatLonFormatCommands = {
    CommandEntry{
        .action = "ActionLatLonFormatConv10",
        .cliName = "latlon-decimal",
        .summary = "緯度経度変換(⇒10進): the pair in decimal degrees",
        .needs = Needs::LatLonColumns,
        .dialog = CommandDialog::DecimalPoint,
        .options = kDecimalFormatOptions,
        .defaults =
            [](const DisplayFormatSettings& s, CommandOptions& o) {
              // The defaults come from the current display settings, so a run with no options
              // given converts with them.
              o = ToCommandOptions(DecimalPointPositionOptions::FromSettings(s));
            },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              // The generic options pass through DecimalOptionsOf and are then applied to
              // env.displayFormat itself.
              return ActionLatLonFormatConv10(env.frame, DecimalOptionsOf(o, env.displayFormat),
                                              env.displayFormat);
            },
    },
    CommandEntry{
        .action = "ActionLatLonFormatConv60",
        .cliName = "latlon-sexagesimal",
        .summary = "緯度経度変換(⇒60進): the pair in a sexagesimal notation",
        .needs = Needs::LatLonColumns,
        .dialog = CommandDialog::SexagesimalType,
        .options = kSexagesimalFormatOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o = ToCommandOptions(SexagesimalTypeOptions::FromSettings(s)); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              return ActionLatLonFormatConv60(env.frame, SexagesimalOptionsOf(o, env.displayFormat),
                                              env.displayFormat);
            },
    },
};

}  // namespace

// Exposes the file's fixed array of the two format commands as a span.
std::span<const CommandEntry> LatLonFormatCommands() { return kLatLonFormatCommands; }

}  // namespace velmora::commands
