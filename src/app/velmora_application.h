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

/// Qt's own Japanese catalogue ("qt_ja", else "qtbase_ja", from Qt's
/// translations folder), so that the stock dialogs (file open and save,
/// colour) speak Japanese. The translator is installed on `app`, which owns
/// it; false when no catalogue was found (the dialogs then stay in English).
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace velmora::app
