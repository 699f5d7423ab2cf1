#pragma once
// Ground elevations for coordinates: "標高(国土地理院)" and "標高(Yahoo)".
// One column, the value exactly as the service wrote it; one request per
// distinct pair (a stored empty answer, a point without data, is asked
// again). The GSI command ends at a row whose request gets no answer (the
// user is told which); the Yahoo command writes "--Error--" there and goes on.

#include <string_view>

#include "commands/command_env.h"
#include "commands/command_registry.h"
#include "grid/command_frame.h"

namespace velmora::commands {

inline constexpr std::string_view kGsiElevationTitle = "標高(地理院)";
inline constexpr std::string_view kYahooElevationTitle = "標高(Yahoo)";

enum class ElevationService { Gsi = 0, Yahoo = 1 };

grid::ColumnCommandResult ActionElevation(CommandEnv& env, ElevationService service);

/// The entry of "標高(国土地理院)" (the geocentric command runs it first).
const CommandEntry& GsiElevationCommand();

}  // namespace velmora::commands
