// velmora-cli latlon, driven through its entry point.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "common/display_format_settings.h"
#include "coords/latlon_text.h"

namespace velmora::cli {

namespace {

struct CliRun {
  int exitCode;
  std::string out;
  std::string err;
};

// RunLatLon is called directly, not through RunCli, so args hold no "latlon" word; input is what
// the command reads on standard input, empty by default.
CliRun RunWith(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  CliIo io{in, out, err};
  const int code = RunLatLon(args, io);
  return {code, out.str(), err.str()};
}

// The two inputs are echoed in slots 0 and 1 and again in 12 and 13 under the default settings;
// slots 2 to 11 are the sexagesimal forms in their various layouts.
TEST(CliLatLon, PrintsOkAndTheFourteenSlots) {
  const CliRun run = RunWith({"35.7100183", "139.8107335"});
  EXPECT_EQ(run.exitCode, kExitOk);
  EXPECT_EQ(run.out,
            "ok: 1\n"
            "slot 0: 35.7100183\n"
            "slot 1: 139.8107335\n"
            "slot 2: N 35ﾟ42'36.0659\"\n"
            "slot 3: E 139ﾟ48'38.6406\"\n"
            "slot 4: 35ﾟ42'36.0659\" N\n"
            "slot 5: 139ﾟ48'38.6406\"E\n"
            "slot 6: 北緯35度42分36.0659秒\n"
            "slot 7: 東経139度48分38.6406秒\n"
            "slot 8: 354236.0659\n"
            "slot 9: 1394838.6406\n"
            "slot 10: 35°.42′36″0659\n"
            "slot 11: 139°.48′38″6406\n"
            "slot 12: 35.7100183\n"
            "slot 13: 139.8107335\n");
}

TEST(CliLatLon, OptionsStandForTheSettings) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* slot12Line;
  };
  // Each row changes a setting through its option and checks only slot 12, the slot that follows
  // the settings.
  const Row rows[] = {
      {"zero fill", {"--zero-fill", "35.5", "139.5"}, "slot 12:          35.50000000\n"},
      {"digits", {"--digits", "2", "35.7100183", "139.8107335"}, "slot 12: 35.71\n"},
      {"sexagesimal default",
       {"--style", "1", "--sexa-style", "2", "--sec-digits", "2", "35.7100183", "139"},
       "slot 12: 北緯35度42分36.07秒\n"},
      {"negative coordinates are not options", {"-35.5", "-139.5"}, "slot 12: -35.5\n"},
  };
  for (const Row& row : rows) {
    const CliRun run = RunWith(row.args);
    EXPECT_EQ(run.exitCode, kExitOk) << row.name << ": " << run.err;
    EXPECT_NE(run.out.find(row.slot12Line), std::string::npos) << row.name << "\n" << run.out;
  }
}

TEST(CliLatLon, InvalidPairPrintsOkZeroAndEmptySlots) {
  // Four numbers in one latitude make the pair invalid, yet the command still exits 0 and prints
  // ok: 0 with every slot empty.
  const CliRun run = RunWith({"35 41 22 5", "139"});
  EXPECT_EQ(run.exitCode, kExitOk);
  EXPECT_EQ(run.out.substr(0, 6), "ok: 0\n");
  EXPECT_NE(run.out.find("slot 13: \n"), std::string::npos);
}

TEST(CliLatLon, BatchPrintsOneLinePerInputLine) {
  // Batch lines are split at a tab and may end in CRLF; the second line does not read as
  // coordinates, and the third has no tab, so it has no longitude.
  const CliRun run = RunWith({"--batch", "--digits", "3"}, "35.5\t139.25\r\nnorth\teast\n35 41 22.5\n");
  EXPECT_EQ(run.exitCode, kExitOk);
  std::istringstream lines(run.out);
  std::vector<std::string> output;
  for (std::string line; std::getline(lines, line);) output.push_back(line);
  ASSERT_EQ(output.size(), 3u);
  // Each output line is the ok flag and then the 14 slots, separated by tabs; the last 12
  // characters are slots 12 and 13.
  EXPECT_EQ(output[0].substr(0, 17), "1\t35.5\t139.25\tN 3");
  EXPECT_EQ(output[0].substr(output[0].size() - 12), "\t35.5\t139.25");
  const std::string rejected = std::string("0\t\t\t\t\t\t\t\t\t\t\t\t\t\t");  // ok 0, 14 empty slots
  EXPECT_EQ(output[1], rejected);
  EXPECT_EQ(output[2], rejected);  // no longitude
}

// Input far longer than the blocks the batch reads: lines cut by a block
// edge (a carriage return on one side of it, the line feed on the other), an
// empty line, and a last line without a line feed all answer exactly as the
// line-by-line reading of the same input.
TEST(CliLatLon, BatchAnswersEveryLineAcrossBlocks) {
  // The six patterns cover a negative sexagesimal pair, words, an empty line, a line ending in CR
  // (CRLF once the line feed is added) and a latitude alone.
  const char* const pairs[] = {"35.7100183\t139.8107335",
                               "-35 41 22.5\t-139 48 38",
                               "north\teast",
                               "",
                               "354236.0659\t1394838.6406\r",
                               "35.5"};
  // Both endings of the final line are tried: CRLF and none at all.
  for (const bool lastLineFed : {true, false}) {
    std::string input;
    // The pattern repeats until the input passes 700000 bytes, so lines fall across the edges of
    // the blocks the batch reads.
    for (int i = 0; input.size() < 700000; ++i) input += std::string(pairs[i % 6]) + "\n";
    input += "36\t140";
    if (lastLineFed) input += "\r\n";

    DisplayFormatSettings settings;
    std::string expected;
    std::istringstream lines(input);
    // The expected output comes from the same rule applied line by line: drop one trailing CR,
    // split at the first tab, give an empty longitude when there is no tab, and convert with
    // default settings.
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t tab = line.find('\t');
      const LatLonConversion c = ConvertLatLonText(
          std::string_view(line).substr(0, tab),
          tab == std::string::npos ? std::string_view() : std::string_view(line).substr(tab + 1), settings);
      expected += c.ok ? '1' : '0';
      for (const std::string& slot : c.texts.slots) expected += "\t" + slot;
      expected += '\n';
    }
    const CliRun run = RunWith({"--batch"}, input);
    EXPECT_EQ(run.exitCode, kExitOk);
    // With EXPECT_TRUE, a failure reports only the flag, not two outputs of several hundred
    // kilobytes.
    EXPECT_TRUE(run.out == expected) << "last line fed: " << lastLineFed;
  }
}

TEST(CliLatLon, BadArgumentsAreUsageErrors) {
  // No coordinates, one or three of them, --digits 19, --sexa-style 5, a non-numeric --style,
  // --digits with no value, an unknown option, and --batch with coordinates given on the line.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"35"},
      {"35", "139", "1"},
      {"--digits", "19", "35", "139"},
      {"--sexa-style", "5", "35", "139"},
      {"--style", "x", "35", "139"},
      {"--digits"},
      {"--frobnicate", "35", "139"},
      {"--batch", "35", "139"},
  };
  for (const auto& args : cases) {
    const CliRun run = RunWith(args);
    EXPECT_EQ(run.exitCode, kExitUsage) << testing::PrintToString(args);
    // A refusal writes nothing to standard output; the usage line goes to standard error.
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage: velmora-cli latlon"), std::string::npos);
  }
}

}  // namespace
}  // namespace velmora::cli
