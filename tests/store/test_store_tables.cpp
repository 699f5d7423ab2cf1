// The replacement list and the municipality table of the working database:
// what is stored reads back in the order the commands use it, and a table
// that cannot be read or written is a failure with SQLite's reason, never
// an empty answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/municipality_table.h"
#include "store/replacement_list.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"

namespace velmora::store {
namespace {

class StoreTablesTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    testsupport::ProgramFolderTest::SetUp();
    // Folders is built over the per-test folder with a machine identity, and the database is
    // opened for the same user name.
    folders_ = std::make_unique<Folders>(folder_, MachineIdentity{"pc", "alice"});
    db_ = std::make_unique<VelmoraDb>(*folders_, "alice");
    // Using ASSERT in SetUp stops the test when the database cannot start.
    ASSERT_TRUE(db_->start().ok);
  }
  void TearDown() override {
    // The database object is destroyed before the base TearDown runs, in the reverse order of
    // SetUp.
    db_.reset();
    testsupport::ProgramFolderTest::TearDown();
  }
  VelmoraDb& db() { return *db_; }

  std::unique_ptr<Folders> folders_;
  std::unique_ptr<VelmoraDb> db_;
};

TEST_F(StoreTablesTest, ReplacementsReadBackInApplyOrderAndByID) {
  // An ID of 0 adds a row and returns its new ID; a nonzero ID rewrites that row, as the later
  // save shows.
  const StoreResult<std::int64_t> first = SaveReplacementRow(db(), {0, "ヶ丘", "ケ丘"});
  const StoreResult<std::int64_t> second = SaveReplacementRow(db(), {0, "ヶ", "ケ"});
  ASSERT_TRUE(first.ok() && second.ok()) << first.error << second.error;
  EXPECT_NE(first.value, second.value);
  // The longer name, which starts with the shorter one, goes first.
  const StoreResult<std::vector<Replacement>> applied = ReplacementsInApplyOrder(db());
  ASSERT_TRUE(applied.ok()) << applied.error;
  ASSERT_EQ(applied.value.size(), 2u);
  EXPECT_EQ(applied.value[0].popularName, "ヶ丘");
  EXPECT_EQ(applied.value[1].popularName, "ヶ");

  // Saving with the first row's ID changes its two names but keeps the ID, which the row read back
  // confirms.
  ASSERT_TRUE(SaveReplacementRow(db(), {first.value, "髙田", "高田"}).ok());
  ASSERT_TRUE(DeleteReplacementRow(db(), second.value).ok());
  const StoreResult<std::vector<ReplacementRow>> rows = ReplacementRowsById(db());
  ASSERT_TRUE(rows.ok()) << rows.error;
  ASSERT_EQ(rows.value.size(), 1u);
  EXPECT_EQ(rows.value[0].id, first.value);
  EXPECT_EQ(rows.value[0].popularName, "髙田");
  EXPECT_EQ(rows.value[0].replacementName, "高田");
}

TEST_F(StoreTablesTest, MunicipalityNamesAreReadOncePerCodeTheFirstRowWinning) {
  // The duplicate code is stored as a third row, which is why the count is 3 while the names map
  // holds only 2 codes, the first row for 01101 winning.
  const StoreStatus replaced = ReplaceMunicipalities(
      db(), {{"01101", "北海道", "札幌市中央区"}, {"13101", "東京都", "千代田区"}, {"01101", "x", "y"}});
  ASSERT_TRUE(replaced.ok()) << replaced.error;
  EXPECT_EQ(MunicipalityCount(db()).value, 3);
  const StoreResult<MunicipalityNames> names = MunicipalityNamesByCode(db());
  ASSERT_TRUE(names.ok()) << names.error;
  EXPECT_EQ(names.value.size(), 2u);
  // The name is the prefecture and the municipality joined with no separator between them.
  EXPECT_EQ(names.value.at("01101"), "北海道札幌市中央区");
  EXPECT_EQ(names.value.at("13101"), "東京都千代田区");
}

// Every function of these tables and of the history, with its table gone:
// each reports SQLite's reason, and a failed replacement leaves the old rows.
TEST_F(StoreTablesTest, AnUnreadableTableIsAFailureWithItsReason) {
  // One row is stored first so that the failed replacement at the end has old rows to keep.
  ASSERT_TRUE(ReplaceMunicipalities(db(), {{"01101", "北海道", "札幌市中央区"}}).ok());
  struct Case {
    const char* name;
    const char* table;
    std::function<std::string(VelmoraDb&)> run;  // the error
  };
  const Case cases[] = {
      {"replacements in apply order", "AddReplacement",
       [](VelmoraDb& d) { return ReplacementsInApplyOrder(d).error; }},
      {"replacement rows by ID", "AddReplacement", [](VelmoraDb& d) { return ReplacementRowsById(d).error; }},
      {"replacement saved", "AddReplacement",
       [](VelmoraDb& d) {
         return SaveReplacementRow(d, {0, "a", "b"}).error;
       }},
      {"replacement changed", "AddReplacement",
       [](VelmoraDb& d) {
         return SaveReplacementRow(d, {1, "a", "b"}).error;
       }},
      {"replacement deleted", "AddReplacement",
       [](VelmoraDb& d) { return DeleteReplacementRow(d, 1).error; }},
      {"municipality count", "Muni", [](VelmoraDb& d) { return MunicipalityCount(d).error; }},
      {"municipality names", "Muni", [](VelmoraDb& d) { return MunicipalityNamesByCode(d).error; }},
      {"history counted", "RevGeoMetriHistory", [](VelmoraDb& d) { return d.countHistory("Yahoo%").error; }},
      {"history deleted", "RevGeoMetriHistory", [](VelmoraDb& d) { return d.deleteHistory("").error; }},
      {"today's usage", "RevGeoMetriHistory", [](VelmoraDb& d) { return d.numOfTodayUsage("Gsi").error; }},
      {"plane systems", "Zahyoukei", [](VelmoraDb& d) { return d.planeSystemRows().error; }},
      {"file usage cleared", "UsedFileList", [](VelmoraDb& d) { return d.clearUsedFileListTable().error; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is renamed away so the function meets "no such table", then renamed back before
    // the check, so a failed expectation still leaves the table in place for the next case.
    db().connection().execute(std::string("ALTER TABLE ") + c.table + " RENAME TO Gone");
    const std::string error = c.run(db());
    db().connection().execute(std::string("ALTER TABLE Gone RENAME TO ") + c.table);
    // The error carries SQLite's own message, which names the original table.
    EXPECT_NE(error.find(std::string("no such table: ") + c.table), std::string::npos) << error;
  }
  // A replacement that fails half-way (a trigger refuses the second row).
  db().connection().execute(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON Muni WHEN NEW.MuniCD = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The second row hits the trigger; because the earlier Tokyo row is also missing afterwards, the
  // whole replacement was undone, not just the refused row.
  const StoreStatus failed = ReplaceMunicipalities(db(), {{"13101", "東京都", "千代田区"}, {"bad", "", ""}});
  EXPECT_FALSE(failed.ok());
  EXPECT_NE(failed.error.find("refused"), std::string::npos) << failed.error;
  const StoreResult<MunicipalityNames> kept = MunicipalityNamesByCode(db());
  // Only the single row stored before the failed replacement remains.
  ASSERT_EQ(kept.value.size(), 1u);
  EXPECT_EQ(kept.value.count("01101"), 1u);
}

}  // namespace
}  // namespace velmora::store
