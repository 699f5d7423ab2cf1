// The command line's context prints the program's messages: their CR LF or
// LF line breaks as line breaks, any other control character escaped.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/scripted_answers.h"

namespace velmora::cli {
namespace {

TEST(StreamContext, MessagesKeepTheirLinesAndEscapeControlCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string printed;
  } cases[] = {
      {"one line", "ファイルが見つかりません: a.csv", "ファイルが見つかりません: a.csv\n"},
      {"CR LF breaks lines", "データベースに接続できません！！\r\nプログラムを終了します",
       "データベースに接続できません！！\nプログラムを終了します\n"},
      {"an escape in a path stays escaped", "ファイルを読み込めません: \x1b[2Jx.csv",
       "ファイルを読み込めません: \\x1B[2Jx.csv\n"},
      // a bare LF inside a message is a line break too (once printed as \x0A)
      {"a bare LF breaks lines, a lone CR is escaped", "a\rb\nc", "a\\x0Db\nc\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    StreamContext ctx(err);
    EXPECT_EQ(ctx.message(grid::MessageKind::Warning, c.text, grid::MessageButtons::Ok),
              grid::MessageAnswer::Ok)
        << c.name;
    EXPECT_EQ(err.str(), c.printed) << c.name;
  }
}

}  // namespace
}  // namespace velmora::cli
