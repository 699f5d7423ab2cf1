// The photo EXIF extraction with Debian's ExifTool on the shared photos:
// folders whose names hold blanks, quotes, "$(…)", ";", Japanese or a leading
// "-" load like any other and run nothing; a folder without readable images
// says so and names its files, the problem-character box is kept for a
// folder ExifTool cannot see into; empty and damaged images keep their rows
// and are named; a missing folder does nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "grid/import.h"
#include "support/scripted_context.h"
#include "support/service_fixtures.h"
#include "tools/exif_table.h"
#include "tools/exiftool_version.h"
#include "tools/photo_folder.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;

// Source of the four sample images; SetUp skips every fixture test when it is absent.
fs::path SharedPhotos() { return fs::path(VELMORA_SHARED_DIR) / "data" / "photos"; }

class PhotoFolderTest : public ::testing::Test {
 protected:
  // SetUp builds an empty program folder, so FindExifTool finds no copy there and falls back to
  // one on the system; the test skips when there is none. The skip comes after scratch_ exists,
  // and TearDown still removes it, ignoring errors.
  void SetUp() override {
    std::random_device random;
    scratch_ = fs::temp_directory_path() / ("velmora_photos_" + std::to_string(random()));
    fs::create_directories(scratch_ / "program");
    folders_ = Folders(scratch_ / "program", MachineIdentity{"pc", "alice"});
    tool_.program = FindExifTool(scratch_ / "program");
    tool_.timeLimit = std::chrono::seconds(120);
    if (tool_.program.empty()) GTEST_SKIP() << "exiftool is not installed";
    if (!fs::exists(SharedPhotos())) GTEST_SKIP() << "shared photos not found: " << SharedPhotos();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  /// A folder named `name` below the scratch folder holding copies of `from`'s files.
  fs::path photoFolder(const std::string& name, const fs::path& from = SharedPhotos()) {
    // copy_file fails on an existing target by default, so each folder name can be used only once
    // per test.
    const fs::path folder = scratch_ / "photos" / name;
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(from))
      fs::copy_file(entry.path(), folder / entry.path().filename());
    return folder;
  }

  PhotoFolderResult open(const fs::path& folder) {
    // Each call makes a new importer bound to the same document, folders and context, so a second
    // open in a loop replaces the table the first one loaded.
    grid::TableImporter importer(doc_, folders_, ctx_, {});
    return OpenPhotoFolder(folder, folders_, tool_, importer, ctx_);
  }

  /// The grid row whose first column is `fileName` (0 when none).
  int rowOf(const std::string& fileName) const {
    // Row 1 is the title row, and rows run up to rowCount() - 1: four images plus the title give a
    // rowCount() of 6. Returning 0 for a miss is why callers assert a row above 0.
    for (int r = 1; r < doc_.grid().rowCount(); ++r)
      if (doc_.grid().cell(1, r) == fileName) return r;
    return 0;
  }

  fs::path scratch_;
  // Default-built only so the fixture can be constructed; SetUp replaces it with one on the
  // scratch program folder.
  Folders folders_{fs::temp_directory_path(), MachineIdentity{"pc", "alice"}};
  ExifToolSetup tool_;
  grid::TableDocument doc_;
  testsupport::ScriptedContext ctx_;
};

