#pragma once
// "ジオイト゜高": one column with the geoid height of every row's point, from
// the geoid program "gsigeome_asc" and the GSI model "gsigeo2011_ver2_1.asc".
//
// The command writes one fixed-width record per data row ("Geoin.dat"; rows
// without a valid pair get a name-only record so that lines stay aligned)
// into a folder of this run only (made exclusively, owner-only, inside the
// per-user "Temp" folder, and removed afterwards, so two runs at once never
// mix their files), runs the program once there (argument vector, absolute
// paths, the time limit of the services, "中断" or the end of the caller
// kills it), checks that it ended with 0 and wrote one line per record whose
// point number is the record's, and writes each line's fifth field into its
// row ("999.0000": no value, the cell stays empty). An answer that is not a
// finite height within ±200 m leaves its cell empty and counts as that row's
// error. Any other failure is told in one message (with what the program
// wrote on its error output) and leaves the grid as it was.

#include <filesystem>
#include <string_view>

#include "commands/command_env.h"
#include "commands/command_registry.h"

namespace velmora::commands {

inline constexpr std::string_view kGeoidTitle = "ジオイド高";
inline constexpr std::string_view kGeoidNotice = "ジオイド高計算中!!";
/// The largest geoid height (metres, either sign) taken as an answer.
inline constexpr double kGeoidHeightLimit = 200;

/// The geoid command's entry (the geocentric command runs it first).
const CommandEntry& GeoidCommand();

/// The program and model the command uses under these services.
std::filesystem::path GeoidProgramPath(const CommandServices& services);
std::filesystem::path GeoidModelPath(const CommandServices& services);

}  // namespace velmora::commands
