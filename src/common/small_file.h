#pragma once
// Reading a small file whole (a configuration file) without trusting what
// the name points at: only a regular file of a bounded size is read. A FIFO
// (which would hold the reader until some writer came), a device (a link to
// /dev/zero never ends), a folder or a file beyond the bound is refused with
// its reason, before a byte is read.

#include <cstddef>
#include <filesystem>
#include <string>

namespace velmora {

struct SmallFileRead {
  enum class Outcome {
    Missing,  ///< there is no such file (nor a dangling link's target)
    Read,     ///< `bytes` holds the whole file
    Refused,  ///< not a regular file, too large, or unreadable: `problem` says which
  };
  Outcome outcome = Outcome::Missing;
  std::string bytes;
  std::string problem;  ///< the file and the reason (Japanese), for Refused
};

/// Reads `file` when it is a regular file (links followed) of at most
/// `maxBytes` bytes; never waits for a writer.
SmallFileRead ReadSmallRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace velmora
