/*
 * Checks the text conversions for numbers: picture formats with sections, the 15-digit general
 * form, positional format strings with their FormatError cases, fixed and integer helpers, and the
 * readers ParseDecimal, ParseInteger, ReadDecimalDigits and TrimBlanks. Table tests pin exact
 * texts, and seeded random loops tie formatters and readers together, comparing ParseDecimal with
 * std::from_chars and ReadDecimalDigits with ParseDecimal. A last test runs both directions under
 * a decimal-comma locale.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <random>
#include <string>

#include "common/number_format.h"

namespace velmora {
namespace {

// Rounding works from the decimal value, so 2.675L and 1.005L, which are not exact in binary,
// still round up, and ties go away from zero (-0.125 gives -0.13). In a picture 0 forces a digit
// and # drops it, so .5 has no leading zero unless the whole result is zero; 59.99996 carries to
// 60.0000, and integer digits are never cut to fit.
TEST(NumberFormat, PicturesRoundHalfAwayFromZeroOnTheDecimalValue) {
  struct Row {
    const char* name;
    long double value;
    const char* picture;
    const char* expected;
  };
  const Row rows[] = {
      {"binary below half still rounds up", 0.125L, "0.00", "0.13"},
      {"2.675 is a tie in decimal", 2.675L, "0.00", "2.68"},
      {"1.005 is a tie in decimal", 1.005L, "0.00", "1.01"},
      {"negative half away from zero", -0.125L, "0.00", "-0.13"},
      {"rounded zero loses its sign", -0.001L, "0.00", "0.00"},
      {"seconds picture", 5.25L, "00.0000", "05.2500"},
      {"seconds picture no carry", 59.99996L, "00.0000", "60.0000"},
      {"seconds picture without decimals", 7.5L, "00", "08"},
      {"optional digits drop zeros", 35.5L, "#.########", "35.5"},
      {"no leading zero below one", 0.5L, "#.########", ".5"},
      {"negative below one", -0.5L, "#.##", "-.5"},
      {"exact zero prints 0", 0.0L, "#.########", "0"},
      {"rounds to zero prints 0", 0.000000001L, "#.########", "0"},
      {"trailing point dropped", 35.5L, "#.", "36"},
      {"eight decimals", 35.710018349L, "#.########", "35.71001835"},
      {"thousands", 1234567.891L, "#,##0.000", "1,234,567.891"},
      {"thousands negative", -1234.5L, "#,##0.000", "-1,234.500"},
      {"thousands of zero", 0.0L, "#,##0.000", "0.000"},
      {"min integer digit", 0.25L, "###0.######", "0.25"},
      {"six decimals", 12.3456789L, "###0.######", "12.345679"},
      {"integer digits never cut", 123456.5L, "#####.####", "123456.5"},
      {"four decimals", 12345.67891L, "#####.####", "12345.6789"},
      {"quoted literal", 3.0L, "'No.'0", "No.3"},
      {"plain literal after digits", 3.0L, "0 m", "3 m"},
      {"carry through nines", 9.9996L, "0.000", "10.000"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FormatPicture(row.value, row.picture), row.expected) << row.name;
  }
}

TEST(NumberFormat, PictureSectionsForNegativeAndZero) {
  const char* picture = "0.00;(0.00);zero";
  EXPECT_EQ(FormatPicture(5.0L, picture), "5.00");
  EXPECT_EQ(FormatPicture(-5.0L, picture), "(5.00)");
  EXPECT_EQ(FormatPicture(0.0L, picture), "zero");
  EXPECT_EQ(FormatPicture(0.001L, picture), "zero");
  EXPECT_EQ(FormatPicture(-5.0L, "0.00;"), "-5.00");  // empty section falls back
}

// Up to 15 significant digits are kept and trailing zeros dropped; fixed notation runs from 1E-4
// up to 15 integer digits, and beyond that E form with no plus sign or padding is used.
// 1234567890123456 has 16 digits, so it rounds to 1.23456789012346E15.
TEST(NumberFormat, GeneralFormUpToFifteenSignificantDigits) {
  struct Row {
    const char* name;
    long double value;
    const char* expected;
  };
  const Row rows[] = {
      {"sample latitude", 35.7100183L, "35.7100183"},
      {"double 0.1", 0.1, "0.1"},
      {"one third", 1.0L / 3, "0.333333333333333"},
      {"two thirds rounds", 2.0L / 3, "0.666666666666667"},
      {"sexagesimal value", 35.0L + 41.0L / 60 + 22.5L / 3600, "35.6895833333333"},
      {"negative", -35.5L, "-35.5"},
      {"integer", 100.0L, "100"},
      {"negative zero", -0.0L, "0"},
      {"smallest fixed", 0.0001L, "0.0001"},
      {"fixed below one", 0.00012345L, "0.00012345"},
      {"exponent below 1e-4", 0.00001L, "1E-5"},
      {"exponent with fraction", -0.000015L, "-1.5E-5"},
      {"fifteen integer digits", 123456789012345.0L, "123456789012345"},
      {"sixteen integer digits", 1e15L, "1E15"},
      {"exponent rounds to 15", 1234567890123456.0L, "1.23456789012346E15"},
      {"large", 1.5e20L, "1.5E20"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FormatGeneral(row.value), row.expected) << row.name;
  }
  EXPECT_EQ(FormatGeneral(std::nanl("")), "NAN");
  EXPECT_EQ(FormatGeneral(-INFINITY), "-INF");
}

// Arguments go by position: %1: picks the second, and a following plain % continues from there, so
// %1:d %d over {1, 2, 3} gives 2 3. Precision on d is a minimum digit count padded after the sign,
// * takes width or precision from the next argument, hex is upper case, %f defaults to two
// decimals, and %e counts significant digits with a signed three-digit exponent.
TEST(NumberFormat, PositionalFormatStrings) {
  struct Row {
    const char* name;
    std::string actual;
    const char* expected;
  };
  const Row rows[] = {
      {"width 2 blanks", FormatText("%0:2d", {5}), " 5"},
      {"width 3 blanks", FormatText("%0:3d", {35}), " 35"},
      {"two digits zero padded", FormatText("%1:.2d", {0, 5}), "05"},
      {"zero padding after minus", FormatText("%0:.2d", {-5}), "-05"},
      {"three digits", FormatText("%0:.3d", {7}), "007"},
      {"wider than precision", FormatText("%0:.2d", {139}), "139"},
      {"star width and precision", FormatText("%*.*f", {8, 3, 3.14159}), "   3.142"},
      {"fifteen decimals", FormatText("%.15f", {0.1L}), "0.100000000000000"},
      {"zero fill field", FormatText("%20.8f", {35.5L}), "         35.50000000"},
      {"half away from zero", FormatText("%.2f", {0.125}), "0.13"},
      {"hex colour upper case", FormatText("#%.2x%.2x%.2x", {0, 0, 255}), "#0000FF"},
      {"hex", FormatText("%x", {48879}), "BEEF"},
      {"left aligned", FormatText("%-5d|", {3}), "3    |"},
      {"percent", FormatText("100%%", {}), "100%"},
      {"text", FormatText("%s=%5s", {"a", "bc"}), "a=   bc"},
      {"text precision", FormatText("%.2s", {"abcdef"}), "ab"},
      {"index repeats", FormatText("%0:s-%0:s", {"a"}), "a-a"},
      {"next after index", FormatText("%1:d %d", {1, 2, 3}), "2 3"},
      {"thousands", FormatText("%n", {1234567.891}), "1,234,567.89"},
      {"scientific", FormatText("%.6e", {1234.5}), "1.23450E+003"},
      {"general", FormatText("%g", {0.00001}), "1E-5"},
      {"integer as float", FormatText("%.1f", {2}), "2.0"},
      {"default decimals", FormatText("%f", {1.005L}), "1.01"},
      {"precision label", FormatText("南北 ± %*.*f m", {12, 10, 0.00110953631L}), "南北 ± 0.0011095363 m"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.actual, row.expected) << row.name;
  }
}

// Each row breaks one rule: a float for d, too few arguments, an unknown conversion, an index past
// the end, a number for s or text for f, and a lone trailing %.
TEST(NumberFormat, FormatStringsThatDoNotFitTheirArgumentsThrow) {
  EXPECT_THROW(FormatText("%d", {1.5}), FormatError);
  EXPECT_THROW(FormatText("%d", {}), FormatError);
  EXPECT_THROW(FormatText("%q", {1}), FormatError);
  EXPECT_THROW(FormatText("%5:d", {1}), FormatError);
  EXPECT_THROW(FormatText("%s", {1}), FormatError);
  EXPECT_THROW(FormatText("%f", {"x"}), FormatError);
  EXPECT_THROW(FormatText("abc%", {1}), FormatError);
}

// FormatFixed rounds half away from zero and clamps decimals to 18. It converts through 18
// significant digits, so 123456789.123456789 is zero-filled past them, and 1e-30 gives zeros with
// no sign. FormatFixedWidth pads but never cuts, and FormatInteger(-7, 5, 3) pads to three digits
// after the sign and five columns in all.
TEST(NumberFormat, FixedAndIntegerHelpers) {
  EXPECT_EQ(FormatFixed(35.5L, 0), "36");
  EXPECT_EQ(FormatFixed(-0.5L, 0), "-1");
  EXPECT_EQ(FormatFixed(0.0L, 3), "0.000");
  EXPECT_EQ(FormatFixed(1e-30L, 18), "0.000000000000000000");
  EXPECT_EQ(FormatFixed(123456789.123456789L, 18), "123456789.123456789000000000");
  EXPECT_EQ(FormatFixed(0.5L, 40), "0.500000000000000000");  // decimals clamped to 18
  EXPECT_EQ(FormatFixedWidth(-1.25L, 8, 1), "    -1.3");
  EXPECT_EQ(FormatFixedWidth(12345.5L, 3, 1), "12345.5");
  EXPECT_EQ(FormatInteger(-7, 5, 3), " -007");
  EXPECT_EQ(FormatInteger(-9223372036854775807LL - 1), "-9223372036854775808");
}

// Accepted texts have an optional sign, at least one digit with at most one point, and an optional
// exponent that has digits. Blanks, commas, full-width digits, inf, nan, hex, doubled signs and an
// exponent out of range all fail.
TEST(NumberFormat, ParseDecimalAcceptsPlainNumbersOnly) {
  struct Row {
    const char* text;
    bool ok;
    long double value;
  };
  const Row rows[] = {
      {"35.5", true, 35.5L},    {"+35.5", true, 35.5L},
      {"-35.5", true, -35.5L},  {".5", true, 0.5L},
      {"35.", true, 35.0L},     {"1e5", true, 1e5L},
      {"1E-5", true, 1e-5L},    {"-1.5e+3", true, -1500.0L},
      {"0035.50", true, 35.5L}, {"-0", true, 0.0L},
      {"", false, 0},           {".", false, 0},
      {"+", false, 0},          {"1e", false, 0},
      {"1e+", false, 0},        {" 35", false, 0},
      {"35 ", false, 0},        {"35,5", false, 0},
      {"３５", false, 0},       {"inf", false, 0},
      {"nan", false, 0},        {"0x10", false, 0},
      {"1e99999", false, 0},    {"+-1", false, 0},
      {"1.2.3", false, 0},      {"354122", true, 354122.0L},
  };
  for (const Row& row : rows) {
    const auto parsed = ParseDecimal(row.text);
    ASSERT_EQ(parsed.has_value(), row.ok) << row.text;
    if (row.ok) {
      EXPECT_EQ(*parsed, row.value) << row.text;
    }
  }
}

TEST(NumberFormat, ParseDecimalIsCorrectlyRounded) {
  // Short decimals take a fast path; they must agree with the library reader.
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
  for (int i = 0; i < 20000; ++i) {
    // i % 19 walks decimals 0 to 18, the whole range FormatFixed keeps.
    const std::string text = FormatFixed(coordinate(random), i % 19);
    long double reference = 0;
    // std::from_chars reads without regard to locale and rounds to nearest, which makes it the
    // reference.
    std::from_chars(text.data(), text.data() + text.size(), reference);
    const auto parsed = ParseDecimal(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    ASSERT_EQ(*parsed, reference) << text;
  }
  const auto longText = ParseDecimal("35.689583333333333333333333333");
  ASSERT_TRUE(longText.has_value());
  EXPECT_NEAR(static_cast<double>(*longText), 35.6895833333333333, 1e-14);
}

TEST(NumberFormat, FixedOutputReadsBackWithinHalfAUnitOfTheLastDecimal) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
  for (int i = 0; i < 20000; ++i) {
    const long double value = coordinate(random);
    const int decimals = i % 16;
    const auto back = ParseDecimal(FormatFixed(value, decimals));
    ASSERT_TRUE(back.has_value());
    // Half a unit of the last decimal, plus the 18-digit conversion before it.
    ASSERT_LE(std::fabs(*back - value), 0.5L * std::pow(10.0L, -decimals) + 2e-15L)
        << static_cast<double>(value);
  }
}

// Texts formatted from their decimal digits must equal texts formatted from
// the value those digits read as; the coordinate code relies on it.
TEST(NumberFormat, DecimalDigitsAgreeWithTheValueTheyStandFor) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
  for (int i = 0; i < 20000; ++i) {
    // Scaling by 10^(i % 9 - 6) spreads values over eight powers of ten, so both the fixed and the
    // exponent general forms are reached.
    const std::string text = FormatFixed(coordinate(random) * std::pow(10.0, i % 9 - 6), i % 16);
    const auto digits = ReadDecimalDigits(text);
    ASSERT_TRUE(digits.has_value()) << text;
    const long double value = *ParseDecimal(text);
    ASSERT_EQ(ValueOf(*digits), value) << text;
    if (digits->count <= 15) {  // more digits round in decimal, not from the binary value
      ASSERT_EQ(FormatGeneral(*digits), FormatGeneral(value)) << text;
    }
    ASSERT_EQ(FormatFixed(*digits, i % 19), FormatFixed(value, i % 19)) << text;
  }
  struct Row {
    const char* text;
    bool ok;
    const char* general;
  };
  // ReadDecimalDigits keeps at most 18 significant digits and does not count leading or trailing
  // zeros: 19 digits fail, but 1234567890123456780 and the 18 digits inside
  // -0.00123456789012345678000 pass. An exponent is allowed, while a bare point, two points or a
  // trailing blank fail.
  const Row rows[] = {
      {"+0035.5000", true, "35.5"},
      {"-0.00012", true, "-0.00012"},
      {".5e1", true, "5"},
      {"1E-5", true, "1E-5"},
      {"-0", true, "0"},
      {"1234567890123456789", false, ""},
      {"1234567890123456780", true, "1.23456789012346E18"},
      {"0.1234567890123456789", false, ""},
      {"-0.00123456789012345678000", true, "-0.00123456789012346"},
      {"000.000", true, "0"},
      {"12.", true, "12"},
      {".", false, ""},
      {"1.2.3", false, ""},
      {"35.5 ", false, ""},
      {"", false, ""},
  };
  for (const Row& row : rows) {
    const auto digits = ReadDecimalDigits(row.text);
    ASSERT_EQ(digits.has_value(), row.ok) << row.text;
    if (row.ok) {
      EXPECT_EQ(FormatGeneral(*digits), row.general) << row.text;
    }
  }
}

// Every count of digits up to the 18 kept, wherever the point stands, reads
// as the value the general reader gives the text.
TEST(NumberFormat, DecimalDigitsOfEveryLengthReadAsTheirValue) {
  std::mt19937_64 random(18);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 40000; ++i) {
    // count runs 1 to 18, and i / 18 % (count + 1) moves the point from before the first digit to
    // after the last; every third text is negative.
    const int count = 1 + i % 18;
    std::string text;
    for (int k = 0; k < count; ++k) text.push_back(static_cast<char>('0' + digit(random)));
    text.insert(static_cast<std::size_t>(i / 18 % (count + 1)), ".");
    if (i % 3 == 0) text.insert(0, "-");
    const auto digits = ReadDecimalDigits(text);
    ASSERT_TRUE(digits.has_value()) << text;
    ASSERT_EQ(ValueOf(*digits), *ParseDecimal(text)) << text;
  }
}

// Only a sign and digits are accepted; a point, an empty text, two signs or a value past the
// integer range give no value.
TEST(NumberFormat, ParseInteger) {
  EXPECT_EQ(ParseInteger("42"), 42);
  EXPECT_EQ(ParseInteger("+42"), 42);
  EXPECT_EQ(ParseInteger("-42"), -42);
  EXPECT_FALSE(ParseInteger("4.2"));
  EXPECT_FALSE(ParseInteger(""));
  EXPECT_FALSE(ParseInteger("+-4"));
  EXPECT_FALSE(ParseInteger("99999999999999999999"));
}

// Blanks go from both ends only, the three-byte sequence counts as a blank, and an all-blank text
// becomes empty.
TEST(NumberFormat, TrimBlanksRemovesAsciiAndIdeographicBlanks) {
  EXPECT_EQ(TrimBlanks("  35.5\t"), "35.5");
  EXPECT_EQ(TrimBlanks("\xE3\x80\x80"
                       "35.5"
                       "\xE3\x80\x80 "),
            "35.5");
  EXPECT_EQ(TrimBlanks("35 41"), "35 41");
  EXPECT_EQ(TrimBlanks("   "), "");
}

TEST(NumberFormat, UserLocaleNeverChangesTheDecimalPoint) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The name is copied at once, since the next setlocale call may overwrite the buffer it points
  // to.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const std::string fixed = FormatFixed(1.5L, 1);
  const auto parsed = ParseDecimal("1234567890.1234567890123");
  // The locale is restored before any check, so a failing assertion cannot leave it changed for
  // later tests.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(fixed, "1.5");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_NEAR(static_cast<double>(*parsed), 1234567890.1234567, 1e-6);
}

}  // namespace
}  // namespace velmora
