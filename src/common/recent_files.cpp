/*
 * Keeps the recent-files list in memory, newest first, and moves it to and from JSON of the form
 * {"UsedFileList":[{"FileName":…,"Touch":…}]}. touch puts an entry at the front. loadJson rebuilds
 * the list and sorts it by stamp. load and save locate the file with FindFileNoCase and read or
 * write it through a TextFileAccess. RecentFilesMenu walks the list and keeps at most ten entries
 * that pass the given existence test. The clock is passed in, so stamps can be fixed.
 */
#include "common/recent_files.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/folders.h"

namespace velmora {
namespace {

using TimePoint = std::chrono::system_clock::time_point;

// "2026-12-12T21:39:24.123Z" (UTC).
std::string TimeText(TimePoint t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  // Dividing toward negative infinity keeps the milliseconds in 0-999 before 1970: ms = -1500
  // gives seconds -2 and millis 500, that is "1969-12-31T23:59:58.500Z".
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  const int millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buffer;
}

TimePoint TimeFromText(const std::string& text) {
  std::tm tm{};
  int millis = 0;
  const int read = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                               &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &millis);
  // Fewer than six fields read gives the default time point (the epoch), which sorts after any
  // later stamp. With exactly six fields, the milliseconds are 0.
  if (read < 6) return TimePoint{};
  // std::tm counts years from 1900 and months from 0, so "2026-03" becomes 126 and 2.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const std::time_t seconds = timegm(&tm);
  return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(read == 7 ? millis : 0);
}

}  // namespace

RecentFiles::RecentFiles(Clock clock) : clock_(std::move(clock)) {
  // An empty Clock falls back to the system clock, so clock_ is always callable in touch.
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

bool RecentFiles::touch(std::string_view path) {
  // The search starts at index 1, so "DemoData" as the very first characters does not exclude a
  // path, while "/x/DemoData/t.csv" is excluded.
  if (path.empty() || path.find("DemoData", 1) != std::string_view::npos) return false;
  // Removing the old entry first keeps each path at most once. Inserting at the front makes the
  // touched entry the newest without a sort.
  std::erase_if(entries_, [&](const RecentFile& f) { return f.fileName == path; });
  entries_.insert(entries_.begin(), RecentFile{std::string(path), clock_()});
  return true;
}

void RecentFiles::sortNewestFirst() {
  // stable_sort keeps the file's order among equal stamps, for example rows without "Touch" that
  // all read as the epoch.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const RecentFile& a, const RecentFile& b) { return a.touch > b.touch; });
}

std::string RecentFiles::toJson() const {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& f : entries_) rows.push_back({{"FileName", f.fileName}, {"Touch", TimeText(f.touch)}});
  // The output is indented with one tab per level and non-ASCII text is not escaped. Invalid UTF-8
  // in a path is replaced rather than making dump throw.
  return nlohmann::json{{"UsedFileList", rows}}.dump(1, '\t', false,
                                                     nlohmann::json::error_handler_t::replace);
}

void RecentFiles::loadJson(std::string_view json) {
  entries_.clear();
  // With exceptions off, unreadable text parses to a discarded value, which is not an object, so
  // the list stays empty.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || !doc.contains("UsedFileList") || !doc["UsedFileList"].is_array()) return;
  for (const auto& row : doc["UsedFileList"]) {
    if (!row.is_object() || !row.contains("FileName") || !row["FileName"].is_string()) continue;
    RecentFile f;
    f.fileName = row["FileName"].get<std::string>();
    if (f.fileName.empty()) continue;
    if (row.contains("Touch") && row["Touch"].is_string())
      f.touch = TimeFromText(row["Touch"].get<std::string>());
    // For a duplicated path, the first row in the file wins before sorting, whatever the later
    // rows' stamps.
    if (std::any_of(entries_.begin(), entries_.end(),
                    [&](const RecentFile& e) { return e.fileName == f.fileName; }))
      continue;
    entries_.push_back(std::move(f));
  }
  sortNewestFirst();
}

void RecentFiles::load(const std::filesystem::path& userFolder, const TextFileAccess& files) {
  entries_.clear();
  const auto found = FindFileNoCase(userFolder, kRecentFilesFileName);
  // The list was cleared first, so a missing file or a failed read leaves it empty.
  if (!found) return;
  if (const auto text = files.read(*found)) loadJson(*text);
}

bool RecentFiles::save(const std::filesystem::path& userFolder, const TextFileAccess& files) const {
  const auto found = FindFileNoCase(userFolder, kRecentFilesFileName);
  // The name found in any letter case is reused, so "usedfilelist.json" is overwritten rather than
  // a second file being made beside it.
  return files.write(found ? *found : userFolder / kRecentFilesFileName, toJson());
}

std::vector<RecentMenuEntry> RecentFilesMenu(const RecentFiles& files,
                                             const std::function<bool(const std::string&)>& isFile) {
  std::vector<RecentMenuEntry> menu;
  for (const auto& f : files.entries()) {
    // The limit counts shown entries only, so vanished files near the top do not shorten the menu.
    if (static_cast<int>(menu.size()) == kRecentMenuEntries) break;
    bool exists = false;
    try {
      exists = isFile(f.fileName);
    } catch (...) {
      exists = false;  // an entry that cannot be checked is not shown
    }
    if (!exists) continue;
    // The index is the position in the menu, not in the list: if the newest file is missing, the
    // second entry gets index 0 and the caption "0 /path".
    const int index = static_cast<int>(menu.size());
    menu.push_back(
        RecentMenuEntry{index, std::to_string(index) + " " + EscapeMenuAmpersands(f.fileName), f.fileName});
  }
  return menu;
}

bool IsExistingRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

std::string EscapeMenuAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // Each "&" is followed by a second one, so "A&B" becomes "A&&B".
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace velmora
