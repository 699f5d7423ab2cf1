/*
 * Runs the ground-elevation command for the GSI or the Yahoo service on the designated latitude
 * and longitude columns, through the shared coordinate-lookup runner, and registers its two
 * command entries. The two services differ only in title, service descriptor and what happens when
 * a row gets no answer.
 */
#include "commands/elevation_commands.h"

#include <array>

#include "commands/command_families.h"
#include "commands/web_command_support.h"

namespace velmora::commands {

grid::ColumnCommandResult ActionElevation(CommandEnv& env, ElevationService service) {
  // A busy gate, missing coordinate columns or no ready lookup each return an empty result before
  // any request is made.
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  const bool gsi = service == ElevationService::Gsi;
  services::CachedLookup* lookup = ReadyLookup(env, !gsi);
  if (lookup == nullptr) return {};
  CoordinateLookupCommand command;
  // The single result column takes the elevation field of each answer.
  command.valueOf = [](const services::LookupValues& v) { return v.elevation; };
  if (gsi) {
    command.title = std::string(kGsiElevationTitle);
    command.service = services::lookup_services::GsiElevation();
    // GSI ends the whole command at the first unanswered row; Yahoo writes an error cell there,
    // also on an HTTP error, and goes on.
    command.onNoAnswer = OnNoAnswer::StopAtRow;
  } else {
    command.title = std::string(kYahooElevationTitle);
    command.service = services::lookup_services::YahooAltitude();
    command.onNoAnswer = OnNoAnswer::ErrorCell;
    command.errorCellOnHttpError = true;
  }
  return RunCoordinateLookup(env, *lookup, columns, command);
}

namespace {

// Choice index 0 is "gsi" and 1 is "yahoo", the values the run lambda below tests.
constexpr OptionSpec kElevationOptions[] = {
    {kServiceOption, OptionKind::Choice, "gsi|yahoo", "elevation service (default: gsi)", 0, 1, "gsi,yahoo"},
};

constexpr std::array kElevationCommands = {
    CommandEntry{
        .action = "ActionElevationGsiGo",
        .cliName = "elevation",
        .summary = "標高(国土地理院) / 標高(Yahoo): ground elevations (--service yahoo for Yahoo! JAPAN)",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .options = kElevationOptions,
        .defaults = [](const DisplayFormatSettings&, CommandOptions& o) { o.setInteger(kServiceOption, 0); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              // Any index other than 1 runs GSI.
              return ActionElevation(
                  env, o.integer(kServiceOption) == 1 ? ElevationService::Yahoo : ElevationService::Gsi);
            },
    },
    CommandEntry{
        .action = "ActionElevationYahoo",
        .summary = "標高(Yahoo): ground elevations from Yahoo! JAPAN",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return ActionElevation(env, ElevationService::Yahoo); },
    },
};

}  // namespace

std::span<const CommandEntry> ElevationCommands() { return kElevationCommands; }
// Index 0 is the GSI entry, so reordering the array changes what this returns.
const CommandEntry& GsiElevationCommand() { return kElevationCommands[0]; }

}  // namespace velmora::commands
