// velmora-cli latlon: converts one coordinate pair (or a batch of pairs from
// standard input) into the fourteen texts of the program's coordinate
// notations, under display-format settings given as options.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_command.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/display_format_settings.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"

namespace velmora::cli {
namespace {

constexpr VerbOption kBatchOption[] = {
    {{"batch", commands::OptionKind::Flag, "",
      "read LAT<TAB>LON lines from standard input; print per line ok (1/0) and the fourteen texts, "
      "separated by tabs"}},
};

// Output collected in a fixed block and written whole.
class BlockWriter {
 public:
  static constexpr std::size_t kBlock = std::size_t{1} << 18;
  explicit BlockWriter(std::ostream& out) : out_(out) { buffer_.reserve(kBlock + 4096); }
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void put(char c) { buffer_.push_back(c); }
  void put(std::string_view text) { buffer_.append(text); }
  void endLine() {
    buffer_.push_back('\n');
    if (buffer_.size() >= kBlock) flush();
  }
  void flush() {
    if (!buffer_.empty()) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  std::ostream& out_;
  std::string buffer_;
};

// One batch line (without its line feed; a carriage return before it is
// dropped): ok and the fourteen texts.
void PrintBatchLine(std::string_view line, const DisplayFormatSettings& settings, LatLonTextSet& texts,
                    BlockWriter& out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t tab = line.find('\t');
  const std::string_view lat = line.substr(0, tab);
  const std::string_view lon = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  out.put(ConvertLatLonText(lat, lon, settings, texts) ? '1' : '0');
  for (const std::string& slot : texts.slots) {
    out.put('\t');
    out.put(slot);
  }
  out.endLine();
}

// Reads standard input in large blocks and answers line by line; a last
// line without a line feed counts when it is not empty.
void PrintBatch(std::istream& in, std::ostream& out, const DisplayFormatSettings& settings) {
  constexpr std::size_t kBlock = std::size_t{1} << 18;
  BlockWriter writer(out);
  LatLonTextSet texts;  // reused from line to line
  std::string pending;  // a line cut by the end of a block
  std::string block(kBlock, '\0');
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(kBlock));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    std::string_view rest(block.data(), got);
    for (std::size_t feed = rest.find('\n'); feed != std::string_view::npos; feed = rest.find('\n')) {
      if (pending.empty()) {
        PrintBatchLine(rest.substr(0, feed), settings, texts, writer);
      } else {
        pending.append(rest.substr(0, feed));
        PrintBatchLine(pending, settings, texts, writer);
        pending.clear();
      }
      rest.remove_prefix(feed + 1);
    }
    pending.append(rest);
  }
  if (!pending.empty()) PrintBatchLine(pending, settings, texts, writer);
  writer.flush();
  out.flush();
}

int RunLatLonLine(const VerbLine& line, CliIo& io) {
  const bool batch = line.options.flag("batch");
  if (line.operands.size() != (batch ? 0u : 2u)) {
    io.err << (batch ? "latlon: --batch には座標を指定できません\n"
                     : "latlon: LAT と LON を指定してください\n")
           << "usage: " << UsageLine(LatLonCommand().spec) << "\n";
    return kExitUsage;
  }
  const DisplayFormatSettings settings = DisplayFormatOf(line);
  if (batch) {
    PrintBatch(io.in, io.out, settings);
    return kExitOk;
  }
  const LatLonConversion conversion = ConvertLatLonText(line.operands[0], line.operands[1], settings);
  io.out << "ok: " << (conversion.ok ? 1 : 0) << "\n";
  for (int slot = 0; slot < LatLonTextSet::kSlotCount; ++slot) {
    io.out << "slot " << slot << ": " << TerminalSafe(conversion.texts[slot]) << "\n";
  }
  return kExitOk;
}

}  // namespace

CliCommand LatLonCommand() {
  return {{"latlon", "(LAT LON | --batch)", 0, 2,
           "one coordinate pair in the program's fourteen notations: \"ok: 1\" or \"ok: 0\", then \"slot N: "
           "text\" for N = 0..13 (a negative coordinate may follow \"--\")",
           JoinOptions({DisplayFormatOptions(true), kBatchOption})},
          &RunLatLonLine};
}

int RunLatLon(const std::vector<std::string>& args, CliIo& io) {
  return RunDeclared(LatLonCommand(), args, io);
}

}  // namespace velmora::cli
