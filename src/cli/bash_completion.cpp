/*
 * Generates a bash completion function for velmora-cli from the command declarations. The first
 * word completes to the verbs plus --help and --version, and after "run" the second word completes
 * to the run command names. Later words complete to the chosen verb's or run command's options
 * when they start with "-", and to file names otherwise. The verb lists come from AllCliCommands
 * and RunCommandSpecs, and the option words come from each VerbSpec through OptionWord.
 */
#include "cli/bash_completion.h"

#include <ostream>
#include <string>

#include "cli/cli_command.h"

namespace velmora::cli {
namespace {

// --help comes first in every option list; each declared option follows as the word OptionWord
// makes of its key.
std::string OptionWords(const VerbSpec& spec) {
  std::string words = "--help";
  for (const VerbOption& option : spec.options) words += " " + OptionWord(option.spec.key);
  return words;
}

}  // namespace

void WriteBashCompletion(std::ostream& out) {
  std::string verbs = "--help --version";
  for (const CliCommand& command : AllCliCommands()) verbs += " " + command.spec.name;
  const std::vector<VerbSpec> runSpecs = RunCommandSpecs();
  std::string runCommands = "--help";
  // substr(4) cuts the four characters of "run " from the spec name, so "run sort" is offered as
  // "sort".
  for (const VerbSpec& spec : runSpecs) runCommands += " " + spec.name.substr(4);

  out << "# bash completion for velmora-cli, generated from its command declarations.\n"
         "_velmora_cli() {\n"
         "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" verb=\"${COMP_WORDS[1]}\" words=\"\"\n"
         "  if [[ $COMP_CWORD -eq 1 ]]; then\n"
         "    words=\""
      << verbs
      << "\"\n"
         "  elif [[ $verb == run && $COMP_CWORD -eq 2 ]]; then\n"
         "    words=\""
      << runCommands
      << "\"\n"
         "  elif [[ $verb == run ]]; then\n"
         "    case \"${COMP_WORDS[2]}\" in\n";
  // One case arm per run command, keyed by the same shortened name, gives the third and later
  // words that command's options.
  for (const VerbSpec& spec : runSpecs)
    out << "      " << spec.name.substr(4) << ") words=\"" << OptionWords(spec) << "\" ;;\n";
  out << "    esac\n"
         "  else\n"
         "    case \"$verb\" in\n";
  // "run" is skipped because the branch above handles it; an unknown verb matches no arm and
  // leaves the word list empty.
  for (const CliCommand& command : AllCliCommands())
    if (command.spec.name != "run")
      out << "      " << command.spec.name << ") words=\"" << OptionWords(command.spec) << "\" ;;\n";
  // The first word, the command word after run, and any word starting with "-" complete from the
  // list; other words complete to file names, with compopt errors hidden.
  out << "    esac\n"
         "  fi\n"
         "  if [[ $COMP_CWORD -le 1 || ($verb == run && $COMP_CWORD -eq 2) || $cur == -* ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
         "  else\n"
         "    compopt -o filenames 2>/dev/null\n"
         "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
         "  fi\n"
         "}\n"
         "complete -F _velmora_cli velmora-cli\n";
}

}  // namespace velmora::cli
