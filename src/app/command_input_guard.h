#pragma once
// Input while a command runs. A command lets pending events run between its
// rows (repaints, "中断", a close); clicks and keys meant for anything else
// would start other work inside it or, when the command did not let events
// run for a while, pile up and run once it has ended. While a guard lives,
// such input is dropped:
//   - passed on: a click on the "中断" item of the menu bar (its shortcut
//     too), input to a modal window (the command's own questions and dialogs)
//     and to pop-ups, and everything that is not input (painting, moves and
//     resizes by the window manager, timers, a close);
//   - dropped: mouse buttons, the wheel, keys, shortcuts, context menus and
//     drag-and-drop for the main window and its tool windows.
// finish() lets the input that arrived meanwhile through the filter (and so
// drops it) before the guard is removed.

#include <QObject>
#include <QPointer>

class QAction;
class QEvent;
class QWidget;

namespace velmora::app {

class CommandInputGuard : public QObject {
 public:
  /// Starts filtering the application's events; `stop` is "中断".
  explicit CommandInputGuard(QAction* stop);
  ~CommandInputGuard() override;
  CommandInputGuard(const CommandInputGuard&) = delete;
  CommandInputGuard& operator=(const CommandInputGuard&) = delete;

  /// Drops the input still waiting in the queues (call at the command's end).
  void finish();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool allowedFor(QWidget* widget, QEvent* event) const;
  bool isStopClick(QWidget* widget, QEvent* event) const;

  QPointer<QAction> stop_;
};

}  // namespace velmora::app
