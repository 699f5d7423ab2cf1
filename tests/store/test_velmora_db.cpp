/*
 * Tests the history database as a run sees it: `start` opens a working copy of the program
 * folder's database file, `requestHistoryInsert` stores each row there and appends it to the run's
 * own journal, and `writeBack` carries the rows to the file through the folder's SQL scripts and
 * then compacts. A run that ends without write-back leaves its journal, whose rows the next start
 * restores, but only once no live run holds it. The fixture reads the file through a separate
 * read-only connection, so a check sees only what a write-back has carried, never rows still
 * waiting in the working copy.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>

#include "store/sqlite_connection.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"

namespace velmora::store {
namespace {

using testsupport::ManualClock;

class VelmoraDbTest : public testsupport::ProgramFolderTest {
 protected:
  // Rows of the database file itself (not of a working copy).
  std::vector<std::string> fileRows(const std::string& column =
                                        "Service || '|' || Lat || '|' || Lon || '|' || "
                                        "PlaceName") {
    SqliteConnection disk((folder_ / "DataBase" / "GeoCoder.Sqlite").string(), OpenMode::ReadOnly);
    // ORDER BY ID keeps the order the rows were carried in, so the expected vectors below are
    // compared in insertion order.
    SqliteStatement select = disk.prepare("SELECT " + column + " FROM RevGeoMetriHistory ORDER BY ID");
    std::vector<std::string> rows;
    while (select.step()) rows.push_back(select.text(0));
    return rows;
  }
  // Any single-number query against the file itself, used where the working copy and the file are
  // expected to differ.
  std::int64_t fileCount(const std::string& sql) {
    SqliteConnection disk((folder_ / "DataBase" / "GeoCoder.Sqlite").string(), OpenMode::ReadOnly);
    return disk.scalar(sql);
  }
};

TEST_F(VelmoraDbTest, RunAddsRowsWriteBackCarriesThemAndNextRunSeesThem) {
  const Folders f = folders();
  // The database reads its time from this clock through the lambda, so the stored InqTime is known
  // to the test.
  ManualClock clock;
  {
    VelmoraDb db(f, "alice", [&] { return clock(); });
    ASSERT_TRUE(db.start().ok);
    // Stored in the same second as the run started: must still be carried back.
    db.requestHistoryInsert("Yahoo_ReGeoGecode", "35.1", "139.1", "東京都", "", "");
    // The quote in the place name checks that values with quotes reach the file unchanged; the
    // fifth argument comes back later as candidatePlaceName.
    db.requestHistoryInsert("U_Tokyo_GeoGecode", "35.2", "139.2", "O'Hare", "x/y", "");
    const WriteBackResult result = db.writeBack();
    EXPECT_TRUE(result.problems.empty()) << (result.problems.empty() ? "" : result.problems.front());
    EXPECT_TRUE(result.compacted);
    EXPECT_EQ(result.rowsCarried, 2);
    EXPECT_FALSE(db.isWorking());
  }
  EXPECT_EQ(fileRows(), (std::vector<std::string>{"Yahoo_ReGeoGecode|35.1|139.1|東京都",
                                                  "U_Tokyo_GeoGecode|35.2|139.2|O'Hare"}));
  // The expected time of day is the clock's formatted text after its first 11 characters, the date
  // part and the space that follows it.
  EXPECT_EQ(fileRows("InqTime || '|' || UserName").front(),
            "2026-01-01 " + FormatLocalDateTime(clock()).substr(11) + "|alice");
  VelmoraDb second(f, "alice", [&] { return clock(); });
  ASSERT_TRUE(second.start().ok);
  EXPECT_EQ(second.findPlaceNameByLatLon("Yahoo_ReGeoGecode", "35.1", "139.1").value, "東京都");
  const auto key = second.findLatLonByPlaceName("U_Tokyo_GeoGecode", "O'Hare");
  ASSERT_TRUE(key.hit());
  EXPECT_EQ(key.value->candidatePlaceName, "x/y");
  // A run that stored nothing still writes back cleanly.
  const WriteBackResult empty = second.writeBack();
  EXPECT_TRUE(empty.problems.empty());
  EXPECT_EQ(empty.rowsCarried, 0);
  EXPECT_EQ(fileRows().size(), 2u);
}

TEST_F(VelmoraDbTest, StartWithoutUsableDatabaseFileFails) {
  const Folders f = folders();
  struct Case {
    const char* name;
    // Both cases must fail start with the same message and leave no working copy.
    std::string content;  // "" removes the file
  };
  for (const Case& c : {Case{"missing file", ""}, Case{"not a database", "hello, this is no database"}}) {
    // Removed before each case so the first case really has no file and the second writes its text
    // into a fresh one.
    std::filesystem::remove(f.databasePath());
    if (!c.content.empty()) std::ofstream(f.databasePath()) << c.content;
    VelmoraDb db(f, "alice");
    const StartupResult result = db.start();
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.message, kCannotConnectMessage) << c.name;
    EXPECT_FALSE(db.isWorking()) << c.name;
  }
}

// Two users with folders of their own work on the same database file and write back one after the
// other.
TEST_F(VelmoraDbTest, TwoRunsExitingOneAfterTheOtherLoseAndDoubleNothing) {
  const Folders alice = folders("alice");
  const Folders bob = folders("bob");
  VelmoraDb a(alice, "alice");
  VelmoraDb b(bob, "bob");
  ASSERT_TRUE(a.start().ok);
  ASSERT_TRUE(b.start().ok);
  a.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "10");
  a.requestHistoryInsert("Yahoo_Elevation", "36", "140", "", "", "20");
  b.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "10");  // the same question
  b.requestHistoryInsert("Yahoo_Elevation", "37", "141", "", "", "30");
  EXPECT_TRUE(a.writeBack().problems.empty());
  EXPECT_TRUE(b.writeBack().problems.empty());
  // Three rows rather than four: the question both runs stored is kept once, under bob, whose
  // write-back ran last. Sorting makes the check independent of the IDs the rows received.
  std::vector<std::string> rows = fileRows("Service || '|' || Lat || '|' || Elevation || '|' || UserName");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"GsiGo_Elevation|35|10|bob", "Yahoo_Elevation|36|20|alice",
                                            "Yahoo_Elevation|37|30|bob"}));
}

TEST_F(VelmoraDbTest, RowsOfAKilledRunComeBackAtTheNextStart) {
  const Folders f = folders();
  {
    VelmoraDb crashed(f, "alice");
    ASSERT_TRUE(crashed.start().ok);
    crashed.requestHistoryInsert("Yahoo_ReGeoGecode", "35.5", "139.5", "横浜市", "", "");
    // no write-back: the program was killed
  }
  EXPECT_TRUE(fileRows().empty());
  {
    VelmoraDb next(f, "alice");
    const StartupResult start = next.start();
    ASSERT_TRUE(start.ok);
    // Exactly the one journaled row is restored into the working copy, so it can be found before
    // any write-back.
    EXPECT_EQ(start.journalRowsRestored, 1);
    EXPECT_EQ(next.findPlaceNameByLatLon("Yahoo_ReGeoGecode", "35.5", "139.5").value, "横浜市");
    EXPECT_TRUE(next.writeBack().problems.empty());
  }
  EXPECT_EQ(fileRows(), std::vector<std::string>{"Yahoo_ReGeoGecode|35.5|139.5|横浜市"});
  // The journal was emptied by the successful write-back: nothing comes back twice.
  VelmoraDb third(f, "alice");
  EXPECT_EQ(third.start().journalRowsRestored, 0);
  EXPECT_TRUE(third.writeBack().problems.empty());
  EXPECT_EQ(fileRows().size(), 1u);
}

// Two runs at once: the clean exit of one never removes the other's unsaved
// rows, and a journal is replayed only once its run has ended.
TEST_F(VelmoraDbTest, EachRunKeepsItsOwnJournal) {
  const Folders f = folders();
  // Held by pointer so the run can be destroyed in the middle of the test, as if killed.
  auto first = std::make_unique<VelmoraDb>(f, "alice");
  ASSERT_TRUE(first->start().ok);
  first->requestHistoryInsert("Yahoo_ReGeoGecode", "35.5", "139.5", "横浜市", "", "");
  {
    VelmoraDb second(f, "bob");
    const StartupResult start = second.start();
    ASSERT_TRUE(start.ok);
    // Zero because the first run is still alive: its journal is not replayed while it is in use.
    EXPECT_EQ(start.journalRowsRestored, 0);  // the first run is still going
    second.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "10");
    EXPECT_TRUE(second.writeBack().problems.empty());
  }
  EXPECT_TRUE(std::filesystem::exists(first->journalFile()));
  // Only bob's row is in the file; the first run's row waits in its journal, which bob's clean
  // exit left in place.
  EXPECT_EQ(fileRows().size(), 1u);
  const std::filesystem::path firstJournal = first->journalFile();
  first.reset();  // killed without its write-back: its lock goes with it
  {
    VelmoraDb third(f, "alice");
    const StartupResult start = third.start();
    // The third run takes over the dead run's journal; the fourth, started while the third holds
    // it, restores nothing, so the row is carried once.
    EXPECT_EQ(start.journalRowsRestored, 1);
    // A fourth run starting meanwhile does not replay what the third has taken over.
    VelmoraDb fourth(f, "carol");
    EXPECT_EQ(fourth.start().journalRowsRestored, 0);
    EXPECT_TRUE(third.writeBack().problems.empty());
    EXPECT_TRUE(fourth.writeBack().problems.empty());
  }
  // The dead run's journal file is gone once the third run's write-back has succeeded.
  EXPECT_FALSE(std::filesystem::exists(firstJournal));
  EXPECT_EQ(fileRows().size(), 2u);
}

// A journal written by the earlier single-file form is still read back.
TEST_F(VelmoraDbTest, TheOlderSharedJournalIsReadBack) {
  const Folders f = folders();
  std::filesystem::create_directories(f.userFolder());
  {
    HistoryJournal old(f.userFilePath(kHistoryJournalName));
    // One tab-separated line with eight fields, ended by a newline, in the single shared journal
    // file of the user folder.
    std::ofstream(old.file(), std::ios::binary)
        << "Yahoo_ReGeoGecode\t35.5\t139.5\t横浜市\t\t\t2026-01-01 00:00:00\talice\n";
  }
  VelmoraDb db(f, "alice");
  EXPECT_EQ(db.start().journalRowsRestored, 1);
  EXPECT_TRUE(db.writeBack().problems.empty());
  // After the successful write-back that shared journal file has been removed.
  EXPECT_FALSE(std::filesystem::exists(f.userFilePath(kHistoryJournalName)));
}

TEST_F(VelmoraDbTest, MissingScriptsFailTheirStepOnlyAndRowsWaitInTheJournal) {
  const Folders f = folders();
  // Without the insert script only the insert step fails: the delete script still runs and the
  // file is still compacted.
  std::filesystem::remove(f.sqlScriptPath("Insert_RevGeoMetriHistory.sql"));
  {
    VelmoraDb db(f, "alice");
    ASSERT_TRUE(db.start().ok);
    db.requestHistoryInsert("GsiGo_ReGeoGecode", "35", "139", "千代田区", "", "");
    const WriteBackResult result = db.writeBack();
    EXPECT_TRUE(result.deleteScriptRan);
    EXPECT_FALSE(result.insertScriptRan);
    EXPECT_TRUE(result.compacted);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("Insert_RevGeoMetriHistory.sql"), std::string::npos);
    EXPECT_FALSE(result.userMessage.empty());
  }
  // The row did not reach the file but stays in the journal for the next start.
  EXPECT_TRUE(fileRows().empty());
  // With the script back, the next run carries the waiting row.
  std::filesystem::copy_file(
      std::filesystem::path(VELMORA_PROGRAM_DIR) / "DataBase/SQL/Insert_RevGeoMetriHistory.sql",
      f.sqlScriptPath("Insert_RevGeoMetriHistory.sql"));
  VelmoraDb next(f, "alice");
  EXPECT_EQ(next.start().journalRowsRestored, 1);
  EXPECT_TRUE(next.writeBack().problems.empty());
  EXPECT_EQ(fileRows(), std::vector<std::string>{"GsiGo_ReGeoGecode|35|139|千代田区"});
}

TEST_F(VelmoraDbTest, LockedDatabaseFileKeepsTheRowsForTheNextStart) {
  const Folders f = folders();
  // A 50 ms busy timeout makes the write-back give up soon against the lock taken below.
  VelmoraDb db(f, "alice", SystemClock(), /*busyTimeoutMs=*/50);
  ASSERT_TRUE(db.start().ok);
  db.requestHistoryInsert("GsiGo_ReGeoGecode", "35", "139", "千代田区", "", "");
  {
    SqliteConnection other(f.databasePath().string(), OpenMode::ReadWrite);
    // The second connection holds an exclusive lock for the whole write-back and gives it up only
    // afterwards.
    other.execute("BEGIN EXCLUSIVE");
    const WriteBackResult result = db.writeBack();
    EXPECT_FALSE(result.insertScriptRan);
    EXPECT_FALSE(result.compacted);
    EXPECT_FALSE(result.userMessage.empty());
    other.execute("ROLLBACK");
  }
  VelmoraDb next(f, "alice");
  // The row that could not be carried is restored from the journal and reaches the file on the
  // next write-back.
  EXPECT_EQ(next.start().journalRowsRestored, 1);
  EXPECT_TRUE(next.writeBack().problems.empty());
  EXPECT_EQ(fileRows().size(), 1u);
}

