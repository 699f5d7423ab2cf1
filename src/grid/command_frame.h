#pragma once
// The column command frame: the common run of every command that appends
// result columns to the grid and fills them row by row.
//
// A command states its result column titles and a per-row function; the frame
// then, in this order: records the grid in the edit history (one Undo removes
// everything the command does), appends the columns at the right end, writes
// the titles into row 1 when the title row is on, starts the progress, walks
// the data rows (first data row to the last row) calling the row function,
// asks the context after each row whether to go on (the user's confirmed
// "中断" of a stoppable command, or the program closing), optionally
// removes the appended columns again when there are no data rows, fits the
// widths of the new columns and rewrites the column letters.
//
// Two more shapes run in the same frame, for commands that cannot compute one
// row at a time:
//   - a batch (RunBatchCommand): the frame collects every data row's input
//     under the progress bar (Stop ends the collecting), the command computes
//     the whole batch once (an external program, a scan over blocks of rows),
//     and only then the grid is recorded, the columns appended and the
//     answers written;
//   - a composite (RunCompositeCommand): helper commands first (each appends
//     its own columns), then the command's own columns, under one Undo record
//     and one hold of the gate.
//
// Checking the command's inputs (designated columns, option dialogs) is left
// to the caller and happens before the frame runs, so a failed check leaves
// the grid and the history untouched.
//
// While a command runs, the CommandGate refuses every other command (and the
// program refuses drops and pastes), so no second command can change the grid
// under the first one's loop.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/command_context.h"
#include "grid/document.h"
#include "grid/edit_history.h"

namespace velmora::grid {

/// Column widths in pixels: the cap of the measured text width and the margin
/// added to it.
inline constexpr int kFitWidthCap = 300;
inline constexpr int kFitWidthMargin = 8;

/// Busy flag of the program: at most one column command runs at a time. The
/// program asks busy() before starting any command, drop or paste, and keeps
/// only "中断" live while it is set.
class CommandGate {
 public:
  bool busy() const { return busy_; }

  /// Holds the gate while alive; acquired() is false when it was busy.
  class Hold {
   public:
    explicit Hold(CommandGate& gate) : gate_(gate), acquired_(!gate.busy_) {
      if (acquired_) gate_.busy_ = true;
    }
    ~Hold() {
      if (acquired_) gate_.busy_ = false;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool acquired() const { return acquired_; }

   private:
    CommandGate& gate_;
    bool acquired_;
  };

 private:
  bool busy_ = false;
};

/// Everything a column command works on.
struct CommandEnvironment {
  TableDocument& document;
  EditHistory& history;
  CommandGate& gate;
  CommandContext& context;
};

/// The result cells of one row, filled by the row function. Cells left unset
/// stay empty.
class RowCells {
 public:
  explicit RowCells(int count) : cells_(static_cast<std::size_t>(count)) {}
  int count() const { return static_cast<int>(cells_.size()); }
  /// Sets result cell `index` (0 … count()-1) of this row.
  void set(int index, std::string_view text) { cells_.at(static_cast<std::size_t>(index)).assign(text); }
  const std::string& get(int index) const { return cells_.at(static_cast<std::size_t>(index)); }
  void clear() {
    for (auto& c : cells_) c.clear();
    stopReason_.clear();
    stop_ = false;
    errorReason_.clear();
    error_ = false;
    skipStep_ = false;
  }

  /// The row does not step the progress bar (a row without a valid pair, as
  /// some commands count only the rows they could work on).
  void skipStep() { skipStep_ = true; }
  bool stepSkipped() const { return skipStep_; }

  /// The row's cells are written, but they tell of an error (a service's
  /// error marker such as "--Error--"): the row counts as a row with an
  /// error, not as converted. `reason` becomes the first error when it is.
  void markError(std::string reason) {
    error_ = true;
    errorReason_ = std::move(reason);
  }
  bool errorMarked() const { return error_; }
  const std::string& errorReason() const { return errorReason_; }

  /// Ends the command at this row: its cells stay empty, no later row is
  /// computed, and the frame's end (Stop hidden, widths, progress) runs as
  /// after the last row. `reason` tells the user why.
  void stopHere(std::string reason) {
    stop_ = true;
    stopReason_ = std::move(reason);
  }
  bool stopRequested() const { return stop_; }
  const std::string& stopReason() const { return stopReason_; }

