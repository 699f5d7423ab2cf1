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

#include <string>
#include <string_view>

#include "common/display_format_settings.h"
#include "coords/latlon_format_options.h"
#include "grid/command_frame.h"
#include "grid/designations.h"

namespace velmora {

/// Titles of the two result columns.
inline constexpr std::string_view kLatitudeColumnTitle = "緯度";
inline constexpr std::string_view kLongitudeColumnTitle = "経度";

/// What the command's dialog needs before it is shown.
struct LatLonFormatStart {
  /// false when latitude and longitude are not designated (the context has
  /// then shown the warning of TryLatLonCol); the command ends.
  bool ok = false;
  grid::LatLonColumns columns;
  /// The first data row's latitude and longitude cells (empty when the grid
  /// has no data row); the dialog puts them into the settings sample.
  std::string sampleLatitude;
  std::string sampleLongitude;
};

/// Checks the designations and reads the sample row. Changes nothing.
LatLonFormatStart PrepareLatLonFormatCommand(const grid::TableDocument& document,
                                             grid::CommandContext& context);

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

}  // namespace velmora
