/*
 * Tests the conversion of a latitude and longitude text pair into every output notation, and the
 * narrower commands built on the same reading. One ConvertLatLonText call fills slots in
 * latitude/longitude pairs: 0 and 1 hold general decimals, 2 to 11 the five sexagesimal styles
 * (marks before, marks after, kanji, packed, surveying), and 12 and 13 the default style. The
 * display settings set the second decimals, the decimal digits, zero fill and the chosen styles.
 * Seeded random loops check that every written text reads back within its printed precision, and
 * that the overloads writing into reused strings match the full set. A shared CSV table is read
 * when present and skipped otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "support/expected_table.h"

namespace velmora {
namespace {

using Slots = std::array<const char*, LatLonTextSet::kSlotCount>;

// The ok flag is asserted first, so a refused pair ends the row before any slot is compared; each
// mismatch names its slot index.
void ExpectSlots(const LatLonConversion& conversion, const Slots& expected, const std::string& name) {
  ASSERT_TRUE(conversion.ok) << name;
  for (int slot = 0; slot < LatLonTextSet::kSlotCount; ++slot) {
    EXPECT_EQ(conversion.texts[slot], expected[slot]) << name << ", slot " << slot;
  }
}

// The general slots keep the input digits when decimal ("35.7100183") and otherwise give 15
// significant digits. Prefix styles pad the degrees with blanks to two places for latitude and
// three for longitude, and the packed and surveying forms pad with zeros. In the carry row,
// 59.99996 seconds rounds to 60.0000 at four decimals, which raises the minutes to 60 and then the
// degrees to 36. The default slot rounds 179.999999997222 to eight decimals, strips the zeros and
// leaves "180".
TEST(LatLonText, AllSlotsOfOnePair) {
  struct Row {
    const char* name;
    const char* lat;
    const char* lon;
    Slots slots;
  };
  const Row rows[] = {
      {"sample point",
       "35.7100183",
       "139.8107335",
       {"35.7100183", "139.8107335", "N 35ﾟ42'36.0659\"", "E 139ﾟ48'38.6406\"", "35ﾟ42'36.0659\" N",
        "139ﾟ48'38.6406\"E", "北緯35度42分36.0659秒", "東経139度48分38.6406秒", "354236.0659", "1394838.6406",
        "35°.42′36″0659", "139°.48′38″6406", "35.7100183", "139.8107335"}},
      {"southern and western keep their sign in packed and surveying forms",
       "-35.7100183",
       "-139.8107335",
       {"-35.7100183", "-139.8107335", "S 35ﾟ42'36.0659\"", "W 139ﾟ48'38.6406\"", "35ﾟ42'36.0659\" S",
        "139ﾟ48'38.6406\" W", "南緯35度42分36.0659秒", "西経139度48分38.6406秒", "-354236.0659",
        "-1394838.6406", "-35°.42′36″0659", "-139°.48′38″6406", "-35.7100183", "-139.8107335"}},
      {"sign from hemisphere marks",
       "南緯35度41分22.5秒",
       "139 41 22.5 W",
       {"-35.6895833333333", "-139.689583333333", "S 35ﾟ41'22.5000\"", "W 139ﾟ41'22.5000\"",
        "35ﾟ41'22.5000\" S", "139ﾟ41'22.5000\" W", "南緯35度41分22.5000秒", "西経139度41分22.5000秒",
        "-354122.5000", "-1394122.5000", "-35°.41′22″5000", "-139°.41′22″5000", "-35.68958333",
        "-139.68958333"}},
      {"small degrees are padded",
       "5.5",
       "9.25",
       {"5.5", "9.25", "N  5ﾟ30'00.0000\"", "E   9ﾟ15'00.0000\"", " 5ﾟ30'00.0000\" N", "  9ﾟ15'00.0000\"E",
        "北緯 5度30分00.0000秒", "東経  9度15分00.0000秒", "053000.0000", "0091500.0000", "05°.30′00″0000",
        "009°.15′00″0000", "5.5", "9.25"}},
      {"below one degree south and west",
       "-0.5",
       "-0.5",
       {"-0.5", "-0.5", "S  0ﾟ30'00.0000\"", "W   0ﾟ30'00.0000\"", " 0ﾟ30'00.0000\" S", "  0ﾟ30'00.0000\" W",
        "南緯 0度30分00.0000秒", "西経  0度30分00.0000秒", "-003000.0000", "-0003000.0000", "-00°.30′00″0000",
        "-000°.30′00″0000", "-.5", "-.5"}},
      {"zero",
       "0",
       "0",
       {"0", "0", "N  0ﾟ00'00.0000\"", "E   0ﾟ00'00.0000\"", " 0ﾟ00'00.0000\" N", "  0ﾟ00'00.0000\"E",
        "北緯 0度00分00.0000秒", "東経  0度00分00.0000秒", "000000.0000", "0000000.0000", "00°.00′00″0000",
        "000°.00′00″0000", "0", "0"}},
      {"seconds that round to 60 carry into minutes and degrees",
       "35 59 59.99996",
       "179 59 59.99999",
       {"35.9999999888889", "179.999999997222", "N 36ﾟ00'00.0000\"", "E 180ﾟ00'00.0000\"",
        "36ﾟ00'00.0000\" N", "180ﾟ00'00.0000\"E", "北緯36度00分00.0000秒", "東経180度00分00.0000秒",
        "360000.0000", "1800000.0000", "36°.00′00″0000", "180°.00′00″0000", "35.99999999", "180"}},
  };
  // The rows show the defaults: four second decimals and eight decimal digits.
  const DisplayFormatSettings defaults;
  for (const Row& row : rows) ExpectSlots(ConvertLatLonText(row.lat, row.lon, defaults), row.slots, row.name);
}

// With no second decimals the seconds lose their point in every style, so packed latitude becomes
// "354236", a text with no point that would read back as decimal.
TEST(LatLonText, SecondDecimalsShapeEverySexagesimalStyle) {
  DisplayFormatSettings settings;
  settings.secondDigits = 0;
  const LatLonConversion none = ConvertLatLonText("35.7100183", "139.8107335", settings);
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.texts[2], "N 35ﾟ42'36\"");
  EXPECT_EQ(none.texts[6], "北緯35度42分36秒");
  EXPECT_EQ(none.texts[8], "354236");
  EXPECT_EQ(none.texts[10], "35°.42′36″");
  EXPECT_EQ(none.texts[11], "139°.48′39″");  // 38.64 rounds up

  settings.secondDigits = 2;
  settings.sexagesimalStyle = SexagesimalStyle::Kanji;
  // LatLonTo60Text gives only the pair in the chosen sexagesimal style, here kanji, rounding
  // 36.06588 to 36.07.
  const LatLonTextPair two = LatLonTo60Text("35.7100183", "139.8107335", settings);
  ASSERT_TRUE(two.ok);
  EXPECT_EQ(two.latitude, "北緯35度42分36.07秒");
  EXPECT_EQ(two.longitude, "東経139度48分38.64秒");

  settings.secondDigits = 4;
  // 59.99996 rounds to 60.0000, so the carry gives 42 minutes and 00.0000 seconds.
  const LatLonTextPair carry = LatLonTo60Text("35 41 59.99996", "139", settings);
  EXPECT_EQ(carry.latitude, "北緯35度42分00.0000秒");
}

// Style index 0 writes decimal degrees in slots 12 and 13, and index 1 writes the sexagesimal
// style chosen by the second index (2 kanji, 4 surveying). With zero fill the number has exactly
// `digits` decimals and is right-aligned in 20 characters. Without it, trailing zeros, a bare
// point and the zero before the point are dropped, and a value that rounds to zero stays "0". With
// no decimals 35.5 becomes 36.
TEST(LatLonText, DefaultStyleSlots) {
  struct Row {
    const char* name;
    int style;
    int sexagesimalStyle;
    int digits;
    bool zeroFill;
    const char* lat;
    const char* lon;
    const char* slot12;
    const char* slot13;
  };
  const Row rows[] = {
      {"zero fill in 20 characters", 0, 0, 8, true, "35.5", "139.5", "         35.50000000",
       "        139.50000000"},
      {"zero fill negative", 0, 0, 3, true, "-35.12345", "0", "             -35.123", "               0.000"},
      {"optional decimals", 0, 0, 2, false, "35.7100183", "139.8107335", "35.71", "139.81"},
      {"no zero before the point", 0, 0, 8, false, "0.5", "-0.25", ".5", "-.25"},
      {"zero stays 0", 0, 0, 8, false, "0.000000001", "0", "0", "0"},
      {"no decimals", 0, 0, 0, false, "35.5", "139.4", "36", "139"},
      {"sexagesimal style 2", 1, 2, 8, false, "35.7100183", "139.8107335", "北緯35度42分36.0659秒",
       "東経139度48分38.6406秒"},
      {"sexagesimal style 4", 1, 4, 8, true, "35.7100183", "139.8107335", "35°.42′36″0659",
       "139°.48′38″6406"},
  };
  for (const Row& row : rows) {
    DisplayFormatSettings settings;
    settings.latLonStyle = LatLonStyleFromIndex(row.style);
    settings.sexagesimalStyle = SexagesimalStyleFromIndex(row.sexagesimalStyle);
    settings.decimalDigits = row.digits;
    settings.zeroFill = row.zeroFill;
    const LatLonConversion conversion = ConvertLatLonText(row.lat, row.lon, settings);
    ASSERT_TRUE(conversion.ok) << row.name;
    EXPECT_EQ(conversion.texts[12], row.slot12) << row.name;
    EXPECT_EQ(conversion.texts[13], row.slot13) << row.name;
  }
}

// For random latitudes with 0 to 11 typed decimals and 0 to 18 output digits, the unpadded default
// slot must match a picture of "#." plus one "#" per digit (two digits give "#.##"). The picture
// is applied to the value of slot 0, not to the raw input.
TEST(LatLonText, DefaultDecimalSlotMatchesTheOptionalDigitPicture) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> lat(-90, 90);
  DisplayFormatSettings settings;
  for (int i = 0; i < 3000; ++i) {
    settings.decimalDigits = i % 19;
    const std::string text = FormatFixed(lat(random), i % 12);
    const LatLonConversion conversion = ConvertLatLonText(text, "0", settings);
    ASSERT_TRUE(conversion.ok) << text;
    const std::string picture = "#." + std::string(settings.decimalDigits, '#');
    ASSERT_EQ(conversion.texts[12], FormatPicture(*ParseDecimal(conversion.texts[0]), picture)) << text;
  }
}

// Any refusal, whether empty, out of range, unreadable or a packed text without a point, must
// clear every slot and make all five commands report not ok.
TEST(LatLonText, RejectedPairsLeaveEverySlotEmpty) {
  struct Row {
    const char* name;
    const char* lat;
    const char* lon;
  };
  const Row rows[] = {
      {"empty latitude", "", "139.5"},
      {"empty longitude", "35.5", ""},
      {"latitude beyond 90", "91", "139"},
      {"longitude beyond 180", "35", "-180.5"},
      {"fourth number", "35 41 22 5", "139"},
      {"rejected seconds", "35", "134°24'60.0\"E"},
      {"seconds not a number", "35 41 22-5", "139"},
      {"packed without point", "354122", "139"},
      {"no digit", "north", "east"},
  };
  const DisplayFormatSettings settings;
  for (const Row& row : rows) {
    const LatLonConversion conversion = ConvertLatLonText(row.lat, row.lon, settings);
    EXPECT_FALSE(conversion.ok) << row.name;
    for (const std::string& slot : conversion.texts.slots) EXPECT_TRUE(slot.empty()) << row.name;
    const LatLonTextPair check = CheckLatLon(row.lat, row.lon, settings);
    EXPECT_FALSE(check.ok) << row.name;
    EXPECT_TRUE(check.latitude.empty() && check.longitude.empty()) << row.name;
    EXPECT_FALSE(LatLonTo60Text(row.lat, row.lon, settings).ok) << row.name;
    EXPECT_FALSE(PairToDecimalText(row.lat, row.lon, settings).ok) << row.name;
    EXPECT_FALSE(FormatLatLonDefault(row.lat, row.lon, settings).ok) << row.name;
  }
}

// Kanji and packed input both come back as general decimal degrees with 15 significant digits.
TEST(LatLonText, CheckLatLonGivesDecimalDegrees) {
  const DisplayFormatSettings settings;
  const LatLonTextPair pair = CheckLatLon("北緯35度41分22.5秒", "1394122.5", settings);
  ASSERT_TRUE(pair.ok);
  EXPECT_EQ(pair.latitude, "35.6895833333333");
  EXPECT_EQ(pair.longitude, "139.689583333333");
}

// PairToDecimalText writes fixed decimals right-aligned in a width of 20 whatever the zero fill
// setting. Twenty is only a minimum: with 18 decimals the latitude text takes 21 characters.
TEST(LatLonText, PairToDecimalTextAlwaysPassesTheValidityTest) {
  DisplayFormatSettings settings;
  settings.zeroFill = false;  // the command ignores zero fill
  struct Row {
    const char* name;
    int digits;
    const char* lat;
    const char* lon;
    const char* expectedLat;
    const char* expectedLon;
  };
  const Row rows[] = {
      {"sexagesimal", 8, "35°41′22.5″", "139°41′22.5″E", "         35.68958333", "        139.68958333"},
      {"decimal reformatted", 3, "35.5", "-139.12345", "              35.500", "            -139.123"},
      {"packed converted", 4, "354122.5", "1394122.5", "             35.6896", "            139.6896"},
      {"decimal keeps its full value", 18, "35.123456789012345678", "0", "35.123456789012345700",
       "0.000000000000000000"},
  };
  for (const Row& row : rows) {
    settings.decimalDigits = row.digits;
    const LatLonTextPair pair = PairToDecimalText(row.lat, row.lon, settings);
    ASSERT_TRUE(pair.ok) << row.name;
    EXPECT_EQ(pair.latitude, row.expectedLat) << row.name;
    EXPECT_EQ(pair.longitude, row.expectedLon) << row.name;
  }
}

// The decimal format is "%20." followed by decimalDigits and "f", and the XYZ format is "%."
// followed by xyzDigits and "f". With no decimals 35.5 prints as 36 after 18 blanks.
TEST(LatLonText, FormatStringsOfTheSettings) {
  DisplayFormatSettings settings;
  EXPECT_EQ(DecimalLatLonFormat(settings), "%20.8f");
  EXPECT_EQ(XyzFormat(settings), "%.4f");
  settings.decimalDigits = 18;
  settings.xyzDigits = 12;
  EXPECT_EQ(DecimalLatLonFormat(settings), "%20.18f");
  EXPECT_EQ(XyzFormat(settings), "%.12f");
  settings.decimalDigits = 0;
  EXPECT_EQ(FormatText(DecimalLatLonFormat(settings), {35.5L}), "                  36");
}

// The east-west length of an arc second falls to zero at the poles, while the north-south length
// grows toward them and is the same for a latitude and its negative.
TEST(LatLonText, MetresPerArcSecond) {
  EXPECT_NEAR(static_cast<double>(MetresPerArcSecondNS(0)), 30.71507599836308, 1e-12);
  EXPECT_NEAR(static_cast<double>(MetresPerArcSecondEW(0)), 30.922080775909325, 1e-12);
  EXPECT_NEAR(static_cast<double>(MetresPerArcSecondEW(90)), 0.0, 1e-12);
  EXPECT_GT(MetresPerArcSecondNS(90), MetresPerArcSecondNS(0));  // meridian arc grows poleward
  EXPECT_NEAR(static_cast<double>(MetresPerArcSecondNS(-35)), static_cast<double>(MetresPerArcSecondNS(35)),
              1e-12);
}

// Every notation the program writes reads back to the same point within the
// precision it was printed with.
TEST(LatLonText, EveryOutputReadsBackWithinItsPrecision) {
  // A fixed seed keeps every failing point reproducible.
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> latitude(-90, 90);
  std::uniform_real_distribution<double> longitude(-180, 180);
  DisplayFormatSettings settings;
  for (int i = 0; i < 4000; ++i) {
    // Zero fill flips every seven rounds, so it does not move in step with the second decimals,
    // which also repeat every seven.
    settings.secondDigits = i % 7;
    settings.decimalDigits = 3 + i % 10;
    settings.zeroFill = (i / 7) % 2 == 0;
    const std::string lat = FormatFixed(latitude(random), 12);
    const std::string lon = FormatFixed(longitude(random), 12);
    const LatLonConversion original = ConvertLatLonText(lat, lon, settings);
    ASSERT_TRUE(original.ok) << lat << " " << lon;
    const long double latValue = *ParseDecimal(lat);
    const long double lonValue = *ParseDecimal(lon);

    // The tolerance is half a unit of the last printed second decimal, turned into degrees, plus
    // 1e-12 of slack. With four decimals, 0.5e-4 / 3600 ≈ 1.39e-8 degrees.
    const long double sexagesimalTolerance = 0.5L * std::pow(10.0L, -settings.secondDigits) / 3600 + 1e-12L;
    for (int style = 0; style < 5; ++style) {
      // A packed number without seconds decimals has no point and reads as a
      // plain decimal number beyond the range, as any such cell does.
      if (style == 3 && settings.secondDigits == 0) continue;
      // Style s writes its pair to slots 2s+2 and 2s+3.
      const std::string& latText = original.texts[2 * style + 2];
      const std::string& lonText = original.texts[2 * style + 3];
      const LatLonTextPair back = CheckLatLon(latText, lonText, settings);
      ASSERT_TRUE(back.ok) << latText << " " << lonText;
      ASSERT_NEAR(static_cast<double>(*ParseDecimal(back.latitude) - latValue), 0.0,
                  static_cast<double>(sexagesimalTolerance))
          << latText;
      ASSERT_NEAR(static_cast<double>(*ParseDecimal(back.longitude) - lonValue), 0.0,
                  static_cast<double>(sexagesimalTolerance))
          << lonText;
    }
    // Slots 12 and 13 are printed with decimalDigits decimals, so they get half a unit of that
    // last decimal.
    const long double decimalTolerance = 0.5L * std::pow(10.0L, -settings.decimalDigits) + 1e-12L;
    const LatLonTextPair back = CheckLatLon(original.texts[12], original.texts[13], settings);
    ASSERT_TRUE(back.ok) << original.texts[12];
    ASSERT_NEAR(static_cast<double>(*ParseDecimal(back.latitude) - latValue), 0.0,
                static_cast<double>(decimalTolerance))
        << original.texts[12];
    ASSERT_NEAR(static_cast<double>(*ParseDecimal(back.longitude) - lonValue), 0.0,
                static_cast<double>(decimalTolerance))
        << original.texts[13];
    // The decimal command's padded output must itself be accepted as input.
    const LatLonTextPair decimal = PairToDecimalText(lat, lon, settings);
    ASSERT_TRUE(CheckLatLon(decimal.latitude, decimal.longitude, settings).ok) << decimal.latitude;
  }
}

// The row-loop forms write only the texts asked for into strings kept
// across rows; they must give exactly the slots of the full set, and leave
// both strings empty on a rejected pair whatever they held before.
TEST(LatLonText, ReusedPairFormsMatchTheFullSet) {
  // Every output string starts with stale text, so a refused pair that fails to clear it is
  // caught.
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> latitude(-90, 90);
  std::uniform_real_distribution<double> longitude(-180, 180);
  DisplayFormatSettings settings;
  std::string lat60 = "left over";
  std::string lon60 = "left over";
  std::string latDecimal = "left over";
  std::string lonDecimal = "left over";
  // The fixed pairs cover seconds carries, negative zero, unreadable and out-of-range texts, a
  // fourth number, hemisphere letters on decimals and packed input.
  const char* const fixedInputs[][2] = {{"35 59 59.99999", "139 59 59.99999"},
                                        {"-0 0 0.5", "-0.0000001"},
                                        {"north", "139"},
                                        {"91", "139"},
                                        {"35", "181"},
                                        {"", "139"},
                                        {"35 41 22 5", "139"},
                                        {"N35.5", "E139.25"},
                                        {"354236.0659", "1394838.6406"}};
  // Every fourth round (i % 4 == 3) takes the next fixed pair. The other rounds take random
  // decimals with 0 to 12 places, and rounds with i % 4 == 1 feed back the sexagesimal text of
  // style i % 5 as input.
  for (int i = 0; i < 6000; ++i) {
    settings.secondDigits = i % 19;
    settings.decimalDigits = i % 19;
    settings.sexagesimalStyle = SexagesimalStyleFromIndex(i % 5);
    settings.zeroFill = i % 3 == 0;
    std::string lat;
    std::string lon;
    if (i % 4 == 3) {
      lat = fixedInputs[(i / 4) % std::size(fixedInputs)][0];
      lon = fixedInputs[(i / 4) % std::size(fixedInputs)][1];
    } else {
      lat = FormatFixed(latitude(random), i % 13);
      lon = FormatFixed(longitude(random), i % 13);
      if (i % 4 == 1) {  // the same pair in a sexagesimal notation as input
        const LatLonConversion first = ConvertLatLonText(lat, lon, settings);
        lat = first.texts[2 + 2 * (i % 5)];
        lon = first.texts[3 + 2 * (i % 5)];
      }
    }
    const LatLonConversion full = ConvertLatLonText(lat, lon, settings);
    // The style index i % 5 picks both the sexagesimal style and the slot pair that LatLonTo60Text
    // must reproduce.
    const int slot = 2 * (i % 5) + 2;
    // This overload returns the ok flag and writes into the caller's strings, which must equal the
    // full set's slots even when a refusal leaves them empty.
    ASSERT_EQ(LatLonTo60Text(lat, lon, settings, lat60, lon60), full.ok) << lat << " " << lon;
    ASSERT_EQ(lat60, full.texts[slot]) << lat << " " << lon << " style " << i % 5;
    ASSERT_EQ(lon60, full.texts[slot + 1]) << lat << " " << lon << " style " << i % 5;

    const bool decimalOk = PairToDecimalText(lat, lon, settings, latDecimal, lonDecimal);
    ASSERT_EQ(decimalOk, full.ok) << lat << " " << lon;
    if (!decimalOk) {
      ASSERT_TRUE(latDecimal.empty() && lonDecimal.empty()) << lat << " " << lon;
    } else if (i % 2 == 0) {  // generated as decimal degrees
      ASSERT_EQ(latDecimal, FormatFixedWidth(*ParseDecimal(lat), 20, settings.decimalDigits)) << lat;
      ASSERT_EQ(lonDecimal, FormatFixedWidth(*ParseDecimal(lon), 20, settings.decimalDigits)) << lon;
    }
  }
}

// Fields 4 and 5 hold latitude and longitude. Exactly one longitude, which contains "60.0", must
// be refused as 60 seconds. Every other row must read as a latitude between 33.8 and 34.0, and at
// least one row must be valid.
TEST(LatLonText, PublishedShelterTableWithSexagesimalText) {
  const std::string path = std::string(VELMORA_SHARED_DIR) + "/data/csv/shirasagi_shelter_dms_utf8bom.csv";
  std::ifstream file(path);
  if (!file) GTEST_SKIP() << "reference data not available: " << path;
  std::string line;
  std::getline(file, line);  // header
  const DisplayFormatSettings settings;
  int valid = 0;
  int invalid = 0;
  while (std::getline(file, line)) {
    const std::vector<std::string> fields = testsupport::SplitCsvLine(line);
    ASSERT_GE(fields.size(), 6u) << line;
    const LatLonTextPair pair = CheckLatLon(fields[4], fields[5], settings);
    // The check is a plain substring search on the longitude text, so any field containing "60.0"
    // counts as the refused row.
    if (fields[5].find("60.0") != std::string::npos) {
      EXPECT_FALSE(pair.ok) << "60 seconds is not a valid angle: " << fields[5];
      ++invalid;
      continue;
    }
    ASSERT_TRUE(pair.ok) << fields[4] << " " << fields[5];
    const double lat = static_cast<double>(*ParseDecimal(pair.latitude));
    EXPECT_GT(lat, 33.8) << fields[4];
    EXPECT_LT(lat, 34.0) << fields[4];
    ++valid;
  }
  EXPECT_GT(valid, 0);
  EXPECT_EQ(invalid, 1);
}

}  // namespace
}  // namespace velmora
