#include "app/command_input_guard.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

namespace velmora::app {

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

CommandInputGuard::CommandInputGuard(QAction* stop) : stop_(stop) { qApp->installEventFilter(this); }

CommandInputGuard::~CommandInputGuard() { qApp->removeEventFilter(this); }

void CommandInputGuard::finish() {
  // Input given while the command did not let events run is still queued:
  // it reaches the filter now, and goes no further.
  QApplication::processEvents(QEventLoop::AllEvents);
}

bool CommandInputGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!IsInput(event->type())) return false;
  if (auto* widget = qobject_cast<QWidget*>(watched)) return !allowedFor(widget, event);
  // A shortcut reaches its action: only "中断" may run. The windows
  // themselves pass their input on to their widgets, which are judged.
  if (event->type() == QEvent::Shortcut) return watched != stop_.data();
  return false;
}

bool CommandInputGuard::allowedFor(QWidget* widget, QEvent* event) const {
  const QWidget* top = widget->window();
  if (top->isModal() || top->windowType() == Qt::Popup) return true;
  return isStopClick(widget, event);
}

bool CommandInputGuard::isStopClick(QWidget* widget, QEvent* event) const {
  auto* bar = qobject_cast<QMenuBar*>(widget);
  if (bar == nullptr || stop_ == nullptr || !stop_->isVisible() || !stop_->isEnabled()) return false;
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  const QAction* under = bar->actionAt(at);
  return under != nullptr && under == stop_.data();
}

}  // namespace velmora::app
