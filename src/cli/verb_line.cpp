/*
 * Reads a verb's words by its VerbSpec table, and writes that same table out as a usage line and a
 * help page. ParseVerbLine walks the words once. It sorts them into operands and declared options,
 * stores each option's value through commands::SetOptionFromText into the line's CommandOptions,
 * and records each key in `given`. After the walk it refuses missing required options, fills
 * declared defaults and checks the operand count. Refusals, UsageLine and PrintVerbHelp all spell
 * an option through OptionWithValue, so a refusal names an option just as the usage shows it.
 */
#include "cli/verb_line.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "cli/table_file.h"

namespace velmora::cli {
namespace {

using commands::OptionKind;

// A word that stands for a number ("-35.5", "-.5"), not an option.
bool IsNegativeNumber(std::string_view word) {
  // The size check keeps word[1] in range. "-5" and "-.5" pass and become operands, while "-x" or
  // "--to" fail the digit test and stay options.
  return word.size() > 1 && word[0] == '-' &&
         (std::isdigit(static_cast<unsigned char>(word[1])) != 0 || word[1] == '.');
}

// Matches by the written form, so key "icon" matches "--icon" and key "-o" matches "-o". If two
// options share a word, the first declared wins.
const VerbOption* FindVerbOption(const VerbSpec& spec, std::string_view word) {
  for (const VerbOption& option : spec.options)
    if (OptionWord(option.spec.key) == word) return &option;
  return nullptr;
}

// "--icon N", "--zero-fill", "--title off|on".
std::string OptionWithValue(const commands::OptionSpec& spec) {
  std::string text = OptionWord(spec.key);
  if (spec.kind == OptionKind::Flag) return text;
  // A choice without a placeholder lists its names: choices "gsi,yahoo" print as "--svc
  // gsi|yahoo". A choice with a valueName shows the placeholder instead.
  if (spec.kind == OptionKind::Choice && spec.valueName.empty()) {
    std::string listed(spec.choices);
    std::replace(listed.begin(), listed.end(), ',', '|');
    return text + " " + listed;
  }
  return text + " " + std::string(spec.valueName);
}

}  // namespace

std::string OptionWord(std::string_view key) {
  // A key that already starts with "-" is kept as it is, so "-o" stays "-o" while "icon" becomes
  // "--icon".
  return key.starts_with('-') ? std::string(key) : "--" + std::string(key);
}

std::vector<VerbOption> JoinOptions(std::initializer_list<std::span<const VerbOption>> groups) {
  std::vector<VerbOption> options;
  for (const std::span<const VerbOption> group : groups)
    options.insert(options.end(), group.begin(), group.end());
  return options;
}

bool VerbLine::isGiven(std::string_view key) const {
  return std::find(given.begin(), given.end(), key) != given.end();
}

ParsedLine ParseVerbLine(const VerbSpec& spec, const std::vector<std::string>& args, std::ostream& err) {
  ParsedLine parsed;
  VerbLine& line = parsed.line;
  // Writes "name: reason" to err, with the reason passed through TerminalSafe, marks the result
  // Refused and returns it with whatever was read so far.
  const auto refuse = [&](const std::string& reason) {
    err << spec.name << ": " << TerminalSafe(reason) << "\n";
    parsed.status = ParseStatus::Refused;
    return parsed;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // After "--", and for an empty word, a word not starting with "-", a lone "-" or a negative
    // number, the word is an operand, kept in order.
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-" || IsNegativeNumber(word)) {
      line.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Help is answered as soon as it is met, so words after it are never checked, even ones that
    // would be refused.
    if (word == "--help" || word == "-h") {
      parsed.status = ParseStatus::Help;
      return parsed;
    }
    const VerbOption* option = FindVerbOption(spec, word);
    if (option == nullptr) return refuse("不明なオプションです: " + word);
    const commands::OptionSpec& s = option->spec;
    const std::string key(s.key);
    // A key already in `given` means a second occurrence, which only a Repeated option accepts.
    const bool repeated = line.isGiven(key);
    if (repeated && option->presence != OptionPresence::Repeated)
      return refuse(word + " が2回指定されています");
    const bool takesValue = s.kind != OptionKind::Flag;
    // The next word is taken as the value whatever it looks like, so "--name --x" stores "--x". A
    // value-taking option that is the last word is refused.
    if (takesValue && i + 1 >= args.size())
      return refuse(word + " には値が必要です (" + OptionWithValue(s) + ")");
    const std::string earlier = line.options.text(key);
    const std::string value = takesValue ? args[++i] : std::string();
    if (const std::string problem = commands::SetOptionFromText(s, value, line.options); !problem.empty())
      return refuse(problem);
    if (repeated) line.options.set(key, earlier + "," + line.options.text(key));
    // The key is pushed once per occurrence, so a Repeated option appears in `given` as often as
    // it was typed.
    line.given.push_back(key);
  }
  // Options are checked in declaration order, so the first missing required one is named. Defaults
  // go in without being added to `given`, which keeps isGiven true only for typed options, and a
  // default's refusal text is discarded.
  for (const VerbOption& option : spec.options) {
    const std::string key(option.spec.key);
    if (line.isGiven(key)) continue;
    if (option.presence == OptionPresence::Required)
      return refuse(OptionWithValue(option.spec) + " がありません");
    if (!option.defaultText.empty())
      commands::SetOptionFromText(option.spec, option.defaultText, line.options);
  }
  // With maxOperands 1 and operands "a b", the refusal names "b", the first extra word
  // (operands[1]).
  if (line.operands.size() < spec.minOperands) return refuse(spec.operands + " がありません");
  if (line.operands.size() > spec.maxOperands)
    return refuse("余分な引数です: " + line.operands[spec.maxOperands]);
  parsed.status = ParseStatus::Read;
  return parsed;
}

std::string UsageLine(const VerbSpec& spec) {
  std::string usage = "velmora-cli " + spec.name;
  if (!spec.lead.empty()) usage += " " + spec.lead;
  if (!spec.operands.empty() && !spec.operandsLast) usage += " " + spec.operands;
  for (const VerbOption& option : spec.options) {
    const std::string word = OptionWithValue(option.spec);
    switch (option.presence) {
      case OptionPresence::Required:
        usage += " " + word;
        break;
      case OptionPresence::Optional:
        usage += " [" + word + "]";
        break;
      case OptionPresence::Repeated:
        usage += " [" + word + " …]";
        break;
    }
  }
  if (!spec.operands.empty() && spec.operandsLast) usage += " " + spec.operands;
  return usage;
}

void PrintVerbHelp(const VerbSpec& spec, std::ostream& out) {
  out << "usage: " << UsageLine(spec) << "\n";
  if (!spec.summary.empty()) out << "  " << spec.summary << "\n";
  for (const VerbOption& option : spec.options) {
    const commands::OptionSpec& s = option.spec;
    const std::string word = OptionWithValue(s);
    // Pads the option text to 20 characters, counted in bytes: "--icon N" (8) gets 12 spaces, and
    // a text of 20 or more gets one space.
    out << "  " << word << std::string(word.size() < 20 ? 20 - word.size() : 1, ' ') << s.help;
    // An integer option shows its inclusive range after the help, as ", 0-18".
    if (s.kind == OptionKind::Integer) out << ", " << s.min << "-" << s.max;
    if (!option.defaultText.empty()) out << " (default " << option.defaultText << ")";
    out << "\n";
  }
  out << spec.notes;
}

}  // namespace velmora::cli
