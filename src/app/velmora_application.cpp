#include "app/velmora_application.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

namespace velmora::app {

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    // The command that raised it ends here; its partial result stays. The
    // main window catches what its commands raise; this is the backstop for
    // anything else, left on standard error.
    qWarning("velmora: an error ended the event's work: %s", e.what());
  } catch (...) {
    qWarning("velmora: an unknown error ended the event's work");
  }
  return false;
}

bool InstallQtTranslations(QCoreApplication& app) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&app);
  for (const char* name : {"qt_ja", "qtbase_ja"})
    if (translator->load(QString::fromLatin1(name), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
  delete translator;
  return false;
}

}  // namespace velmora::app
