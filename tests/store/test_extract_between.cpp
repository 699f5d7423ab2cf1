/*
 * Table-driven checks of two store helpers: ExtractBetween, which returns the text between a start
 * marker and an end marker found from a given position, and the functions that format a time point
 * as local date and time text, either bare or wrapped for SQL.
 */
#include <gtest/gtest.h>

#include "store/extract_between.h"
#include "store/sql_time.h"

namespace velmora::store {
namespace {

TEST(ExtractBetween, CutsByStartAndEndText) {
  struct Case {
    const char* name;
    std::string text, start, end;
    std::size_t from;
    std::string expected;
  };
  // Markers match regardless of case, while the fragment keeps its own; from is counted from 1, so
  // from 2 starts the search one character in, past the first "<a>", and the second fragment is
  // found.
  const Case cases[] = {
      {"plain", "<a>x</a>", "<a>", "</a>", 1, "x"},
      {"first occurrence wins", "<a>1</a><a>2</a>", "<a>", "</a>", 1, "1"},
      {"markers in capitals, text in small letters", "<address>Tokyo</address>", "<ADDRESS>", "</Address>", 1,
       "Tokyo"},
      {"fragment keeps its own case", "<X>MiXeD</X>", "<x>", "</x>", 1, "MiXeD"},
      {"start missing", "<a>x</a>", "<b>", "</a>", 1, ""},
      {"end missing after start", "</a><a>x", "<a>", "</a>", 1, ""},
      {"empty start: from the beginning", "abc,def", "", ",", 1, "abc"},
      {"empty end: to the end", "abc,def", ",", "", 1, "def"},
      {"empty fragment", "<a></a>", "<a>", "</a>", 1, ""},
      {"from skips an earlier start", "<a>1</a><a>2</a>", "<a>", "</a>", 2, "2"},
      {"from beyond the text", "<a>1</a>", "<a>", "</a>", 100, ""},
      {"multibyte fragment", "\"lv01Nm\":\"丸の内一丁目\"}", "\"lv01Nm\":\"", "\"}", 1, "丸の内一丁目"},
      {"empty text", "", "<a>", "</a>", 1, ""},
  };
  // Each case's name is added to a failure message, so a mismatch names its row.
  for (const Case& c : cases) EXPECT_EQ(ExtractBetween(c.text, c.start, c.end, c.from), c.expected) << c.name;
}

TEST(SqlTime, FormatsLocalTimeToTheSecond) {
  // The time is built from local fields and converted with mktime, so the expected text holds in
  // any time zone.
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 9;
  local.tm_hour = 7;
  local.tm_min = 5;
  local.tm_sec = 3;
  // A tm_isdst of -1 lets mktime decide whether daylight saving applies.
  local.tm_isdst = -1;
  const auto time =
      std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(999);
  EXPECT_EQ(FormatLocalDateTime(time), "2024-01-09 07:05:03");
  // SqlDateTime wraps the same text in datetime('...') so it can be used directly in a statement.
  EXPECT_EQ(SqlDateTime(time), "datetime('2024-01-09 07:05:03')");
}

}  // namespace
}  // namespace velmora::store
