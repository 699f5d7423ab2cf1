#pragma once
// "ジオイト゜高": one column with the geoid height of every row's point, from
// the geoid program "gsigeome_asc" and the GSI model "gsigeo2011_ver2_1.asc".
//
// The command writes one fixed-width record per data row ("Geoin.dat"; rows
// without a valid pair get a name-only record so that lines stay aligned),
// runs the program once (argument vector, the per-user "Temp" folder as
// working folder, absolute paths, the previous "Geoout.dat" deleted first,
// the time limit of the services, "中断" kills it), checks that it ended with
// 0 and wrote one line per record, and writes each line's fifth field into
// its row ("999.0000": no value, the cell stays empty). Any failure is told
// in one message and leaves the grid as it was.

#include <filesystem>
#include <string_view>

#include "commands/command_env.h"

namespace velmora::commands {

inline constexpr std::string_view kGeoidTitle = "ジオイド高";
inline constexpr std::string_view kGeoidNotice = "ジオイド高計算中!!";

/// The program and model the command uses under these services.
std::filesystem::path GeoidProgramPath(const CommandServices& services);
std::filesystem::path GeoidModelPath(const CommandServices& services);

}  // namespace velmora::commands
