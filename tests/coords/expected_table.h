#pragma once
// Reads the published reference tables of the shared data folder: UTF-8 CSV
// with a header row; fields may be double-quoted (quotes doubled inside).

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

/// One data row, by column name.
using ExpectedRow = std::map<std::string, std::string>;

inline std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

/// The field of the first column whose name starts with `prefix` (column
/// names carry notes in parentheses); empty when there is none.
inline std::string FieldStartingWith(const ExpectedRow& row, const std::string& prefix) {
  for (const auto& [name, value] : row)
    if (name.rfind(prefix, 0) == 0) return value;
  return {};
}

/// The rows of `<VELMORA_SHARED_DIR>/data/expected/<name>`, or nullopt when
/// the shared folder is not there.
inline std::optional<std::vector<ExpectedRow>> ReadExpectedTable(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(VELMORA_SHARED_DIR) / "data" / "expected" / name;
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const std::vector<std::string> header = SplitCsvLine(line);
  std::vector<ExpectedRow> rows;
  while (std::getline(in, line)) {
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> fields = SplitCsvLine(line);
    ExpectedRow row;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace velmora::testing
