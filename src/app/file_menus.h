#pragma once
// The recent-files submenu "開き直す(&V)" and the demo menu "デモデータ(&T)":
// rebuilding them, opening an entry and emptying the file history.

#include <QObject>
#include <functional>

#include "app/menu_tree.h"
#include "common/recent_files.h"

namespace velmora::app {

class ImportController;

class FileMenus : public QObject {
  Q_OBJECT

 public:
  /// `run` runs a user command (the main window's guard against a second
  /// command while one runs).
  using CommandRunner = std::function<void(const std::function<void()>&)>;
  FileMenus(const MenuActions& actions, RecentFiles& recent, ImportController& import, QWidget* window,
            CommandRunner run);

  /// `ActionFileListMenuSet`: both menus from the list and the demo folder.
  void rebuild();
  /// `TouchRecentFile` followed by the rebuild.
  void touch(const std::string& path);
  /// "ファイル履歴の削除": asks, then empties the list. `onCleared` runs on
  /// Yes (the database keeps a copy of the list).
  void askAndClear(const std::function<void()>& onCleared);

 private:
  const MenuActions& actions_;
  RecentFiles& recent_;
  ImportController& import_;
  QWidget* window_;
  CommandRunner run_;
};

}  // namespace velmora::app
