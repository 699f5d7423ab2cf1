/*
 * Keeps a team's answer history and replacement list in PostgreSQL through the one PgConnection
 * that ServerHistory owns. prepareSchema creates the tables under an advisory lock, reads the
 * version row and applies steps from kSchemaUpgrades; no other method creates the tables. Lookups
 * find a row by its md5 LookupKey and then compare the raw bytes too. Batch lookups hex-encode up
 * to kBatchKeys keys into one comma list that the server splits, decodes and hashes. Writes rely
 * on UNIQUE (Service, LookupKey) with ON CONFLICT, so concurrent runs store one row per key, and
 * each multi-row write runs in one PgTransaction.
 */
#include "store/server_history.h"

#include <algorithm>

namespace velmora::store {

namespace {

/// Keys asked in one statement.
constexpr std::size_t kBatchKeys = 5000;

/// Appends `bytes` in hexadecimal to a comma-separated list (the keys of a
/// batch travel as one text, split on the server: any byte is safe in it).
void AppendHexItem(std::string& list, std::string_view bytes) {
  // Each byte becomes two lowercase digits, high nibble first: byte 0xA7 gives "a7", so an n-byte
  // key adds 2n characters. Hex never contains a comma, so the server's split on ',' cannot cut an
  // item, and decode(..., 'hex') restores the exact bytes.
  static constexpr char kDigits[] = "0123456789abcdef";
  if (!list.empty()) list += ',';
  for (const unsigned char c : bytes) {
    list += kDigits[c >> 4];
    list += kDigits[c & 15];
  }
}

// Every statement uses IF NOT EXISTS or ON CONFLICT DO NOTHING, so running it again over an
// existing schema changes nothing. The seeded version 1 equals kTeamSchemaVersion, the UNIQUE pair
// is the conflict target of both inserts, and the UserName index serves the owner filter.
constexpr std::string_view kCreateSchema = R"(
CREATE TABLE IF NOT EXISTS VelmoraSchema (
  Name text PRIMARY KEY,
  Version integer NOT NULL);
CREATE TABLE IF NOT EXISTS RevGeoMetriHistory (
  ID bigserial PRIMARY KEY,
  Service text NOT NULL,
  KeyColumns smallint NOT NULL,
  LookupKey text NOT NULL,
  Lat bytea NOT NULL,
  Lon bytea NOT NULL,
  PlaceName bytea NOT NULL,
  CandidatePlaceName bytea NOT NULL,
  Elevation bytea NOT NULL,
  InqTime text NOT NULL,
  UserName bytea NOT NULL,
  UNIQUE (Service, LookupKey));
CREATE INDEX IF NOT EXISTS RevGeoMetriHistory_UserName ON RevGeoMetriHistory (UserName);
CREATE TABLE IF NOT EXISTS AddReplacement (
  ID bigserial PRIMARY KEY,
  PopularName bytea NOT NULL,
  ReplacementName bytea NOT NULL);
INSERT INTO VelmoraSchema (Name, Version) VALUES ('TeamHistory', 1) ON CONFLICT (Name) DO NOTHING;
)";

/// Upgrades from an older schema version: the statements that take version
/// `from` to `from + 1`. Version 1 is the first; later versions add theirs.
struct SchemaUpgrade {
  // The version this step starts from; prepareSchema looks a step up by this value.
  int from;
  std::string_view statements;
};
// An entry with empty statements counts as no upgrade, and prepareSchema reports that version as
// one it cannot update; with kTeamSchemaVersion 1 only a stored version below 1 reaches this
// table.
constexpr SchemaUpgrade kSchemaUpgrades[] = {{0, ""}};

// Coordinate key: md5 of the Lat bytes followed by md5 of the Lon bytes, 64 hex characters, with
// KeyColumns 1. On a conflict the stored row is overwritten only when its PlaceName and Elevation
// are both empty and the new row has at least one of them: stored ('','') with new ('X','')
// updates, while stored ('X','') is kept and affected() is 0.
constexpr std::string_view kInsertLatLon =
    "INSERT INTO RevGeoMetriHistory (Service, KeyColumns, LookupKey, Lat, Lon, PlaceName, "
    "CandidatePlaceName, "
    "Elevation, InqTime, UserName) VALUES ($1, 1, md5($2::bytea) || md5($3::bytea), $2, $3, $4, $5, $6, $7, "
    "$8) ON CONFLICT (Service, LookupKey) DO UPDATE SET PlaceName = EXCLUDED.PlaceName, "
    "CandidatePlaceName = EXCLUDED.CandidatePlaceName, Elevation = EXCLUDED.Elevation, "
    "InqTime = EXCLUDED.InqTime, UserName = EXCLUDED.UserName "
    "WHERE RevGeoMetriHistory.PlaceName = ''::bytea AND RevGeoMetriHistory.Elevation = ''::bytea "
    "AND (EXCLUDED.PlaceName <> ''::bytea OR EXCLUDED.Elevation <> ''::bytea)";

// Text key: md5 of PlaceName ($4) with KeyColumns 2; a conflict never updates, so the first answer
// stored for a text stays.
constexpr std::string_view kInsertPlaceName =
    "INSERT INTO RevGeoMetriHistory (Service, KeyColumns, LookupKey, Lat, Lon, PlaceName, "
    "CandidatePlaceName, "
    "Elevation, InqTime, UserName) VALUES ($1, 2, md5($4::bytea), $2, $3, $4, $5, $6, $7, $8) "
    "ON CONFLICT (Service, LookupKey) DO NOTHING";

// The order must match $1..$8 of both inserts; kInsertPlaceName uses $4 a second time as its key.
std::vector<PgParam> RowParams(const HistoryRow& row) {
  return {{row.service},   {row.lat},     {row.lon},     {row.placeName}, {row.candidatePlaceName},
          {row.elevation}, {row.inqTime}, {row.userName}};
}

/// "Service LIKE $1" unless every row, "UserName = $2" unless all users.
std::string OwnerFilter(std::string_view pattern, bool allUsers, std::vector<PgParam>& params,
                        std::string_view userName) {
  // "TRUE" lets each condition be appended with AND whichever ones are present. The placeholder
  // number is params.size() after the push, so with pattern "" and allUsers false the filter is
  // "WHERE TRUE AND UserName = $1::bytea".
  std::string where = " WHERE TRUE";
  if (!pattern.empty()) {
    params.push_back({pattern});
    where += " AND Service LIKE $" + std::to_string(params.size()) + "::text";
  }
  if (!allUsers) {
    params.push_back({userName});
    where += " AND UserName = $" + std::to_string(params.size()) + "::bytea";
  }
  return where;
}

}  // namespace

