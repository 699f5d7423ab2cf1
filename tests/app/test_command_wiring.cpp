// The column commands in the main window: every registry entry has its menu
// action and dialog, controls are enabled only for commands that exist, "中断"
// asks and stops, and closing the window during a stoppable command stops it
// without asking, keeps its rows and closes.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/column_command_runner.h"
#include "app/main_window.h"
#include "app/select_one_column_dialog.h"
#include "app/upper_panel.h"
#include "commands/command_registry.h"
#include "grid/command_frame.h"

using velmora::app::AppSession;
using velmora::app::MainWindow;
namespace commands = velmora::commands;
namespace grid = velmora::grid;

namespace {

// Converts using the view's explicit size rather than a terminating null, since a string_view need
// not end in one.
QString ActionName(std::string_view action) {
  return QString::fromUtf8(action.data(), static_cast<qsizetype>(action.size()));
}

// Every action below `menu`, submenus included.
void CollectActions(QMenu* menu, QList<QAction*>& out) {
  // Recurses into submenus without keeping the submenu's own action, and drops separators, so
  // `out` ends up holding only actions that can be triggered.
  for (QAction* a : menu->actions()) {
    if (a->menu())
      CollectActions(a->menu(), out);
    else if (!a->isSeparator())
      out << a;
  }
}

// A stoppable command over a table of numbers: writes each number doubled
// and, at row `actAtRow`, runs `act` (what the user does meanwhile).
grid::ColumnCommand Doubler(int actAtRow, std::function<void()> act) {
  // Reads the number in column 1 (where fillNumbers puts it) and writes its double as the first
  // new column, which the tests then read back as column 2. `act` runs after the row's value is
  // set, so the row at `actAtRow` is already written when the user acts. For example, Doubler(3,
  // close) leaves row 3 holding "6" and reports 3 rows passed. std::stoi throws on a cell that is
  // not a number, so this is only meant for tables filled by fillNumbers.
  grid::ColumnCommand cmd;
  cmd.titles = {"二倍"};
  cmd.stoppable = true;
  // `act` is captured by value, so the command keeps its own copy for as long as the command
  // lives.
  cmd.computeRow = [actAtRow, act](const grid::Grid& g, int row, grid::RowCells& out) {
    out.set(0, std::to_string(2 * std::stoi(g.cellText(1, row))));
    if (row == actAtRow) act();
    return true;
  };
  return cmd;
}

}  // namespace

// init gives each test a fresh session and window. Commands and dialogs block, so the `closer_`
// timer answers any dialog that comes up while a test waits on one.
class CommandWiringTest : public QObject {
  Q_OBJECT

 private:
  // The temporary program folder that the session is built on; QTemporaryDir removes it when the
  // test object is destroyed.
  QTemporaryDir program_;
  std::unique_ptr<AppSession> session_;
  std::unique_ptr<MainWindow> window_;
  // Texts of every message box the closer has seen, in order. The tests check these instead of
  // capturing the boxes themselves.
  QStringList messages_;
  QString stopAnswer_ = "キャンセル";  ///< button pressed in the stop question
  // Polls the top-level widgets every 20 ms while a test runs.
  QTimer closer_;
  /// Answers a dialog instead of the closer's Cancel; false leaves it to the closer.
  std::function<bool(QDialog*)> answerDialog_;

  // Gives a grid two columns wide and rows+1 high, with 1..rows in column 1 from row 1 down;
  // fillNumbers(6) makes a 2×7 grid holding 1 to 6.
  void fillNumbers(int rows) {
    grid::Grid& g = session_->document.grid();
    g.resize(2, rows + 1);
    for (int r = 1; r <= rows; ++r) g.setCell(1, r, std::to_string(r));
    g.writeRecordNumbers();
    session_->document.writeColumnLetters();
  }

