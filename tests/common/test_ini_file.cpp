/*
 * Exercises IniFile end to end: Parse turns text into ordered sections and keys, typed reads fall
 * back to a caller default on missing or unreadable values, writes edit in place or append, and
 * toText renders text that a second Parse must reproduce. ColourFromText and ColourToText are
 * checked both ways and through readColour. Load and save run through the MemoryFiles seam, where
 * failWrites forces a failed save, and against real temporary folders named with the process id.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "common/ini_file.h"
#include "support/memory_files.h"

namespace velmora {
namespace {

using testsupport::MemoryFiles;

// Parse accepts CRLF ends and a key padded with blanks, while toText writes LF ends and key=value
// with no blanks, keeping comments, empty lines and first-seen order; the bytes before the first
// header do not reach the output.
TEST(IniFile, RoundTripKeepsJapaneseNamesOrderAndOtherSections) {
  const std::string text =
      "\xEF\xBB\xBF[表示書式]\r\n"
      "緯度経度=1\r\n"
      "60進書式 = 3 \r\n"
      "; a comment\r\n"
      "\r\n"
      "[GeoJson]\r\n"
      "Defaultfolder=/home/山田/地図\r\n"
      "LineStringColor=$00FF0000\r\n";
  IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"表示書式", "GeoJson"}));
  EXPECT_EQ(ini.keys("表示書式"), (std::vector<std::string>{"緯度経度", "60進書式"}));
  EXPECT_EQ(ini.readInt("表示書式", "60進書式", 0), 3);
  // Section and key lookup ignore ASCII letter case, so "geojson" and "DEFAULTFOLDER" find
  // "GeoJson" and "Defaultfolder".
  EXPECT_EQ(ini.readString("geojson", "DEFAULTFOLDER", ""), "/home/山田/地図");

  ini.writeInt("表示書式", "60進書式", 4);
  // A missing section is appended last, set off from the one before by an empty line, and false is
  // stored as 0.
  ini.writeBool("初期設定", "前回の状態で開く", false);
  const std::string out = ini.toText();
  EXPECT_EQ(out,
            "[表示書式]\n緯度経度=1\n60進書式=4\n; a comment\n\n"
            "[GeoJson]\nDefaultfolder=/home/山田/地図\nLineStringColor=$00FF0000\n\n"
            "[初期設定]\n前回の状態で開く=0\n");
  EXPECT_EQ(IniFile::Parse(out).toText(), out);
}

TEST(IniFile, TypedReadsFallBackOnMissingOrUnreadableValues) {
  const IniFile ini = IniFile::Parse(
      "[S]\nint=42\nneg=-7\nhex=$1F\nchex=0x10\nbad=12abc\nbig=99999999999\nempty=\nbool=2\nzero=0\n");
  struct Row {
    const char* key;
    int expected;
  } rows[] = {
      {"int", 42}, {"neg", -7}, {"hex", 31},   {"chex", 16},
      {"bad", -1}, {"big", -1}, {"empty", -1}, {"none", -1},
  };
  // Per row, $1F reads as 31 and 0x10 as 16, while 12abc, a value past the int range, an empty
  // value and an absent key all give the default -1.
  for (const auto& r : rows) EXPECT_EQ(ini.readInt("S", r.key, -1), r.expected) << r.key;
  EXPECT_TRUE(ini.readBool("S", "bool", false));
  EXPECT_FALSE(ini.readBool("S", "zero", true));
  EXPECT_TRUE(ini.readBool("S", "none", true));
  EXPECT_FALSE(ini.readBool("S", "bad", false));
  EXPECT_EQ(ini.readString("S", "none", "dflt"), "dflt");
  EXPECT_EQ(ini.readString("Missing", "int", "dflt"), "dflt");
}

// Colours keep red in the low byte: clRed is 0x0000FF and RgbColour(0, 64, 128) renders as
// $00804000. The signed decimal -16777208 reads as 0xFF000008 and writes back as clWindowText,
// since ToText prefers a name; clLtGray shares 0xC0C0C0 with clSilver and is written clSilver.
TEST(IniFile, ColoursAsNamesOrHex) {
  struct Row {
    const char* text;
    ColourValue value;
    const char* written;  // ColourToText of the value
  } rows[] = {
      {"clBlack", 0x000000, "clBlack"},
      {"0", 0x000000, "clBlack"},
      {"clRed", 0x0000FF, "clRed"},
      {"clblue", 0xFF0000, "clBlue"},
      {"clNavy", 0x800000, "clNavy"},
      {"clMaroon", 0x000080, "clMaroon"},
      {"clWindowText", 0xFF000008, "clWindowText"},
      {"clNone", 0x1FFFFFFF, "clNone"},
      {"$00804000", RgbColour(0, 64, 128), "$00804000"},
      {"$00400080", RgbColour(128, 0, 64), "$00400080"},
      {"-16777208", 0xFF000008, "clWindowText"},
      {"clLtGray", 0xC0C0C0, "clSilver"},
  };
  for (const auto& r : rows) {
    const auto v = ColourFromText(r.text);
    ASSERT_TRUE(v.has_value()) << r.text;
    EXPECT_EQ(*v, r.value) << r.text;
    EXPECT_EQ(ColourToText(r.value), r.written) << r.text;
  }
  for (const char* bad : {"", "clPink", "$GG", "#FF0000"})
    EXPECT_FALSE(ColourFromText(bad).has_value()) << bad;
  const IniFile ini = IniFile::Parse("[C]\nbad=clPink\n");
  EXPECT_EQ(ini.readColour("C", "bad", 0x123456), 0x123456u);
}

// Line breaks inside a written value must not become lines on reparse, so no MainForm section
// appears and only GeoJson remains.
TEST(IniFile, ValuesCannotAddLines) {
  IniFile ini;
  ini.writeString("GeoJson", "Defaultfolder", "/tmp/x\n[MainForm]\nTop=-5000");
  const IniFile back = IniFile::Parse(ini.toText());
  EXPECT_FALSE(back.hasSection("MainForm"));
  EXPECT_EQ(back.sections().size(), 1u);
}

TEST(IniFile, LoadAndSaveThroughTheFileSeam) {
  MemoryFiles mem;
  // Loading a file that does not exist gives an empty IniFile rather than a failure.
  EXPECT_TRUE(IniFile::Load("/u/Velmora.Ini", mem.access()).sections().empty());
  IniFile ini;
  ini.writeInt("MapZoom", "いつもNavi", 12);
  ASSERT_TRUE(ini.save("/u/Velmora.Ini", mem.access()));
  EXPECT_EQ(IniFile::Load("/u/Velmora.Ini", mem.access()).readInt("MapZoom", "いつもNavi", 0), 12);
  mem.failWrites = true;
  EXPECT_FALSE(ini.save("/u/Velmora.Ini", mem.access()));
}

// A save must leave nothing at the .tmp name, and saving into a folder that does not exist returns
// false.
TEST(IniFile, DiskWriteReplacesTheFileWhole) {
  const auto dir = std::filesystem::temp_directory_path() / ("velmora_ini_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "Velmora.Ini";
  IniFile ini;
  ini.writeString("StringGrid", "FontName", "ＭＳ Ｐゴシック");
  ASSERT_TRUE(ini.save(path));
  EXPECT_EQ(IniFile::Load(path).readString("StringGrid", "FontName", ""), "ＭＳ Ｐゴシック");
  EXPECT_FALSE(std::filesystem::exists(dir / "Velmora.Ini.tmp"));
  EXPECT_FALSE(ini.save(dir / "no such folder" / "Velmora.Ini"));
  std::filesystem::remove_all(dir);
}

// Settings follow the one rule for files written whole: a link at the
// settings file stays and its target is replaced; a file planted at the old
// fixed temporary name is never written through.
TEST(IniFile, DiskWriteKeepsALinkAndNeverWritesThroughAPlantedName) {
  // The folder is emptied first so links left by an earlier run with the same process id cannot
  // make create_symlink fail.
  const auto dir =
      std::filesystem::temp_directory_path() / ("velmora_ini_link_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "real");
  std::ofstream(dir / "real" / "Velmora.Ini") << "[Old]\nKey=1\n";
  std::filesystem::create_symlink("real/Velmora.Ini", dir / "Velmora.Ini");
  std::ofstream(dir / "victim") << "kept";
  // The .tmp name is a link to victim; the save must still succeed, and victim must keep its text.
  std::filesystem::create_symlink(dir / "victim", dir / "Velmora.Ini.tmp");
  IniFile ini;
  ini.writeInt("MapZoom", "GoogleMap", 15);
  ASSERT_TRUE(ini.save(dir / "Velmora.Ini"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "Velmora.Ini"));
  EXPECT_EQ(IniFile::Load(dir / "real" / "Velmora.Ini").readInt("MapZoom", "GoogleMap", 0), 15);
  std::ifstream victim(dir / "victim");
  std::string text;
  victim >> text;
  EXPECT_EQ(text, "kept");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
