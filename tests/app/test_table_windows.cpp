// The table commands in the main window under QtTest: the insertion and
// deletion keys on whole-column and whole-row selections, Ctrl+C, the sort
// dialog with its own undo, the search window, the TKY2JGD window, and a
// save that fails. With VELMORA_SCREENSHOT_DIR set, the windows are also
// saved as pictures there.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/find_window.h"
#include "app/grid_view.h"
#include "app/main_window.h"
#include "app/sort_dialog.h"
#include "app/table_commands.h"
#include "app/tky2jgd_form.h"
#include "grid/table_parser.h"
#include "grid/text_decoder.h"

using velmora::app::AppSession;
using velmora::app::MainWindow;
using namespace velmora;

class TableWindowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir program_;
  QTemporaryDir files_;
  std::unique_ptr<AppSession> session_;
  std::unique_ptr<MainWindow> window_;
  QStringList messages_;
  QTimer closer_;

  grid::TableDocument& doc() { return session_->document; }
  app::TableCommands* table() { return window_->tableCommands(); }

  void load(const char* csv) {
    grid::ParsedTable t = grid::ParseTableText(csv);
    doc().grid().adoptColumns(std::move(t.columns), t.rowCount);
    doc().setTitleRow(true);
    doc().writeColumnLetters();
    doc().setDesignations({2, 3, "A", ""});
    doc().notifyTableLoaded();
    doc().setLoaded(true);
  }

  QString cell(int col, int row) { return QString::fromStdString(doc().grid().cellText(col, row)); }

  void shoot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    widget->show();
    QTest::qWait(200);
    widget->grab().save(dir + "/" + name + ".png");
  }

 private Q_SLOTS:
  void init() {
    QDir(program_.path()).mkpath("bin/GeographicLib");
    session_ =
        std::make_unique<AppSession>(velmora::Folders(program_.path().toStdString(), {"pc", "tester"}));
    window_ = std::make_unique<MainWindow>(*session_);
    window_->resize(900, 500);
    window_->show();
    messages_.clear();
    connect(&closer_, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          messages_ << box->text();
          // Yes for the deletion questions, else the only button.
          QAbstractButton* chosen = box->buttons().front();
          for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole || box->buttonRole(b) == QMessageBox::AcceptRole)
              chosen = b;
          chosen->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
          dialog->reject();
        }
    });
    closer_.start(20);
    load(
        "名称,緯度,経度\n東京駅,35.681236,139.767125\n大阪駅,34.702485,135.495951\n札幌駅,43.068661,141."
        "350755\n");
  }

  void cleanup() {
    closer_.stop();
    window_.reset();
    session_.reset();
  }

  void keysInsertAndDeleteWholeColumnsAndRows() {
    app::GridView* view = window_->gridView();
    view->setFocus();
    // Grid column B (the latitude), as a click on its header selects it.
    view->selectionModel()->select(QModelIndex(view->model()->index(0, 1)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(doc().grid().colCount(), 5);
    QCOMPARE(cell(2, 1), QString());
    QCOMPARE(cell(3, 1), QString("緯度"));
    QCOMPARE(doc().designations().latCol, 3);
    QVERIFY(window_->actions().action("ActionUndo")->isEnabled());

    // Grid row 3 (大阪駅), as a click on its record number selects it.
    view->selectionModel()->select(QModelIndex(view->model()->index(1, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QTRY_COMPARE(doc().grid().rowCount(), 4);
    QCOMPARE(messages_.value(0), QString("選択した行を削除してよろしいですか?"));
    QCOMPARE(cell(1, 3), QString("札幌駅"));

    // F2 switches in-place editing on and off; it starts off.
    QVERIFY(!table()->cellEditing());
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(table()->cellEditing());
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(!table()->cellEditing());

    // A single cell is neither: nothing happens.
    view->selectionModel()->select(QModelIndex(view->model()->index(0, 0)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(doc().grid().rowCount(), 4);

    // Ctrl+C copies the selection as tab text.
    view->selectionModel()->select(QModelIndex(view->model()->index(0, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // A whole row runs from column 0, the record number.
    QCOMPARE(QApplication::clipboard()->text(), QString("2\t東京駅\t\t35.681236\t139.767125\r\n"));
  }

  // The view after the insertion and deletion keys: the selection moves with
  // its columns and rows, deleted rows leave the top visible row where it
  // was, and none of it feeds the edit history.
  void theViewFollowsInsertionsAndDeletions() {
    std::string csv = "名称,緯度,経度\n";
    for (int i = 1; i <= 300; ++i) csv += "p" + std::to_string(i) + ",35." + std::to_string(i) + ",139.5\n";
    load(csv.c_str());
    app::GridView* view = window_->gridView();
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    view->setFocus();
    const auto range = [this] {
      const grid::CellRange r = table()->selection();
      return QList<int>{r.left, r.top, r.right, r.bottom};
    };
    const auto selectColumns = [&](int left, int right, int current) {
      selection->setCurrentIndex(model->index(0, current - 1), QItemSelectionModel::NoUpdate);
      selection->select(
          QItemSelection(model->index(0, left - 1), model->index(model->rowCount() - 1, right - 1)),
          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    };
    const auto selectRows = [&](int top, int bottom) {
      selection->setCurrentIndex(model->index(top - 2, 0), QItemSelectionModel::NoUpdate);
      selection->select(QItemSelection(model->index(top - 2, 0), model->index(bottom - 2, 0)),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto topRow = [&] { return view->rowAt(0); };

    // Columns B and C: the new column stands left of C, and the selection
    // runs from B to C's new place, the current cell with C.
    selectColumns(2, 3, 3);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(cell(4, 1), QString("経度"));
    QCOMPARE(range(), (QList<int>{2, 2, 4, 301}));
    QCOMPARE(view->currentIndex().column(), 3);
    QCOMPARE(session_->history.rememberedCol(), -1);
    // A single column moves on by one with its data.
    selectColumns(4, 4, 4);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(cell(5, 1), QString("経度"));
    QCOMPARE(range(), (QList<int>{5, 2, 5, 301}));

    // A row inserted above the selection a little below the view's top:
    // the selection stays on its records and the view does not move.
    view->scrollTo(model->index(10, 0), QAbstractItemView::PositionAtTop);
    const int top = topRow();
    QVERIFY(top > 0);
    const int at = top + 2 + 2;  // grid row of the third visible row
    selectRows(at, at + 1);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(cell(1, at), QString());
    QCOMPARE(cell(1, at + 1), QString("p%1").arg(at - 1));
    QCOMPARE(range(), (QList<int>{0, at + 1, 5, at + 2}));
    QCOMPARE(topRow(), top);
    QCOMPARE(session_->history.rememberedCol(), -1);

    // Rows deleted below the view's top: the top visible row stays, column 1
    // of the row above becomes current and alone selected.
    view->scrollTo(model->index(100, 0), QAbstractItemView::PositionAtTop);
    const int before = topRow();
    const int first = before + 2 + 3;
    selectRows(first, first + 2);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QTRY_COMPARE(doc().grid().rowCount(), 300);
    QCOMPARE(topRow(), before);
    QCOMPARE(view->currentIndex().row(), first - 1 - 2);
    QCOMPARE(view->currentIndex().column(), 0);
    QCOMPARE(range(), (QList<int>{1, first - 1, 1, first - 1}));
    QCOMPARE(session_->history.rememberedCol(), -1);
    // From the first data row, the first data row becomes current.
    selectRows(2, 3);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QTRY_COMPARE(doc().grid().rowCount(), 298);
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(cell(1, 2), QString("p3"));
  }

  void sortDialogSortsAndUndoesItsOwnSorts() {
    table()->showSortDialog();  // rejected at once by the closer; the dialog stays
    app::SortDialog* dialog = table()->sortDialog();
    QVERIFY(dialog != nullptr);
    dialog->prepare();
    QCOMPARE(dialog->columnList(0)->count(), 4);
    QCOMPARE(dialog->columnList(0)->itemText(0), QString());
    QCOMPARE(dialog->columnList(0)->itemText(2), QString("緯度"));
    QCOMPARE(dialog->columnList(0)->currentIndex(), -1);
    QCOMPARE(dialog->orderList(0)->currentText(), QString("昇順"));
    QVERIFY(dialog->ignoreCase()->isChecked());
    QVERIFY(dialog->numeric()->isChecked());
    dialog->columnList(0)->setCurrentIndex(2);
    dialog->orderList(0)->setCurrentIndex(1);
    dialog->sort();
    QCOMPARE(cell(1, 2), QString("札幌駅"));
    QCOMPARE(cell(1, 4), QString("大阪駅"));
    // The rows' order before the sort is an undo record of its own.
    QVERIFY(session_->history.canUndo());
    dialog->undoSorts();
    QCOMPARE(cell(1, 2), QString("東京駅"));
    shoot(dialog, "sort_dialog");
    dialog->hide();
  }

  void searchWindowListsHitsAndMovesTheCurrentCell() {
    table()->showFindWindow();
    app::FindWindow* find = table()->findWindow();
    find->findEdit()->setText("駅");
    find->search();
    QCOMPARE(find->results()->rowCount(), 3);
    QCOMPARE(find->results()->item(1, 0)->text(), QString("1"));
    QCOMPARE(find->results()->item(1, 1)->text(), QString("3"));
    QCOMPARE(find->results()->item(1, 2)->text(), QString("大阪駅"));
    Q_EMIT find->results()->cellClicked(2, 0);
    QCOMPARE(window_->gridView()->currentIndex().row(), 2);
    // A hit in the title row selects the title cell in the column header:
    // no data cell stays current or selected.
    find->findEdit()->setText("経度");
    find->search();
    QCOMPARE(find->results()->rowCount(), 1);
    QCOMPARE(find->results()->item(0, 1)->text(), QString("1"));
    Q_EMIT find->results()->cellClicked(0, 0);
    QCOMPARE(window_->gridView()->gridHeader()->selectedTitle(), 2);
    QVERIFY(!window_->gridView()->currentIndex().isValid());
    QVERIFY(window_->gridView()->selectionModel()->selectedIndexes().isEmpty());
    // A data hit afterwards ends the title cell's selection.
    find->findEdit()->setText("駅");
    find->search();
    Q_EMIT find->results()->cellClicked(1, 0);
    QCOMPARE(window_->gridView()->currentIndex().row(), 1);
    QCOMPARE(window_->gridView()->gridHeader()->selectedTitle(), -1);
    shoot(find, "search_window");
    find->close();
  }

  void tky2jgdWindowSavesAndMerges() {
    table()->showTky2jgd();
    app::Tky2jgdForm* form = table()->tky2jgdForm();
    QVERIFY(form != nullptr && form->isVisible());
    QVERIFY(form->text().startsWith("# TKY2JGD入力ファイル\n 354052.4496 1394601.6500\n"));
    const QString in = files_.filePath("points.in");
    QVERIFY(form->saveTo(in));
    QFile saved(in);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.contains("\r\n 354052.4496 1394601.6500\r\n"));
    QCOMPARE(QString::fromStdString(grid::DecodeText(932, bytes.toStdString())).left(17),
             QString("# TKY2JGD入力ファイル\r\n").left(17));
    shoot(form, "tky2jgd_window");

    QFile out(files_.filePath("points.Out"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(
        QByteArray("# \x93\xFA\x96\x7B\x91\xAA\x92\x6E\x8C\x6E(\x93\xFC\x97\xCD\x92\x6C)\r\n") +
        "0 0 354104.0000 1394550.0000\r\n0 0 344208.0000 1352945.0000\r\n0 0 430407.0000 1412103.0000\r\n");
    out.close();
    QVERIFY(form->showResultFile(out.fileName()));
    form->button(5)->click();
    QCOMPARE(doc().grid().colCount(), 6);
    QCOMPARE(cell(4, 1), QString("緯度(J⇒W TKY2JGD)"));
    QVERIFY(cell(4, 2).startsWith("35.684444"));
    form->close();
  }

  void aFailedSaveTellsTheFileAndTheReason() {
    const QString bad = files_.filePath("missing/table.csv");
    QVERIFY(!table()->saveTo(bad, ','));
    QTRY_COMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].contains(bad));
    QVERIFY(session_->recent.empty());
    const QString good = files_.filePath("table.csv");
    QVERIFY(table()->saveTo(good, '\t'));
    QCOMPARE(session_->recent.entries().size(), std::size_t{1});
  }
};

QTEST_MAIN(TableWindowsTest)
#include "test_table_windows.moc"
