/*
 * Parses the parameter file line by line in 64 KiB chunks, collecting grid points and refusing the
 * file at its first bad line. The DELETE and INSERTs of the table run only once the whole file has
 * passed.
 */
#include "store/tky2jgd_par_import.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velmora::store {

namespace {

struct GridPoint {
  std::string meshCode;
  double db = 0;
  double dl = 0;
};

// Skips leading blanks and tabs and returns the next token, advancing `line` past it. Returns an
// empty token, and empties `line`, when only blanks remain.
std::string_view NextToken(std::string_view& line) {
  std::size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    line = {};
    return {};
  }
  std::size_t end = line.find_first_of(" \t", begin);
  if (end == std::string_view::npos) end = line.size();
  std::string_view token = line.substr(begin, end - begin);
  line.remove_prefix(end);
  return token;
}

std::optional<double> ToDouble(std::string_view token) {
  double value = 0;
  // The whole token must parse: "1.5x" leaves characters unread and is rejected.
  const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || ptr != token.data() + token.size()) return std::nullopt;
  return value;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool IsMeshCode(std::string_view code);

// A line that begins with a mesh code is meant as a grid point, wherever it
// stands: a header line never does.
bool StartsWithMeshCode(std::string_view line) { return IsMeshCode(NextToken(line)); }

// A third-level mesh code: 8 digits, the second-level digits 0-7.
bool IsMeshCode(std::string_view code) {
  if (code.size() != 8) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  // Digits 4 and 5 must each be 7 or lower. For "53394611" they are '6' and '1', which passes;
  // "53398611" fails on the '8'.
  return code[4] <= '7' && code[5] <= '7';
}

// The grid point of a line, or why the line is not one.
std::optional<GridPoint> ParseGridPoint(std::string_view line, std::string& why) {
  GridPoint point;
  const std::string_view code = NextToken(line);
  if (!IsMeshCode(code)) {
    why = "not a third-level mesh code";
    return std::nullopt;
  }
  point.meshCode = code;
  const auto db = ToDouble(NextToken(line));
  const auto dl = ToDouble(NextToken(line));
  if (!db || !dl || !NextToken(line).empty()) {
    why = "expected a mesh code and two numbers";
    return std::nullopt;
  }
  // Catches tokens such as "inf" or "nan", which from_chars accepts.
  if (!std::isfinite(*db) || !std::isfinite(*dl)) {
    why = "shift not a finite number (out of range)";
    return std::nullopt;
  }
  if (std::fabs(*db) > kParMaxShiftSeconds || std::fabs(*dl) > kParMaxShiftSeconds) {
    why = "shift out of range";
    return std::nullopt;
  }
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
  // Returns a copy of the result naming the line. Every refusal reports exactly one rejected line.
  const auto refuse = [&](std::int64_t line, const std::string& why) {
    result.firstRejectedLine = line;
    result.linesRejected = 1;
    result.error = parFile.string() + " line " + std::to_string(line) + ": " + why;
    return result;
  };

  // The whole file is read and checked before the table is touched.
  std::vector<GridPoint> points;
  std::unordered_set<std::string> codes;
  std::string line;
  std::int64_t lineNumber = 0;
  std::int64_t blankSince = 0;  // first blank line after the grid points began, 0 when none
  bool lastLineEnded = true;
  char buffer[1 << 16];
  std::string carry;
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(got));
    while (!chunk.empty()) {
      const std::size_t nl = chunk.find('\n');
      const std::string_view piece = chunk.substr(0, nl);
      // Counts the line's bytes across chunk boundaries before appending, so `carry` never grows
      // past the limit.
      if (carry.size() + piece.size() > kParMaxLineBytes)
        return refuse(lineNumber + 1, "line longer than " + std::to_string(kParMaxLineBytes) + " bytes");
      carry.append(piece);
      if (nl == std::string_view::npos) {
        lastLineEnded = false;
        break;
      }
      chunk.remove_prefix(nl + 1);
      lastLineEnded = true;
      // Lines are numbered from 1. A refusal inside a line still in progress uses lineNumber + 1.
      ++lineNumber;
      std::string_view text = carry;
      // One trailing CR is dropped for CR LF files. Any other CR in the line refuses the file.
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (text.find('\r') != std::string_view::npos) return refuse(lineNumber, "stray carriage return");
      std::string why;
      const std::optional<GridPoint> point = ParseGridPoint(text, why);
      if (point) {
        // Reports the first blank line, not the point after it. Blank lines are allowed only after
        // the last point.
        if (blankSince != 0) return refuse(blankSince, "blank line between grid points");
        if (!codes.insert(point->meshCode).second)
          return refuse(lineNumber, "mesh code " + point->meshCode + " repeated");
        if (points.size() >= kParMaxPoints)
          return refuse(lineNumber, "more grid points than any parameter file holds");
        points.push_back(*point);
      } else if (IsBlank(text)) {
        if (!points.empty() && blankSince == 0) blankSince = lineNumber;
      } else if (!points.empty() || lineNumber > kParMaxHeaderLines || StartsWithMeshCode(text)) {
        return refuse(lineNumber, why);
      }
      carry.clear();
    }
  }
  if (in.bad()) {
    result.error = "cannot read " + parFile.string();
    return result;
  }
  if (!lastLineEnded && !carry.empty())
    return refuse(lineNumber + 1, "the last line has no line break (the file is cut short)");
  if (points.empty()) {
    result.error = "no grid points in " + parFile.string();
    return result;
  }

  try {
    SqliteTransaction transaction(database);
    database.execute("DELETE FROM TKY2JGDPara");
    SqliteStatement insert =
        database.prepare("INSERT INTO TKY2JGDPara (MeshCode, db, dl) VALUES (?1, ?2, ?3)");
    for (const GridPoint& point : points) {
      // The statement is reset before each new binding.
      insert.reset();
      insert.bind(1, point.meshCode).bind(2, point.db).bind(3, point.dl).run();
    }
    transaction.commit();
    result.rowsImported = static_cast<std::int64_t>(points.size());
    result.ok = true;
  } catch (const SqliteError& e) {
    result.error = parFile.string() + ": " + e.what();
    // Nothing was committed, so the result reports zero rows imported.
    result.rowsImported = 0;
  }
  return result;
}

}  // namespace velmora::store