TEST_F(VelmoraDbTest, WriteBackWaitsForAFileAnotherRunHoldsBriefly) {
  const Folders f = folders();
  // A busy timeout of 10 s is far longer than the 300 ms the other connection holds its lock, so
  // the write-back waits instead of failing.
  VelmoraDb db(f, "alice", SystemClock(), /*busyTimeoutMs=*/10000);
  ASSERT_TRUE(db.start().ok);
  db.requestHistoryInsert("GsiGo_ReGeoGecode", "35", "139", "千代田区", "", "");
  auto other = std::make_unique<SqliteConnection>(f.databasePath().string(), OpenMode::ReadWrite);
  other->execute("BEGIN EXCLUSIVE");
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->execute("ROLLBACK");
  });
  const WriteBackResult result = db.writeBack();
  // Joined before the result is checked so the rollback has surely run.
  release.join();
  EXPECT_TRUE(result.problems.empty()) << (result.problems.empty() ? "" : result.problems.front());
  EXPECT_TRUE(result.insertScriptRan);
  // The other connection is closed before the file is read.
  other.reset();
  EXPECT_EQ(fileRows().size(), 1u);
}

TEST_F(VelmoraDbTest, HistoryDeletionsAndReplacementEditsReachTheFile) {
  const Folders f = folders();
  {
    VelmoraDb seed(f, "alice");
    ASSERT_TRUE(seed.start().ok);
    // A distance row keeps its two points as bracketed texts in the Lat and Lon columns.
    seed.requestHistoryInsert("Yahoo_Distance", "[1,2]", "[3,4]", "1.5", "", "");
    seed.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "5");
    // The replacement table is edited in the working copy through the run's own connection;
    // write-back must carry these edits too.
    seed.connection().execute(
        "INSERT INTO AddReplacement (PopularName, ReplacementName) VALUES ('ケ', 'ヶ'), ('old', 'x')");
    ASSERT_TRUE(seed.writeBack().problems.empty());
  }
  {
    VelmoraDb db(f, "alice");
    ASSERT_TRUE(db.start().ok);
    EXPECT_EQ(db.countHistory("Yahoo_Distance").value, 1);
    EXPECT_TRUE(db.deleteHistory("Yahoo_Distance").ok());
    db.connection().execute("UPDATE AddReplacement SET ReplacementName = 'y' WHERE PopularName = 'old'");
    // A row added and removed in the same run must not appear in the file.
    db.connection().execute("INSERT INTO AddReplacement (PopularName, ReplacementName) VALUES ('tmp', 't')");
    db.connection().execute("DELETE FROM AddReplacement WHERE PopularName = 'tmp'");
    ASSERT_TRUE(db.writeBack().problems.empty());
  }
  // Only the elevation row is left; its PlaceName is empty, hence the trailing separator.
  EXPECT_EQ(fileRows(), std::vector<std::string>{"GsiGo_Elevation|35|139|"});
  SqliteConnection disk(f.databasePath().string(), OpenMode::ReadOnly);
  SqliteStatement select =
      disk.prepare("SELECT PopularName || '>' || ReplacementName FROM AddReplacement ORDER BY PopularName");
  std::vector<std::string> replacements;
  while (select.step()) replacements.push_back(select.text(0));
  // Sorted by PopularName, the ASCII "old" comes before the kana entry.
  EXPECT_EQ(replacements, (std::vector<std::string>{"old>y", "ケ>ヶ"}));
}

