/*
 * Tests the coordinate reader, which turns one latitude or longitude text into an angle. It folds
 * full-width characters to ASCII, checks that a digit appears near the start, and reads the
 * degree, minute and second numbers with their marks. It also splits decimal degrees into degrees,
 * minutes and seconds and joins them back, and reads a whole axis text as decimal, packed or
 * sexagesimal notation with its hemisphere sign and range check. Every test is a table of rows
 * whose name is streamed into each failure message, so one failing row does not hide the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coords/half_width.h"
#include "coords/latlon_reader.h"

namespace velmora {
namespace {

// Expected value of the "35 41 22.5" texts: 35 + 0.683333 + 0.00625 = 35.6895833…; kTokyoLon is
// the same for "139 41 22.5".
constexpr double kTokyo = 35.0 + 41.0 / 60 + 22.5 / 3600;      // 35°41′22.5″
constexpr double kTokyoLon = 139.0 + 41.0 / 60 + 22.5 / 3600;  // 139°41′22.5″

// From the rows, ToHalfWidth maps the full-width block from "！" to "～" onto "!" to "~", keeping
// letter case, and turns U+3000 into a blank. Everything else is left byte for byte, including
// half-width katakana, marks, characters just past the block and broken UTF-8 sequences.
TEST(HalfWidth, FoldsFullWidthAsciiAndIdeographicSpaceOnly) {
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {"digits and point", "３５．５", "35.5"},
      {"signs", "－＋．", "-+."},
      {"letters keep case", "ＡＢｃ", "ABc"},
      {"first and last of the range", "！～", "!~"},
      {"ideographic space", "35\u300041", "35 41"},
      {"kanji unchanged", "北緯３５度", "北緯35度"},
      {"marks unchanged", "ﾟ°′″", "ﾟ°′″"},
      {"half-width katakana unchanged", "ｱｲ", "ｱｲ"},
      {"outside the range unchanged", "｟￥", "｟￥"},
      {"invalid bytes unchanged", "3\xFF\xE3\x80", "3\xFF\xE3\x80"},
      {"empty", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(ToHalfWidth(row.text), row.expected) << row.name;
}

// From the rows, a text of up to five characters is searched whole, while a longer one has only
// its first four non-blank characters searched. Counting is by character, so each kanji counts
// once, and full-width digits count as digits.
TEST(LatLonReader, DigitProbeLooksAtTheFirstFourCharactersOfLongTexts) {
  EXPECT_TRUE(ProbeHasDigit("35.5"));
  EXPECT_TRUE(ProbeHasDigit("ab35"));          // 4 characters: all probed
  EXPECT_TRUE(ProbeHasDigit("abcd5"));         // 5 characters: all probed
  EXPECT_FALSE(ProbeHasDigit("abcde35"));      // 7 characters: only 4 probed
  EXPECT_TRUE(ProbeHasDigit("北緯35度41分"));  // characters, not bytes
  EXPECT_TRUE(ProbeHasDigit("Ｎ３５度"));
  EXPECT_FALSE(ProbeHasDigit("北緯北緯35"));
  EXPECT_FALSE(ProbeHasDigit(""));
  // Blanks do not count, so padded sexagesimal output passes.
  EXPECT_TRUE(ProbeHasDigit("E   9ﾟ15'00.0000\""));
  EXPECT_TRUE(ProbeHasDigit("東経  9度15分00.0000秒"));
  EXPECT_FALSE(ProbeHasDigit("ab  cd  e5"));
}

// Failing rows expect every dms field to be zero. The empty text is an ok reading of zeros, not an
// error. A fourth number and any value out of range (degrees of 180 or more, minutes or seconds of
// 60 or more, or digits that overflow) give kRejected, while a number that does not parse gives
// kMalformed. A leading minus, including a full-width one, negates only the degrees. In the
// surveying form, the digits after ″ are the seconds' decimals, so "22″500" is 22.5.
TEST(LatLonReader, ReadSexagesimalNumbersAndMarkers) {
  using Status = SexagesimalReading::Status;
  struct Row {
    const char* name;
    const char* text;
    Status status;
    int degrees, minutes;
    double seconds;
    bool leadingMinus;
  };
  const Row rows[] = {
      {"empty", "", Status::kOk, 0, 0, 0, false},
      {"three numbers", "35 41 22.5", Status::kOk, 35, 41, 22.5, false},
      {"degrees only", "35", Status::kOk, 35, 0, 0, false},
      {"no seconds", "35 41", Status::kOk, 35, 41, 0, false},
      {"leading minus negates degrees", "-35 41 22.5", Status::kOk, -35, 41, 22.5, true},
      {"full-width minus", "－３５ ４１ ２２．５", Status::kOk, -35, 41, 22.5, true},
      {"kanji marks", "北緯35度41分22.5秒", Status::kOk, 35, 41, 22.5, false},
      {"surveying form", "35°.41′22″500", Status::kOk, 35, 41, 22.5, false},
      {"surveying form without seconds mark", "35°.41′22", Status::kOk, 35, 41, 22, false},
      {"largest accepted", "179 59 59.999", Status::kOk, 179, 59, 59.999, false},
      {"fourth number", "35 41 22 5", Status::kRejected, 0, 0, 0, false},
      {"degrees 180", "180 0 0", Status::kRejected, 0, 0, 0, false},
      {"minutes 60", "35 60 0", Status::kRejected, 0, 0, 0, false},
      {"seconds 60", "35 0 60", Status::kRejected, 0, 0, 0, false},
      {"endless digits", "99999999999999999999 0 0", Status::kRejected, 0, 0, 0, false},
      {"seconds not a number", "35 41 22-5", Status::kMalformed, 0, 0, 0, false},
      {"seconds only a point", "35 41 .", Status::kOk, 35, 41, 0, false},
  };
  for (const Row& row : rows) {
    const SexagesimalReading r = ReadSexagesimal(row.text);
    EXPECT_EQ(r.status, row.status) << row.name;
    EXPECT_EQ(r.dms.degrees, row.degrees) << row.name;
    EXPECT_EQ(r.dms.minutes, row.minutes) << row.name;
    EXPECT_NEAR(static_cast<double>(r.dms.seconds), row.seconds, 1e-12) << row.name;
    // The rows give no sign flag for failed readings, so the flag is checked only when the reading
    // is ok.
    if (row.status == Status::kOk) {
      EXPECT_EQ(r.leadingMinus, row.leadingMinus) << row.name;
    }
  }
}

// Degrees are truncated toward zero and keep the sign, while minutes and seconds are always
// non-negative. For example, -35.7100183 gives -35, then 0.7100183 × 60 = 42.601098 gives 42
// minutes, then 0.601098 × 60 = 36.06588 seconds. For -0.5 the degrees become 0, so the sign is
// lost from the parts.
TEST(LatLonReader, SplitAndJoinDegrees) {
  struct Row {
    long double value;
    int degrees, minutes;
    double seconds;
  };
  const Row rows[] = {
      {35.5L, 35, 30, 0},
      {-0.5L, 0, 30, 0},
      {-35.7100183L, -35, 42, 36.06588},
      {139.8107335L, 139, 48, 38.6406},
      {0.0L, 0, 0, 0},
      {-180.0L, -180, 0, 0},
  };
  for (const Row& row : rows) {
    const DegreesMinutesSeconds dms = SplitDegrees(row.value);
    EXPECT_EQ(dms.degrees, row.degrees) << static_cast<double>(row.value);
    EXPECT_EQ(dms.minutes, row.minutes) << static_cast<double>(row.value);
    EXPECT_NEAR(static_cast<double>(dms.seconds), row.seconds, 1e-9) << static_cast<double>(row.value);
    EXPECT_GE(dms.seconds, 0);
  }
  // JoinDegrees is the inverse of the split: 35 + 41/60 + 22.5/3600 must equal kTokyo to within
  // 1e-15.
  EXPECT_NEAR(static_cast<double>(JoinDegrees({35, 41, 22.5L})), kTokyo, 1e-15);
}

// Only a plain ASCII number, with an optional sign or exponent, is decimal. Full-width "３５．５" is
// read as sexagesimal with the point as a separator, giving 35°5′. Packed text needs a point:
// latitude is DDMMSS.s and longitude DDDMMSS.s, and without a point "354122" is read as decimal
// and lands out of range. For latitude, any S or 南緯 makes the value negative, even in "35.5S",
// while longitude takes only W or 西経.
TEST(LatLonReader, ReadsEveryNotationOfOneAxis) {
  enum Axis { kLat, kLon };
  const auto D = CoordinateNotation::kDecimal;
  const auto P = CoordinateNotation::kPacked;
  const auto X = CoordinateNotation::kSexagesimal;
  struct Row {
    const char* name;
    Axis axis;
    const char* text;
    bool usable;
    double value;
    CoordinateNotation notation;
  };
  const Row rows[] = {
      {"decimal", kLat, "35.5", true, 35.5, D},
      {"decimal with plus", kLat, "+35.5", true, 35.5, D},
      {"decimal negative", kLat, "-35.5", true, -35.5, D},
      {"decimal exponent", kLat, "1E-5", true, 0.00001, D},
      {"integer", kLon, "139", true, 139, D},
      {"full-width is not decimal", kLat, "３５．５", true, 35 + 5.0 / 60, X},
      {"packed latitude", kLat, "354122.5", true, kTokyo, P},
      {"packed longitude", kLon, "1394122.5", true, kTokyoLon, P},
      {"signed packed latitude", kLat, "-354122.5", true, -kTokyo, P},
      {"signed packed longitude", kLon, "-1394122.5", true, -kTokyoLon, P},
      {"packed without point is decimal", kLat, "354122", false, 354122, D},
      {"western marks", kLat, "N35ﾟ41'22.5\"", true, kTokyo, X},
      {"primes and suffix", kLat, "35°41′22.5″N", true, kTokyo, X},
      {"kanji", kLat, "北緯35度41分22.5秒", true, kTokyo, X},
      {"blanks", kLat, "35 41 22.5", true, kTokyo, X},
      {"full-width text", kLat, "Ｎ３５°４１′２２．５″", true, kTokyo, X},
      {"south prefix", kLat, "S35 41 22.5", true, -kTokyo, X},
      {"south suffix lower case", kLat, "35 41 22.5 s", true, -kTokyo, X},
      {"south kanji", kLat, "南緯35度41分22.5秒", true, -kTokyo, X},
      {"leading minus", kLat, "-35 41 22.5", true, -kTokyo, X},
      {"full-width leading minus", kLat, "－３５ ４１ ２２．５", true, -kTokyo, X},
      {"any s makes it southern", kLat, "35.5S", true, -(35 + 5.0 / 60), X},
      {"west kanji", kLon, "西経139度41分22.5秒", true, -kTokyoLon, X},
      {"west suffix", kLon, "139 41 22.5 W", true, -kTokyoLon, X},
      {"s does not mark a longitude", kLon, "139 41 22.5 s", true, kTokyoLon, X},
      {"surveying form", kLat, "35°.41′22″500", true, kTokyo, X},
      {"padded decimal output", kLat, "         35.50000000", true, 35.5, D},
      {"ideographic blanks", kLat, "\u300035.5\u3000", true, 35.5, D},
      {"trailing blank after mark", kLat, "33°52'42.9\"N ", true, 33 + 52.0 / 60 + 42.9 / 3600, X},
      {"latitude 90", kLat, "90", true, 90, D},
      {"latitude -90", kLat, "-90", true, -90, D},
      {"longitude 180", kLon, "-180", true, -180, D},
      {"sexagesimal longitude near 180", kLon, "179 59 59.9", true, 179 + 59.0 / 60 + 59.9 / 3600, X},
      {"latitude beyond 90", kLat, "90.0000001", false, 90.0000001, D},
      {"longitude beyond 180", kLon, "180.5", false, 180.5, D},
      {"sexagesimal latitude beyond 90", kLat, "135 5", false, 135 + 5.0 / 60, X},
      {"fourth number", kLat, "35 41 22 5", false, 0, X},
      {"minutes 60", kLat, "35 60 00", false, 0, X},
      {"seconds 60", kLon, "134°24'60.0\"E", false, 0, X},
      {"seconds not a number", kLat, "35 41 22-5", false, 0, X},
      {"no digit in probe", kLat, "abcde35", false, 0, D},
      {"no digit", kLat, "abc", false, 0, D},
      {"empty", kLat, "", false, 0, D},
      {"blanks only", kLat, "   ", false, 0, D},
      {"padded style 0 longitude", kLon, "W   9ﾟ15'00.0000\"", true, -9.25, X},
      {"padded kanji longitude", kLon, "東経  9度15分00.0000秒", true, 9.25, X},
  };
  for (const Row& row : rows) {
    // Each row picks its reader by axis, so an S on a longitude is ignored rather than read as
    // south.
    const AxisReading r = row.axis == kLat ? ReadLatitude(row.text) : ReadLongitude(row.text);
    EXPECT_EQ(r.usable, row.usable) << row.name;
    // A rejected text still tells which reading refused it and what it read.
    EXPECT_EQ(r.notation, row.notation) << row.name;
    // A value out of range keeps the number that was read (for example 180.5), while a text that
    // cannot be read at all reports 0.
    EXPECT_NEAR(static_cast<double>(r.value), row.value, 1e-12) << row.name;
    if (row.usable) {
      // dms() gives the magnitude of a usable reading; the sign is carried only by value, as the
      // south and west rows show.
      EXPECT_GE(r.dms().degrees, 0) << row.name;
    }
  }
}

// Folding happens before any reading, so a full-width digit, minus or blank anywhere in the text
// reads the same as its ASCII twin. The half-width ﾟ mark reads the same as a blank.
TEST(LatLonReader, FullWidthFormsAnywhereReadAsTheirAsciiEquivalents) {
  struct Row {
    const char* name;
    const char* text;
    const char* ascii;
  };
  const Row rows[] = {
      {"ideographic spaces between numbers",
       "35\u3000"
       "41\u3000"
       "22.5",
       "35 41 22.5"},
      {"full-width minutes", "35 \uFF14\uFF11 22.5", "35 41 22.5"},
      {"full-width seconds after half-width marks",
       "35\uFF9F"
       "41'\uFF12\uFF12.5\"",
       "35\uFF9F"
       "41'22.5\""},
      {"half-width katakana only",
       "35\uFF9F"
       "41'22.5\"",
       "35 41 22.5"},
      {"kanji with full-width minus",
       "\uFF0D"
       "35\u5EA6"
       "41\u5206"
       "22.5\u79D2",
       "-35 41 22.5"},
  };
  for (const Row& row : rows) {
    const AxisReading folded = ReadLatitude(row.text);
    const AxisReading ascii = ReadLatitude(row.ascii);
    ASSERT_TRUE(folded.usable) << row.name;
    // Exact equality is expected, not a tolerance, since both texts must reach the same digits
    // after folding.
    EXPECT_EQ(folded.value, ascii.value) << row.name;
    EXPECT_EQ(folded.notation, CoordinateNotation::kSexagesimal) << row.name;
  }
}

}  // namespace
}  // namespace velmora
