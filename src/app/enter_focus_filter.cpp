#include "app/enter_focus_filter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace velmora::app {

bool EnterFocusFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
    return QObject::eventFilter(watched, event);
  // Menus and other popups take Enter as their choice.
  if (QApplication::activePopupWidget() != nullptr) return QObject::eventFilter(watched, event);
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || watched != focus) return QObject::eventFilter(watched, event);
  if (qobject_cast<QAbstractItemView*>(focus) || qobject_cast<QTabBar*>(focus) ||
      qobject_cast<QTabWidget*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
      qobject_cast<QTextEdit*>(focus) || qobject_cast<QAbstractButton*>(focus))
    return QObject::eventFilter(watched, event);
  // An open combo box list takes Enter as its choice; an editor inside a
  // grid belongs to the grid.
  if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->view()->isVisible()) return false;
  for (QWidget* w = focus->parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<QAbstractItemView*>(w)) return QObject::eventFilter(watched, event);
  for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain()) {
    // The parts of a composite input (the text field inside a spin box)
    // hand the focus back to it: they are not the next control.
    if (focus->isAncestorOf(next)) continue;
    if (next->window() == focus->window() && next->isVisible() && next->isEnabled() &&
        (next->focusPolicy() & Qt::TabFocus)) {
      next->setFocus(Qt::TabFocusReason);
      break;
    }
  }
  return true;
}

}  // namespace velmora::app
