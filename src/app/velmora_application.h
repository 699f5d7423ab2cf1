#pragma once
// The application object. An exception that escapes a command is caught here,
// at the boundary of the event that started it: the command stops where it
// was, the grid stays as far as it got, and the program goes on.

#include <QApplication>

namespace velmora::app {

class VelmoraApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velmora::app
