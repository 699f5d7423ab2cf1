/*
 * Tests RecentFiles driven by an injected clock: touch records paths newest first, RecentFilesMenu
 * builds numbered captions from the newest entries that pass an existence check, toJson and
 * loadJson carry the list as text, and load and save find the list file in a folder. StepClock
 * gives each touch a distinct, rising stamp, so order depends only on the order of touch calls.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/recent_files.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A clock that advances one second per reading.
struct StepClock {
  std::chrono::system_clock::time_point now{std::chrono::seconds(1'800'000'000)};
  // The returned lambda captures this, so the StepClock must outlive every RecentFiles given its
  // clock.
  RecentFiles::Clock clock() {
    return [this] { return now += 1s; };
  }
};

std::vector<std::string> Paths(const RecentFiles& files) {
  std::vector<std::string> out;
  for (const auto& f : files.entries()) out.push_back(f.fileName);
  return out;
}

// A repeated exact path moves to the front instead of being added again, and paths differing only
// in letter case are separate entries. The rows expect the path under /prg/DemoData and the empty
// path to be refused, and a refused touch leaves the list as it was.
TEST(RecentFiles, TouchOrdersNewestFirstOncePerExactPath) {
  StepClock clock;
  RecentFiles files(clock.clock());
  struct Row {
    const char* touched;
    bool recorded;
    std::vector<std::string> after;
  } rows[] = {
      {"/d/a.csv", true, {"/d/a.csv"}},
      {"/d/b.csv", true, {"/d/b.csv", "/d/a.csv"}},
      {"/d/a.csv", true, {"/d/a.csv", "/d/b.csv"}},
      {"/d/A.csv", true, {"/d/A.csv", "/d/a.csv", "/d/b.csv"}},
      {"/prg/DemoData/demo1.csv", false, {"/d/A.csv", "/d/a.csv", "/d/b.csv"}},
      {"DemoData.csv", true, {"DemoData.csv", "/d/A.csv", "/d/a.csv", "/d/b.csv"}},
      {"", false, {"DemoData.csv", "/d/A.csv", "/d/a.csv", "/d/b.csv"}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(files.touch(r.touched), r.recorded) << r.touched;
    EXPECT_EQ(Paths(files), r.after) << r.touched;
  }
  files.clear();
  EXPECT_TRUE(files.empty());
}

TEST(RecentFiles, MenuOffersTheTenNewestExistingFiles) {
  StepClock clock;
  RecentFiles files(clock.clock());
  // Touching f12 first makes f1 the newest of the twelve, and a&b, touched last, leads the list.
  for (int i = 12; i >= 1; --i) files.touch("/d/f" + std::to_string(i) + ".csv");  // f1 newest
  files.touch("/d/a&b.csv");
  std::set<std::string> missing;
  const auto exists = [&](const std::string& p) { return missing.count(p) == 0; };

  auto menu = RecentFilesMenu(files, exists);
  ASSERT_EQ(menu.size(), 10u);
  // A caption is the menu slot and the path with & doubled; the path field stays raw.
  EXPECT_EQ(menu[0].caption, "0 /d/a&&b.csv");
  EXPECT_EQ(menu[0].path, "/d/a&b.csv");
  EXPECT_EQ(menu[9].caption, "9 /d/f9.csv");

  // Two vanish from disk: the next ones move into the menu; the list keeps them.
  missing = {"/d/f2.csv", "/d/f5.csv"};
  // The list order a&b, f1, f2, f3, f4, f5, f6 to f11 loses f2 and f5, so slot 9 holds f11:
  // captions number menu slots, not list positions.
  menu = RecentFilesMenu(files, exists);
  ASSERT_EQ(menu.size(), 10u);
  EXPECT_EQ(menu[1].path, "/d/f1.csv");
  EXPECT_EQ(menu[2].path, "/d/f3.csv");
  EXPECT_EQ(menu[9].path, "/d/f11.csv");
  EXPECT_EQ(menu[9].caption, "9 /d/f11.csv");
  EXPECT_EQ(files.entries().size(), 13u);

  // A check that throws hides only that entry.
  const auto flaky = [](const std::string& p) {
    if (p == "/d/f1.csv") throw std::runtime_error("io");
    return true;
  };
  // Only f1 throws, so f2 moves up into slot 1.
  menu = RecentFilesMenu(files, flaky);
  EXPECT_EQ(menu[1].path, "/d/f2.csv");

  files.clear();
  EXPECT_TRUE(RecentFilesMenu(files, exists).empty());
}

TEST(RecentFiles, JsonRoundTripAndDamagedFiles) {
  StepClock clock;
  RecentFiles files(clock.clock());
  files.touch("/d/古い.csv");
  files.touch("/d/new \"quoted\".csv");
  RecentFiles back;
  back.loadJson(files.toJson());
  EXPECT_EQ(Paths(back), Paths(files));
  EXPECT_EQ(back.entries()[0].touch, files.entries()[0].touch);

  // Order comes from the stamps, not from the order in the file.
  back.loadJson(R"({"UsedFileList":[{"FileName":"/old","Touch":"2020-01-01T00:00:00.000Z"},
                                    {"FileName":"/new","Touch":"2024-05-06T07:08:09.010Z"},
                                    {"FileName":5},{"Touch":"x"},{"FileName":"/new"}]})");
  // Entries without a text FileName are dropped, and the second /new adds nothing.
  EXPECT_EQ(Paths(back), (std::vector<std::string>{"/new", "/old"}));
  // Damaged text leaves the list empty even though it held entries just before.
  for (const char* damaged : {"", "{", "[]", "{\"UsedFileList\":3}", "\xff\xfe"}) {
    back.loadJson(damaged);
    EXPECT_TRUE(back.empty()) << damaged;
  }
}

TEST(RecentFiles, FileIsFoundWhateverItsLetterCase) {
  const auto dir = std::filesystem::temp_directory_path() / ("velmora_recent_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    RecentFiles files;
    files.touch("/d/x.csv");
    std::ofstream(dir / "usedfilelist.json") << files.toJson();
  }
  RecentFiles loaded;
  // load finds usedfilelist.json though its letter case differs, and save writes back to that same
  // file.
  loaded.load(dir);
  EXPECT_EQ(Paths(loaded), (std::vector<std::string>{"/d/x.csv"}));
  loaded.touch("/d/y.csv");
  ASSERT_TRUE(loaded.save(dir));
  // Written back to the file that was found, not to a second one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
            1);
  RecentFiles again;
  again.load(dir);
  EXPECT_EQ(Paths(again), (std::vector<std::string>{"/d/y.csv", "/d/x.csv"}));

  RecentFiles none;
  // A folder that does not exist loads as an empty list.
  none.load(dir / "missing");
  EXPECT_TRUE(none.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
