// The main window under QtTest: menu tree, loads through the real importer,
// what the window shows afterwards, drops and the message boxes.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include "app/column_pair_dialog.h"
#include "app/coordinate_dialogs.h"
#include "app/duplicate_list_window.h"
#include "app/enter_focus_filter.h"
#include "app/find_window.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/import_controller.h"
#include "app/main_window.h"
#include "app/table_commands.h"
#include "app/upper_panel.h"
#include "app/velmora_application.h"
#include "app/window_placement.h"
#include "common/recent_files.h"

using velmora::app::AppSession;
using velmora::app::MainWindow;

// init gives each test function a fresh AppSession and MainWindow over a temporary program folder.
// closer_ answers every box and dialog, so modal commands return on their own.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Created once for the test object, so the user folder and files it holds carry over from one
  // test function to the next.
  QTemporaryDir program_;
  std::unique_ptr<AppSession> session_;
  std::unique_ptr<MainWindow> window_;

  // A program folder with the demo tables.
  void layProgramFolder() {
    // Called from init before every test.
    QDir(program_.path()).mkpath("DemoData");
    QDir(program_.path()).mkpath("bin/GeographicLib");  // a normal install: no first-run repair
    const QDir demo(VELMORA_DEMO_DIR);
    // QFile::copy does not overwrite an existing file, so later calls leave the earlier copies in
    // place.
    for (const QString& f : demo.entryList(QDir::Files))
      QFile::copy(demo.filePath(f), program_.path() + "/DemoData/" + f);
  }

  // Closes every message box that appears, remembering its text.
  QStringList messages_;
  QStringList buttons_;  ///< the button captions of each box, joined by "|"
  // The window titles of the dialogs closed by closer_, in the order they appeared.
  QStringList dialogs_;
  // Titles of dialogs that closer_ accepts instead of rejecting. A test adds to this before it
  // triggers the command that opens the dialog.
  QStringList accept_dialogs_;
  // Started in init with a 20 ms interval. It still fires inside the nested event loop of a modal
  // box, which lets triggered commands run to completion.
  QTimer closer_;

  // With VELMORA_SCREENSHOT_DIR set, the screen (or a box about to be
  // closed) is saved as a picture there.
  static QString shotFolder() { return qEnvironmentVariable("VELMORA_SCREENSHOT_DIR"); }
  // Waits 300 ms so the window can be painted, then grabs the whole primary screen, window id 0.
  void shootScreen(const QString& name) {
    if (shotFolder().isEmpty()) return;
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(shotFolder() + "/" + name + ".png");
  }
  // Does not wait, because the box is already showing. Saves the whole screen and, under a second
  // name, the box alone.
  static void shootBox(QWidget* box, const QString& name) {
    if (shotFolder().isEmpty()) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(shotFolder() + "/" + name + ".png");
    box->grab().save(shotFolder() + "/" + name + "_alone.png");
  }

 private Q_SLOTS:
  // Runs before each test function. Recorded messages and dialogs are emptied, so each test sees
  // only its own boxes.
  void init() {
    layProgramFolder();
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    messages_.clear();
    buttons_.clear();
    dialogs_.clear();
    accept_dialogs_.clear();
    // On each tick, every visible QMessageBox is recorded (text and button captions) and closed
    // with its default button. Any other visible QDialog is accepted when its title is in
    // accept_dialogs_, and otherwise rejected.
    connect(&closer_, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          // The picture's name carries the test function and the number of boxes seen so far, so
          // several boxes in one test do not overwrite each other.
          shootBox(box, QString("message_%1_%2").arg(QTest::currentTestFunction()).arg(messages_.size()));
          messages_ << box->text();
          QStringList captions;
          for (QAbstractButton* b : box->buttons()) captions << b->text();
          buttons_ << captions.join('|');
          box->defaultButton()->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
          shootBox(dialog, QString("dialog_%1_%2").arg(QTest::currentTestFunction()).arg(dialogs_.size()));
          dialogs_ << dialog->windowTitle();
          // Accepting runs the dialog's command with its default entries. Rejecting cancels it.
          if (accept_dialogs_.contains(dialog->windowTitle()))
            dialog->accept();
          else
            dialog->reject();
        }
    });
    closer_.start(20);
  }

  // Stops the timer before the window goes, so no tick touches a window being destroyed. The
  // window is reset before the session it was built on.
  void cleanup() {
    closer_.stop();
    window_.reset();
    session_.reset();
  }

  // The captions keep their & accelerators, and the list includes the upgrade and stop entries,
  // which exist but are hidden (checked below).
  void menuBarHasTheTopLevelCaptionsInOrder() {
    QStringList captions;
    for (QAction* a : window_->menuBar()->actions()) captions << a->text();
    const QStringList expected = {"ファイル(&Z)",
                                  "変換、情報追加(&V)",
                                  "検索(&W)",
                                  "地図(&Y)",
                                  "緯度・経度重複リスト(&T)",
                                  "表示(&R)",
                                  "ツール(&U)",
                                  "A元に戻す(&A)",
                                  "Aやり直し(&Q)",
                                  "設定(&S)",
                                  "ヘルプ(&X)",
                                  "(新しいバージョンが利用できます)(&N)",
                                  "中断(&Q)"};
    QCOMPARE(captions, expected);
    QVERIFY(!window_->actions().action("ActionUpgrade")->isVisible());
    QVERIFY(!window_->actions().action("ActionStop")->isVisible());
    QVERIFY(window_->actions().action("ActionCSVToStringGrid")->isEnabled());
    // Undo starts disabled because a new window has nothing to undo.
    QVERIFY(!window_->actions().action("ActionUndo")->isEnabled());
    // Built commands are live, the map windows' included.
    QVERIFY(window_->actions().action("ActionMakeGeoJson")->isEnabled());
    QVERIFY(window_->actions().action("ActionEditOnMap")->isEnabled());
    // The map editing command carries F8 as its shortcut.
    QCOMPARE(window_->actions().action("ActionEditOnMap")->shortcut(), QKeySequence(Qt::Key_F8));
    QVERIFY(window_->actions().action("ActionAddXY")->isEnabled());
    QCOMPARE(window_->actions().action("ActionAddXY")->text(), QString("緯度経度→平面直角座標 XY(&N)"));
  }

  // Expects exactly three demo entries, ActionTestData0 to ActionTestData2, all visible. Each
  // caption starts with its index and a space, and each carries a non-empty path in its data.
  void demoMenuListsTheDemoTablesWithEscapedCaptions() {
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
      QAction* demo = window_->actions().action(QString("ActionTestData%1").arg(i));
      if (!demo->isVisible()) continue;
      ++shown;
      QVERIFY(demo->text().startsWith(QString::number(i) + " "));
      QVERIFY(!demo->data().toString().isEmpty());
    }
    QCOMPARE(shown, 3);
  }

  // The demo table has a title row: 12 data rows and 5 columns.
  void openingADemoTableFillsTheWindow() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* model = qobject_cast<velmora::app::GridModel*>(window_->gridView()->model());
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 12);
    QCOMPARE(model->columnCount(), 5);
    // The horizontal header shows column letters, while TitleRole gives the title row's text.
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("A"));
    QCOMPARE(model->headerData(2, Qt::Horizontal, velmora::app::GridModel::TitleRole).toString(),
             QString("緯度"));
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("東京駅"));
    // The first data row is numbered 2, by its line in the file.
    QCOMPARE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString("2"));
    QVERIFY(window_->findChild<QCheckBox*>("CheckBoxTitle")->isChecked());
    // The latitude and longitude columns are designated as C and D after the load, and the sample
    // shows the first data row's latitude.
    QCOMPARE(window_->upperPanel()->latCombo()->currentText(), QString("C"));
    QCOMPARE(window_->upperPanel()->lonCombo()->currentText(), QString("D"));
    QCOMPARE(window_->upperPanel()->latSample()->text(), QString("35.681236"));
    QCOMPARE(window_->upperPanel()->posAddEdit()->text(), QString("E"));
    QCOMPARE(window_->statusPanel(1)->text(), QString("12件"));
    // Panel 2 shows the detected encoding as a code page and its name.
    QCOMPARE(window_->statusPanel(2)->text(), QString("Encoding: 932 (Shift_JIS)"));
    QVERIFY(window_->findChild<QLabel*>("LabelFileName")->text().endsWith("名所一覧_ShiftJIS.csv"));

    // Turning the title row off shows row 1 as data.
    window_->findChild<QCheckBox*>("CheckBoxTitle")->click();
    QCOMPARE(model->rowCount(), 13);
    QCOMPARE(window_->statusPanel(1)->text(), QString("13件"));
  }

  // The paths need not exist, because two paths are refused before any is read. The demo table
  // stays at 12 rows.
  void droppingTwoFilesWarnsAndLoadsNothing() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    window_->importController()->dropPaths({"/tmp/a.csv", "/tmp/b.csv"});
    QCOMPARE(messages_, QStringList{"ドロップするファイルは1つにしてください"});
    QCOMPARE(window_->gridView()->model()->rowCount(), 12);
  }

  // A missing file gives exactly one message, and the table loaded before stays shown.
  void aFailedLoadKeepsThePreviousTable() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    window_->importController()->openPath(program_.path() + "/no-such-file.csv");
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(window_->gridView()->model()->rowCount(), 12);
  }

  // A two-line CSV in the program folder. The demo load before it must leave the recent list
  // empty.
  void openedFilesEnterTheRecentMenuOnceAndDemosNever() {
    const QString csv = program_.path() + "/points.csv";
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a,b\n1,2\n");
    f.close();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    QVERIFY(!window_->actions().action("FileList0")->isVisible());
    // Opening the same path twice gives one entry at FileList0, with FileList1 still hidden.
    window_->importController()->openPath(csv);
    window_->importController()->openPath(csv);
    QVERIFY(window_->actions().action("FileList0")->isVisible());
    QCOMPARE(window_->actions().action("FileList0")->data().toString(), csv);
    QVERIFY(!window_->actions().action("FileList1")->isVisible());
  }

  // Closing the shown window writes the current table to the user folder's last-state file and
  // puts that file first in the recent list.
  void closingSavesTheLastStateAsTheNewestRecentFile() {
    window_->show();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    window_->close();
    const QString lastState =
        QString::fromStdString(session_->folders.userFilePath("前回終了時の状態.csv").string());
    QVERIFY(QFile::exists(lastState));
    QCOMPARE(window_->actions().action("FileList0")->data().toString(), lastState);

    // The next start reopens it.
    window_.reset();
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    window_->show();
    QCOMPARE(window_->gridView()->model()->rowCount(), 12);
  }

  // Undo is checked before and after one edit made through the model.
  void cellEditsUndoAndRedo() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
    auto* model = view->model();
    QAction* undo = window_->actions().action("ActionUndo");
    QAction* redo = window_->actions().action("ActionReDo");
    QVERIFY(!undo->isEnabled());
    view->setCurrentIndex(model->index(0, 1));
    // The edit holds a comma, Japanese brackets and double quotes. Undo and redo must bring back
    // the whole text without splitting or unquoting it.
    model->setData(model->index(0, 1), "新しい名前, 長い名前でも全部残る「引用」\"付き\"", Qt::EditRole);
    // Moves the current cell away before undoing, as a user would after editing.
    view->setCurrentIndex(model->index(3, 2));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("東京駅"));
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(),
             QString("新しい名前, 長い名前でも全部残る「引用」\"付き\""));
  }

  // Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) undo and redo in the window; a line
  // being edited keeps them for its own text.
  void undoAndRedoKeys() {
    // The window must be exposed and active, and the view focused, before key clicks can reach the
    // window's shortcuts.
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* view = window_->gridView();
    auto* model = view->model();
    view->setCurrentIndex(model->index(0, 1));
    model->setData(model->index(0, 1), "新しい名前", Qt::EditRole);
    view->setCurrentIndex(model->index(3, 2));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("東京駅"));
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("新しい名前"));
    // Undo, then redo by Ctrl+Shift+Z, so the cell ends on the edited text again.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("新しい名前"));

    // Page 1 of the upper panel holds the line edit used below.
    window_->upperPanel()->setCurrentIndex(1);
    QLineEdit* edit = window_->upperPanel()->chimeiHokanEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Typing gives the line edit its own text to undo and redo. The keys that follow must act on
    // that text only, so the grid cell keeps the edited value.
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("新しい名前"));
  }

  // The status texts belong to what they tell of: a command's summary goes
  // when another table is loaded, the export gives panel 2 back to the
  // encoding, and "クリアー" takes the file's name and encoding away.
  void statusTextsDoNotGoStale() {
    // This table has 4 columns. Accepting the 小数点位置 dialog runs the decimal conversion, whose
    // summary starts with "変換 " in panel 0.
    window_->importController()->openDemo("座標表記いろいろ_UTF8.csv");
    accept_dialogs_ << "小数点位置";
    window_->actions().action("ActionLatLonFormatConv10")->trigger();
    QVERIFY(window_->statusPanel(0)->text().startsWith("変換 "));
    session_->document.markSaved();  // as after a save: no question before the next table
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    // Loading another table empties panel 0.
    QCOMPARE(window_->statusPanel(0)->text(), QString());
    const QString encoding = window_->statusPanel(2)->text();
    QVERIFY(encoding.startsWith("Encoding: "));

    QTemporaryDir files;
    // Writes book.xlsx. Afterwards panel 2 must again show the same encoding text it showed before
    // the export.
    window_->tableCommands()->exportXlsx(files.filePath("book"), false);
    QVERIFY(QFile::exists(files.filePath("book.xlsx")));
    QCOMPARE(window_->statusPanel(2)->text(), encoding);

    auto* label = window_->findChild<QLabel*>("LabelFileName");
    QVERIFY(label != nullptr && !label->text().isEmpty());
    // Clearing empties the file name label and all three status panels, 0 to 2.
    window_->actions().action("ActionStringGridClear")->trigger();
    QCOMPARE(label->text(), QString());
    for (int i = 0; i < 3; ++i) QCOMPARE(window_->statusPanel(i)->text(), QString());
  }

  // The record numbers stay as they are while the grid scrolls sideways.
  void scrollingSidewaysKeepsTheRecordNumbers() {
    // A 30 by 30 table of distinct cells in UTF-8 with CRLF line ends. It is wide enough to need
    // sideways scrolling in a 640 px window.
    QTemporaryDir files;
    QFile file(files.filePath("wide.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int row = 0; row < 30; ++row) {
      QStringList cells;
      for (int col = 0; col < 30; ++col) cells << QString("セル%1-%2").arg(row).arg(col);
      file.write((cells.join(',') + "\r\n").toUtf8());
    }
    file.close();
    window_->resize(640, 400);
    window_->show();  // (which may bring back an earlier test's last state)
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Loads through the importer directly, without going through the import controller.
    window_->importer().parseTableFile(file.fileName().toStdString());
    QCOMPARE(window_->gridView()->model()->columnCount(), 30);
    auto* view = window_->gridView();
    QScrollBar* bar = view->horizontalScrollBar();
    // Waits until the layout gives the bar a range. On timeout, the message shows the view's
    // width, the column count, the window's width and whether the view is visible.
    QTRY_VERIFY2(bar->maximum() > 0, qPrintable(QString("view %1 wide, %2 columns, window %3, visible %4")
                                                    .arg(view->width())
                                                    .arg(view->model()->columnCount())
                                                    .arg(window_->width())
                                                    .arg(view->isVisible())));
    shootScreen("grid_before_scrolling");
    // Scrolls in about seven steps, each at least 1 px, so a maximum below 7 cannot stall the
    // loop. For example, a maximum of 500 gives steps of 71: 0, 71, ..., 497.
    for (int step = 0; step <= bar->maximum(); step += std::max(1, bar->maximum() / 7)) {
      bar->setValue(step);
      QTest::qWait(30);
    }
    bar->setValue(bar->maximum());
    shootScreen("grid_scrolled_sideways");
    // After scrolling to the far right, the first row's number in the vertical header is still
    // "1".
    QCOMPARE(view->verticalHeader()->model()->headerData(0, Qt::Vertical).toString(), QString("1"));
  }

  // The tool windows open over the main window and wholly on the screen,
  // even with the main window at the bottom of it.
  void toolWindowsOpenOnTheScreen() {
    // Places a 700 by 300 window with its top 320 px above the bottom of the available area, so
    // tool windows placed below it would run off the screen.
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    const QRect area = window_->screen()->availableGeometry();
    window_->resize(700, 300);
    window_->move(area.left() + 20, area.bottom() - 320);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->tableCommands()->showFindWindow();
    window_->actions().action("ActionLatLonDuplicateCheck")->trigger();
    for (QWidget* tool : {static_cast<QWidget*>(window_->tableCommands()->findWindow()),
                          static_cast<QWidget*>(window_->duplicateList())}) {
      QVERIFY(tool->isVisible());
      // height() leaves out the title bar, so kTitleBarAllowance is added before checking that the
      // whole window lies in the available area.
      const QRect placed(tool->pos(),
                         QSize(tool->width(), tool->height() + velmora::app::kTitleBarAllowance));
      QVERIFY2(area.contains(placed), qPrintable(tool->objectName()));
    }
    shootScreen("tool_windows_over_a_low_main_window");
    for (QWidget* tool : {static_cast<QWidget*>(window_->tableCommands()->findWindow()),
                          static_cast<QWidget*>(window_->duplicateList())})
      tool->close();
    // The dialog's minimum width must exceed the advance of its title in its own font.
    velmora::app::PolygonColumnsDialog polygon;
    QVERIFY(polygon.minimumWidth() > polygon.fontMetrics().horizontalAdvance(polygon.windowTitle()));
    // closer_ is paused while the dialog is shown for the picture, so it is not rejected before
    // the grab, then restarted.
    if (!shotFolder().isEmpty()) {
      closer_.stop();
      polygon.show();
      shootScreen("polygon_columns_dialog");
      polygon.hide();
      closer_.start(20);
    }
  }

  // A first data row without a valid pair: the mesh-code and MGRS dialogs
  // open without "緯度経度が不適当", and so does "書式" afterwards.
  void meshAndMgrsDialogsOpenWithoutTheInvalidSampleBox() {
    // The first data row holds text where the latitude and longitude should be. The second row
    // holds a valid pair.
    QTemporaryDir files;
    const QString table = files.filePath("first_row_invalid.csv");
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("名称,緯度,経度\r\n不明,abc,def\r\n東京,35.681236,139.767125\r\n");
    file.close();
    window_->importController()->openPath(table);
    QCOMPARE(window_->gridView()->model()->rowCount(), 2);
    // Each command opens its dialog, which closer_ rejects because none of the titles are in
    // accept_dialogs_. The mesh dialog opens twice, once for each mesh command.
    for (const char* action :
         {"ActionMeshCode", "ActionMeshPointLatLon", "ActionUtmPointCalculation", "ActionConfig"})
      window_->actions().action(action)->trigger();
    QCOMPARE(dialogs_, (QStringList{"地域メッシュコード", "地域メッシュコード", "MGRS(UTM)タイプ",
                                    "表示書式等の設定"}));
    // No message box at all, so no warning about the invalid sample appeared.
    QCOMPARE(messages_, QStringList{});
  }

  void enterMovesTheFocusExceptInTheGrid() {
    // The filter is installed on the whole application and removed at the end, because it is a
    // local object.
    velmora::app::EnterFocusFilter filter;
    qApp->installEventFilter(&filter);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    window_->upperPanel()->setCurrentIndex(1);
    QLineEdit* edit = window_->upperPanel()->posAddEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Return in a single-line edit must move the focus away from it.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!edit->hasFocus());
    qApp->removeEventFilter(&filter);
  }

  // The conversion appends two columns after the existing four. Undo takes them both away and
  // enables redo.
  void theDecimalFormatCommandAppendsColumnsThatUndoRemoves() {
    window_->importController()->openDemo("座標表記いろいろ_UTF8.csv");
    auto* model = window_->gridView()->model();
    QCOMPARE(model->columnCount(), 4);
    accept_dialogs_ << "小数点位置";
    window_->actions().action("ActionLatLonFormatConv10")->trigger();
    QCOMPARE(dialogs_, QStringList{"小数点位置"});
    QCOMPARE(model->columnCount(), 6);
    QCOMPARE(model->headerData(4, Qt::Horizontal, velmora::app::GridModel::TitleRole).toString(),
             QString("緯度"));
    // Trimmed because the shown text may carry padding. The value has eight decimals.
    QCOMPARE(model->data(model->index(0, 4), Qt::DisplayRole).toString().trimmed(), QString("35.68044600"));
    QAction* undo = window_->actions().action("ActionUndo");
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(model->columnCount(), 4);
    QVERIFY(window_->actions().action("ActionReDo")->isEnabled());
  }

  // With the user folder removed, showing the window counts as a first run and opens the settings
  // dialog, which closer_ rejects.
  void theFirstRunOpensTheSettingsWindow() {
    QDir(QString::fromStdString(session_->folders.userFolder().string())).removeRecursively();
    window_->show();
    QTRY_COMPARE(dialogs_, QStringList{"表示書式等の設定"});
    // Destroying the window writes the settings, so the next start is not a first run.
    window_.reset();  // writes the settings file
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    window_->show();
    // dialogs_ is not cleared, so a size of 1 after 50 ms means the second start opened no dialog.
    QTest::qWait(50);
    QCOMPARE(dialogs_.size(), 1);
  }

  void initialiseAndExitLeavesNoSettingsBehind() {
    window_->show();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    const QString userFolder = QString::fromStdString(session_->folders.userFolder().string());
    // Initialising everything flags the window, so its destruction writes neither the settings
    // file nor the last state.
    window_->actions().action("ActionInitializeAll")->trigger();
    QVERIFY(window_->initialising());
    window_.reset();
    QVERIFY(!QFile::exists(userFolder + "/Velmora.Ini"));
    QVERIFY(!QFile::exists(userFolder + "/前回終了時の状態.csv"));
    // The data module saves the (now empty) recent-files list all the same.
    QVERIFY(QFile::exists(userFolder + "/UsedFileLIst.Json"));
    velmora::RecentFiles saved;
    saved.load(userFolder.toStdString());
    QVERIFY(saved.entries().empty());
    // A fresh window over the same session is made, which cleanup then destroys as usual.
    window_ = std::make_unique<MainWindow>(*session_);
  }

  // Without the database file, opening reports one message with a single 閉じる button, and the
  // compaction command stays disabled.
  void theDatabaseStartsOnlyWhenItsFileIsThere() {
    QVERIFY(!QFile::exists(program_.path() + "/DataBase/GeoCoder.Sqlite"));
    QVERIFY(!window_->openDatabase());
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith("データベースに接続できません！！"));
    QCOMPARE(buttons_, QStringList{"閉じる"});
    QVERIFY(!window_->actions().action("ActionCompactDBJRO")->isEnabled());

    // Copies a database into the program folder. Opening then succeeds and enables compaction.
    QDir(program_.path()).mkpath("DataBase/SQL");
    QVERIFY(QFile::copy(VELMORA_PROGRAM_DIR "/DataBase/GeoCoder.Sqlite",
                        program_.path() + "/DataBase/GeoCoder.Sqlite"));
    QVERIFY(window_->openDatabase());
    QVERIFY(window_->actions().action("ActionCompactDBJRO")->isEnabled());
    window_->actions().action("ActionCompactDBJRO")->trigger();
    // Compaction adds no message box, so the count stays at the one from the failed open.
    QCOMPARE(messages_.size(), 1);
    window_.reset();  // writes back and closes the database
    // The copied database is removed again because program_ is shared with the later test
    // functions.
    QDir(program_.path() + "/DataBase").removeRecursively();
  }

  // A service that refuses the connection: the user reads why in Japanese,
  // libcurl's own text only as the detail after it.
  void aRefusedLookupIsToldInJapanese() {
    QDir(program_.path()).mkpath("DataBase/SQL");
    QVERIFY(QFile::copy(VELMORA_PROGRAM_DIR "/DataBase/GeoCoder.Sqlite",
                        program_.path() + "/DataBase/GeoCoder.Sqlite"));
    QFile ini(program_.path() + "/Services.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Points the reverse geocoder at port 1 on the local machine, where the test expects the
    // connection to be refused.
    ini.write("[Hosts]\r\nGsiReverseGeocoder=http://127.0.0.1:1\r\n");
    ini.close();
    // Session and window are rebuilt after Services.ini is written, so the new session is created
    // with the file in place.
    window_.reset();
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    QVERIFY(window_->openDatabase());
    window_->show();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    // Drops any messages from start-up, so only the lookup's own box is checked.
    messages_.clear();
    window_->actions().action("ActionAddPlaceNameGsiGo")->trigger();
    // The lookup's message may come later, so the test waits until a box has been recorded.
    QTRY_VERIFY(!messages_.isEmpty());
    // The Japanese reason must come first, with libcurl's own text in the parentheses after it.
    QVERIFY2(messages_.last().contains("サーバーに接続できません (接続を拒否されたか、届きません) ("),
             qPrintable(messages_.last()));
    window_.reset();
    QDir(program_.path() + "/DataBase").removeRecursively();
    QFile::remove(program_.path() + "/Services.ini");
  }

  // Widths of the view's columns, in view order.
  static QList<int> viewWidths(const velmora::app::GridView* view) {
    QList<int> widths;
    for (int c = 0; c < view->model()->columnCount(); ++c) widths << view->columnWidth(c);
    return widths;
  }

  // Column 1 is widened by hand first. The 60進 conversion adds two columns, F and G, and must
  // leave every older width alone.
  void aColumnCommandFitsExactlyItsNewColumnsAndOffersThemForDesignation() {
    window_->show();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
    view->horizontalHeader()->resizeSection(1, 250);  // the user widens 名称
    const QList<int> before = viewWidths(view);
    QCOMPARE(window_->upperPanel()->latCombo()->count(), 5);

    accept_dialogs_ << "60進表記書式";
    window_->actions().action("ActionLatLonFormatConv60")->trigger();
    QCOMPARE(view->model()->columnCount(), 7);
    const QList<int> after = viewWidths(view);
    QCOMPARE(after.mid(0, 5), before);  // the old columns are left alone
    const QFontMetrics metrics(view->font());
    for (int c : {5, 6}) {
      const QString text = view->model()->data(view->model()->index(0, c)).toString();
      // Each new column is at least as wide as its first cell's text.
      QVERIFY2(after[c] >= metrics.horizontalAdvance(text), qPrintable(text));
      // The document counts columns from 1, so view column c is document column c + 1.
      QCOMPARE(after[c], session_->document.columnWidth(c + 1));
    }
    QCOMPARE(view->model()->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QString("G"));

    // Both designation lists reach the new columns and keep their choice.
    for (QComboBox* combo : {window_->upperPanel()->latCombo(), window_->upperPanel()->lonCombo()})
      QCOMPARE(combo->count(), 7);
    QCOMPARE(window_->upperPanel()->latCombo()->itemText(5), QString("F"));
    QCOMPARE(window_->upperPanel()->latCombo()->currentText(), QString("C"));
    QComboBox* lat = window_->upperPanel()->latCombo();
    lat->setCurrentIndex(5);
    // setCurrentIndex does not emit activated, so the signal is sent by hand as a user's choice
    // would send it.
    Q_EMIT lat->activated(5);
    // Choosing F (document column 6) for latitude makes the next column, 7, the longitude.
    QCOMPARE(session_->document.designations().latCol, 6);
    QCOMPARE(session_->document.designations().lonCol, 7);
  }

  void aDraggedColumnTakesItsWidthAlong() {
    window_->show();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
    // View column 3 is 経度, grid column 4 in 1-based numbering.
    view->horizontalHeader()->resizeSection(3, 40);  // 経度, narrowed by the user
    const QList<int> before = viewWidths(view);
    // Moves grid column 4 to position 2, which is view index 1.
    Q_EMIT view->columnMoveRequested(4, 2);  // 経度 (grid column 4) to position 2
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal, velmora::app::GridModel::TitleRole).toString(),
             QString("経度"));
    // Each width moves with its column. For example, before[3], the narrowed 40, ends at index 1,
    // while 名称 and 緯度 shift one place right.
    const QList<int> expected = {before[0], before[3], before[1], before[2], before[4]};
    QCOMPARE(viewWidths(view), expected);
  }

  // A 300 by 40 table, large enough to scroll both ways in an 800 by 600 window.
  void aNewTableStartsAtItsTopLeftCell() {
    QString csv;
    for (int r = 0; r < 300; ++r) {
      QStringList cells;
      for (int c = 0; c < 40; ++c) cells << QString("row%1 column%2").arg(r).arg(c);
      csv += cells.join(',') + "\n";
    }
    const QString path = program_.path() + "/wide.csv";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(csv.toUtf8());
    f.close();
    window_->resize(800, 600);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->importController()->openPath(path);
    auto* view = window_->gridView();
    view->scrollToBottom();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QVERIFY(view->verticalScrollBar()->value() > 0);
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    // Opening the same file again resets both scroll bars to 0, even though both were scrolled
    // away beforehand.
    window_->importController()->openPath(path);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
  }

  void enterLeavesSpinBoxesLikeOtherSingleLineInputs() {
    velmora::app::EnterFocusFilter filter;
    qApp->installEventFilter(&filter);
    QWidget form;
    // A form of a spin box, a double spin box and a line edit, in focus order.
    auto* layout = new QVBoxLayout(&form);
    auto* spin = new QSpinBox;
    auto* doubleSpin = new QDoubleSpinBox;
    auto* last = new QLineEdit;
    layout->addWidget(spin);
    layout->addWidget(doubleSpin);
    layout->addWidget(last);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    struct Step {
      QWidget* from;
      QWidget* to;
    } steps[] = {{spin, doubleSpin}, {doubleSpin, last}};
    for (const Step& step : steps) {
      step.from->setFocus();
      QTRY_VERIFY(step.from->hasFocus());
      // The key goes to whatever widget holds the focus, which may be a child of the spin box
      // rather than the spin box itself.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY2(step.to->hasFocus(), step.from->metaObject()->className());
    }
    qApp->removeEventFilter(&filter);
  }

  void theSettingsMenuKeepsItsOwnAccelerators() {
    // Item captions of a submenu of a top-level menu, by caption.
    auto submenu = [this](const QString& top, const QString& sub) {
      QStringList captions;
      for (QAction* a : window_->menuBar()->actions())
        if (a->text() == top)
          for (QAction* b : a->menu()->actions())
            if (b->text() == sub && b->menu()) {
              for (QAction* c : b->menu()->actions()) captions << c->text();
              return std::make_pair(captions, b->menu());
            }
      return std::make_pair(captions, static_cast<QMenu*>(nullptr));
    };
    const auto view = submenu("表示(&R)", "フォント(&Y)");
    const auto settings = submenu("設定(&S)", "フォント(&Y)");
    // The two copies of the font submenu give the same items different accelerators.
    QCOMPARE(view.first, (QStringList{"緯度経度列の文字色(&Z)", "地名列の文字色(&Y)"}));
    QCOMPARE(settings.first, (QStringList{"緯度経度列の文字色(&Y)", "地名列の文字色(&X)"}));
    // The second place runs the same command.
    QAction* twin = settings.second->actions().at(0);
    QVERIFY(twin->isEnabled());
    twin->trigger();
    QCOMPARE(dialogs_.size(), 1);
  }

  void theGridTextUsesTheStoredFontColour() {
    // The window is rebuilt after the colour is stored, so the new window starts with red text.
    window_.reset();
    session_->settings.mainForm.font.colour = velmora::RgbColour(255, 0, 0);
    window_ = std::make_unique<MainWindow>(*session_);
    window_->resize(900, 500);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
    // Clears the selection and the current cell, so their highlight does not cover the text colour
    // in the grabbed cell.
    view->clearSelection();
    view->setCurrentIndex({});
    QApplication::processEvents();
    // Column B (名称) is neither designated nor a place-name column.
    const QRect cell = view->visualRect(view->model()->index(1, 1));
    const QImage image = view->viewport()->grab(cell).toImage();
    QVERIFY(!image.isNull());
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Counts clearly red pixels. More than 10 means the text was drawn in the stored colour.
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    QVERIFY2(red > 10, qPrintable(QString::number(red)));
  }

  void ctrlWheelRowHeightFollowsTheTextOfTheFirstCell() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
    // A Latin grid font and Japanese text in cell (1, 1): the text comes from
    // a fallback font whose lines are taller than the grid font's own.
    session_->document.grid().setCell(1, 1, "東京駅");
    QFont latin("DejaVu Sans");
    latin.setPointSize(10);
    view->setFont(latin);
    struct Step {
      int step;
      qreal points;
    } steps[] = {{1, 11}, {1, 12}, {-1, 11}};
    // Each step changes the grid font by one point: 10 to 11, 11 to 12, then back to 11.
    for (const Step& s : steps) {
      Q_EMIT view->fontStepRequested(s.step);
      QCOMPARE(view->font().pointSizeF(), s.points);
      const QFontMetrics metrics(view->font());
      // The row height must follow the Japanese text's own height plus 2, not the grid font's line
      // height.
      const int textHeight = metrics.size(Qt::TextSingleLine, "東京駅").height();
      // When no fallback font makes the text taller, the test cannot tell the two heights apart,
      // so it skips.
      if (textHeight == metrics.height()) QSKIP("no fallback font with taller lines for Japanese text");
      QCOMPARE(view->verticalHeader()->defaultSectionSize(), textHeight + 2);
    }
  }

  void droppedAndDemoGpxTracksAreConvertedLikeAnOpenedOne() {
    const QString track = program_.path() + "/DemoData/皇居一周_track.gpx";
    // A copy under another name, so the dropped file and the demo entry are different paths.
    QFile::copy(track, program_.path() + "/walk.gpx");
    struct Case {
      const char* name;
      std::function<void()> load;
      QString label;
    } cases[] = {
        {"drop", [this] { window_->importController()->dropPaths({program_.path() + "/walk.gpx"}); },
         program_.path() + "/walk.gpx"},
        {"demo entry", [this] { window_->importController()->openDemo("皇居一周_track.gpx"); }, track},
    };
    // Each case starts from the demo CSV, so the track has to replace a loaded table.
    for (const Case& c : cases) {
      window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
      c.load();
      auto* model = window_->gridView()->model();
      QCOMPARE(model->headerData(0, Qt::Horizontal, velmora::app::GridModel::TitleRole).toString(),
               QString("lat"));
      // No cell holds raw XML, so the track was converted rather than read as text.
      QVERIFY2(!model->data(model->index(0, 0)).toString().contains('<'), c.name);
      QCOMPARE(window_->findChild<QLabel*>("LabelFileName")->text(), c.label);
      // The conversion's "をCSVに変換中..." gave way to the record count.
      QCOMPARE(window_->findChild<QLabel*>("StatusPanel1")->text(),
               QString("%1件").arg(session_->document.dataRowCount()));
      QVERIFY2(!window_->findChild<QLabel*>("StatusPanel0")->text().contains("変換中"), c.name);
      // A GPX track never enters the recent list.
      for (const auto& entry : session_->recent.entries())
        QVERIFY2(!QString::fromStdString(entry.fileName).endsWith(".gpx"), c.name);
    }
    QVERIFY(messages_.isEmpty());
  }

  void qtsOwnDialogsSpeakJapanese() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Skips when neither Qt catalogue file is in Qt's translations folder.
    if (!QFile::exists(folder + "/qt_ja.qm") && !QFile::exists(folder + "/qtbase_ja.qm"))
      QSKIP("Qt's Japanese catalogue is not installed (Debian package qt6-translations-l10n)");
    QVERIFY(velmora::app::InstallQtTranslations(*qApp));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString open = QCoreApplication::translate("QFileDialog", "Open");
    // The translators are removed and deleted after the lookups, so later tests run untranslated.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
    QCOMPARE(cancel, QString("キャンセル"));
    QVERIFY2(open != "Open", qPrintable(open));
  }

  void theCoordinateSamplesAreReadAgainAfterTheDifferenceCommand() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    QLabel* latSample = window_->upperPanel()->latSample();
    QCOMPARE(latSample->text(), QString("35.681236"));
    // The first data row's latitude changes without telling the window.
    session_->document.grid().setCell(3, 2, "36.5");
    // Changing the grid directly sends no notice, so the sample still shows the old value.
    QCOMPARE(latSample->text(), QString("35.681236"));

    // closer_ would reject the column pair dialog, so it is stopped. Its own timer instead fills
    // in the pairs and accepts the dialog.
    closer_.stop();
    QTimer answer;  // "緯度経度差": the pairs C/D and C/D, unit 10進
    connect(&answer, &QTimer::timeout, this, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<velmora::app::ColumnPairDialog*>(w); dialog && dialog->isVisible()) {
          dialog->entry()->setText("CD-CD");
          dialog->accept();
        }
    });
    answer.start(20);
    window_->actions().action("ActionDifference10")->trigger();
    answer.stop();
    // The difference command adds two columns to the five. Afterwards the samples are read again
    // from the grid, giving the changed latitude.
    QCOMPARE(window_->gridView()->model()->columnCount(), 7);
    QCOMPARE(latSample->text(), QString("36.5"));
    QCOMPARE(window_->upperPanel()->lonSample()->text(), QString("139.767125"));
  }

  // Choosing A for latitude makes the following column, B, the longitude.
  void choosingALatitudeColumnDesignatesTheNextAsLongitude() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    QComboBox* lat = window_->upperPanel()->latCombo();
    lat->setCurrentIndex(0);
    Q_EMIT lat->activated(0);
    QCOMPARE(window_->upperPanel()->lonCombo()->currentText(), QString("B"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
