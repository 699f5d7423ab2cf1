#include "commands/command_registry.h"

#include <vector>

#include "commands/command_families.h"

namespace velmora::commands {
namespace {

// Every family, in menu order.
std::vector<CommandEntry> CollectCommands() {
  std::vector<CommandEntry> all;
  for (std::span<const CommandEntry> family :
       {LatLonFormatCommands(), PlaneCommands(), MeshCommands(), UtmCommands(), NacCommands(),
        PolygonCommands(), ReverseGeocodeCommands(), GeocodeCommands(), ElevationCommands(),
        DistanceMapcodeCommands()})
    all.insert(all.end(), family.begin(), family.end());
  return all;
}

}  // namespace

std::span<const CommandEntry> AllCommands() {
  static const std::vector<CommandEntry> all = CollectCommands();
  return all;
}

const CommandEntry* FindCommandByAction(std::string_view action) {
  for (const CommandEntry& entry : AllCommands())
    if (entry.action == action) return &entry;
  return nullptr;
}

const CommandEntry* FindCommandByCliName(std::string_view cliName) {
  for (const CommandEntry& entry : AllCommands())
    if (!cliName.empty() && entry.cliName == cliName) return &entry;
  return nullptr;
}

CommandOptions DefaultOptions(const CommandEntry& entry, const DisplayFormatSettings& settings) {
  CommandOptions options;
  if (entry.defaults) entry.defaults(settings, options);
  return options;
}

}  // namespace velmora::commands