// Deleting a row the file held at start reaches the file, the newest one
// (its ID equal to the highest at start) as well as an older one.
TEST_F(VelmoraDbTest, DeletingTheOldestOrTheNewestStoredRowReachesTheFile) {
  const struct {
    const char* name;
    const char* deleted;
    std::vector<std::string> left;
  } cases[] = {
      {"oldest row", "Yahoo_Distance", {"GsiGo_Elevation|35|139|"}},
      {"newest row", "GsiGo_Elevation", {"Yahoo_Distance|[1,2]|[3,4]|1.5"}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh folder, and its history table is emptied so the two seeded rows are
    // the only rows the file holds at the next start.
    const Folders f = folders();
    {
      SqliteConnection disk(f.databasePath().string(), OpenMode::ReadWrite);
      disk.execute("DELETE FROM RevGeoMetriHistory");
    }
    {
      VelmoraDb seed(f, "alice");
      ASSERT_TRUE(seed.start().ok) << c.name;
      seed.requestHistoryInsert("Yahoo_Distance", "[1,2]", "[3,4]", "1.5", "", "");
      seed.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "5");
      ASSERT_TRUE(seed.writeBack().problems.empty()) << c.name;
    }
    VelmoraDb db(f, "alice");
    ASSERT_TRUE(db.start().ok) << c.name;
    EXPECT_TRUE(db.deleteHistory(c.deleted).ok()) << c.name;
    ASSERT_TRUE(db.writeBack().problems.empty()) << c.name;
    EXPECT_EQ(fileRows(), c.left) << c.name;
  }
}

