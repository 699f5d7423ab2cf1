#pragma once
// The registry's entries by family, each family defined beside its commands
// (a file of its own), and joined in menu order by AllCommands().

#include <span>

#include "commands/command_registry.h"

namespace velmora::commands {

/// "緯度経度変換(⇒10進)" and "緯度経度変換(⇒60進)".
std::span<const CommandEntry> LatLonFormatCommands();

}  // namespace velmora::commands