ServerHistory::ServerHistory(std::string_view connectionString, int connectTimeoutSeconds)
    : connection_(connectionString, connectTimeoutSeconds) {}

std::optional<TeamSchemaProblem> ServerHistory::prepareSchema() {
  // Yields nullopt when the version row is missing or either table is gone, so a half-made schema
  // goes through creation again.
  auto version = [this]() -> std::optional<std::int64_t> {
    const PgResult found = connection_.run(
        "SELECT Version FROM VelmoraSchema WHERE Name = 'TeamHistory' "
        "AND to_regclass('RevGeoMetriHistory') IS NOT NULL AND to_regclass('AddReplacement') IS NOT NULL");
    if (found.rows() == 0) return std::nullopt;
    return found.integer(0, 0);
  };
  std::optional<std::int64_t> current;
  try {
    // The catalog check comes first because selecting from a missing VelmoraSchema would raise a
    // statement error and end up as a TeamSchemaProblem.
    if (connection_.run("SELECT to_regclass('VelmoraSchema') IS NOT NULL").integer(0, 0) != 0)
      current = version();
    if (!current) {
      // The transaction-scoped lock is released at commit. A second first run waits on it and then
      // finds the tables already made, so IF NOT EXISTS skips them.
      PgTransaction transaction(connection_);
      connection_.execute("SELECT pg_advisory_xact_lock(7306450218)");  // one creator at a time
      connection_.execute(kCreateSchema);
      transaction.commit();
      current = version();
    }
    // Each pass applies one step and re-reads the version. The loop ends at kTeamSchemaVersion, or
    // when version() finds no row.
    while (current && *current < kTeamSchemaVersion) {
      const auto step = std::find_if(std::begin(kSchemaUpgrades), std::end(kSchemaUpgrades),
                                     [&](const SchemaUpgrade& u) { return u.from == *current; });
      if (step == std::end(kSchemaUpgrades) || step->statements.empty())
        return TeamSchemaProblem{"チームの履歴サーバーのテーブルは古い版 (" + std::to_string(*current) +
                                     ") で、このプログラムでは更新できません。管理者に確認してください",
                                 {}};
      PgTransaction transaction(connection_);
      connection_.execute("SELECT pg_advisory_xact_lock(7306450218)");
      connection_.execute(step->statements);
      // The version is raised in the same transaction as the step's statements, so the step and
      // the number commit together.
      connection_.run("UPDATE VelmoraSchema SET Version = Version + 1 WHERE Name = 'TeamHistory'");
      transaction.commit();
      current = version();
    }
  } catch (const PgError& e) {
    // Only statement errors become a TeamSchemaProblem; connection and other failures go on to the
    // caller.
    if (e.kind() != PgError::Kind::Statement) throw;
    if (e.sqlState() == "42501")  // insufficient privilege
      return TeamSchemaProblem{
          "チームの履歴サーバーに履歴のテーブルがなく、このユーザー (" + connection_.serverUser() +
              ") には作成する権限がありません。管理者に、このデータベースにテーブルを作る権限 (CREATE) "
              "を付与するか、権限のあるユーザーで一度このプログラムを実行してテーブルを作るよう依頼してくださ"
              "い",
          e.what()};
    return TeamSchemaProblem{"チームの履歴サーバーのテーブルを準備できません", e.what()};
  }
  // Reached when the version is still unreadable after creation was committed.
  if (!current) return TeamSchemaProblem{"チームの履歴サーバーのテーブルの版が分かりません", {}};
  if (*current > kTeamSchemaVersion)
    return TeamSchemaProblem{"チームの履歴サーバーのテーブルは新しい版 (" + std::to_string(*current) +
                                 ") です。プログラムを更新してください",
                             {}};
  return std::nullopt;
}

