#pragma once
// The one list of column commands. Each entry names the command once, for
// every front end: the desktop program wires the menu action of that name,
// enables it by the entry (a web-service command only while the row limit
// allows), and shows the entry's dialog; the command line's `run` lists the
// entries, parses their options from their OptionSpec tables and runs them.
//
// An entry is the command's whole identity: its names, what it needs and
// uses, where the desktop program offers it (menu item or hidden action, the
// upper panel's button, the service a per-service menu item selects), which
// dialog gathers its options, and the options with their defaults. No front
// end names a command by its action anywhere else.
//
// Adding a command: its core function, its entry in its family's file, its
// dialog (a CommandDialog kind the desktop program shows) when it has
// options, its conversion tests. The contract tests run over every entry
// (undo restores the grid exactly, refused while another command runs,
// warning and no change without the inputs it needs).

#include <span>
#include <string_view>

#include "commands/command_env.h"
#include "commands/command_options.h"
#include "grid/command_frame.h"

namespace velmora::commands {

/// What a command needs before it runs; a missing input is a warning and the
/// end of the command, with the grid untouched.
enum class Needs {
  Nothing,
  LatLonColumns,  ///< the designated latitude and longitude columns
};

/// The dialog the desktop program shows before a command runs, to gather its
/// options. The program switches over every kind.
enum class CommandDialog {
  None,                     ///< no dialog: the entry's defaults
  DecimalPoint,             ///< digits and zero fill of decimal degrees
  SexagesimalType,          ///< style and second digits of sexagesimal degrees
  ReverseGeocodingService,  ///< no window: the reverse geocoder chosen in the upper panel
  GeocodingService,         ///< no window: the geocoder chosen in the upper panel
  DistancePairs,            ///< two latitude/longitude column pairs and the unit of a distance
  DifferencePairs,          ///< two column pairs and the unit of the difference
  SourceColumn,             ///< the one column the command reads (CommandEntry::columnSubject)
  PlaneSystem,              ///< the plane system (or system column) and the decimals of X, Y
  PlaneXYColumns,           ///< the X and Y columns and the plane system
  MeshCode,                 ///< the mesh code type
  MeshLayout,               ///< the standard mesh code layout
  UtmStyle,                 ///< the UTM/MGRS style
  PolygonColumns,           ///< the X and Y columns and the decimals of the summary
  XyzDigits,                ///< the decimals of geocentric X, Y, Z
  XyzColumns,               ///< the geocentric X, Y, Z columns
};

/// Where the desktop program offers a command.
enum class MenuPlace {
  Menu,    ///< the menu item of the entry's action
  Hidden,  ///< no menu item: a hidden action the program makes (a button's command, an old menu name)
};

/// The large button of the upper panel that stands for a command.
enum class PanelButton { None, ToPlaceName, ToLatLon };

/// The service choice of the upper panel that a per-service menu item sets
/// before its command runs.
struct ServiceSelection {
  enum class Choice { None, ReverseGeocoder, Geocoder };
  Choice choice = Choice::None;
  int index = 0;  ///< the item of that choice
};

/// A reference file a command reads besides the grid (tests and front ends
/// provide it).
enum class ReferenceData {
  None,
  ParameterGrid,  ///< the TKY2JGD parameter grid of the database
  GeoidModel,     ///< the geoid model the geoid program reads (--model FILE)
};

struct CommandEntry {
  /// The menu action: "ActionLatLonFormatConv10".
  std::string_view action = {};
  /// The name after `velmora-cli run`: "latlon-decimal".
  std::string_view cliName = {};
  /// Entries that share a cliName are told apart by one more option on the
  /// line, "--to jgd" / "--to tokyo": this entry's option and value ("" for
  /// a name of its own).
  std::string_view cliVariant = {};
  /// One line for the command line's help.
  std::string_view summary = {};
  Needs needs = Needs::Nothing;
  /// Asks a web service: the row limit of large tables switches it off.
  bool webService = false;
  /// Asks web services through the history (a front end must give it the
  /// cached lookup; the command line opens the program folder's database).
  bool usesHistory = false;
  /// Reads the working database (history, parameter grid): front ends start
  /// it before running the command.
  bool usesDatabase = false;
  /// Starts an external program from the program folder.
  bool usesPrograms = false;
  /// Shows "中断" while it runs.
  bool stoppable = false;
  /// Refuses the whole run (a warning, nothing changed) when any data row's
  /// latitude/longitude pair cannot be read.
  bool needsEveryPairReadable = false;
  ReferenceData referenceData = ReferenceData::None;
  MenuPlace menuPlace = MenuPlace::Menu;
  PanelButton panelButton = PanelButton::None;
  ServiceSelection selects = {};
  CommandDialog dialog = CommandDialog::None;
  /// SourceColumn: what the column holds, as the dialog asks for it
  /// ("地域メッシュコード").
  std::string_view columnSubject = {};
  /// The choices its dialog gathers (the command line's options).
  std::span<const OptionSpec> options = {};
  /// The choices as the dialog starts: from the display settings.
  void (*defaults)(const DisplayFormatSettings& settings, CommandOptions& options) = nullptr;
  /// Runs it once its needs are met (RunCommand checks them first).
  grid::ColumnCommandResult (*run)(CommandEnv& env, const CommandOptions& options) = nullptr;
};

/// Every column command, in menu order.
std::span<const CommandEntry> AllCommands();

/// The entry the upper panel's `button` stands for; null when none.
const CommandEntry* FindCommandByButton(PanelButton button);

/// The entry of a menu action or of a command-line name; null when none.
const CommandEntry* FindCommandByAction(std::string_view action);
const CommandEntry* FindCommandByCliName(std::string_view cliName);
/// The entry of a command-line name and variant ("--to jgd"; "" for the
/// entry without one); null when none.
const CommandEntry* FindCommandByCliName(std::string_view cliName, std::string_view cliVariant);
/// The option of a name's variants ("--to"), "" when the name has none.
std::string_view CliVariantOption(std::string_view cliName);

/// The options an entry starts from with these settings.
CommandOptions DefaultOptions(const CommandEntry& entry, const DisplayFormatSettings& settings);

}  // namespace velmora::commands
