#include "commands/command_registry.h"

#include <array>

#include "commands/latlon_format_commands.h"

namespace velmora::commands {
namespace {

constexpr OptionSpec kDecimalFormatOptions[] = {
    {kDigitsOption, OptionKind::Integer, "N", "decimals of decimal degrees (default: the display setting)", 0,
     DisplayFormatRanges::kDecimalDigitsMax},
};

constexpr OptionSpec kSexagesimalFormatOptions[] = {
    {kSecondDigitsOption, OptionKind::Integer, "N", "decimals of the seconds (default: the display setting)",
     0, DisplayFormatRanges::kSecondDigitsMax},
    {kSexagesimalStyleOption, OptionKind::Integer, "K", "sexagesimal style (default: the display setting)", 0,
     DisplayFormatRanges::kSexagesimalStyleMax},
};

constexpr std::array kCommands = {
    CommandEntry{
        .action = "ActionLatLonFormatConv10",
        .cliName = "latlon-decimal",
        .summary = "緯度経度変換(⇒10進): the pair in decimal degrees",
        .needs = Needs::LatLonColumns,
        .options = kDecimalFormatOptions,
        .defaults =
            [](const DisplayFormatSettings& s, CommandOptions& o) {
              o = ToCommandOptions(DecimalPointPositionOptions::FromSettings(s));
            },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              return ActionLatLonFormatConv10(env.frame, DecimalOptionsOf(o, env.displayFormat),
                                              env.displayFormat);
            },
    },
    CommandEntry{
        .action = "ActionLatLonFormatConv60",
        .cliName = "latlon-sexagesimal",
        .summary = "緯度経度変換(⇒60進): the pair in a sexagesimal notation",
        .needs = Needs::LatLonColumns,
        .options = kSexagesimalFormatOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o = ToCommandOptions(SexagesimalTypeOptions::FromSettings(s)); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              return ActionLatLonFormatConv60(env.frame, SexagesimalOptionsOf(o, env.displayFormat),
                                              env.displayFormat);
            },
    },
};

}  // namespace

std::span<const CommandEntry> AllCommands() { return kCommands; }

const CommandEntry* FindCommandByAction(std::string_view action) {
  for (const CommandEntry& entry : kCommands)
    if (entry.action == action) return &entry;
  return nullptr;
}

const CommandEntry* FindCommandByCliName(std::string_view cliName) {
  for (const CommandEntry& entry : kCommands)
    if (!cliName.empty() && entry.cliName == cliName) return &entry;
  return nullptr;
}

CommandOptions DefaultOptions(const CommandEntry& entry, const DisplayFormatSettings& settings) {
  CommandOptions options;
  if (entry.defaults) entry.defaults(settings, options);
  return options;
}

}  // namespace velmora::commands
