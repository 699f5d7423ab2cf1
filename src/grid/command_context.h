#pragma once
// What a command needs from whoever runs it: messages, questions, progress
// and the Stop request. The desktop program implements it with Qt dialogs and
// its progress bar; tests and the command-line front end implement it with
// scripted answers.

#include <algorithm>
#include <string>
#include <string_view>

#include "grid/grid.h"

namespace velmora::grid {

/// Icon and buttons of a message, as the message boxes of the program use them.
enum class MessageKind { Information, Warning, Error, Confirmation };

/// Buttons a message box offers. The answer is the button pressed.
enum class MessageButtons { Ok, Cancel, Abort, YesCancel, YesNo, OkCancel, OkAbort, AbortIgnore, YesAbort };
enum class MessageAnswer { Ok, Cancel, Abort, Yes, No, Ignore };

/// What a running command should do next, as CommandContext::poll says.
enum class RunState {
  Run,      ///< go on
  Stop,     ///< the user chose "中断" and confirmed it
  Closing,  ///< the program is closing: end now, without asking
};

/// The question asked when the user chooses "中断" (buttons Yes and Cancel).
inline constexpr std::string_view kStopConfirmation = "処理を中断してよろしいですか？";

class CommandContext {
 public:
  virtual ~CommandContext() = default;

  /// Shows a message (UTF-8) and returns the button the user pressed.
  virtual MessageAnswer message(MessageKind kind, std::string_view text, MessageButtons buttons) = 0;

  /// Progress over `maximum` steps; `step` advances by one. `finish` hides it.
  virtual void startProgress(int /*maximum*/) {}
  virtual void stepProgress() {}
  virtual void finishProgress() {}

  /// Shows or hides the Stop command "中断" while a stoppable command runs.
  /// Hiding it also forgets a confirmed Stop, so the next command starts
  /// afresh.
  virtual void showStopCommand(bool /*visible*/) {}

  /// Lets pending user input run and says whether the running command goes
  /// on. The frame calls it after every row, and a web request calls it at
  /// least every 50 ms while it waits. A context may let input run only
  /// every few milliseconds, so the call is cheap enough for every row.
  ///
  /// When the user has chosen "中断" the context asks kStopConfirmation
  /// (Yes / Cancel) through message(); on Yes it answers Stop from then on
  /// until the Stop command is hidden. When the program is closing it
  /// answers Closing without asking.
  virtual RunState poll() { return RunState::Run; }

  /// Width in pixels of a text in the grid font, for column width fitting.
  virtual int textWidth(std::string_view text) { return static_cast<int>(text.size()) * 8; }

  /// The widest text of column `col`, rows 0 to the last, in the grid font;
  /// once a text is wider than `cap` the answer may be any width above
  /// `cap`. This measures each cell with textWidth until one exceeds the
  /// cap; a context may measure a long column faster with the same result.
  virtual int widestTextWidth(const Grid& grid, int col, int cap) {
    int widest = 0;
    for (int r = 0; r < grid.rowCount() && widest <= cap; ++r)
      widest = std::max(widest, textWidth(grid.cell(col, r)));
    return widest;
  }

  /// The processing notice ("ただいま処理中 しばらくお待ちください" and the like)
  /// for work that shows no progress; closed by closeNotice().
  virtual void showNotice(std::string_view /*text*/) {}
  virtual void closeNotice() {}

  /// A one-line report of the command just run, for the status bar.
  virtual void showStatus(std::string_view /*line*/) {}

  /// What a load is doing, in the status panel that shows the record count
  /// once the table is there (and then replaces this text).
  virtual void showLoadStatus(std::string_view /*line*/) {}

  /// What an export is doing, in the status panel that shows the loaded
  /// file's encoding between commands; the empty line gives that panel back
  /// to the encoding.
  virtual void showFileStatus(std::string_view /*line*/) {}

  /// A trace line for the diagnostics panel.
  virtual void trace(std::string_view /*line*/) {}

 protected:
  /// Asks kStopConfirmation; true when the user answered Yes.
  bool confirmStop() {
    return message(MessageKind::Confirmation, kStopConfirmation, MessageButtons::YesCancel) ==
           MessageAnswer::Yes;
  }
};

}  // namespace velmora::grid
