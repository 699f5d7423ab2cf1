// The steps around every command: preparing (samples for the dialog), the
// summary it reports, and the option values it runs with.

#include <gtest/gtest.h>

#include <stdexcept>

#include "commands/latlon_format_commands.h"
#include "commands/run_command.h"
#include "grid/edit_history.h"
#include "support/command_table.h"
#include "support/scripted_context.h"

namespace velmora::commands {
namespace {

using testsupport::ScriptedContext;

// A CommandTable loaded through the shared fill helper, with columns 1 and 2 designated as
// latitude and longitude; PrepareCommand is expected to report exactly these as latCol and lonCol.
struct Table : testsupport::CommandTable {
  Table(const std::vector<std::vector<std::string>>& rows, bool title) {
    fill(rows, title, 2);
    doc.setLatLon(1, 2);
  }
};

// Looks the decimal-format entry up by its action name and dereferences the result without a
// check, so every test here relies on that action being registered.
const CommandEntry& Decimal() { return *FindCommandByAction("ActionLatLonFormatConv10"); }

// In a titled table the sample comes from row 2, the first data row, and never from the title row.
TEST(PrepareCommand, GivesTheFirstDataRowAsSample) {
  Table titled({{"緯度", "経度"}, {"35.5", "139.5"}, {"36", "140"}}, true);
  const CommandStart start = PrepareCommand(Decimal(), titled.env);
  ASSERT_TRUE(start.ok);
  EXPECT_EQ(start.columns.latCol, 1);
  EXPECT_EQ(start.columns.lonCol, 2);
  EXPECT_EQ(start.sampleLatitude, "35.5");
  EXPECT_EQ(start.sampleLongitude, "139.5");

  // A table with only its title row has no data row to sample: preparation still succeeds, the
  // samples stay empty and no message is shown.
  Table onlyTitle({{"緯度", "経度"}}, true);
  const CommandStart none = PrepareCommand(Decimal(), onlyTitle.env);
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.sampleLatitude, "");
  EXPECT_TRUE(onlyTitle.ctx.messages.empty());
}

// One readable row and one unreadable row give one converted and one empty row in the summary,
// which must reach the status bar and the trace once each.
TEST(RunCommand, ReportsOneSummaryToTheStatusAndTheTrace) {
  Table t({{"緯度", "経度"}, {"35.5", "139.5"}, {"x", "y"}}, true);
  CommandOptions options;
  options.setInteger(kDigitsOption, 2);
  const CommandOutcome outcome = RunCommand(Decimal(), t.env, options);
  ASSERT_TRUE(outcome.result.ran);
  EXPECT_EQ(outcome.summary, "変換 1 行 / 空欄 1 行");
  EXPECT_FALSE(outcome.allRowsFailed);
  // Column 3 is the result column added after the two coordinate columns, and row 2 is the first
  // data row; the text holds two decimals and is padded to a width of 20.
  EXPECT_EQ(t.doc.grid().cellText(3, 2), "               35.50");
  EXPECT_EQ(t.settings.decimalDigits, 2);  // the dialog's choice is kept, as OK does
  ASSERT_EQ(t.ctx.statusLines.size(), 1u);
  EXPECT_EQ(t.ctx.statusLines[0], "変換 1 行 / 空欄 1 行");
  ASSERT_EQ(t.ctx.traces.size(), 1u);
  // The trace line is the status line prefixed with the entry's action name and a colon.
  EXPECT_EQ(t.ctx.traces[0], "ActionLatLonFormatConv10: 変換 1 行 / 空欄 1 行");

  // When the only data row cannot be read, every row fails and the outcome flags it.
  Table bad({{"緯度", "経度"}, {"x", "y"}}, true);
  EXPECT_TRUE(RunCommand(Decimal(), bad.env, options).allRowsFailed);
}

// A caller that leaves options out gets the entry's defaults (the display
// settings' values), not a fallback of the command's own.
TEST(RunCommand, OptionsLeftOutAreTheEntrysDefaults) {
  // Two identical tables with the same settings: one gets the digits explicitly, the other empty
  // options, so any difference in their cells would come from a default taken elsewhere.
  Table given({{"緯度", "経度"}, {"35.5", "139.5"}}, true);
  Table left({{"緯度", "経度"}, {"35.5", "139.5"}}, true);
  given.settings.decimalDigits = 3;
  left.settings.decimalDigits = 3;
  CommandOptions three;
  three.setInteger(kDigitsOption, 3);
  ASSERT_TRUE(RunCommand(Decimal(), given.env, three).result.ran);
  ASSERT_TRUE(RunCommand(Decimal(), left.env, CommandOptions{}).result.ran);
  EXPECT_EQ(left.doc.grid().cellText(3, 2), given.doc.grid().cellText(3, 2));
  // Three decimals this time: 14 spaces plus the 6 characters of "35.500" give the same width of
  // 20.
  EXPECT_EQ(left.doc.grid().cellText(3, 2), "              35.500");
}

// integer() without a default argument throws when the key was never set, so a missing default
// shows up at once and does not pass as a silent zero.
TEST(CommandOptions, AnOptionWithoutItsDefaultIsAProgrammingError) {
  CommandOptions options;
  EXPECT_THROW(options.integer(kDigitsOption), std::logic_error);
  options.setInteger(kDigitsOption, 4);
  EXPECT_EQ(options.integer(kDigitsOption), 4);
  CommandOptions chosen;
  chosen.setInteger(kSecondDigitsOption, 2);
  // overlay copies in the keys that chosen holds; the digits key, which chosen lacks, keeps its
  // earlier 4.
  options.overlay(chosen);
  EXPECT_EQ(options.integer(kDigitsOption), 4);
  EXPECT_EQ(options.integer(kSecondDigitsOption), 2);
}

TEST(SummaryLine, SaysWhatHappened) {
  struct Case {
    const char* name;
    grid::ColumnCommandResult result;
    std::string want;
  };
  // The baseline case: the command ran, with 998 rows converted and 2 left empty; each case below
  // changes only one field of it.
  grid::ColumnCommandResult base;
  base.ran = true;
  base.rowsPassed = 998;
  base.rowsFailed = 2;
  // with copies base, applies one change, and returns the copy, so base itself stays as it is for
  // the later cases.
  auto with = [&](auto change) {
    grid::ColumnCommandResult r = base;
    change(r);
    return r;
  };
  // A result that never ran gives an empty line, and columnsRemoved replaces the whole line with
  // its own sentence instead of the counts.
  const Case cases[] = {
      {"not run", grid::ColumnCommandResult{}, ""},
      {"plain", base, "変換 998 行 / 空欄 2 行"},
      {"errors count as empty and name the first", with([](auto& r) {
         // The 3 error rows are added to the 2 failed ones, giving the 5 empty rows in the
         // expected line, and firstError is quoted after it.
         r.rowsWithError = 3;
         r.firstError = "row 7: bad cell";
       }),
       "変換 998 行 / 空欄 5 行 / エラー 3 行 (最初: row 7: bad cell)"},
      {"stopped by the user", with([](auto& r) { r.discontinued = true; }), "変換 998 行 / 空欄 2 行 / 中断"},
      {"stopped by closing", with([](auto& r) {
         r.discontinued = true;
         r.closing = true;
       }),
       "変換 998 行 / 空欄 2 行 / 終了のため中断"},
      {"columns removed", with([](auto& r) { r.columnsRemoved = true; }),
       "データ行がないため列を追加しませんでした"},
      {"ended by a row", with([](auto& r) {
         // The stop reason is set but is not part of the expected line; only the row number is
         // appended.
         r.stoppedAtRow = 12;
         r.stopReason = "サーバーから応答がありません";
       }),
       "変換 998 行 / 空欄 2 行 / 12 行目で終了"},
  };
  for (const Case& c : cases) EXPECT_EQ(SummaryLine(c.result), c.want) << c.name;
}

TEST(CommandOptions, TextsAreCheckedAgainstTheirSpec) {
  // The digits spec takes integers from 0 to 18 inclusive, as the cases for 18, 0, 19 and -1 show;
  // the column and flag specs give no range.
  constexpr OptionSpec digits{"digits", OptionKind::Integer, "N", "decimals", 0, 18};
  constexpr OptionSpec column{"x", OptionKind::Column, "C", "column"};
  constexpr OptionSpec flag{"fast", OptionKind::Flag, "", "flag"};
  struct Case {
    const char* name;
    const OptionSpec& spec;
    std::string text;
    bool accepted;
    std::string stored;
  };
  const Case cases[] = {
      {"in range", digits, "18", true, "18"},
      {"lowest", digits, "0", true, "0"},
      {"above", digits, "19", false, ""},
      {"negative", digits, "-1", false, ""},
      {"trailing text", digits, "5x", false, ""},
      {"empty", digits, "", false, ""},
      // A column is kept as its number: "AB" is column 74, past the 72
      // one-letter names; Latin letters in either case.
      {"two-letter column", column, "AB", true, "74"},
      {"lower case column", column, "ab", true, "74"},
      {"one-letter column", column, "ﾝ", true, "72"},
      {"no column", column, "", false, ""},
      {"three letters", column, "ABC", false, ""},
      {"a list, not a name", column, "A,B", false, ""},
      {"flag", flag, "", true, "1"},
  };
  // Each case starts from fresh options, so a rejected text must leave the key unset and text()
  // must return an empty string.
  for (const Case& c : cases) {
    CommandOptions options;
    const std::string problem = SetOptionFromText(c.spec, c.text, options);
    EXPECT_EQ(problem.empty(), c.accepted) << c.name << ": " << problem;
    EXPECT_EQ(options.text(c.spec.key), c.stored) << c.name;
  }
  CommandOptions options;
  // An unset column reads as 0.
  EXPECT_EQ(options.column("x"), 0);
  options.setColumn("x", 73);
  EXPECT_EQ(options.column("x"), 73);
  // A stored text that is not a number makes integer() fall back to the default it is given, and
  // so does a key that was never set.
  options.set("digits", "x");
  EXPECT_EQ(options.integer("digits", 7), 7);
  EXPECT_EQ(options.integer("missing", 3), 3);
  options.setFlag("fast", true);
  EXPECT_TRUE(options.flag("fast"));
  // Setting a flag to false removes its key instead of storing a false value.
  options.setFlag("fast", false);
  EXPECT_FALSE(options.has("fast"));
}

}  // namespace
}  // namespace velmora::commands
