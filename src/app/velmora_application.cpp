#include "app/velmora_application.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

namespace velmora::app {

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception&) {
    // The command that raised it ends here; its partial result stays.
  } catch (...) {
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
