/*
 * Tests SettingsFile, which loads and saves a Settings value as INI text through the in-memory
 * store of MemoryFiles, so no disk is touched. The cases cover the defaults for a missing file,
 * the exact key text a full save writes, a load-change-save round trip that keeps foreign
 * sections, and what loading gives for out-of-range or unreadable values. They also cover the
 * initialising state, in which every save is refused. Stored text is checked both by loading it
 * back and by reparsing it with IniFile.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/settings.h"
#include "support/memory_files.h"

namespace velmora {
namespace {

using testsupport::MemoryFiles;

// MemoryFiles stores files by this exact string, and the saved text is looked up with the same
// key.
const char* const kPath = "/u/Velmora.Ini";

TEST(Settings, MissingFileGivesTheDefaults) {
  MemoryFiles mem;
  const SettingsFile file(kPath, mem.access());
  EXPECT_FALSE(file.exists());
  const Settings s = file.load();
  EXPECT_EQ(s.mainForm.font.name, "ＭＳ Ｐゴシック");
  EXPECT_EQ(s.mainForm.font.colour, 0u);
  EXPECT_EQ(s.mainForm.font.style, 0);
  EXPECT_EQ(s.mainForm.font.defaultRowHeight, 20);
  // A colour is written as "$" followed by eight hex digits.
  EXPECT_EQ(ColourToText(s.mainForm.latLonColTextColour), "$00804000");
  EXPECT_EQ(ColourToText(s.mainForm.addColTextColour), "$00400080");
  const MapZoomSettings& z = s.config.mapZoom;
  // The zoom levels are listed in field order so one comparison checks all eight defaults.
  EXPECT_EQ(
      (std::vector<int>{z.gsi, z.google, z.yahoo, z.mapFan, z.mapion, z.openStreet, z.bing, z.itsumoNavi}),
      (std::vector<int>{15, 15, 16, 15, 15, 15, 15, 12}));
  const DisplayFormatSettings& d = s.config.display;
  EXPECT_EQ(
      (std::vector<int>{IndexOf(d.latLonStyle), IndexOf(d.sexagesimalStyle), IndexOf(d.meshType),
                        IndexOf(d.utmStyle), d.nacLength, d.decimalDigits, d.secondDigits, d.xyzDigits}),
      (std::vector<int>{0, 0, 1, 1, 8, 8, 4, 4}));
  EXPECT_FALSE(d.zeroFill);
  EXPECT_TRUE(s.config.openLastFile);
}

TEST(Settings, WritesEveryKeyInItsValueForm) {
  MemoryFiles mem;
  const SettingsFile file(kPath, mem.access());
  Settings s;
  s.mainForm.font.style = kFontBold | kFontItalic;
  s.config.display.zeroFill = true;
  ASSERT_TRUE(file.save(s));
  const std::string& text = mem.files[kPath];
  // Each chunk must appear unbroken, which fixes the key order within a section, for example Top,
  // Left, Width, Height. The black default colour is written as clBlack and the true zero-fill
  // flag as 1.
  for (const char* line :
       {"[MainForm]\nTop=50\nLeft=50\nWidth=1280\nHeight=800\n", "FontName=ＭＳ Ｐゴシック\n",
        "FontSize=11\n", "FontColor=clBlack\n", "FontStyle=3\n", "DefaultRowHeight=20\n",
        "LatLonColFontColor=$00804000\n", "AddColFontColor=$00400080\n",
        "[MapZoom]\n国土地理院=15\nGoogle=15\nYahoo=16\nMapFan=15\nMapion=15\n"
        "OpenStreet=15\nBing=15\nいつもNavi=12\n",
        "[表示書式]\n緯度経度=0\n60進書式=0\nメッシュコード=1\nUTM=1\nNAC=8\n",
        "[表示桁数]\n10進表記=8\n10進表記ゼロ桁埋め=1\n60進表記=4\nXY,XYZ=4\n",
        "[初期設定]\n前回の状態で開く=1\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(Settings, RoundTripAndOtherSectionsSurvive) {
  MemoryFiles mem;
  // The font keys are read from the StringGrid section. The other two sections are foreign and
  // must survive both partial saves below.
  mem.files[kPath] = "[GeoJson]\nPointIconSize=20\n[平面直角座標系]\n選択系=9\n[StringGrid]\nFontStyle=3\n";
  const SettingsFile file(kPath, mem.access());
  Settings s = file.load();
  EXPECT_EQ(s.mainForm.font.style, kFontBold | kFontItalic);
  s.mainForm.bounds = {7, 8, 900, 700};
  s.mainForm.font.colour = RgbColour(255, 0, 0);
  s.config.mapZoom.yahoo = 20;
  s.config.display.sexagesimalStyle = SexagesimalStyle::Surveying;
  s.config.openLastFile = false;
  // Each partial save rewrites only its own part, so after both the load must return every change
  // and neither save undoes the other.
  ASSERT_TRUE(file.saveConfig(s.config));
  ASSERT_TRUE(file.saveMainForm(s.mainForm));

  const Settings back = file.load();
  EXPECT_EQ(back.mainForm.bounds.left, 7);
  EXPECT_EQ(back.mainForm.bounds.top, 8);
  EXPECT_EQ(back.mainForm.font.style, 3);
  EXPECT_EQ(back.mainForm.font.colour, RgbColour(255, 0, 0));
  EXPECT_EQ(back.config.mapZoom.yahoo, 20);
  EXPECT_EQ(back.config.display.sexagesimalStyle, SexagesimalStyle::Surveying);
  EXPECT_FALSE(back.config.openLastFile);
  // The stored text is reparsed directly to confirm the foreign keys are still there.
  const IniFile ini = IniFile::Parse(mem.files[kPath]);
  EXPECT_EQ(ini.readInt("GeoJson", "PointIconSize", 0), 20);
  EXPECT_EQ(ini.readInt("平面直角座標系", "選択系", 0), 9);
}

TEST(Settings, OutOfRangeAndUnreadableValuesDoNotFail) {
  MemoryFiles mem;
  mem.files[kPath] =
      "[MapZoom]\nGoogle=99\nいつもNavi=0\nYahoo=abc\n"
      "[表示書式]\n60進書式=7\nNAC=1\n[表示桁数]\n10進表記=-3\n"
      "[StringGrid]\nFontSize=0\nFontColor=notacolour\nFontStyle=255\n[MainForm]\nTop=x\n";
  const Settings s = SettingsFile(kPath, mem.access()).load();
  // Google=99 loads as 21 and いつもNavi=0 as 1, while the unreadable Yahoo=abc keeps its default of
  // 16.
  EXPECT_EQ(s.config.mapZoom.google, 21);
  EXPECT_EQ(s.config.mapZoom.itsumoNavi, 1);
  EXPECT_EQ(s.config.mapZoom.yahoo, 16);
  // 60進書式=7 gives Surveying, NAC=1 gives 3, and 10進表記=-3 gives 0.
  EXPECT_EQ(s.config.display.sexagesimalStyle, SexagesimalStyle::Surveying);
  EXPECT_EQ(s.config.display.nacLength, 3);
  EXPECT_EQ(s.config.display.decimalDigits, 0);
  // FontSize=0 and the unreadable FontColor give 11 and 0, FontStyle=255 gives 15, and Top=x keeps
  // the default top of 50.
  EXPECT_EQ(s.mainForm.font.size, 11);
  EXPECT_EQ(s.mainForm.font.colour, 0u);
  EXPECT_EQ(s.mainForm.font.style, 15);
  EXPECT_EQ(s.mainForm.bounds.top, 50);
}

TEST(Settings, NothingIsWrittenAfterInitialising) {
  MemoryFiles mem;
  SettingsFile file(kPath, mem.access());
  // Once set, every save returns false and MemoryFiles records no write at all, so the file is
  // never created.
  file.setInitialising();
  const Settings s;
  EXPECT_FALSE(file.saveConfig(s.config));
  EXPECT_FALSE(file.saveMainForm(s.mainForm));
  EXPECT_FALSE(file.save(s));
  EXPECT_EQ(mem.writes, 0);
  EXPECT_FALSE(file.exists());
}

}  // namespace
}  // namespace velmora