TEST_F(PhotoFolderTest, TheSharedPhotosBecomeTheTable) {
  const fs::path folder = photoFolder("shared");
  const PhotoFolderResult result = open(folder);
  ASSERT_EQ(result.outcome, PhotoFolderOutcome::Loaded);
  EXPECT_EQ(result.images, 4);
  const grid::Grid& g = doc_.grid();
  // Four images plus the title row.
  ASSERT_EQ(g.rowCount(), 6);
  const std::vector<std::string> header = {"FileName",    "DateTimeOriginal", "GPSDateTime", "Gps日本時刻",
                                           "GPSLatitude", "GPSLongitude",     "GPSAltitude"};
  for (std::size_t c = 0; c < header.size(); ++c) EXPECT_EQ(g.cell(static_cast<int>(c) + 1, 1), header[c]);
  EXPECT_TRUE(doc_.titleRow());
  // latCol and lonCol point at the GPSLatitude and GPSLongitude columns of the header above.
  EXPECT_EQ(doc_.designations().latCol, 5);
  EXPECT_EQ(doc_.designations().lonCol, 6);
  EXPECT_EQ(doc_.sourceLabel(), folder.string() + "内のExif情報から");
  EXPECT_EQ(doc_.encodingName().find("UTF-8") != std::string::npos, true) << doc_.encodingName();

  const int apple = rowOf("exiftool_Apple.jpg");
  ASSERT_GT(apple, 0);
  EXPECT_EQ(g.cell(2, apple), "2016/09/28 18:18:05");
  EXPECT_EQ(g.cell(3, apple), "2016/09/28 17:17:58.65Z");
  // Column 4 is the GPS time moved 9 hours ahead with the fraction dropped: 17:17:58.65 + 9 h =
  // 26:17:58, that is 02:17:58 on the 29th.
  EXPECT_EQ(g.cell(4, apple), "2016/09/29 02:17:58");  // after 15:00 UTC: the next day
  EXPECT_EQ(g.cell(5, apple), "53 deg 22' 58.25\" N");
  EXPECT_EQ(g.cell(6, apple), "1 deg 27' 24.04\" W");
  EXPECT_EQ(g.cell(7, apple), "72.3 m Above Sea Level");
  const int yaizu = rowOf("yaizu_digitalcoupon_95.jpg");
  ASSERT_GT(yaizu, 0);
  EXPECT_EQ(g.cell(3, yaizu), "");  // no GPS time: an empty Japan time, the import goes on
  EXPECT_EQ(g.cell(4, yaizu), "");
  EXPECT_EQ(g.cell(5, yaizu), "34 deg 52' 47.74\" N");
  const int gps = rowOf("exiftool_GPS.jpg");
  ASSERT_GT(gps, 0);
  EXPECT_EQ(g.cell(7, gps), "");  // no altitude
  // The run ends with no message box and one extraction notice, and that notice is closed again.
  EXPECT_TRUE(ctx_.messages.empty());
  EXPECT_EQ(ctx_.notices, std::vector<std::string>{"Exif情報を抽出中！！"});
  EXPECT_EQ(ctx_.openNotices, 0);
  // The exchange files of the run are gone.
  EXPECT_TRUE(fs::is_empty(folders_.userFilePath("Temp/").parent_path()));
}

TEST_F(PhotoFolderTest, HostileFolderNamesLoadAndRunNothing) {
  // Each name would create this marker if it reached a shell. The names starting with "-" would be
  // read as options if passed as they stand.
  const fs::path marker = scratch_ / "pwned";
  const std::string names[] = {
      "with blanks  here",
      "quote's \"double\"",
      "$(touch " + marker.string() + ")",
      "semi;touch " + marker.string(),
      "`touch " + marker.string() + "`",
      "日本語の写真 フォルダ",
      "-ver",
      "-@ args",
  };
  for (const std::string& name : names) {
    ctx_.messages.clear();
    const fs::path folder = photoFolder(name);
    const PhotoFolderResult result = open(folder);
    // All eight folders load the same four images. The source label holding the exact folder path
    // shows that each load replaced the previous table in doc_.
    EXPECT_EQ(result.outcome, PhotoFolderOutcome::Loaded) << name;
    EXPECT_EQ(result.images, 4) << name;
    EXPECT_EQ(doc_.sourceLabel(), folder.string() + "内のExif情報から") << name;
    EXPECT_TRUE(ctx_.messages.empty())
        << name << ": " << (ctx_.messages.empty() ? "" : ctx_.messages[0].text);
  }
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PhotoFolderTest, TheFixtureWithAndWithoutGpsTags) {
  VELMORA_REQUIRE_FIXTURES();
  const PhotoFolderResult result =
      open(photoFolder("mixed", testsupport::FixturesFolder() / "exiftool" / "photos_mixed"));
  ASSERT_EQ(result.outcome, PhotoFolderOutcome::Loaded);
  const int with = rowOf("IMG_0001.jpg");
  const int without = rowOf("IMG_0002.jpg");
  ASSERT_GT(with, 0);
  ASSERT_GT(without, 0);
  EXPECT_EQ(doc_.grid().cell(4, with), "2019/05/03 11:45:13");
  EXPECT_EQ(doc_.grid().cell(2, without), "2019/05/04 09:00:00");
  // IMG_0002 has a shooting time but an empty Japan-time column, and the import still loads it.
  EXPECT_EQ(doc_.grid().cell(4, without), "");
}

