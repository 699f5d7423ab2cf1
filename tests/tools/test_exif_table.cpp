// ExifTool's CSV reshaped into the photo table: the captured answers of the
// shared fixtures (with and without GPS tags, without altitude), the Japan
// time across the date change, and the failure message's problem characters.

#include <gtest/gtest.h>

#include "support/service_fixtures.h"
#include "tools/exif_table.h"

namespace velmora::tools {
namespace {

// Header the full fixtures should produce: SourceFile is gone, the Japan-time column sits right
// after GPSDateTime, and rows end in CRLF.
constexpr const char* kHeader =
    "FileName,DateTimeOriginal,GPSDateTime,Gps日本時刻,GPSLatitude,GPSLongitude,GPSAltitude\r\n";

// Each time is expected to gain nine hours, with its date colons turned into slashes, fractions
// dropped and a trailing Z optional. For example, 14:59:59Z stays on the same day as 23:59:59,
// while 15:00:00Z rolls over to 00:00:00 on the next day. Impossible days, hour 24 and any extra
// text must all give no value.
TEST(JapanTimeOfGpsTime, AddsNineHoursAndChangesTheDateAt1500Utc) {
  const struct {
    const char* name;
    const char* gps;
    // A null expectation means the function must return an empty optional.
    const char* japan;  // nullptr: unreadable
  } cases[] = {
      {"morning UTC, same day", "2019:05:03 02:45:13Z", "2019/05/03 11:45:13"},
      {"last second before the change", "2019:05:03 14:59:59Z", "2019/05/03 23:59:59"},
      {"15:00 UTC is midnight of the next day", "2019:05:03 15:00:00Z", "2019/05/04 00:00:00"},
      {"fixture photos_noalt", "2019:05:03 15:00:05Z", "2019/05/04 00:00:05"},
      {"end of month", "2019:04:30 20:00:00Z", "2019/05/01 05:00:00"},
      {"end of year", "2019:12:31 15:00:00Z", "2020/01/01 00:00:00"},
      {"leap day", "2020:02:28 15:30:00Z", "2020/02/29 00:30:00"},
      {"fractions of a second dropped", "2016:09:28 17:17:58.65Z", "2016/09/29 02:17:58"},
      {"already slashed", "2019/05/03 02:45:13Z", "2019/05/03 11:45:13"},
      {"without zone letter", "2019:05:03 02:45:13", "2019/05/03 11:45:13"},
      {"empty", "", nullptr},
      {"no time", "2019:05:03", nullptr},
      {"no such day", "2019:02:29 00:00:00Z", nullptr},
      {"hour 24", "2019:05:03 24:00:00Z", nullptr},
      {"words", "unknown", nullptr},
      {"trailing garbage", "2019:05:03 02:45:13xyzZ", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> japan = JapanTimeOfGpsTime(c.gps);
    if (c.japan == nullptr) {
      // If a text came back anyway, value_or prints it, so the failure shows what was produced.
      EXPECT_FALSE(japan.has_value()) << c.name << ": " << japan.value_or("");
    } else {
      // This assertion guards the dereference on the next line. It also ends the whole test, so
      // the cases after a failing one are not checked.
      ASSERT_TRUE(japan.has_value()) << c.name;
      EXPECT_EQ(*japan, c.japan) << c.name;
    }
  }
}

// The GPS row is expected to get a Japan-time cell equal to the slashed shooting time. The quotes
// inside the degree cells are doubled and wrapped, as CSV quoting requires.
TEST(ReshapeExifToolCsv, AllSixTagsGetTheJapanTimeAfterTheGpsTime) {
  // Only the tests that read fixture files call this; the others pass their CSV as a string.
  VELMORA_REQUIRE_FIXTURES();
  const std::optional<PhotoTable> table = ReshapeExifToolCsv(testsupport::Fixture("exiftool/photos.csv"));
  ASSERT_TRUE(table.has_value());
  EXPECT_TRUE(table->japanTime);
  EXPECT_EQ(table->images, 1);
  EXPECT_EQ(table->csv,
            std::string(kHeader) +
                "IMG_0001.jpg,2019/05/03 11:45:13,2019/05/03 02:45:13Z,2019/05/03 11:45:13,"
                "\"35 deg 40' 52.45\"\" N\",\"139 deg 46' 1.65\"\" E\",38.5 m Above Sea Level\r\n");
  EXPECT_TRUE(table->unreadableGpsTimes.empty());
}

// With seven columns, a photo without GPS leaves five empty cells after its date. It is not
// reported as unreadable. The search starts at a CRLF so that the match must begin at a row start.
TEST(ReshapeExifToolCsv, APhotoWithoutGpsGetsEmptyCellsAndTheImportGoesOn) {
  VELMORA_REQUIRE_FIXTURES();
  const std::optional<PhotoTable> table =
      ReshapeExifToolCsv(testsupport::Fixture("exiftool/photos_mixed.csv"));
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->images, 2);
  // The row is searched for rather than compared whole, so the other photo's cells do not matter
  // here.
  EXPECT_NE(table->csv.find("\r\nIMG_0002.jpg,2019/05/04 09:00:00,,,,,\r\n"), std::string::npos)
      << table->csv;
  EXPECT_TRUE(table->unreadableGpsTimes.empty());
}

// Without GPSAltitude the header simply ends at GPSLongitude. The GPS time 15:00:05Z still rolls
// over to 00:00:05 on the next day.
TEST(ReshapeExifToolCsv, AMissingAltitudeColumnKeepsTheOthersInPlace) {
  VELMORA_REQUIRE_FIXTURES();
  const std::optional<PhotoTable> table =
      ReshapeExifToolCsv(testsupport::Fixture("exiftool/photos_noalt.csv"));
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->csv,
            "FileName,DateTimeOriginal,GPSDateTime,Gps日本時刻,GPSLatitude,GPSLongitude\r\n"
            "IMG_0003.jpg,2019/05/03 23:59:58,2019/05/03 15:00:05Z,2019/05/04 00:00:05,"
            "\"43 deg 4' 7.18\"\" N\",\"141 deg 21' 2.72\"\" E\"\r\n");
}

// These inputs use LF line ends, and the output is expected in CRLF. SourceFile is dropped in
// every case, and the Japan column is added only when a GPSDateTime column exists.
TEST(ReshapeExifToolCsv, ColumnsAreFoundByTheirNames) {
  const struct {
    const char* name;
    const char* exif;
    const char* table;
  } cases[] = {
      {"no GPS time anywhere: no Japan-time column",
       "SourceFile,FileName,DateTimeOriginal,GPSLatitude\na/x.jpg,x.jpg,2020:01:02 03:04:05,1 deg\n",
       "FileName,DateTimeOriginal,GPSLatitude\r\nx.jpg,2020/01/02 03:04:05,1 deg\r\n"},
      {"no shooting time: the GPS time is still slashed and converted",
       "SourceFile,FileName,GPSDateTime,GPSLatitude\na/x.jpg,x.jpg,2020:01:02 03:04:05Z,1 deg\n",
       "FileName,GPSDateTime,Gps日本時刻,GPSLatitude\r\nx.jpg,2020/01/02 03:04:05Z,2020/01/02 12:04:05,1 "
       "deg\r\n"},
      {"only the first two colons become slashes",
       "SourceFile,FileName,DateTimeOriginal\na/x.jpg,x.jpg,2020:01:02 03:04:05\n",
       "FileName,DateTimeOriginal\r\nx.jpg,2020/01/02 03:04:05\r\n"},
      {"a comma inside a file name stays in one cell",
       "SourceFile,FileName,GPSDateTime\r\n\"a/x,1.jpg\",\"x,1.jpg\",2020:01:02 16:00:00Z\r\n",
       "FileName,GPSDateTime,Gps日本時刻\r\n\"x,1.jpg\",2020/01/02 16:00:00Z,2020/01/03 01:00:00\r\n"},
  };
  for (const auto& c : cases) {
    const std::optional<PhotoTable> table = ReshapeExifToolCsv(c.exif);
    ASSERT_TRUE(table.has_value()) << c.name;
    EXPECT_EQ(table->csv, c.table) << c.name;
  }
}

// The zero date is still slashed in its own cell, but its Japan cell stays empty and its file name
// is listed. The empty GPS time of 3.jpg also leaves an empty cell but is not listed.
TEST(ReshapeExifToolCsv, AnUnreadableGpsTimeLeavesAnEmptyCellAndNamesTheImage) {
  const std::optional<PhotoTable> table = ReshapeExifToolCsv(
      "SourceFile,FileName,GPSDateTime,GPSLatitude\n"
      "a/1.jpg,1.jpg,2019:05:03 02:45:13Z,1\n"
      "a/2.jpg,2.jpg,0000:00:00 00:00:00Z,2\n"
      "a/3.jpg,3.jpg,,3\n");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->csv,
            "FileName,GPSDateTime,Gps日本時刻,GPSLatitude\r\n"
            "1.jpg,2019/05/03 02:45:13Z,2019/05/03 11:45:13,1\r\n"
            "2.jpg,0000/00/00 00:00:00Z,,2\r\n"
            "3.jpg,,,3\r\n");
  EXPECT_EQ(table->unreadableGpsTimes, std::vector<std::string>{"2.jpg"});
}