std::optional<ServerHistory::LatLonAnswer> ServerHistory::findByLatLon(std::string_view service,
                                                                       std::string_view lat,
                                                                       std::string_view lon) {
  // LookupKey lets the unique index find the row, and comparing the raw Lat and Lon then rules out
  // another key whose digests collide.
  const PgResult found = connection_.run(
      "SELECT PlaceName, Elevation FROM RevGeoMetriHistory WHERE Service = $1::text "
      "AND LookupKey = md5($2::bytea) || md5($3::bytea) AND Lat = $2::bytea AND Lon = $3::bytea",
      {{service}, {lat}, {lon}});
  // UNIQUE (Service, LookupKey) allows at most one row, so only row 0 is read.
  if (found.rows() == 0) return std::nullopt;
  return LatLonAnswer{found.text(0, 0), found.text(0, 1)};
}

std::optional<LatLonFromHistory> ServerHistory::findByPlaceName(std::string_view service,
                                                                std::string_view key) {
  const PgResult found = connection_.run(
      "SELECT Lat, Lon, CandidatePlaceName FROM RevGeoMetriHistory WHERE Service = $1::text "
      "AND LookupKey = md5($2::bytea) AND PlaceName = $2::bytea",
      {{service}, {key}});
  if (found.rows() == 0) return std::nullopt;
  return LatLonFromHistory{found.text(0, 0), found.text(0, 1), found.text(0, 2)};
}