TEST_F(VelmoraDbTest, LookupsTakeTheFirstUsableRowAndCompareExactTexts) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  // An empty place name is not a usable answer, so the lookup below skips it and returns the next
  // row, "first", not the later "second".
  db.requestHistoryInsert("GsiGo_ReGeoGecode", "35.1", "139.1", "", "", "");  // an empty first answer
  db.requestHistoryInsert("GsiGo_ReGeoGecode", "35.1", "139.1", "first", "", "");
  db.requestHistoryInsert("GsiGo_ReGeoGecode", "35.1", "139.1", "second", "", "");
  db.requestHistoryInsert("GsiGo_Elevation", "35.1", "139.1", "", "", "");
  db.requestHistoryInsert("U_Tokyo_GeoGecode", "", "", "どこか", "", "");  // a stored failure
  db.requestHistoryInsert("U_Tokyo_GeoGecode", "35", "139", "どこか", "later", "");

  EXPECT_EQ(db.findPlaceNameByLatLon("GsiGo_ReGeoGecode", "35.1", "139.1").value, "first");
  // Coordinates are compared as exact texts: "35.10" does not match the stored "35.1".
  EXPECT_EQ(db.findPlaceNameByLatLon("GsiGo_ReGeoGecode", "35.10", "139.1").value, std::nullopt);
  EXPECT_EQ(db.findPlaceNameByLatLon("Yahoo_ReGeoGecode", "35.1", "139.1").value, std::nullopt);
  // A stored row whose elevation is empty counts as a miss for the elevation lookup.
  EXPECT_EQ(db.findElevationByLatLon("GsiGo_Elevation", "35.1", "139.1").value, std::nullopt);
  const auto failed = db.findLatLonByPlaceName("U_Tokyo_GeoGecode", "どこか");
  // The key lookup, unlike the place-name and elevation lookups, treats a row with empty answers
  // as a hit.
  ASSERT_TRUE(failed.hit());  // an empty stored answer is a hit for the key lookups
  EXPECT_EQ(failed.value->lat, "");
  EXPECT_EQ(failed.value->candidatePlaceName, "");
  // Values are bound, never spliced: quotes and LIKE-looking text are plain data.
  db.requestHistoryInsert("Yahoo_GeoGecode", "1", "2", "x' OR '1'='1", "", "");
  EXPECT_FALSE(db.findLatLonByPlaceName("Yahoo_GeoGecode", "y' OR '1'='1").hit());
  EXPECT_TRUE(db.findLatLonByPlaceName("Yahoo_GeoGecode", "x' OR '1'='1").hit());
}

