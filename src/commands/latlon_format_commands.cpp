#include "commands/latlon_format_commands.h"

#include <utility>

#include "coords/latlon_text.h"

namespace velmora::commands {
namespace {

// Converts one pair of cell texts into the two result texts.
using PairConversion = LatLonTextPair (*)(std::string_view, std::string_view, const DisplayFormatSettings&);

// The command as the frame runs it: two result columns, every row converted
// with `convert` under a copy of the settings taken when the command starts.
grid::ColumnCommand FormatCommand(grid::LatLonColumns columns, PairConversion convert,
                                  const DisplayFormatSettings& settings) {
  grid::ColumnCommand command;
  command.titles = {std::string(kLatitudeColumnTitle), std::string(kLongitudeColumnTitle)};
  command.computeRow = [columns, convert, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    if (!grid.contains(columns.latCol, row) || !grid.contains(columns.lonCol, row)) return false;
    const LatLonTextPair pair =
        convert(grid.cell(columns.latCol, row), grid.cell(columns.lonCol, row), settings);
    if (!pair.ok) return false;
    out.set(0, pair.latitude);
    out.set(1, pair.longitude);
    return true;
  };
  return command;
}

// Runs `convert` over the designated columns once the designations pass.
template <typename Options>
grid::ColumnCommandResult RunFormatCommand(grid::CommandEnvironment& env, const Options& options,
                                           DisplayFormatSettings& settings, PairConversion convert) {
  if (env.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document, env.context, columns)) return {};
  options.ApplyTo(settings);
  return grid::RunColumnCommand(env, FormatCommand(columns, convert, settings));
}

}  // namespace

CommandOptions ToCommandOptions(const DecimalPointPositionOptions& options) {
  CommandOptions result;
  result.setInteger(kDigitsOption, options.decimalDigits);
  return result;
}

CommandOptions ToCommandOptions(const SexagesimalTypeOptions& options) {
  CommandOptions result;
  result.setInteger(kSecondDigitsOption, options.secondDigits);
  result.setInteger(kSexagesimalStyleOption, options.sexagesimalStyle);
  return result;
}

DecimalPointPositionOptions DecimalOptionsOf(const CommandOptions& options,
                                             const DisplayFormatSettings& settings) {
  DecimalPointPositionOptions result = DecimalPointPositionOptions::FromSettings(settings);
  result.decimalDigits = options.integer(kDigitsOption, result.decimalDigits);
  return result;
}

SexagesimalTypeOptions SexagesimalOptionsOf(const CommandOptions& options,
                                            const DisplayFormatSettings& settings) {
  SexagesimalTypeOptions result = SexagesimalTypeOptions::FromSettings(settings);
  result.secondDigits = options.integer(kSecondDigitsOption, result.secondDigits);
  result.sexagesimalStyle = options.integer(kSexagesimalStyleOption, result.sexagesimalStyle);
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

}  // namespace velmora::commands
