/*
 * Makes sure a user copy of the shipped SQLite database exists and is current. A missing copy is
 * made from the shipped file with the user tables emptied. When the shipped file's size-and-time
 * stamp differs from the one recorded beside the copy, tables it lacks are added and the reference
 * tables are refilled. The stamp is written only after either step succeeds, and failures come
 * back as a message rather than an exception.
 */
#include "store/user_database.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "common/replace_file.h"
#include "store/sqlite_connection.h"

namespace velmora::store {
namespace fs = std::filesystem;

namespace {

fs::path StampPath(const fs::path& userDatabase) { return userDatabase.parent_path() / "ReferenceStamp.txt"; }

std::string StampOf(const fs::path& shipped) {
  std::error_code ec;
  const auto size = fs::file_size(shipped, ec);
  const auto time = fs::last_write_time(shipped, ec);
  // With a size of 4096 and a write-time count N, the stamp reads "4096:N".
  return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

std::string ReadStamp(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  // A missing stamp file yields an empty line, which differs from any stamp and so triggers a
  // renewal.
  std::getline(in, line);
  return line;
}

void WriteStamp(const fs::path& path, const std::string& stamp) {
  FileReplacement file(path);
  std::fputs((stamp + "\n").c_str(), file.stream());
  file.commit();
}

// A fresh copy of the shipped database, written beside the target and
// renamed into place once it is complete.
void CopyShipped(const fs::path& shipped, const fs::path& target) {
  const fs::path partial = target.string() + ".new";
  std::error_code ec;
  // VACUUM INTO refuses a target file that already exists, so a leftover from an earlier attempt
  // is removed first.
  fs::remove(partial, ec);
  {
    SqliteConnection source(shipped.string(), OpenMode::ReadOnly);
    source.prepare("VACUUM INTO ?1").bind(1, partial.string()).run();
  }
  try {
    SqliteConnection copy(partial.string(), OpenMode::ReadWrite);
    SqliteTransaction transaction(copy);
    // The copy keeps only reference data: these four tables are emptied. A failure deletes the
    // partial file, so the target is never replaced.
    copy.execute(
        "DELETE FROM RevGeoMetriHistory; DELETE FROM AddReplacement; DELETE FROM UsedFileList; "
        "DELETE FROM ProcessesPerDay;");
    transaction.commit();
  } catch (...) {
    fs::remove(partial, ec);
    throw;
  }
  fs::rename(partial, target);
}

bool HasTable(SqliteConnection& db, const std::string& schema, const std::string& table) {
  // The schema name is pasted into the SQL and the table name is bound.
  return db.scalar("SELECT count(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = ?1",
                   {table}) > 0;
}

void RenewReferenceTables(const fs::path& shipped, const fs::path& target) {
  SqliteConnection db(target.string(), OpenMode::ReadWrite);
  db.prepare("ATTACH DATABASE ?1 AS Shipped").bind(1, shipped.string()).run();
  {
    SqliteTransaction transaction(db, true);
    // Tables (and their indexes) a newer package brings.
    std::vector<std::string> missing;
    // Lists the shipped tables, leaving out SQLite's internal ones. The escape keeps `_` from
    // acting as a wildcard.
    for (auto tables = db.prepare("SELECT name FROM Shipped.sqlite_master WHERE type = 'table' AND name NOT "
                                  "LIKE 'sqlite\\_%' ESCAPE '\\'");
         tables.step();)
      if (!HasTable(db, "main", tables.text(0))) missing.push_back(tables.text(0));
    for (const std::string& table : missing) {
      auto definitions = db.prepare(
          "SELECT sql FROM Shipped.sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
          "ORDER BY type = 'index'");
      definitions.bind(1, table);
      std::vector<std::string> statements;
      while (definitions.step()) statements.push_back(definitions.text(0));
      for (const std::string& sql : statements) db.execute(sql);
    }
    for (const std::string table : kReferenceTables) {
      if (!HasTable(db, "Shipped", table) || !HasTable(db, "main", table)) continue;
      // An empty shipped table never wipes the user's rows.
      if (db.scalar("SELECT count(*) FROM Shipped." + table) == 0) continue;
      // Replaces the table's rows wholesale. SELECT * relies on both copies having the same column
      // order.
      db.execute("DELETE FROM main." + table + "; INSERT INTO main." + table + " SELECT * FROM Shipped." +
                 table);
    }
    transaction.commit();
  }
  // Detached only after the transaction has committed, since SQLite cannot detach a database while
  // a transaction is open.
  db.execute("DETACH DATABASE Shipped");
}

}  // namespace

std::string ProvideUserDatabase(const fs::path& shippedDatabase, const fs::path& userDatabase) {
  try {
    const std::string stamp = StampOf(shippedDatabase);
    std::error_code ec;
    if (!fs::exists(userDatabase, ec))
      CopyShipped(shippedDatabase, userDatabase);
    else if (ReadStamp(StampPath(userDatabase)) != stamp)
      RenewReferenceTables(shippedDatabase, userDatabase);
    else
      return {};
    // Reached only after a copy or a renewal. An up-to-date database returns early without
    // rewriting the stamp.
    WriteStamp(StampPath(userDatabase), stamp);
    return {};
  } catch (const std::exception& e) {
    return "データベース " + userDatabase.string() + " を用意できません: " + e.what();
  }
}

}  // namespace velmora::store
