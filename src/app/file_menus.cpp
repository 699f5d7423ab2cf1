/*
 * Keeps the recent-files entries and the demo-data entries of the main menu in step with the file
 * history and the demo folder. The constructor connects each fixed menu action once. A triggered
 * entry goes through the command runner, opens the path or demo named in its action data, and then
 * rebuilds the menus. Only rebuild writes that data, so it has to run before the entries are used
 * and again after any change to the history; touch and askAndClear both end by calling it.
 */
#include "app/file_menus.h"

#include <QAction>
#include <QMenu>

#include "app/import_controller.h"
#include "app/message_box.h"

namespace velmora::app {

FileMenus::FileMenus(const MenuActions& actions, RecentFiles& recent, ImportController& import,
                     QWidget* window, CommandRunner run)
    : QObject(window),
      actions_(actions),
      recent_(recent),
      import_(import),
      window_(window),
      run_(std::move(run)) {
  // Each handler reads its path from the action's data at click time, so the connection stays
  // valid after rebuild points the same action at another file.
  for (int i = 0; i < kRecentMenuEntries; ++i) {
    QAction* entry = actions_.action(QString("FileList%1").arg(i));
    entry->setEnabled(true);
    connect(entry, &QAction::triggered, this, [this, entry] {
      run_([this, entry] {
        const QString path = entry->data().toString();
        import_.openPath(path);
        // Recording the opened path goes through touch, which also rebuilds both menus.
        touch(path.toStdString());
      });
    });
  }
  for (int i = 0; i < 3; ++i) {
    QAction* demo = actions_.action(QString("ActionTestData%1").arg(i));
    demo->setEnabled(true);
    connect(demo, &QAction::triggered, this, [this, demo] {
      run_([this, demo] {
        import_.openDemo(demo->data().toString());
        rebuild();
      });
    });
  }
}

void FileMenus::rebuild() {
  // The history becomes menu entries with IsExistingRegularFile passed as the test for each path.
  const auto entries = RecentFilesMenu(recent_, IsExistingRegularFile);
  for (int i = 0; i < kRecentMenuEntries; ++i) {
    QAction* entry = actions_.action(QString("FileList%1").arg(i));
    // Surplus actions are hidden, not removed, so their connections survive. With 3 entries,
    // actions 0–2 show and the rest hide.
    const bool shown = i < static_cast<int>(entries.size());
    entry->setVisible(shown);
    if (shown) {
      entry->setText(QString::fromStdString(entries[i].caption));
      entry->setData(QString::fromStdString(entries[i].path));
    }
  }
  // With no entries, the delete command and the whole submenu are hidden as well.
  const bool any = !entries.empty();
  actions_.action("ActionDeleteFileList")->setVisible(any);
  actions_.action("ActionDeleteFileList")->setEnabled(any);
  if (QMenu* sub = actions_.menus.value("FileList")) sub->menuAction()->setVisible(any);

  const QStringList demos = import_.demoFiles();
  for (int i = 0; i < 3; ++i) {
    QAction* demo = actions_.action(QString("ActionTestData%1").arg(i));
    const bool present = i < demos.size();
    demo->setVisible(present);
    if (present) {
      // The caption is the index followed by the file name: index 1 with "b.csv" reads "1 b.csv",
      // passed through EscapeMenuAmpersands.
      demo->setText(
          QString::fromStdString(EscapeMenuAmpersands(QString("%1 %2").arg(i).arg(demos[i]).toStdString())));
      demo->setData(demos[i]);
    }
  }
}

void FileMenus::touch(const std::string& path) {
  recent_.touch(path);
  rebuild();
}

void FileMenus::askAndClear(const std::function<void()>& onCleared) {
  // Any answer except Yes leaves the history and the menus untouched.
  if (ShowMessage(window_, grid::MessageKind::Confirmation, kDeleteRecentFilesQuestion,
                  grid::MessageButtons::YesNo) != grid::MessageAnswer::Yes)
    return;
  recent_.clear();
  // The callback runs after the history is emptied and before the menus are rebuilt.
  if (onCleared) onCleared();
  rebuild();
}

}  // namespace velmora::app
