#pragma once
// The main window's menu tree: captions and command names, in menu order.

#include <QHash>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace velmora::app {

/// The actions of the main menu, by command name ("ActionCSVToStringGrid",
/// "FileList0", "ActionTestData2" …), and the submenus by caption key.
struct MenuActions {
  QHash<QString, QAction*> byName;
  QHash<QString, QMenu*> menus;  ///< "FileList", "TestData", "Internet" …
  /// A name the tree does not hold gets an inert action that is in no menu
  /// (so a misspelt name cannot crash the program), and is remembered in
  /// `unknownNames` for the tests to find.
  QAction* action(const QString& name) const;
  bool has(const QString& name) const { return byName.contains(name); }
  mutable QStringList unknownNames;
  QAction* inert = nullptr;  ///< owned by the menu bar's owner
};

/// Builds the whole tree into `bar`; every action starts disabled unless the
/// caller enables it. Actions that appear twice in the tree (the colour
/// commands) are one command: `byName` holds the first place's action, and
/// the second place shows a twin with its own caption that triggers it and
/// follows its enabled and visible state.
MenuActions BuildMainMenu(QMenuBar* bar, QObject* owner);

}  // namespace velmora::app