TEST_F(VelmoraDbTest, HistoryFailuresAreReportedNotTakenForMisses) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  const HistoryInsertResult stored = db.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "10");
  EXPECT_TRUE(stored.stored);
  EXPECT_TRUE(stored.journaled);
  EXPECT_EQ(stored.error, "");
  // A lookup that finds nothing is a miss, neither a hit nor a failure.
  const auto miss = db.findElevationByLatLon("GsiGo_Elevation", "36", "139");
  EXPECT_FALSE(miss.hit());
  EXPECT_FALSE(miss.failed());

  // The history table is gone: every read and write fails with SQLite's message.
  db.connection().execute("DROP TABLE RevGeoMetriHistory");
  const HistoryInsertResult lost = db.requestHistoryInsert("GsiGo_Elevation", "36", "139", "", "", "11");
  EXPECT_FALSE(lost.stored);
  EXPECT_FALSE(lost.journaled);  // a row that is not stored is not journaled either
  EXPECT_NE(lost.error.find("RevGeoMetriHistory"), std::string::npos) << lost.error;
  // Both read failures carry SQLite's message naming the dropped table.
  const auto readFailures = {
      db.findPlaceNameByLatLon("Yahoo_ReGeoGecode", "35", "139").error,
      db.findElevationByLatLon("GsiGo_Elevation", "35", "139").error,
  };
  for (const std::string& error : readFailures)
    EXPECT_NE(error.find("RevGeoMetriHistory"), std::string::npos) << error;
  // The key lookup reports the failure rather than a miss.
  const auto byKey = db.findLatLonByPlaceName("U_Tokyo_GeoGecode", "どこか");
  EXPECT_TRUE(byKey.failed());
  EXPECT_FALSE(byKey.hit());
  // Only the row stored before the table was dropped reached the journal.
  EXPECT_EQ(HistoryJournal(db.journalFile()).read().size(), 1u);
}