std::vector<std::pair<LatLonKey, ServerHistory::LatLonAnswer>> ServerHistory::findManyByLatLon(
    std::string_view service, const std::vector<LatLonKey>& keys) {
  std::vector<std::pair<LatLonKey, LatLonAnswer>> answers;
  // For 12000 keys the batches start at 0, 5000 and 10000; the last one covers keys 10000 to
  // 11999.
  for (std::size_t begin = 0; begin < keys.size(); begin += kBatchKeys) {
    const std::size_t end = std::min(keys.size(), begin + kBatchKeys);
    std::string lats, lons;
    for (std::size_t i = begin; i < end; ++i) {
      AppendHexItem(lats, keys[i].lat);
      AppendHexItem(lons, keys[i].lon);
    }
    // The keys' digests as one array: one index scan over them.
    const PgResult found = connection_.run(
        "SELECT Lat, Lon, PlaceName, Elevation FROM RevGeoMetriHistory WHERE Service = $1::text AND "
        "KeyColumns = 1 AND LookupKey = ANY (ARRAY(SELECT md5(decode(lat, 'hex')) || md5(decode(lon, 'hex')) "
        "FROM unnest(string_to_array($2::text, ','), string_to_array($3::text, ',')) AS k(lat, lon)))",
        {{service}, {lats}, {lons}});
    // Only keys that were found come back, in the server's order and with the key bytes as stored;
    // KeyColumns = 1 leaves out place-name rows whose digest could match.
    for (int r = 0; r < found.rows(); ++r)
      answers.push_back(
          {LatLonKey{found.text(r, 0), found.text(r, 1)}, {found.text(r, 2), found.text(r, 3)}});
  }
  return answers;
}

std::vector<std::pair<std::string, LatLonFromHistory>> ServerHistory::findManyByPlaceName(
    std::string_view service, const std::vector<std::string>& keys) {
  std::vector<std::pair<std::string, LatLonFromHistory>> answers;
  for (std::size_t begin = 0; begin < keys.size(); begin += kBatchKeys) {
    const std::size_t end = std::min(keys.size(), begin + kBatchKeys);
    std::string texts;
    for (std::size_t i = begin; i < end; ++i) AppendHexItem(texts, keys[i]);
    const PgResult found = connection_.run(
        "SELECT PlaceName, Lat, Lon, CandidatePlaceName FROM RevGeoMetriHistory WHERE Service = $1::text AND "
        "KeyColumns = 2 AND LookupKey = ANY (ARRAY(SELECT md5(decode(text, 'hex')) FROM "
        "unnest(string_to_array($2::text, ',')) AS k(text)))",
        {{service}, {texts}});
    // Column 0 is PlaceName, which is the key text itself, so the caller can match each answer to
    // its key.
    for (int r = 0; r < found.rows(); ++r)
      answers.push_back({found.text(r, 0), {found.text(r, 1), found.text(r, 2), found.text(r, 3)}});
  }
  return answers;
}

bool ServerHistory::insert(const HistoryRow& row, HistoryKeyColumns key) {
  // affected() is 1 for a new row or a filled empty coordinate answer, and 0 when ON CONFLICT
  // changed nothing.
  return connection_.run(key == HistoryKeyColumns::LatLon ? kInsertLatLon : kInsertPlaceName, RowParams(row))
             .affected() > 0;
}

std::int64_t ServerHistory::insertAll(const std::vector<HistoryRow>& rows,
                                      const KeyColumnsOfService& keyColumnsOf) {
  std::int64_t changed = 0;
  // commit is reached only if no insert throws, so the rows are stored together or not committed
  // at all.
  PgTransaction transaction(connection_);
  // On a second run every key already exists and no stored answer is empty any more, so each
  // insert affects 0 rows and the total is 0.
  for (const HistoryRow& row : rows) changed += insert(row, keyColumnsOf(row.service)) ? 1 : 0;
  transaction.commit();
  return changed;
}

std::int64_t ServerHistory::count(std::string_view pattern, std::string_view userName, bool allUsers) {
  std::vector<PgParam> params;
  const std::string where = OwnerFilter(pattern, allUsers, params, userName);
  // With pattern "" and allUsers true the filter is only "WHERE TRUE", so every row of every
  // service is counted.
  return connection_.run("SELECT count(*) FROM RevGeoMetriHistory" + where, params).integer(0, 0);
}

std::int64_t ServerHistory::remove(std::string_view pattern, std::string_view userName, bool allUsers) {
  std::vector<PgParam> params;
  const std::string where = OwnerFilter(pattern, allUsers, params, userName);
  // The same filter as count, so a count taken just before gives the number this deletes.
  return connection_.run("DELETE FROM RevGeoMetriHistory" + where, params).affected();
}