// The MIMEType, Error and Warning columns are read and then left out of the table. A text/plain
// row is left out as well and goes to skipped, while the video stays. So five rows remain, and an
// Error, or a warning with no tag read, makes a row unreadable with that message as its reason.
TEST(ReshapeExifToolCsv, FilesAreJudgedByTypeErrorAndWarningWhichLeaveTheTable) {
  // As Debian's ExifTool answers a folder with a photo, an empty image, a
  // damaged one and a text file beside them.
  const std::optional<PhotoTable> table = ReshapeExifToolCsv(
      "SourceFile,FileName,DateTimeOriginal,GPSLatitude,MIMEType,Error,Warning\n"
      "a/empty.jpg,empty.jpg,,,,File is empty,\n"
      "a/broken.jpg,broken.jpg,,,image/jpeg,,JPEG format error\n"
      "a/ok.jpg,ok.jpg,2002:07:13 15:58:28,54 deg,image/jpeg,,\n"
      "a/minor.jpg,minor.jpg,,54 deg,image/jpeg,,[minor] Bad offset\n"
      "a/clip.mp4,clip.mp4,,35 deg,video/mp4,,\n"
      "a/notes.txt,notes.txt,,,text/plain,,\n");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->csv,
            "FileName,DateTimeOriginal,GPSLatitude\r\n"
            "empty.jpg,,\r\n"
            "broken.jpg,,\r\n"
            "ok.jpg,2002/07/13 15:58:28,54 deg\r\n"
            "minor.jpg,,54 deg\r\n"
            "clip.mp4,,35 deg\r\n");
  EXPECT_EQ(table->images, 5);
  EXPECT_EQ(table->readable, 3);  // a warning with tags read is no failure
  const std::vector<UnreadablePhoto> unreadable = {{"empty.jpg", "File is empty"},
                                                   {"broken.jpg", "JPEG format error"}};
  EXPECT_EQ(table->unreadable, unreadable);
  EXPECT_EQ(table->skipped, std::vector<std::string>{"notes.txt"});
}

