#pragma once
// A per-run append-only file of the history rows a run has stored, so that
// they survive a crash or a kill of the program: each row is appended (and
// flushed) as it is stored, the file is removed once the rows have reached
// the database file, and a file left by a run that has ended is read back at
// the next start.
//
// Each run writes its own file and holds an exclusive lock (flock) on it for
// as long as it runs; the file appears under its final name only once locked.
// A starting run takes over a journal only when it can take that lock, that
// is when the run that wrote it has ended, and keeps the lock until the rows
// have reached the database file: two runs never replay or remove each
// other's rows.
//
// Format: UTF-8, one row per line, the eight columns separated by tabs; a
// backslash, tab, CR or LF inside a value is written as \\, \t, \r, \n.
// A last line without its line end (a write cut short) is ignored.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/history_row.h"

namespace velmora::store {

/// A journal file name no other run has: `prefix`, the process id, the time
/// and a counter, ".txt".
std::string RunJournalName(std::string_view prefix);
/// True for a name RunJournalName(prefix) could have made.
bool IsRunJournalName(std::string_view name, std::string_view prefix);

/// The journals of runs that have ended, in `folder`, named with `prefix`
/// (except `own`), each taken over (locked) by the returned object.
std::vector<std::unique_ptr<class HistoryJournal>> TakeOverEndedJournals(
    const std::filesystem::path& folder, const std::function<bool(const std::string& name)>& isJournal,
    const std::filesystem::path& own);

class HistoryJournal {
 public:
  explicit HistoryJournal(std::filesystem::path file) : file_(std::move(file)) {}
  ~HistoryJournal();
  HistoryJournal(const HistoryJournal&) = delete;
  HistoryJournal& operator=(const HistoryJournal&) = delete;

  const std::filesystem::path& file() const { return file_; }

  /// Appends one row, handed to the operating system at once (the file stays
  /// open between rows). False when the file cannot be written (the row is
  /// then only in memory).
  bool append(const HistoryRow& row);

  /// Every complete row in the file; empty when there is no file.
  std::vector<HistoryRow> read() const;

  /// Removes the file (its rows are safe in the database file).
  void clear();

  /// Gives up the lock and keeps the file (its rows wait for the next start).
  void release();

  /// Takes over the journal of another run without waiting: true when the
  /// file exists and its lock could be taken (its run has ended); the lock
  /// is then held by this object.
  bool tryTakeOver();

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

}  // namespace velmora::store
