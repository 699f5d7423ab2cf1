// velmora: the desktop program.

#include "app/enter_focus_filter.h"
#include "app/main_window.h"
#include "app/update_commands.h"
#include "app/velmora_application.h"

int main(int argc, char** argv) {
  velmora::app::VelmoraApplication app(argc, argv);
  velmora::app::InstallQtTranslations(app);
  QApplication::setApplicationName("velmora");
  QApplication::setApplicationVersion(VELMORA_VERSION_TEXT);
  velmora::app::EnterFocusFilter enterFilter;
  app.installEventFilter(&enterFilter);

  velmora::app::AppSession session(
      velmora::Folders(velmora::Folders::ExecutableFolder(), velmora::MachineIdentity::Current()));
  velmora::app::MainWindow window(session);
  if (!window.openDatabase()) return 1;
  window.show();
  // Once the window is on the screen: is a newer version published?
  QMetaObject::invokeMethod(window.updateCommands(), &velmora::app::UpdateCommands::checkAtStart,
                            Qt::QueuedConnection);
  return QApplication::exec();
}
