#pragma once
// The desktop program's side of a command: message boxes, the progress bar,
// the Stop command (pending events run after each step), text widths in the
// grid font and the diagnostics trace.

#include <QFont>
#include <QPointer>
#include <functional>

#include "grid/command_context.h"

class QAction;
class QProgressBar;
class QWidget;

namespace velmora::app {

class QtCommandContext : public grid::CommandContext {
 public:
  QtCommandContext(QWidget* window, QProgressBar* bar);

  grid::MessageAnswer message(grid::MessageKind kind, std::string_view text,
                              grid::MessageButtons buttons) override;
  void startProgress(int maximum) override;
  void stepProgress() override;
  void finishProgress() override;
  bool stopRequested() override;
  void showStopCommand(bool visible) override;
  bool stopPressed() override;
  int textWidth(std::string_view text) override;
  void trace(std::string_view line) override;
  void showNotice(std::string_view text) override;
  void closeNotice() override;

  void setGridFont(const QFont& font) { font_ = font; }
  void setTraceSink(std::function<void(const QString&)> sink) { trace_sink_ = std::move(sink); }
  void setStopAction(QAction* action) { stop_action_ = action; }
  /// "中断" was chosen: the running command asks for confirmation.
  void pressStop() { stop_pressed_ = true; }
  /// The window is closing: the running command ends without asking.
  void requestStop() { stop_ = true; }
  void clearStop() { stop_ = stop_pressed_ = false; }

 private:
  QPointer<QWidget> window_;
  QProgressBar* bar_;
  QFont font_;
  bool stop_ = false;
  bool stop_pressed_ = false;
  QAction* stop_action_ = nullptr;
  std::function<void(const QString&)> trace_sink_;
  class ProcessingNotice* notice_ = nullptr;  ///< created on first use, kept for the run
};

}  // namespace velmora::app