 private:
  std::vector<std::string> cells_;
  std::string stopReason_;
  bool stop_ = false;
  std::string errorReason_;
  bool error_ = false;
  bool skipStep_ = false;
};

/// A command as the frame runs it.
struct ColumnCommand {
  /// Titles of the result columns, one per column; their number is the number
  /// of columns appended (N >= 1).
  std::vector<std::string> titles;
  /// Computes row `row`: reads the input cells from the grid, fills `out`, and
  /// returns true when the row passed. A row that returns false or throws
  /// keeps empty result cells; the loop goes on. The grid must not be resized
  /// by the row function.
  std::function<bool(const Grid& grid, int row, RowCells& out)> computeRow;
  /// The user can stop the command ("中断" shown while it runs).
  bool stoppable = false;
  /// Remove the appended columns again when the grid has no data rows.
  bool removeColumnsWhenNoDataRows = false;
  /// Step the progress only for rows that passed (some commands do).
  bool stepOnlyPassedRows = false;
  /// Show and step the progress bar (a few quick commands run without it).
  bool showsProgress = true;
};

/// What a run did.
struct ColumnCommandResult {
  bool ran = false;        ///< false when another command was running
  int firstResultCol = 0;  ///< K: the first appended column
  int resultColCount = 0;  ///< N, or 0 when the columns were removed again
  int rowsPassed = 0;      ///< rows with at least one result cell written
  int rowsFailed = 0;      ///< rows the row function rejected, or accepted with every cell empty
  /// Rows whose row function threw, or wrote an error marker
  /// (RowCells::markError; their cells are written).
  int rowsWithError = 0;
  std::string firstError;     ///< the message of the first error, with its row
  bool discontinued = false;  ///< the user stopped the command, or the program closed
  bool closing = false;       ///< the program's closing ended it
  bool columnsRemoved = false;
  /// The row whose function ended the command (RowCells::stopHere), 0 when
  /// none did, and the reason it gave.
  int stoppedAtRow = 0;
  std::string stopReason;
};

/// Runs `command` in the frame. Refused (ran == false, nothing changed) while
/// another command holds the gate.
ColumnCommandResult RunColumnCommand(CommandEnvironment& env, const ColumnCommand& command);

/// Where a batch command writes its answers, once the columns are appended.
class BatchWriter {
 public:
  BatchWriter(TableDocument& document, CommandContext& context, int firstResultCol, int resultColCount,
              ColumnCommandResult& result)
      : document_(document),
        context_(context),
        first_(firstResultCol),
        count_(resultColCount),
        result_(result) {}

  /// Writes the answers row by row as RunColumnCommand does (the row
  /// function, its counting, the progress and Stop).
  void fillRows(const ColumnCommand& rows);
  /// Sets result cell `index` (0 … count-1) of `row`; a row past the last
  /// is appended (the same Undo removes it).
  void set(int row, int index, std::string_view text);
  /// Rewrites the record numbers of column 0 (after rows were appended).
  void renumberRows() {
    if (document_.grid().rowCount() > 0) document_.grid().writeRecordNumbers();
  }
  /// Counts rows the command answered, or could not answer.
  void countPassed(int rows) { result_.rowsPassed += rows; }
  void countFailed(int rows) { result_.rowsFailed += rows; }

 private:
  TableDocument& document_;
  CommandContext& context_;
  int first_;
  int count_;
  ColumnCommandResult& result_;
};

/// A command that computes all its rows at once.
struct BatchCommand {
  /// Titles of the result columns (N >= 1).
  std::vector<std::string> titles;
  /// Reads row `row`'s input into the command's own batch; called for every
  /// data row in order, until the user stops (the rows read so far are
  /// computed).
  std::function<void(const Grid& grid, int row)> collectRow;
  /// Computes the batch. false: it failed, the context has told the user, and
  /// nothing changes (no columns, no Undo record).
  std::function<bool()> computeAll;
  /// Writes the answers (after the columns are appended and titled).
  std::function<void(BatchWriter& writer)> writeAll;
  /// The user can stop the command ("中断" shown while it runs).
  bool stoppable = false;
  /// Remove the appended columns again when the grid has no data rows.
  bool removeColumnsWhenNoDataRows = false;
  /// The progress bar while the rows are collected: stepped row by row,
  /// shown without being stepped, or not shown at all.
  enum class CollectProgress { Stepped, ShownOnly, Hidden };
  CollectProgress collectProgress = CollectProgress::Stepped;
  /// The answers fill (nearly) every row: the new columns are sized for every
  /// row at once. A command writing a few cells leaves them to grow.
  bool fillsEveryRow = true;
};

/// Runs `command` in the frame: collect, compute, then record, append and
/// write. Refused (ran == false) while another command holds the gate, and
/// ran == false with nothing changed when the computation failed. A Stop
/// (or the closing) while rows were still to be collected is reported as
/// `discontinued` (`closing`).
ColumnCommandResult RunBatchCommand(CommandEnvironment& env, const BatchCommand& command);

/// The steps of a composite command: its helper commands and its own columns,
/// each run in `steps` (RunColumnCommand or any command on that environment).
/// The result is the command's own columns' result.
using CompositeSteps = std::function<ColumnCommandResult(CommandEnvironment& steps)>;

/// Runs `steps` under one Undo record of the grid as it is now and one hold
/// of the gate: the steps keep their own records in a history of their own
/// and take a gate of their own, so no other command starts in between.
/// Refused (ran == false, nothing changed) while another command holds the
/// gate.
ColumnCommandResult RunCompositeCommand(CommandEnvironment& env, const CompositeSteps& steps);

/// Fits the widths of columns first … last (clamped to the grid): the widest
/// text of the column's cells from row 0 to the last row, measured through
/// `context`, the scan of a column ending as soon as it exceeds 300 pixels
/// (the width then 300), plus 8 pixels. The widths go to the document; then
/// the column letters are rewritten.
void FitColumnWidths(TableDocument& document, CommandContext& context, int first, int last);
/// The same for every column ("セル幅調整").
void FitAllColumnWidths(TableDocument& document, CommandContext& context);

/// The width one column gets (the measuring part of FitColumnWidths).
int FittedColumnWidth(const Grid& grid, int col, CommandContext& context);

}  // namespace velmora::grid