// A header with a row still yields a table. A folder of non-images is told apart from the empty
// optional by images being 0.
TEST(ReshapeExifToolCsv, AFolderOfTextFilesHasNoImage) {
  const std::optional<PhotoTable> table =
      ReshapeExifToolCsv("SourceFile,FileName,MIMEType\na/readme.txt,readme.txt,text/plain\n");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->images, 0);
  EXPECT_EQ(table->readable, 0);
  EXPECT_EQ(table->skipped, std::vector<std::string>{"readme.txt"});
}

// The folder name is set in 「」, and each section is separated by a blank CRLF line and carries its
// count as (n件).
TEST(NoReadableImagesMessage, CountsAndNamesWhatWasSkippedAndWhatCouldNotBeRead) {
  EXPECT_EQ(NoReadableImagesMessage("/p/空", {}, {}),
            "フォルダ「/p/空」には、ExifToolで読み取れる画像がありません。");
  EXPECT_EQ(NoReadableImagesMessage("/p", {"readme.txt"}, {{"a.jpg", "File is empty"}}),
            "フォルダ「/p」には、ExifToolで読み取れる画像がありません。\r\n\r\n"
            "画像ではないため読み飛ばしたファイル (1件):\r\nreadme.txt\r\n\r\n"
            "読み取れなかった画像 (1件):\r\na.jpg (File is empty)");
  // Twelve entries are built in order from 0.jpg to 11.jpg.
  std::vector<UnreadablePhoto> many;
  for (int i = 0; i < 12; ++i) many.push_back({std::to_string(i) + ".jpg", "File is empty"});
  const std::string text = UnreadablePhotosMessage(many);
  EXPECT_TRUE(
      text.starts_with("読み取れなかった画像があります。その行は空欄です (12件):\r\n0.jpg (File is empty)"))
      << text;
  // The header counts all twelve, but the list ends with 9.jpg, the tenth entry, followed by an
  // ellipsis for the rest.
  EXPECT_TRUE(text.ends_with("9.jpg (File is empty)\r\n…")) << text;
  // No unreadable photos means no message text at all.
  EXPECT_EQ(UnreadablePhotosMessage({}), "");
}

// An empty input, or a header without any row, gives no table at all, unlike the text-only folder
// above.
TEST(ReshapeExifToolCsv, FewerThanTwoLinesMeanNoImage) {
  EXPECT_FALSE(ReshapeExifToolCsv("").has_value());
  EXPECT_FALSE(ReshapeExifToolCsv("SourceFile,FileName\n").has_value());
}

// The fixed text always ends with the label, and a name without problem characters, like 写真, adds
// nothing after it.
TEST(NoPhotosMessage, NamesTheProblemCharactersOfTheFolderInListOrder) {
  const std::string start =
      "恐れ入りますが、ExifToolがフォルダを認識できません\r\n"
      "フォルダ名に問題を起こす日本語文字が含まれているためと思われます\r\n\r\n"
      "フォルダの名称を変えて、再試行してください\r\n\r\n"
      "含まれている不都合文字：";
  EXPECT_EQ(NoPhotosMessage("/home/a/写真"), start);
  EXPECT_EQ(NoPhotosMessage("/home/a/表"), start + "表");
  EXPECT_EQ(NoPhotosMessage("/home/a/ソフト"), start + "ソ");
  // The result follows a list order rather than the order in the path: 表 appearing twice is given
  // once, and "/Ы/―" comes back reversed.
  EXPECT_EQ(ProblemCharactersIn("/表示/ソフト/表/砡"), "ソ表砡");
  EXPECT_EQ(ProblemCharactersIn("/Ы/―"), "―Ы");
}

}  // namespace
}  // namespace velmora::tools
