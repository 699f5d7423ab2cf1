/*
 * Keeps a run's history rows in a tab-separated line file that the run holds under an exclusive
 * flock, so the rows outlast a crash and a later run can replay them. RunJournalName and
 * IsRunJournalName make and recognise per-run file names. TakeOverEndedJournals scans a folder and
 * keeps only the journals whose lock can be taken. A HistoryJournal opens its file on first use:
 * append first tries to take over an existing file, and otherwise creates one under a temporary
 * name, locks it, then renames it into place. The descriptor fd_ carries the lock, so release,
 * clear and the destructor each end it by closing.
 */
#include "store/history_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::store {

namespace {

// Escapes exactly the four characters SplitFields treats specially, so a value holding a tab or
// line end stays in one field; e.g. a, tab, b is written as a, backslash, t, b.
void AppendEscaped(std::string& out, const std::string& value) {
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

std::vector<std::string> SplitFields(const std::string& line) {
  // Starts with one empty field, so an empty line yields one field and seven unescaped tabs yield
  // eight.
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      // A backslash consumes the next character: t, r and n map back to tab, CR and LF, and any
      // other character, including a second backslash, stands for itself.
      const char n = line[++i];
      fields.back() += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

std::string RunJournalName(std::string_view prefix) {
  // The counter separates names made by one process in the same microsecond; e.g. prefix "hist_",
  // pid 4242, time 123456 and counter 0 give "hist_4242_123456_0.txt".
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::string(prefix) + std::to_string(::getpid()) + "_" +
         std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "_" +
         std::to_string(counter++) + ".txt";
}

bool IsRunJournalName(std::string_view name, std::string_view prefix) {
  // The "+ 4" requires at least one character between the prefix and ".txt", so "hist_.txt" is
  // rejected for prefix "hist_".
  return name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".txt");
}

std::vector<std::unique_ptr<HistoryJournal>> TakeOverEndedJournals(
    const std::filesystem::path& folder, const std::function<bool(const std::string& name)>& isJournal,
    const std::filesystem::path& own) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // Iteration stops at the first directory error and keeps what it has collected; a missing folder
  // yields no journals.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (isJournal(it->path().filename().string()) && it->path() != own) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::unique_ptr<HistoryJournal>> taken;
  for (const auto& file : files) {
    auto journal = std::make_unique<HistoryJournal>(file);
    if (journal->tryTakeOver()) taken.push_back(std::move(journal));  // else its run is still going
  }
  return taken;
}

HistoryJournal::~HistoryJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool HistoryJournal::append(const HistoryRow& row) {
  std::string line;
  // This column order must match the order in which read() maps fields back into HistoryRow.
  const std::string* values[] = {
      &row.service,   &row.lat,     &row.lon,     &row.placeName, &row.candidatePlaceName,
      &row.elevation, &row.inqTime, &row.userName};
  for (int i = 0; i < 8; ++i) {
    if (i > 0) line += '\t';
    AppendEscaped(line, *values[i]);
  }
  line += '\n';
  // The file is opened only on the first append, so a run that stores nothing leaves no journal.
  if (fd_ < 0) {
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    if (tryTakeOver()) {
      // This run's journal from before a release: appended to.
    } else if (errno != ENOENT) {
      return false;
    } else {
      // Created under a name no reader looks at, locked, then given its
      // name: a starting run never sees this journal unlocked.
      std::string pending = file_.string() + ".XXXXXX";
      const int fd = ::mkstemp(pending.data());
      if (fd < 0) return false;
      // The flock belongs to the open file description, so the lock taken here stays on the file
      // after rename gives it its final name.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(pending.c_str(), file_.c_str()) != 0) {
        ::close(fd);
        ::unlink(pending.c_str());
        return false;
      }
      fd_ = fd;
    }
  }
  std::size_t written = 0;
  // write may accept fewer bytes than asked, so the loop resumes at the offset. An error or a zero
  // return reports failure.
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::vector<HistoryRow> HistoryJournal::read() const {
  std::vector<HistoryRow> rows;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return rows;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string content = buffer.str();
  std::size_t pos = 0;
  while (true) {
    const std::size_t nl = content.find('\n', pos);
    // Text after the last line end is never split, so a final row written only in part is dropped.
    if (nl == std::string::npos) break;
    const std::vector<std::string> f = SplitFields(content.substr(pos, nl - pos));
    pos = nl + 1;
    // Lines that do not split into exactly eight fields are skipped; e.g. an empty line gives one
    // field.
    if (f.size() != 8) continue;
    rows.push_back(HistoryRow{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
  }
  return rows;
}

bool HistoryJournal::tryTakeOver() {
  if (fd_ >= 0) return true;
  // O_APPEND sends every write to the end of the file, and O_NOFOLLOW refuses a symbolic link as
  // the final name. Without O_CREAT, a missing file fails with ENOENT.
  const int fd = ::open(file_.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    // errno is set after close so that append sees the lock conflict rather than whatever close
    // left behind.
    errno = EWOULDBLOCK;
    return false;
  }
  fd_ = fd;
  return true;
}

void HistoryJournal::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void HistoryJournal::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

}  // namespace velmora::store
