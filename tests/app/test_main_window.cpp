// The main window under QtTest: menu tree, loads through the real importer,
// what the window shows afterwards, drops and the message boxes.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/enter_focus_filter.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/import_controller.h"
#include "app/main_window.h"
#include "app/upper_panel.h"

using velmora::app::AppSession;
using velmora::app::MainWindow;

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir program_;
  std::unique_ptr<AppSession> session_;
  std::unique_ptr<MainWindow> window_;

  // A program folder with the demo tables.
  void layProgramFolder() {
    QDir(program_.path()).mkpath("DemoData");
    QDir(program_.path()).mkpath("bin/GeographicLib");  // a normal install: no first-run repair
    const QDir demo(VELMORA_DEMO_DIR);
    for (const QString& f : demo.entryList(QDir::Files))
      QFile::copy(demo.filePath(f), program_.path() + "/DemoData/" + f);
  }

  // Closes every message box that appears, remembering its text.
  QStringList messages_;
  QStringList dialogs_;
  QStringList accept_dialogs_;
  QTimer closer_;

 private Q_SLOTS:
  void init() {
    layProgramFolder();
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    messages_.clear();
    dialogs_.clear();
    accept_dialogs_.clear();
    connect(&closer_, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          messages_ << box->text();
          box->defaultButton()->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
          dialogs_ << dialog->windowTitle();
          if (accept_dialogs_.contains(dialog->windowTitle()))
            dialog->accept();
          else
            dialog->reject();
        }
    });
    closer_.start(20);
  }

  void cleanup() {
    closer_.stop();
    window_.reset();
    session_.reset();
  }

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
    QVERIFY(!window_->actions().action("ActionUndo")->isEnabled());
    QVERIFY(!window_->actions().action("ActionAddXY")->isEnabled());
    QCOMPARE(window_->actions().action("ActionAddXY")->text(), QString("緯度経度→平面直角座標 XY(&N)"));
  }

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

  void openingADemoTableFillsTheWindow() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* model = qobject_cast<velmora::app::GridModel*>(window_->gridView()->model());
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 12);
    QCOMPARE(model->columnCount(), 5);
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("A"));
    QCOMPARE(model->headerData(2, Qt::Horizontal, velmora::app::GridModel::TitleRole).toString(),
             QString("緯度"));
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("東京駅"));
    QCOMPARE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString("2"));
    QVERIFY(window_->findChild<QCheckBox*>("CheckBoxTitle")->isChecked());
    QCOMPARE(window_->upperPanel()->latCombo()->currentText(), QString("C"));
    QCOMPARE(window_->upperPanel()->lonCombo()->currentText(), QString("D"));
    QCOMPARE(window_->upperPanel()->latSample()->text(), QString("35.681236"));
    QCOMPARE(window_->upperPanel()->posAddEdit()->text(), QString("E"));
    QCOMPARE(window_->statusPanel(1)->text(), QString("12件"));
    QCOMPARE(window_->statusPanel(2)->text(), QString("Encoding: 932 (Shift_JIS)"));
    QVERIFY(window_->findChild<QLabel*>("LabelFileName")->text().endsWith("名所一覧_ShiftJIS.csv"));

    // Turning the title row off shows row 1 as data.
    window_->findChild<QCheckBox*>("CheckBoxTitle")->click();
    QCOMPARE(model->rowCount(), 13);
    QCOMPARE(window_->statusPanel(1)->text(), QString("13件"));
  }

  void droppingTwoFilesWarnsAndLoadsNothing() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    window_->importController()->dropPaths({"/tmp/a.csv", "/tmp/b.csv"});
    QCOMPARE(messages_, QStringList{"ドロップするファイルは1つにしてください"});
    QCOMPARE(window_->gridView()->model()->rowCount(), 12);
  }

  void aFailedLoadKeepsThePreviousTable() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    window_->importController()->openPath(program_.path() + "/no-such-file.csv");
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(window_->gridView()->model()->rowCount(), 12);
  }

  void openedFilesEnterTheRecentMenuOnceAndDemosNever() {
    const QString csv = program_.path() + "/points.csv";
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a,b\n1,2\n");
    f.close();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    QVERIFY(!window_->actions().action("FileList0")->isVisible());
    window_->importController()->openPath(csv);
    window_->importController()->openPath(csv);
    QVERIFY(window_->actions().action("FileList0")->isVisible());
    QCOMPARE(window_->actions().action("FileList0")->data().toString(), csv);
    QVERIFY(!window_->actions().action("FileList1")->isVisible());
  }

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

  void cellEditsUndoAndRedo() {
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
    auto* model = view->model();
    QAction* undo = window_->actions().action("ActionUndo");
    QAction* redo = window_->actions().action("ActionReDo");
    QVERIFY(!undo->isEnabled());
    view->setCurrentIndex(model->index(0, 1));
    model->setData(model->index(0, 1), "新しい名前, 長い名前でも全部残る「引用」\"付き\"", Qt::EditRole);
    view->setCurrentIndex(model->index(3, 2));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QString("東京駅"));
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(),
             QString("新しい名前, 長い名前でも全部残る「引用」\"付き\""));
  }

  void enterMovesTheFocusExceptInTheGrid() {
    velmora::app::EnterFocusFilter filter;
    qApp->installEventFilter(&filter);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    window_->upperPanel()->setCurrentIndex(1);
    QLineEdit* edit = window_->upperPanel()->posAddEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!edit->hasFocus());
    qApp->removeEventFilter(&filter);
  }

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
    QCOMPARE(model->data(model->index(0, 4), Qt::DisplayRole).toString().trimmed(), QString("35.68044600"));
    QAction* undo = window_->actions().action("ActionUndo");
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(model->columnCount(), 4);
    QVERIFY(window_->actions().action("ActionReDo")->isEnabled());
  }

  void theFirstRunOpensTheSettingsWindow() {
    QDir(QString::fromStdString(session_->folders.userFolder().string())).removeRecursively();
    window_->show();
    QTRY_COMPARE(dialogs_, QStringList{"表示書式等の設定"});
    window_.reset();  // writes the settings file
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    window_->show();
    QTest::qWait(50);
    QCOMPARE(dialogs_.size(), 1);
  }

  void initialiseAndExitLeavesNoSettingsBehind() {
    window_->show();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    const QString userFolder = QString::fromStdString(session_->folders.userFolder().string());
    window_->actions().action("ActionInitializeAll")->trigger();
    QVERIFY(window_->initialising());
    window_.reset();
    QVERIFY(!QFile::exists(userFolder + "/Velmora.Ini"));
    QVERIFY(!QFile::exists(userFolder + "/前回終了時の状態.csv"));
    QVERIFY(!QFile::exists(userFolder + "/UsedFileLIst.Json"));
    window_ = std::make_unique<MainWindow>(*session_);
  }

  void theDatabaseStartsOnlyWhenItsFileIsThere() {
    QVERIFY(!QFile::exists(program_.path() + "/DataBase/GeoCoder.Sqlite"));
    QVERIFY(!window_->openDatabase());
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith("データベースに接続できません！！"));
    QVERIFY(!window_->actions().action("ActionCompactDBJRO")->isEnabled());

    QDir(program_.path()).mkpath("DataBase/SQL");
    QVERIFY(QFile::copy(VELMORA_PROGRAM_DIR "/DataBase/GeoCoder.Sqlite",
                        program_.path() + "/DataBase/GeoCoder.Sqlite"));
    QVERIFY(window_->openDatabase());
    QVERIFY(window_->actions().action("ActionCompactDBJRO")->isEnabled());
    window_->actions().action("ActionCompactDBJRO")->trigger();
    QCOMPARE(messages_.size(), 1);
    window_.reset();  // writes back and closes the database
    QDir(program_.path() + "/DataBase").removeRecursively();
  }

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
