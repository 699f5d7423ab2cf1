/*
 * Adapts grid::CommandContext to Qt widgets. Messages go to ShowMessage, and status and trace
 * lines go to sinks that may be unset. Progress steps are only counted and are drawn when poll
 * next runs pending events. poll is the centre of this: it limits how often events are processed,
 * turns a pressed Stop into a confirmation, and reports a close before anything else. The notice
 * window is created on first use.
 */
#include "app/qt_command_context.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QProgressBar>

#include "app/message_box.h"
#include "app/processing_notice.h"

namespace velmora::app {

QtCommandContext::QtCommandContext(QWidget* window, QProgressBar* bar) : window_(window), bar_(bar) {}

grid::MessageAnswer QtCommandContext::message(grid::MessageKind kind, std::string_view text,
                                              grid::MessageButtons buttons) {
  return ShowMessage(window_, kind, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                     buttons);
}

void QtCommandContext::startProgress(int maximum) {
  // A maximum of 0 or less becomes 1, so the bar keeps a real range instead of Qt's 0..0 busy
  // indicator.
  bar_->setRange(0, std::max(1, maximum));
  bar_->setValue(0);
  steps_ = 0;
  bar_->show();
  QApplication::processEvents();
  // Restarting the timer here means the first poll only pumps events once kPumpIntervalMs has
  // passed.
  since_pump_.start();
}

void QtCommandContext::stepProgress() {
  // Shown by the next poll that lets events run.
  ++steps_;
}

void QtCommandContext::finishProgress() { bar_->hide(); }

void QtCommandContext::showStopCommand(bool visible) {
  if (stop_action_) {
    stop_action_->setVisible(visible);
    stop_action_->setEnabled(visible);
  }
  // Each show or hide of the Stop command clears both flags, so a press made during one command
  // cannot stop the next one.
  stop_pressed_ = stop_confirmed_ = false;
}

grid::RunState QtCommandContext::poll() {
  // An invalid timer, meaning startProgress was never called, makes the first poll pump events at
  // once.
  if (!since_pump_.isValid() || since_pump_.elapsed() >= kPumpIntervalMs) {
    // Clamped so that steps counted past the maximum leave the bar full instead of out of range.
    if (bar_->isVisible()) bar_->setValue(std::min(bar_->maximum(), steps_));
    QApplication::processEvents();
    since_pump_.start();
  }
  if (closing_) return grid::RunState::Closing;
  // The press is cleared before asking, so one press asks only once. A false answer lets the
  // command run on; a true one stays set until showStopCommand clears it.
  if (stop_pressed_ && !stop_confirmed_) {
    stop_pressed_ = false;
    stop_confirmed_ = confirmStop();
    // The window may have been closed while the question was open.
    if (closing_) return grid::RunState::Closing;
  }
  return stop_confirmed_ ? grid::RunState::Stop : grid::RunState::Run;
}

void QtCommandContext::showStatus(std::string_view line) {
  if (status_sink_) status_sink_(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

void QtCommandContext::showLoadStatus(std::string_view line) {
  if (load_status_sink_)
    load_status_sink_(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

void QtCommandContext::showFileStatus(std::string_view line) {
  if (file_status_sink_)
    file_status_sink_(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

int QtCommandContext::textWidth(std::string_view text) { return measure_.textWidth(text); }

int QtCommandContext::widestTextWidth(const grid::Grid& grid, int col, int cap) {
  return measure_.widestTextWidth(grid, col, cap);
}

void QtCommandContext::trace(std::string_view line) {
  if (trace_sink_) trace_sink_(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

}  // namespace velmora::app

namespace velmora::app {

void QtCommandContext::showNotice(std::string_view text) {
  // Parented to the window and created once; later notices reuse the same widget.
  if (notice_ == nullptr) notice_ = new ProcessingNotice(DefaultOffsetSource(), window_);
  notice_->show(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtCommandContext::closeNotice() {
  if (notice_ != nullptr) notice_->closeNotice();
}

}  // namespace velmora::app