TEST_F(PhotoFolderTest, AFolderWithoutReadableImagesSaysSoAndKeepsTheTable) {
  const struct {
    const char* name;
    std::vector<std::string> files;  // written with a few bytes of text; "empty.jpg" with none
    grid::MessageKind kind;
    std::vector<std::string> skipped;
    std::vector<UnreadablePhoto> unreadable;
  } cases[] = {
      {"empty", {}, grid::MessageKind::Warning, {}, {}},
      {"only a readme", {"readme.txt"}, grid::MessageKind::Warning, {"readme.txt"}, {}},
      {"表示 with a readme", {"readme.txt"}, grid::MessageKind::Warning, {"readme.txt"}, {}},
      {"files of no known type",
       {"notes.unknown-type"},
       grid::MessageKind::Warning,
       {"notes.unknown-type"},
       {}},
      {"only an empty image",
       {"empty.jpg"},
       grid::MessageKind::Warning,
       {},
       {{"empty.jpg", "File is empty"}}},
  };
  // Each case gets its own folder under scratch_/photos. Messages are cleared so the single
  // expected message belongs to this case.
  for (const auto& c : cases) {
    ctx_.messages.clear();
    const fs::path folder = scratch_ / "photos" / c.name;
    fs::create_directories(folder);
    for (const std::string& file : c.files)
      std::ofstream(folder / file) << (file == "empty.jpg" ? "" : "no image");
    const PhotoFolderResult result = open(folder);
    EXPECT_EQ(result.outcome, PhotoFolderOutcome::NoPhotos) << c.name;
    ASSERT_EQ(ctx_.messages.size(), 1u) << c.name;
    EXPECT_EQ(ctx_.messages[0].kind, c.kind) << c.name;
    // The warning must equal the text NoReadableImagesMessage builds from the folder, the skipped
    // names and the unreadable files. It must not carry the program-file name or the rename advice
    // that belong to the problem-character box.
    EXPECT_EQ(ctx_.messages[0].text, NoReadableImagesMessage(folder.string(), c.skipped, c.unreadable))
        << c.name;
    EXPECT_EQ(ctx_.messages[0].text.find("ExifTool.exe"), std::string::npos) << c.name;
    EXPECT_EQ(ctx_.messages[0].text.find("フォルダの名称を変えて"), std::string::npos) << c.name;
    // Nothing is loaded; the document stays as it was.
    EXPECT_FALSE(doc_.loaded()) << c.name;
  }
}

TEST_F(PhotoFolderTest, AFolderExifToolCannotSeeIntoGetsTheProblemCharacterBox) {
  const struct {
    const char* name;
    const char* problemCharacters;
  } cases[] = {{"表示", "表"}, {"ソフト", "ソ"}};
  for (const auto& c : cases) {
    ctx_.messages.clear();
    const fs::path folder = scratch_ / "photos" / c.name;
    fs::create_directories(folder);
    std::ofstream(folder / "notes.unknown-type") << "no image here";
    const PhotoFolderResult result = open(folder);
    EXPECT_EQ(result.outcome, PhotoFolderOutcome::NoPhotos) << c.name;
    ASSERT_EQ(ctx_.messages.size(), 1u) << c.name;
    EXPECT_EQ(ctx_.messages[0].kind, grid::MessageKind::Error);
    EXPECT_EQ(ctx_.messages[0].text, NoPhotosMessage(folder.string())) << c.name;
    EXPECT_TRUE(
        ctx_.messages[0].text.ends_with("含まれている不都合文字：" + std::string(c.problemCharacters)))
        << c.name;
    EXPECT_FALSE(doc_.loaded()) << c.name;
  }
}

TEST_F(PhotoFolderTest, EmptyAndDamagedImagesKeepTheirRowsAndAreNamed) {
  // ExifTool ends with code 1 for such a folder; its answer still stands.
  const fs::path folder = photoFolder("with broken ones");
  // Zero bytes.
  std::ofstream(folder / "empty.jpg").close();
  {
    std::ifstream whole(SharedPhotos() / "exiftool_Google.jpg", std::ios::binary);
    // The first 300 bytes of a real JPEG make a truncated image.
    std::string head(300, '\0');
    whole.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(folder / "broken.jpg", std::ios::binary) << head;
  }
  std::ofstream(folder / "readme.txt") << "about these photos";
  const PhotoFolderResult result = open(folder);
  ASSERT_EQ(result.outcome, PhotoFolderOutcome::Loaded);
  // Six rows: the four shared images plus the empty and the truncated one. readme.txt is skipped,
  // gets no row and is listed in skipped.
  EXPECT_EQ(result.images, 6);
  EXPECT_GT(rowOf("empty.jpg"), 0);
  EXPECT_GT(rowOf("broken.jpg"), 0);
  EXPECT_GT(rowOf("exiftool_Apple.jpg"), 0);
  EXPECT_EQ(rowOf("readme.txt"), 0);
  EXPECT_EQ(doc_.grid().cell(5, rowOf("empty.jpg")), "");
  EXPECT_EQ(result.skipped, std::vector<std::string>{"readme.txt"});
  ASSERT_EQ(result.unreadable.size(), 2u);
  ASSERT_EQ(ctx_.messages.size(), 1u);
  EXPECT_EQ(ctx_.messages[0].kind, grid::MessageKind::Warning);
  const std::string& text = ctx_.messages[0].text;
  // One warning, led by UnreadablePhotosMessage, giving the count and each file with ExifTool's
  // reason in brackets.
  EXPECT_TRUE(text.starts_with(UnreadablePhotosMessage(result.unreadable))) << text;
  EXPECT_NE(text.find("(2件)"), std::string::npos) << text;
  EXPECT_NE(text.find("empty.jpg (File is empty)"), std::string::npos) << text;
  EXPECT_NE(text.find("broken.jpg ("), std::string::npos) << text;
}