TEST_F(VelmoraDbTest, AJournalThatCannotBeWrittenIsReportedButTheRowIsStored) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  // A folder where the journal file should be: it cannot be opened for appending.
  std::filesystem::create_directories(db.journalFile() / "x");
  const HistoryInsertResult result = db.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "10");
  EXPECT_TRUE(result.stored);
  EXPECT_FALSE(result.journaled);
  EXPECT_NE(result.error.find(db.journalFile().filename().string()), std::string::npos) << result.error;
  // The row is in the working copy and found even though it was never journaled.
  EXPECT_EQ(db.findElevationByLatLon("GsiGo_Elevation", "35", "139").value, "10");
}

TEST_F(VelmoraDbTest, TodayUsageCountsRowsOfTheLocalDateByServicePrefix) {
  const Folders f = folders();
  ManualClock clock;
  VelmoraDb db(f, "alice", [&] { return clock(); });
  ASSERT_TRUE(db.start().ok);
  db.requestHistoryInsert("Yahoo_DatumConvert(wgs)", "", "", "[1,2]", "", "");
  db.requestHistoryInsert("Yahoo_DatumConvert(tky)", "", "", "[1,2]", "", "");
  db.requestHistoryInsert("GsiGo_Elevation", "1", "2", "", "", "3");
  // One row is stored 48 hours back, then the clock is restored, so that row falls on another
  // local date.
  clock.now -= std::chrono::hours(48);
  db.requestHistoryInsert("Yahoo_DatumConvert(wgs)", "", "", "[3,4]", "", "");
  clock.now += std::chrono::hours(48);
  // The prefix matches both the (wgs) and (tky) rows of today; the older row is not counted.
  EXPECT_EQ(db.numOfTodayUsage("Yahoo_DatumConvert").value, 2);
  EXPECT_EQ(db.numOfTodayUsage("GsiGo").value, 1);
  EXPECT_EQ(db.numOfTodayUsage("Naro").value, 0);
}

TEST_F(VelmoraDbTest, MasterResetAsksWithTheCountAndClearsOnlyTheFile) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  std::string asked;
  // The callback sees the question and declines by returning false, so nothing is deleted.
  MasterResetResult none = db.masterReset([&](std::string_view q) {
    asked = q;
    return false;
  });
  EXPECT_EQ(none.rowsInFile, 0);
  EXPECT_FALSE(none.deleted);
  // The question names the number of rows in the file, zero here.
  EXPECT_NE(asked.find("このことを理解したうえで0件の履歴を削除してよろしいですか？"), std::string::npos);
  db.requestHistoryInsert("GsiGo_Elevation", "1", "2", "", "", "3");
  ASSERT_TRUE(db.writeBack().problems.empty());

  VelmoraDb again(f, "alice");
  ASSERT_TRUE(again.start().ok);
  const MasterResetResult reset = again.masterReset([](std::string_view) { return true; });
  EXPECT_EQ(reset.rowsInFile, 1);
  EXPECT_TRUE(reset.deleted);
  EXPECT_EQ(fileCount("SELECT count(*) FROM RevGeoMetriHistory"), 0);
  // The reset empties the file only; with an empty service name the count here is 1, the working
  // copy's row.
  EXPECT_EQ(again.countHistory("").value, 1);  // the working copy keeps its rows
  // Compaction and clearing the used-file list still succeed after the reset.
  EXPECT_TRUE(again.compact());
  EXPECT_TRUE(again.clearUsedFileListTable().ok());
}

}  // namespace
}  // namespace velmora::store
