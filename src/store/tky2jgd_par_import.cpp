#include "store/tky2jgd_par_import.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>

namespace velmora::store {

namespace {

struct GridPoint {
  std::string_view meshCode;
  double db = 0;
  double dl = 0;
};

std::string_view NextToken(std::string_view& line) {
  std::size_t begin = line.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) {
    line = {};
    return {};
  }
  std::size_t end = line.find_first_of(" \t\r", begin);
  if (end == std::string_view::npos) end = line.size();
  std::string_view token = line.substr(begin, end - begin);
  line.remove_prefix(end);
  return token;
}

std::optional<double> ToDouble(std::string_view token) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || ptr != token.data() + token.size()) return std::nullopt;
  return value;
}

std::optional<GridPoint> ParseGridPoint(std::string_view line) {
  GridPoint point;
  point.meshCode = NextToken(line);
  if (point.meshCode.size() != 8) return std::nullopt;
  for (char c : point.meshCode)
    if (c < '0' || c > '9') return std::nullopt;
  const auto db = ToDouble(NextToken(line));
  const auto dl = ToDouble(NextToken(line));
  if (!db || !dl || !NextToken(line).empty()) return std::nullopt;
  point.db = *db;
  point.dl = *dl;
  return point;
}

}  // namespace

ParImportResult ImportTky2JgdPar(SqliteConnection& database, const std::filesystem::path& parFile) {
  ParImportResult result;
  std::ifstream in(parFile, std::ios::binary);
  if (!in) {
    result.error = "cannot read " + parFile.string();
    return result;
  }
  try {
    SqliteTransaction transaction(database);
    database.execute("DELETE FROM TKY2JGDPara");
    SqliteStatement insert =
        database.prepare("INSERT INTO TKY2JGDPara (MeshCode, db, dl) VALUES (?1, ?2, ?3)");
    std::string line;
    std::int64_t lineNumber = 0;
    while (std::getline(in, line)) {
      ++lineNumber;
      const std::optional<GridPoint> point = ParseGridPoint(line);
      if (!point) {
        const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
        if (result.rowsImported > 0 && !blank) {
          ++result.linesRejected;
          if (result.firstRejectedLine == 0) result.firstRejectedLine = lineNumber;
        }
        continue;
      }
      insert.reset();
      insert.bind(1, point->meshCode).bind(2, point->db).bind(3, point->dl).run();
      ++result.rowsImported;
    }
    if (result.rowsImported == 0) {
      result.error = "no grid points in " + parFile.string();
      return result;  // rolled back
    }
    transaction.commit();
    result.ok = true;
  } catch (const SqliteError& e) {
    result.error = parFile.string() + ": " + e.what();
    result.rowsImported = 0;
  }
  return result;
}

}  // namespace velmora::store
