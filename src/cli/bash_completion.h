#pragma once
// The bash completion of velmora-cli, written from the verbs' declarations
// and the column command registry, so that it names exactly the verbs,
// `run` commands and options the program accepts.

#include <iosfwd>

namespace velmora::cli {

/// Writes the completion script (a function bound to "velmora-cli"): the
/// verbs after the program name, the commands after "run", a verb's or a
/// command's options for a word starting with "-", file names otherwise.
void WriteBashCompletion(std::ostream& out);

}  // namespace velmora::cli