std::vector<HistoryRow> ServerHistory::rows(std::optional<std::string_view> service) {
  const std::string columns =
      "SELECT Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, UserName "
      "FROM RevGeoMetriHistory";
  // ORDER BY ID lists rows by ascending bigserial ID.
  const PgResult found =
      service ? connection_.run(columns + " WHERE Service = $1::text ORDER BY ID", {{*service}})
              : connection_.run(columns + " ORDER BY ID");
  std::vector<HistoryRow> rows;
  rows.reserve(static_cast<std::size_t>(found.rows()));
  for (int r = 0; r < found.rows(); ++r)
    rows.push_back({found.text(r, 0), found.text(r, 1), found.text(r, 2), found.text(r, 3), found.text(r, 4),
                    found.text(r, 5), found.text(r, 6), found.text(r, 7)});
  return rows;
}

std::vector<Replacement> ServerHistory::replacementsInApplyOrder() {
  const PgResult found = connection_.run(
      "SELECT PopularName, ReplacementName FROM AddReplacement ORDER BY PopularName DESC, ID");
  std::vector<Replacement> list;
  for (int r = 0; r < found.rows(); ++r) list.push_back({found.text(r, 0), found.text(r, 1)});
  return list;
}

std::vector<ReplacementRow> ServerHistory::replacementRows() {
  const PgResult found =
      connection_.run("SELECT ID, PopularName, ReplacementName FROM AddReplacement ORDER BY ID");
  std::vector<ReplacementRow> list;
  for (int r = 0; r < found.rows(); ++r)
    list.push_back({found.integer(r, 0), found.text(r, 1), found.text(r, 2)});
  return list;
}

std::int64_t ServerHistory::saveReplacement(const ReplacementRow& row) {
  // ID 0 marks a new row; RETURNING gives the bigserial value it was assigned.
  if (row.id == 0)
    return connection_
        .run(
            "INSERT INTO AddReplacement (PopularName, ReplacementName) VALUES ($1::bytea, $2::bytea) "
            "RETURNING ID",
            {{row.popularName}, {row.replacementName}})
        .integer(0, 0);
  // The ID travels as decimal text and the server casts it to bigint (42 becomes "42" and then
  // 42). Updating an ID that does not exist changes nothing and still returns row.id.
  const std::string id = std::to_string(row.id);
  connection_.run(
      "UPDATE AddReplacement SET PopularName = $1::bytea, ReplacementName = $2::bytea WHERE ID = "
      "$3::text::bigint",
      {{row.popularName}, {row.replacementName}, {id}});
  return row.id;
}

void ServerHistory::deleteReplacement(std::int64_t id) {
  const std::string text = std::to_string(id);
  // Deleting an ID that does not exist affects no row and raises no error.
  connection_.run("DELETE FROM AddReplacement WHERE ID = $1::text::bigint", {{text}});
}

std::int64_t ServerHistory::addMissingReplacements(const std::vector<Replacement>& rows) {
  std::int64_t added = 0;
  PgTransaction transaction(connection_);
  // SHARE ROW EXCLUSIVE conflicts with itself and with the lock INSERT takes, so two runs cannot
  // both see a pair as missing and both add it; the lock is held until commit.
  connection_.execute("LOCK TABLE AddReplacement IN SHARE ROW EXCLUSIVE MODE");
  // A pair repeated within rows sees the first copy inserted earlier in this transaction, so it is
  // added once; each statement adds 1 or 0.
  for (const Replacement& row : rows)
    added += connection_
                 .run(
                     "INSERT INTO AddReplacement (PopularName, ReplacementName) SELECT $1::bytea, $2::bytea "
                     "WHERE NOT EXISTS (SELECT 1 FROM AddReplacement WHERE PopularName = $1::bytea AND "
                     "ReplacementName = $2::bytea)",
                     {{row.popularName}, {row.replacementName}})
                 .affected();
  transaction.commit();
  return added;
}

}  // namespace velmora::store