TEST_F(PhotoFolderTest, AMissingFolderDoesNothing) {
  const PhotoFolderResult result = open(scratch_ / "no such folder");
  // No message or notice at all: the missing folder is caught before any extraction starts.
  EXPECT_EQ(result.outcome, PhotoFolderOutcome::NotAFolder);
  EXPECT_TRUE(ctx_.messages.empty());
  EXPECT_TRUE(ctx_.notices.empty());
}

TEST_F(PhotoFolderTest, WithoutExifToolTheUserIsToldHowToGetIt) {
  // An empty program path is what FindExifTool returns when it finds nothing.
  tool_.program.clear();
  const PhotoFolderResult result = open(photoFolder("shared"));
  EXPECT_EQ(result.outcome, PhotoFolderOutcome::ProgramFailed);
  ASSERT_EQ(ctx_.messages.size(), 1u);
  EXPECT_EQ(ctx_.messages[0].text, NoExifToolMessage());
  EXPECT_FALSE(doc_.loaded());
}

TEST(FindExifTool, TheProgramFolderOneWinsWhenItCanRun) {
  const fs::path folder =
      fs::temp_directory_path() / ("velmora_exiftool_" + std::to_string(std::random_device()()));
  fs::create_directories(folder);
  const fs::path own = folder / "exiftool";
  // A shell script is enough, since only its place and its execute permission matter here.
  std::ofstream(own) << "#!/bin/sh\n";
  fs::permissions(own, fs::perms::owner_all);
  EXPECT_EQ(FindExifTool(folder), own);
  fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write);
  // Without execute permission, the program-folder copy is passed over.
  EXPECT_NE(FindExifTool(folder), own);  // not executable: the system's, if any
  fs::remove_all(folder);
}

TEST(ExifToolArguments, TheFolderIsLastAndAbsolute) {
  // The folder name looks like an option and holds shell syntax.
  const std::vector<std::string> args = ExifToolArguments("-relative;$(x)");
  const std::vector<std::string> options = {
      "-fast2",       "-csv",         "-SourceFile",   "-FileName",    "-DateTimeOriginal",
      "-GPSDateTime", "-GPSLatitude", "-GPSLongitude", "-GPSAltitude", "-MIMEType",
      "-Error",       "-Warning"};
  ASSERT_EQ(args.size(), options.size() + 1);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1), options);
  // The folder is made absolute, so it starts with '/' and can never be read as an option. Its own
  // name is kept unchanged at the end.
  EXPECT_EQ(args.back().front(), '/');
  EXPECT_TRUE(args.back().ends_with("/-relative;$(x)"));
}

}  // namespace
}  // namespace velmora::tools

namespace velmora::tools {
namespace {

TEST(ExifToolReport, NamesTheExifToolInUseAndWhoUpdatesIt) {
  const fs::path work =
      fs::temp_directory_path() / ("velmora_exifver_" + std::to_string(std::random_device()()));
  const fs::path program = work / "program";
  fs::create_directories(program);
  // A program-folder ExifTool that answers garbage: its version stays unknown.
  const fs::path own = program / "exiftool";
  // The script prints text that is not a version number.
  std::ofstream(own) << "#!/bin/sh\necho 'not; a version'\n";
  fs::permissions(own, fs::perms::owner_all);
  // Output that is not a version yields an empty string.
  EXPECT_EQ(ExifToolVersion(own, work, std::chrono::seconds(60)), "");
  const std::string ownReport = ExifToolReport(own, program, "");
  EXPECT_NE(ownReport.find("(バージョン不明)"), std::string::npos);
  EXPECT_NE(ownReport.find("プログラムフォルダのExifTool"), std::string::npos);

  const fs::path system = FindExifTool(work);  // not in that folder: the system's
  if (!system.empty()) {
    const std::string version = ExifToolVersion(system, work, std::chrono::seconds(60));
    EXPECT_FALSE(version.empty());
    // A real version holds only digits and dots.
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    const std::string report = ExifToolReport(system, program, version);
    EXPECT_TRUE(report.starts_with("ExifTool " + version + " を使用しています。")) << report;
    EXPECT_NE(report.find("パッケージマネージャー"), std::string::npos);
  }
  // With no program, the report is the same text as the missing-ExifTool message.
  EXPECT_EQ(ExifToolReport({}, program, ""), NoExifToolMessage());
  // The version's exchange folders are gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1);
  fs::remove_all(work);
}

}  // namespace
}  // namespace velmora::tools
