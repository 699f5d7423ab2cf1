#pragma once
// The desktop program's side of a command: message boxes, the progress bar,
// the Stop command, text widths in the grid font, the status line and the
// diagnostics trace.
//
// Pending events (repaints, the Stop command, a close) run when the command
// polls, at most every kPumpIntervalMs, so a fast row loop does not spend its
// time in the event loop and a slow one (a web request) stays responsive.

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <functional>

#include "app/grid_text_measure.h"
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
  void showStopCommand(bool visible) override;
  grid::RunState poll() override;
  int textWidth(std::string_view text) override;
  int widestTextWidth(const grid::Grid& grid, int col, int cap) override;
  void showStatus(std::string_view line) override;
  void showLoadStatus(std::string_view line) override;
  void showFileStatus(std::string_view line) override;
  void trace(std::string_view line) override;
  void showNotice(std::string_view text) override;
  void closeNotice() override;

  void setGridFont(const QFont& font) { measure_.setFont(font); }
  void setTraceSink(std::function<void(const QString&)> sink) { trace_sink_ = std::move(sink); }
  void setStatusSink(std::function<void(const QString&)> sink) { status_sink_ = std::move(sink); }
  void setLoadStatusSink(std::function<void(const QString&)> sink) { load_status_sink_ = std::move(sink); }
  void setFileStatusSink(std::function<void(const QString&)> sink) { file_status_sink_ = std::move(sink); }
  void setStopAction(QAction* action) { stop_action_ = action; }
  /// "中断" was chosen: the next poll asks for confirmation.
  void pressStop() { stop_pressed_ = true; }
  /// The window is closing: the running command ends at its next poll,
  /// without asking.
  void requestClose() { closing_ = true; }
  bool closing() const { return closing_; }

  /// Longest time between two runs of pending events while a command polls.
  static constexpr int kPumpIntervalMs = 25;

 private:
  QPointer<QWidget> window_;
  QProgressBar* bar_;
  GridTextMeasure measure_;  ///< text widths in the grid font
  QElapsedTimer since_pump_;
  int steps_ = 0;  ///< progress steps since startProgress
  bool closing_ = false;
  bool stop_pressed_ = false;
  bool stop_confirmed_ = false;
  QAction* stop_action_ = nullptr;
  std::function<void(const QString&)> trace_sink_;
  std::function<void(const QString&)> status_sink_;
  std::function<void(const QString&)> load_status_sink_;
  std::function<void(const QString&)> file_status_sink_;
  class ProcessingNotice* notice_ = nullptr;  ///< created on first use, kept for the run
};

}  // namespace velmora::app
