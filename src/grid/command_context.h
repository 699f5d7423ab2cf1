#pragma once
// What a command needs from whoever runs it: messages, questions, progress
// and the Stop request. The desktop program implements it with Qt dialogs and
// its progress bar; tests and the command-line front end implement it with
// scripted answers.

#include <string>
#include <string_view>

namespace velmora::grid {

/// Icon and buttons of a message, as the message boxes of the program use them.
enum class MessageKind { Information, Warning, Error, Confirmation };

/// Buttons a message box offers. The answer is the button pressed.
enum class MessageButtons { Ok, Cancel, Abort, YesCancel, YesNo, OkCancel, OkAbort };
enum class MessageAnswer { Ok, Cancel, Abort, Yes, No };

class CommandContext {
 public:
  virtual ~CommandContext() = default;

  /// Shows a message (UTF-8) and returns the button the user pressed.
  virtual MessageAnswer message(MessageKind kind, std::string_view text, MessageButtons buttons) = 0;

  /// Progress over `maximum` steps; `step` advances by one. `finish` hides it.
  virtual void startProgress(int /*maximum*/) {}
  virtual void stepProgress() {}
  virtual void finishProgress() {}

  /// Lets pending user input run (the Stop command); true when the user asked
  /// to stop and confirmed, or when the program is closing and the running
  /// command has to end first.
  virtual bool stopRequested() { return false; }

  /// Shows or hides the Stop command "中断" while a stoppable command runs.
  virtual void showStopCommand(bool /*visible*/) {}
  /// Lets pending user input run; true when the user chose "中断" since the
  /// last call. The command frame then asks for confirmation through
  /// message() and stops only on Yes.
  virtual bool stopPressed() { return false; }

  /// Width in pixels of a text in the grid font, for column width fitting.
  virtual int textWidth(std::string_view text) { return static_cast<int>(text.size()) * 8; }

  /// The processing notice ("ただいま処理中 しばらくお待ちください" and the like)
  /// for work that shows no progress; closed by closeNotice().
  virtual void showNotice(std::string_view /*text*/) {}
  virtual void closeNotice() {}

  /// A trace line for the diagnostics panel.
  virtual void trace(std::string_view /*line*/) {}
};

}  // namespace velmora::grid
