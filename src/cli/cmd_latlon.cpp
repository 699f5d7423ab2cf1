// velmora-cli latlon: converts one coordinate pair (or a batch of pairs from
// standard input) into the fourteen texts of the program's coordinate
// notations, under display-format settings given as options.
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_command.h"
#include "cli/display_format_options.h"
#include "cli/table_file.h"
#include "common/display_format_settings.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"

namespace velmora::cli {
namespace {

constexpr const char* kUsage =
    "usage: velmora-cli latlon [--digits N] [--zero-fill] [--sec-digits N] [--style 0|1] "
    "[--sexa-style 0..4] (LAT LON | --batch)\n"
    "  --digits N      decimals of decimal degrees, 0-18 (default 8)\n"
    "  --zero-fill     decimal degrees with exactly N decimals in 20 characters\n"
    "  --sec-digits N  decimals of the seconds, 0-18 (default 4)\n"
    "  --style S       default style: 0 decimal, 1 sexagesimal (default 0)\n"
    "  --sexa-style K  sexagesimal style 0-4 (default 0)\n"
    "  --batch         read LAT<TAB>LON lines from standard input; print per line\n"
    "                  ok (1/0) and the fourteen texts, separated by tabs\n"
    "Prints \"ok: 1\" or \"ok: 0\", then \"slot N: text\" for N = 0..13.\n";

struct LatLonOptions {
  DisplayFormatSettings settings;
  bool batch = false;
  std::vector<std::string> positional;
};

// nullopt after writing the reason to err.
std::optional<LatLonOptions> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
  LatLonOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded) {
      options.positional.push_back(arg);
      continue;
    }
    const OptionMatch match = ReadDisplayFormatOption(args, i, options.settings, true, "latlon", err);
    if (match == OptionMatch::Invalid) return std::nullopt;
    if (match == OptionMatch::Consumed) continue;
    if (arg == "--batch") {
      options.batch = true;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      err << "latlon: unknown option " << arg << "\n";
      return std::nullopt;
    } else {
      options.positional.push_back(arg);  // coordinates, also "-35.5"
    }
  }
  const std::size_t wanted = options.batch ? 0 : 2;
  if (options.positional.size() != wanted) {
    err << (options.batch ? "latlon: --batch takes no coordinates\n" : "latlon: give LAT and LON\n");
    return std::nullopt;
  }
  return options;
}

void PrintBatch(std::istream& in, std::ostream& out, const DisplayFormatSettings& settings) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.find('\t');
    const std::string_view text(line);
    const std::string_view lat = text.substr(0, tab);
    const std::string_view lon = tab == std::string::npos ? std::string_view() : text.substr(tab + 1);
    const LatLonConversion conversion = ConvertLatLonText(lat, lon, settings);
    out << (conversion.ok ? '1' : '0');
    for (const std::string& slot : conversion.texts.slots) out << '\t' << slot;
    out << '\n';
  }
}

}  // namespace

int RunLatLon(const std::vector<std::string>& args, CliIo& io) {
  const std::optional<LatLonOptions> options = ParseOptions(args, io.err);
  if (!options) {
    io.err << kUsage;
    return kExitUsage;
  }
  if (options->batch) {
    PrintBatch(io.in, io.out, options->settings);
    return kExitOk;
  }
  const LatLonConversion conversion =
      ConvertLatLonText(options->positional[0], options->positional[1], options->settings);
  io.out << "ok: " << (conversion.ok ? 1 : 0) << "\n";
  for (int slot = 0; slot < LatLonTextSet::kSlotCount; ++slot) {
    io.out << "slot " << slot << ": " << TerminalSafe(conversion.texts[slot]) << "\n";
  }
  return kExitOk;
}

}  // namespace velmora::cli
