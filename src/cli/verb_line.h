#pragma once
// A verb's command line stated as data: its operands and its options (name,
// kind, placeholder, help, range, default) in one table, read by one parser
// and printed by one usage writer. Every verb of velmora-cli, the `run`
// commands included, is declared this way, so that what a verb accepts, what
// its --help prints and what it refuses cannot drift apart.
//
// Parsing, in order: "--help" or "-h" asks for the usage; "--" ends the
// options (the words after it are operands); a word naming a declared option
// takes it (and the next word as its value unless it is a flag), checked by
// its kind (commands::SetOptionFromText); any other word starting with "-"
// that is not a number is an unknown option, named in the refusal; the rest
// are operands, whose count the verb declares. Options not given take their
// declared default, so a verb reads every defaulted value without a fallback
// of its own.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_options.h"

namespace velmora::cli {

/// How often an option may stand on the line.
enum class OptionPresence {
  Optional,  ///< at most once ("[--icon N]" in the usage)
  Required,  ///< exactly once ("-o DIR")
  Repeated,  ///< any number of times; the values are kept joined by ","
};

struct VerbOption {
  /// The key ("icon" for --icon; a short option keeps its dash: "-o"), the kind, the
  /// placeholder, the help line, the range or the choices.
  commands::OptionSpec spec;
  /// The value an option not given takes ("" for none: absent stays absent).
  std::string_view defaultText = {};
  OptionPresence presence = OptionPresence::Optional;
};

/// The option as written on the line: "--icon" for "icon", "-o" for "-o".
std::string OptionWord(std::string_view key);

/// A verb's declaration.
struct VerbSpec {
  std::string name;      ///< as typed after velmora-cli ("geojson", "run mesh")
  std::string operands;  ///< the usage's operand words ("FILE", "LAT LON")
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
  std::string summary;  ///< one line under the usage
  std::vector<VerbOption> options;
  std::string notes = {};  ///< further help lines, each ending in "\n"
  /// The usage names the operands after the options ("run geoid
  /// [--model FILE] … FILE"), and `lead` first ("--to jgd|tokyo").
  bool operandsLast = false;
  std::string lead = {};
};

/// Options of several tables, in order: a verb's own and the shared groups.
std::vector<VerbOption> JoinOptions(std::initializer_list<std::span<const VerbOption>> groups);

/// What the parser read: every option given (or defaulted) by key, and the
/// operands in order.
struct VerbLine {
  commands::CommandOptions options;
  std::vector<std::string> operands;
  /// The keys given on the line (not only defaulted).
  std::vector<std::string> given;
  bool isGiven(std::string_view key) const;
};

enum class ParseStatus {
  Read,     ///< a line to run
  Help,     ///< --help asked: print the usage to standard output, exit 0
  Refused,  ///< the reason went to err: print the usage to err, exit 2
};

struct ParsedLine {
  ParseStatus status = ParseStatus::Refused;
  VerbLine line;
};

/// Reads `args` (the words after the verb's name) by `spec`. A refusal's
/// reason ("geojson: 不明なオプションです: --foo") goes to `err`.
ParsedLine ParseVerbLine(const VerbSpec& spec, const std::vector<std::string>& args, std::ostream& err);

/// "velmora-cli geojson FILE -o DIR [--labels LIST] …" without "usage: ".
std::string UsageLine(const VerbSpec& spec);

/// The usage line, the summary, one line per option (its help, range or
/// choices and default) and the notes.
void PrintVerbHelp(const VerbSpec& spec, std::ostream& out);

}  // namespace velmora::cli
