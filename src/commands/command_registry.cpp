/*
 * Joins each family's command entries into one list, built on the first call to AllCommands and
 * kept for the rest of the run. Every lookup scans that list front to back and returns the first
 * entry that matches.
 */
#include "commands/command_registry.h"

#include <vector>

#include "commands/command_families.h"

namespace velmora::commands {
namespace {

// Every family, in menu order.
std::vector<CommandEntry> CollectCommands() {
  std::vector<CommandEntry> all;
  // The order of this list is the order AllCommands returns, which is the menu order.
  for (std::span<const CommandEntry> family :
       {LatLonFormatCommands(), ReverseGeocodeCommands(), GeocodeCommands(), ElevationCommands(),
        GeoidCommands(), PlaneCommands(), GeocentricCommands(), MeshCommands(), UtmCommands(), NacCommands(),
        DistanceMapcodeCommands(), DatumCommands(), GeodesicCommands(), PolygonCommands()})
    all.insert(all.end(), family.begin(), family.end());
  return all;
}

}  // namespace

std::span<const CommandEntry> AllCommands() {
  // The function-local static is initialized once, even under concurrent first calls, so the
  // returned span stays valid for the program's life.
  static const std::vector<CommandEntry> all = CollectCommands();
  return all;
}

const CommandEntry* FindCommandByButton(PanelButton button) {
  for (const CommandEntry& entry : AllCommands())
    if (button != PanelButton::None && entry.panelButton == button) return &entry;
  return nullptr;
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

const CommandEntry* FindCommandByCliName(std::string_view cliName, std::string_view cliVariant) {
  for (const CommandEntry& entry : AllCommands())
    if (!cliName.empty() && entry.cliName == cliName && entry.cliVariant == cliVariant) return &entry;
  return nullptr;
}

std::string_view CliVariantOption(std::string_view cliName) {
  const CommandEntry* entry = FindCommandByCliName(cliName);
  if (entry == nullptr) return {};
  const std::string_view variant = entry->cliVariant;
  // Takes the first entry of the name and keeps its variant up to the first space: "--to jgd"
  // gives "--to", and a name without a variant gives "".
  return variant.substr(0, variant.find(' '));
}

CommandOptions DefaultOptions(const CommandEntry& entry, const DisplayFormatSettings& settings) {
  CommandOptions options;
  // An entry without a defaults function starts from empty options.
  if (entry.defaults) entry.defaults(settings, options);
  return options;
}

}  // namespace velmora::commands
