#pragma once
// Enter moves the focus to the next control in every window of the program,
// unless the focused control is a grid, a page control or a multi-line text.

#include <QObject>

namespace velmora::app {

class EnterFocusFilter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velmora::app
