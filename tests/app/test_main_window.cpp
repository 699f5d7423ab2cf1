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
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include "app/column_pair_dialog.h"
#include "app/enter_focus_filter.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/import_controller.h"
#include "app/main_window.h"
#include "app/upper_panel.h"
#include "app/velmora_application.h"
#include "common/recent_files.h"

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
  QStringList buttons_;  ///< the button captions of each box, joined by "|"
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
    buttons_.clear();
    dialogs_.clear();
    accept_dialogs_.clear();
    connect(&closer_, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          messages_ << box->text();
          QStringList captions;
          for (QAbstractButton* b : box->buttons()) captions << b->text();
          buttons_ << captions.join('|');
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
    // Built commands are live, the map windows' included.
    QVERIFY(window_->actions().action("ActionMakeGeoJson")->isEnabled());
    QVERIFY(window_->actions().action("ActionEditOnMap")->isEnabled());
    QCOMPARE(window_->actions().action("ActionEditOnMap")->shortcut(), QKeySequence(Qt::Key_F8));
    QVERIFY(window_->actions().action("ActionAddXY")->isEnabled());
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
    // The data module saves the (now empty) recent-files list all the same.
    QVERIFY(QFile::exists(userFolder + "/UsedFileLIst.Json"));
    velmora::RecentFiles saved;
    saved.load(userFolder.toStdString());
    QVERIFY(saved.entries().empty());
    window_ = std::make_unique<MainWindow>(*session_);
  }

  void theDatabaseStartsOnlyWhenItsFileIsThere() {
    QVERIFY(!QFile::exists(program_.path() + "/DataBase/GeoCoder.Sqlite"));
    QVERIFY(!window_->openDatabase());
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith("データベースに接続できません！！"));
    QCOMPARE(buttons_, QStringList{"閉じる"});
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

  // Widths of the view's columns, in view order.
  static QList<int> viewWidths(const velmora::app::GridView* view) {
    QList<int> widths;
    for (int c = 0; c < view->model()->columnCount(); ++c) widths << view->columnWidth(c);
    return widths;
  }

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
      QVERIFY2(after[c] >= metrics.horizontalAdvance(text), qPrintable(text));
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
    Q_EMIT lat->activated(5);
    QCOMPARE(session_->document.designations().latCol, 6);
    QCOMPARE(session_->document.designations().lonCol, 7);
  }

  void aDraggedColumnTakesItsWidthAlong() {
    window_->show();
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
    view->horizontalHeader()->resizeSection(3, 40);  // 経度, narrowed by the user
    const QList<int> before = viewWidths(view);
    Q_EMIT view->columnMoveRequested(4, 2);  // 経度 (grid column 4) to position 2
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal, velmora::app::GridModel::TitleRole).toString(),
             QString("経度"));
    const QList<int> expected = {before[0], before[3], before[1], before[2], before[4]};
    QCOMPARE(viewWidths(view), expected);
  }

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
    window_->importController()->openPath(path);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
  }

  void enterLeavesSpinBoxesLikeOtherSingleLineInputs() {
    velmora::app::EnterFocusFilter filter;
    qApp->installEventFilter(&filter);
    QWidget form;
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
    QCOMPARE(view.first, (QStringList{"緯度経度列の文字色(&Z)", "地名列の文字色(&Y)"}));
    QCOMPARE(settings.first, (QStringList{"緯度経度列の文字色(&Y)", "地名列の文字色(&X)"}));
    // The second place runs the same command.
    QAction* twin = settings.second->actions().at(0);
    QVERIFY(twin->isEnabled());
    twin->trigger();
    QCOMPARE(dialogs_.size(), 1);
  }

  void theGridTextUsesTheStoredFontColour() {
    window_.reset();
    session_->settings.mainForm.font.colour = velmora::RgbColour(255, 0, 0);
    window_ = std::make_unique<MainWindow>(*session_);
    window_->resize(900, 500);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
    auto* view = window_->gridView();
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
    for (const Step& s : steps) {
      Q_EMIT view->fontStepRequested(s.step);
      QCOMPARE(view->font().pointSizeF(), s.points);
      const QFontMetrics metrics(view->font());
      const int textHeight = metrics.size(Qt::TextSingleLine, "東京駅").height();
      if (textHeight == metrics.height()) QSKIP("no fallback font with taller lines for Japanese text");
      QCOMPARE(view->verticalHeader()->defaultSectionSize(), textHeight + 2);
    }
  }

  void droppedAndDemoGpxTracksAreConvertedLikeAnOpenedOne() {
    const QString track = program_.path() + "/DemoData/皇居一周_track.gpx";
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
    for (const Case& c : cases) {
      window_->importController()->openDemo("名所一覧_ShiftJIS.csv");
      c.load();
      auto* model = window_->gridView()->model();
      QCOMPARE(model->headerData(0, Qt::Horizontal, velmora::app::GridModel::TitleRole).toString(),
               QString("lat"));
      QVERIFY2(!model->data(model->index(0, 0)).toString().contains('<'), c.name);
      QCOMPARE(window_->findChild<QLabel*>("LabelFileName")->text(), c.label);
      // The conversion's "をCSVに変換中..." gave way to the record count.
      QCOMPARE(window_->findChild<QLabel*>("StatusPanel1")->text(),
               QString("%1件").arg(session_->document.dataRowCount()));
      QVERIFY2(!window_->findChild<QLabel*>("StatusPanel0")->text().contains("変換中"), c.name);
      for (const auto& entry : session_->recent.entries())
        QVERIFY2(!QString::fromStdString(entry.fileName).endsWith(".gpx"), c.name);
    }
    QVERIFY(messages_.isEmpty());
  }

  void qtsOwnDialogsSpeakJapanese() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + "/qt_ja.qm") && !QFile::exists(folder + "/qtbase_ja.qm"))
      QSKIP("Qt's Japanese catalogue is not installed (Debian package qt6-translations-l10n)");
    QVERIFY(velmora::app::InstallQtTranslations(*qApp));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString open = QCoreApplication::translate("QFileDialog", "Open");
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
    QCOMPARE(latSample->text(), QString("35.681236"));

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
    QCOMPARE(window_->gridView()->model()->columnCount(), 7);
    QCOMPARE(latSample->text(), QString("36.5"));
    QCOMPARE(window_->upperPanel()->lonSample()->text(), QString("139.767125"));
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