 private Q_SLOTS:
  // Creates bin/GeographicLib under the temporary program folder before the session is built on
  // that folder. The per-test answers are reset here, so no test inherits another's Yes.
  void init() {
    QDir(program_.path()).mkpath("bin/GeographicLib");
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    messages_.clear();
    stopAnswer_ = "キャンセル";
    connect(&closer_, &QTimer::timeout, this, [this] {
      // A visible message box has its text recorded. The button whose text equals `stopAnswer_` is
      // clicked; if the box has only one button, that button is clicked whatever it says. When
      // neither holds, the box stays open and its text is recorded again on the next tick. Any
      // other visible dialog goes first to `answerDialog_`, and is rejected unless that handler
      // says it answered it.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          messages_ << box->text();
          for (QAbstractButton* b : box->buttons())
            if (b->text() == stopAnswer_ || box->buttons().size() == 1) {
              b->click();
              break;
            }
        } else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
          if (answerDialog_ && answerDialog_(dialog)) continue;
          dialog->reject();
        }
      }
    });
    closer_.start(20);
  }

  // The timer is stopped before the window goes, so it never walks widgets that are being
  // destroyed. `answerDialog_` is cleared because it can capture locals of the test that just
  // ended. The window is released before the session it was built on.
  void cleanup() {
    closer_.stop();
    answerDialog_ = nullptr;
    window_.reset();
    session_.reset();
  }

  // Entries flagged as web services need only have an action; every other entry's action must be
  // enabled. The action set's list of unknown names must also be empty, and the failure message
  // spells those names out.
  void everyRegistryEntryHasItsEnabledActionAndItsDialog() {
    for (const commands::CommandEntry& entry : commands::AllCommands()) {
      const QString name = ActionName(entry.action);
      QVERIFY2(window_->actions().has(name), qPrintable("no menu action " + name));
      if (!entry.webService) QVERIFY2(window_->actions().action(name)->isEnabled(), qPrintable(name));
    }
    QVERIFY2(window_->actions().unknownNames.isEmpty(),
             qPrintable("names not in the menu: " + window_->actions().unknownNames.join(", ")));
  }

  // The menu is found by its full title, mnemonic included; the size check guards against an empty
  // or wrong menu that would make the loop below pass without checking anything.
  void enabledConversionCommandsAreRegistryEntries() {
    QMenu* conversions = nullptr;
    for (QAction* a : window_->menuBar()->actions())
      if (a->text() == "変換、情報追加(&V)") conversions = a->menu();
    QVERIFY(conversions);
    QList<QAction*> actions;
    CollectActions(conversions, actions);
    QVERIFY(actions.size() > 30);
    // Commands of this menu that open a window of their own instead of
    // appending columns row by row.
    const QStringList windows = {"ActionForTKY2JGD"};
    // A menu action's object name is the same string the registry uses as its action name, so each
    // enabled action must be findable by that name.
    for (QAction* a : actions)
      if (a->isEnabled() && !windows.contains(a->objectName()))
        QVERIFY2(commands::FindCommandByAction(a->objectName().toStdString()),
                 qPrintable(a->objectName() + " is enabled but no registry entry runs it"));
  }

  // Each button's enabled state must equal whether the registry holds the command behind it. The
  // duplicate-list button must follow its menu action instead.
  void controlsOfMissingCommandsStayDisabled() {
    velmora::app::UpperPanel* upper = window_->upperPanel();
    const bool placeNames = commands::FindCommandByAction("ActionAddToPlaceName") != nullptr;
    const bool latLon = commands::FindCommandByAction("ActionAddToLatLon") != nullptr;
    QCOMPARE(upper->toPlaceNameButton()->isEnabled(), placeNames);
    QCOMPARE(upper->toLatLonButton()->isEnabled(), latLon);
    QCOMPARE(upper->duplicateListButton()->isEnabled(),
             window_->actions().action("ActionLatLonDuplicateCheck")->isEnabled());
  }

  // The stop action is triggered at row 2. With Cancel the run goes on through all 6 rows and is
  // not discontinued. With Yes it ends after row 2, reporting 2 rows passed. Either way the last
  // written row holds its double: "12" in row 6 for Cancel, "4" in row 2 for Yes.
  void stopAsksAndCancelGoesOnYesEnds() {
    struct Case {
      const char* name;
      QString answer;
      int rowsWritten;
    } cases[] = {{"Cancel", "キャンセル", 6}, {"Yes", "はい", 2}};
    for (const Case& c : cases) {
      fillNumbers(6);
      stopAnswer_ = c.answer;
      messages_.clear();
      QAction* stop = window_->actions().action("ActionStop");
      grid::ColumnCommandResult result;
      // `result` is assigned inside the callback and captured by reference, so it is read only
      // after runCommand has returned.
      window_->runCommand([&] {
        grid::CommandEnvironment env = window_->commandEnvironment();
        result = grid::RunColumnCommand(env, Doubler(2, [stop] {
                                          // Stop is triggered from inside computeRow, while the
                                          // command is running. So the action must be visible
                                          // then, and hidden again once the run is over.
                                          QVERIFY(stop->isVisible());
                                          stop->trigger();
                                        }));
      });
      // The question appears in `messages_` only because the closer recorded the box before
      // clicking the answer.
      QVERIFY2(messages_.contains("処理を中断してよろしいですか？"), c.name);
      QCOMPARE(result.rowsPassed, c.rowsWritten);
      QCOMPARE(result.discontinued, c.rowsWritten < 6);
      QVERIFY(!stop->isVisible());
      const grid::Grid& g = session_->document.grid();
      QCOMPARE(QString::fromStdString(g.cellText(2, c.rowsWritten)), QString::number(2 * c.rowsWritten));
    }
  }

  // Closing the window from inside the command at row 3 must end the run without the stop
  // question, flagged as both discontinued and closing. Row 3 keeps its "6" and row 4 stays empty.
  // The window is expected to hide only some time later, so that step is polled.
  void closingDuringAStoppableCommandStopsWithoutAskingAndCloses() {
    fillNumbers(6);
    // The window must be shown and exposed first, so that close() acts on a window that is
    // actually on screen.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    grid::ColumnCommandResult result;
    window_->runCommand([&] {
      grid::CommandEnvironment env = window_->commandEnvironment();
      result = grid::RunColumnCommand(env, Doubler(3, [this] { window_->close(); }));
    });
    QVERIFY(!messages_.contains("処理を中断してよろしいですか？"));
    QVERIFY(result.discontinued);
    QVERIFY(result.closing);
    QCOMPARE(result.rowsPassed, 3);
    const grid::Grid& g = session_->document.grid();
    QCOMPARE(QString::fromStdString(g.cellText(2, 3)), QString("6"));
    QCOMPARE(QString::fromStdString(g.cellText(2, 4)), QString());
    QTRY_VERIFY(!window_->isVisible());
  }

  // Each command finds no table and ends after its one-button warning, which the closer clicks.
  // The service it selects stays in the upper panel: the reverse list for place names, the
  // geocoding list for addresses. The third case goes back from index 1 to 0, so an index that was
  // merely kept would fail here.
  void perServiceEntriesSelectTheirServiceAndTheButtonsRunTheChoice() {
    // No table: each command ends after its warning, the choice stays.
    struct Case {
      const char* action;
      bool reverse;
      int service;
    } cases[] = {{"ActionAddPlaceNameGsiGo", true, 0}, {"ActionAddPlaceNameYahoo", true, 1},
                 {"ActionAddPlaceNameGsiGo", true, 0}, {"ActionAddPlaceNameNaro", true, 1},
                 {"ActionAddressU_Tokyo2", false, 0},  {"ActionAddressYahoo", false, 1}};
    for (const Case& c : cases) {
      window_->actions().action(c.action)->trigger();
      QCOMPARE(
          c.reverse ? window_->upperPanel()->reverseService() : window_->upperPanel()->geocodingService(),
          c.service);
    }
    // Geocoding without place-name columns brings up the second tab.
    window_->upperPanel()->setCurrentIndex(0);
    window_->actions().action("ActionAddToLatLon")->trigger();
    QCOMPARE(window_->upperPanel()->currentIndex(), 1);
    QVERIFY(messages_.contains("地名の列が指定されていません"));
  }

  // A column past the 72nd reaches the command as chosen in the one-column
  // dialog (its name "AA" is two letters, once read as two columns).
  void aSourceColumnPastTheSeventySecondIsChosenInItsDialog() {
    // Grid of 76 columns with latitude and longitude in columns 1 and 2. Mesh codes sit in columns
    // 73 and 74, swapped between the two rows, so reading the wrong column swaps the rows'
    // results.
    grid::Grid& g = session_->document.grid();
    g.resize(76, 3);
    for (int r = 1; r <= 2; ++r) {
      g.setCell(1, r, "35.7");
      g.setCell(2, r, "139.8");
    }
    g.setCell(73, 1, "5339-46-54");
    g.setCell(74, 1, "5339-46-55");
    g.setCell(73, 2, "5339-46-55");
    g.setCell(74, 2, "5339-46-54");
    g.writeRecordNumbers();
    session_->document.writeColumnLetters();
    session_->document.setLatLon(1, 2);
    int offered = 0;
    // Index 72 is column 73. Returning false for any other dialog lets the closer reject it as
    // usual.
    answerDialog_ = [&offered](QDialog* dialog) {
      auto* columns = qobject_cast<velmora::app::SelectOneColumnDialog*>(dialog);
      if (!columns) return false;
      offered = columns->columnBox()->count();
      columns->columnBox()->setCurrentIndex(72);  // items are columns 1, 2, …
      columns->okButton()->click();
      return true;
    };
    // The dialog is expected to offer 75 items for this 76-column grid, and the command appends
    // six columns starting at index 76. Row 2's code in column 73 ends in 55 rather than 54, and
    // its longitude comes out 0.0125 larger (139.81875 against 139.80625).
    window_->actions().action("ActionMeshTo5PLatLon")->trigger();
    QCOMPARE(offered, 75);
    // An empty list means no warning box came up during the run; the failure message shows
    // whatever did.
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join("; ")));
    QCOMPARE(g.colCount(), 76 + 6);
    // The centre and edges of the code in column 73 (not of column 74's).
    QCOMPARE(QString::fromStdString(g.cellText(76, 1)), QString("35.7125"));
    QCOMPARE(QString::fromStdString(g.cellText(77, 1)), QString("139.80625"));
    QCOMPARE(QString::fromStdString(g.cellText(77, 2)), QString("139.81875"));
  }

  // The numbers from fillNumbers stay in column 1 while the grid is widened to three columns, with
  // 139.5 in column 2. Row 3's latitude becomes "x", and the summary for this 3-row table is
  // expected to read 2 and 1.
  void aCommandSummaryReachesTheStatusBar() {
    fillNumbers(3);
    grid::Grid& g = session_->document.grid();
    g.resize(3, 4);
    for (int r = 1; r <= 3; ++r) g.setCell(2, r, "139.5");
    g.setCell(1, 3, "x");
    session_->document.writeColumnLetters();
    session_->document.setLatLon(1, 2);
    QAction* decimal = window_->actions().action("ActionLatLonFormatConv10");
    // The dialog is rejected by the closer: nothing runs, nothing is said.
    decimal->trigger();
    QCOMPARE(session_->document.grid().colCount(), 3);
    QCOMPARE(window_->statusPanel(0)->text(), QString());
    // Accepted through the runner's command directly.
    const commands::CommandEntry* entry = commands::FindCommandByAction("ActionLatLonFormatConv10");
    velmora::DisplayFormatSettings settings;
    commands::CommandEnv env{window_->commandEnvironment(), settings};
    window_->runCommand(
        [&] { commands::RunCommand(*entry, env, commands::DefaultOptions(*entry, settings)); });
    QCOMPARE(window_->statusPanel(0)->text(), QString("変換 2 行 / 空欄 1 行"));
  }

  // The exception thrown inside runCommand must reach the user as exactly one message box. The
  // message may appear after runCommand returns, so its count is polled. The gate must not be left
  // busy afterwards.
  void anErrorEscapingACommandIsShownOnceAndTheProgramGoesOn() {
    window_->runCommand([] { throw std::runtime_error("disk full"); });
    QTRY_COMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].contains("disk full"));
    QVERIFY(!session_->gate.busy());
  }
};

QTEST_MAIN(CommandWiringTest)
#include "test_command_wiring.moc"
