// velmora: the desktop program.

#include <csignal>

#include "app/enter_focus_filter.h"
#include "app/import_controller.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/update_commands.h"
#include "app/velmora_application.h"
#include "services/program_location.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the file size limit fails and is reported
  velmora::app::VelmoraApplication app(argc, argv);
  velmora::app::InstallQtTranslations(app);
  QApplication::setApplicationName("velmora");
  QApplication::setApplicationVersion(VELMORA_VERSION_TEXT);
  velmora::app::EnterFocusFilter enterFilter;
  app.installEventFilter(&enterFilter);

  velmora::ProgramInstall install;
  try {
    install = velmora::services::PrepareProgramInstall(velmora::Folders::ExecutableFolder());
  } catch (const std::runtime_error& e) {
    velmora::app::ShowMessage(nullptr, velmora::grid::MessageKind::Error, QString::fromStdString(e.what()),
                              velmora::grid::MessageButtons::Ok);
    return 1;
  }
  velmora::Folders folders(install.programFolder, velmora::MachineIdentity::Current());
  try {
    (void)folders.userFolder();  // chosen once, before any per-user file is read
  } catch (const std::runtime_error& e) {
    velmora::app::ShowMessage(nullptr, velmora::grid::MessageKind::Error, QString::fromStdString(e.what()),
                              velmora::grid::MessageButtons::Ok);
    return 1;
  }
  velmora::app::AppSession session(std::move(folders));
  velmora::app::MainWindow window(session);
  if (!window.openDatabase()) return 1;
  window.show();
  // Files named on the command line (the file manager's "open with") open
  // as if dropped on the window.
  QStringList paths = QApplication::arguments().mid(1);
  if (!paths.isEmpty())
    QMetaObject::invokeMethod(
        &window,
        [&window, paths] {
          window.runCommand([&window, paths] { window.importController()->dropPaths(paths); });
        },
        Qt::QueuedConnection);
  // Once the window is on the screen: is a newer version published?
  QMetaObject::invokeMethod(window.updateCommands(), &velmora::app::UpdateCommands::checkAtStart,
                            Qt::QueuedConnection);
  return QApplication::exec();
}
