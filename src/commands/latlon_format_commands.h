#pragma once
// The two commands that rewrite the designated latitude/longitude columns in
// another notation: "緯度経度変換(⇒10進)" and "緯度経度変換(⇒60進)".
//
// Both append two columns at the right end (titled "緯度" and "経度" when the
// title row is on) and fill them row by row in the column command frame: one
// Undo removes them again, a row whose pair is not a valid coordinate pair
// keeps both new cells empty, and the widths of the new columns are fitted.
//
// How the program runs one of them:
//   1. PrepareLatLonFormatCommand: the designated columns (a warning and the
//      end when there are none) and the first data row's cells, which the
//      dialog shows as its samples through the settings preview;
//   2. the dialog, starting from the settings (…Options::FromSettings);
//      Cancel ends the command with nothing changed;
//   3. ActionLatLonFormatConv10 / ActionLatLonFormatConv60 with the dialog's
//      choice, which is copied into the settings first (as OK does).
// The registry runs them through RunCommand with their options as
// CommandOptions (the keys below); the desktop program's dialogs fill them.

#include <string>
#include <string_view>

#include "commands/command_options.h"
#include "common/display_format_settings.h"
#include "coords/latlon_format_options.h"
#include "grid/command_frame.h"
#include "grid/designations.h"

namespace velmora::commands {

/// Titles of the two result columns.
inline constexpr std::string_view kLatitudeColumnTitle = "緯度";
inline constexpr std::string_view kLongitudeColumnTitle = "経度";

/// Option keys: the decimals of decimal degrees; the decimals of the seconds
/// and the sexagesimal style.
inline constexpr std::string_view kDigitsOption = "digits";
inline constexpr std::string_view kSecondDigitsOption = "sec-digits";
inline constexpr std::string_view kSexagesimalStyleOption = "sexa-style";

/// The dialog choices as command options and back (the options as a command
/// runs with them: every option set, its defaults filled in; the rest of the
/// result from the settings).
CommandOptions ToCommandOptions(const DecimalPointPositionOptions& options);
CommandOptions ToCommandOptions(const SexagesimalTypeOptions& options);
DecimalPointPositionOptions DecimalOptionsOf(const CommandOptions& options,
                                             const DisplayFormatSettings& settings);
SexagesimalTypeOptions SexagesimalOptionsOf(const CommandOptions& options,
                                            const DisplayFormatSettings& settings);

/// "緯度経度変換(⇒10進)": copies `options` into `settings`, then writes for
/// every data row the pair as decimal degrees with `DecimalLatLonFormat`
/// (right-aligned in 20 characters with exactly that many decimals). Every
/// pair is read as `CheckLatLon` reads it, so packed DDMMSS.s numbers are
/// converted and values beyond ±90 (±180) leave the row empty.
///
/// Returns the frame's result; ran is false (and nothing changed, settings
/// included) when latitude/longitude are not designated (after the warning)
/// or when another command is running.
grid::ColumnCommandResult ActionLatLonFormatConv10(grid::CommandEnvironment& env,
                                                   const DecimalPointPositionOptions& options,
                                                   DisplayFormatSettings& settings);

/// "緯度経度変換(⇒60進)": copies `options` into `settings`, then writes for
/// every data row `LatLonTo60Text` of the pair in the chosen sexagesimal style
/// with the chosen seconds decimals. Result as for ActionLatLonFormatConv10.
grid::ColumnCommandResult ActionLatLonFormatConv60(grid::CommandEnvironment& env,
                                                   const SexagesimalTypeOptions& options,
                                                   DisplayFormatSettings& settings);

}  // namespace velmora::commands
