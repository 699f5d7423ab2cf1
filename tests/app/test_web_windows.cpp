// The windows of the web-service tools: the duplicate list (groups, shading,
// click to select, only valid points to the map), the column-pair dialog
// and the replacement list over the working database. With
// VELMORA_SCREENSHOT_DIR set, each window is also saved as a PNG there.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "app/app_test_support.h"
#include "app/column_pair_dialog.h"
#include "app/duplicate_list_window.h"
#include "app/replacement_list_window.h"
#include "commands/geocode_commands.h"
#include "grid/document.h"
#include "store/replacement_list.h"
#include "store/velmora_db.h"

namespace grid = velmora::grid;
namespace commands = velmora::commands;
using velmora::app::ColumnPairDialog;
using velmora::app::DuplicateListWindow;
using velmora::app::ReplacementListWindow;

namespace {

using velmora::testsupport::RecordingContext;
using velmora::testsupport::Screenshot;

}  // namespace

// Each test slot uses the same doc_ and ctx_, and only the duplicate-list test fills doc_.
class WebWindowsTest : public QObject {
  Q_OBJECT

 private:
  // The window reads this table through hooks.document on every call, so setLatLon(-1, -1) made
  // after construction is seen by the next showList().
  grid::TableDocument doc_;
  // Records the warnings the window gives; the last check of the duplicate test reads
  // ctx_.messages.
  RecordingContext ctx_;

  void fill() {
    // A title row and seven records. Record b's "35.10" differs in text from a's and c's "35.1",
    // so b forms no group and grid row 3 never appears in the list.
    const char* rows[][4] = {{"名称", "緯度", "経度", "住所"},
                             {"a", "35.1", "139.1", "東京都千代田区"},
                             {"b", "35.10", "139.1", "東京都港区"},
                             {"c", "35.1", "139.1", "東京都中央区"},
                             {"d", "abc", "x", "不明1"},
                             {"e", "abc", "x", "不明2"},
                             {"f", "36", "140", "茨城県"},
                             {"g", "36", "140", "茨城県2"}};
    grid::Grid& g = doc_.grid();
    // Five columns and nine rows: the loop writes at c + 1 and r + 1, so column 0 and row 0 stay
    // free for the record numbers and column letters.
    g.resize(5, 9);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 4; ++c) g.setCell(c + 1, r + 1, rows[r][c]);
    g.writeRecordNumbers();
    doc_.setTitleRow(true);
    doc_.writeColumnLetters();
    // Columns 2 and 3 hold 緯度 and 経度. With the title row set, record a is grid row 2, the first
    // number the list must show.
    doc_.setLatLon(2, 3);
    // Column D is the fourth grid column, 住所; its text appears in list column 3.
    doc_.setPosAddCols("D");
  }

 private Q_SLOTS:
  void duplicateListGroupsShadesSelectsAndHandsOnlyValidPoints() {
    fill();
    int selected = 0;
    QList<double> mapped;
    DuplicateListWindow::Hooks hooks;
    hooks.document = [this]() -> const grid::TableDocument& { return doc_; };
    hooks.context = &ctx_;
    hooks.selectRow = [&selected](int row) { selected = row; };
    // Each mapped point appends two values, lat then lon, so one mapped click gives mapped.size()
    // == 2.
    hooks.showOnMap = [&mapped](const commands::MapPoint& p, int) { mapped << p.lat << p.lon; };
    DuplicateListWindow window(std::move(hooks));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget* list = window.list();
    // Six rows: a, c, f, g, d, e. Record b, alone with its "35.10", is left out.
    QCOMPARE(list->rowCount(), 6);
    QCOMPARE(window.countPanel()->text(), QStringLiteral("6件"));
    // Ordered by latitude text: 35.1 (a, c), 36 (f, g), abc (d, e); groups A, B, A.
    const char* rows[] = {"2", "4", "7", "8", "5", "6"};
    // Shading alternates per group, so neighbouring groups differ: the third group goes back to A.
    const char groups[] = {'A', 'A', 'B', 'B', 'A', 'A'};
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(list->item(i, 0)->text(), QString(rows[i]));
      QCOMPARE(list->item(i, 0)->background().color(), velmora::app::DuplicateGroupColour(groups[i]));
    }
    QCOMPARE(list->item(0, 3)->text(), QStringLiteral("東京都千代田区"));
    QCOMPARE(velmora::app::DuplicateGroupColour('B'), QColor(255, 240, 245));
    Screenshot(&window, "duplicate_list");

    // List row 1 is record c, grid row 4. Its point 35.1, 139.1 is valid, so it reaches the map.
    window.entryClicked(1);
    QCOMPARE(selected, 4);
    QCOMPARE(mapped.size(), 2);
    QCOMPARE(mapped[0], 35.1);
    window.entryClicked(4);  // "abc": the row is selected, nothing reaches the map
    // List row 4 is record d at grid row 5. Its lat "abc" is not a number, so mapped keeps its two
    // values.
    QCOMPARE(selected, 5);
    QCOMPARE(mapped.size(), 2);

    // Without designations the list empties with the warning.
    doc_.setLatLon(-1, -1);
    // showList() rebuilds from the current document. Without lat/lon columns no rows are listed
    // and a message goes to ctx_.
    window.showList();
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(!ctx_.messages.isEmpty());
  }

  void columnPairDialogReturnsFourUpperCaseLettersAndTheUnit() {
    ColumnPairDialog dialog;
    // Arguments: the title, the prompt, an empty starting text, the comma-separated units giving
    // two items with the first current, and the unit label.
    dialog.prepare("２点間の距離", "緯度経度列を２組指定してください(例：AB-CD)", QString(), "km,m", "単位");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("２点間の距離"));
    QCOMPARE(dialog.unitBox()->count(), 2);
    QCOMPARE(dialog.unitBox()->currentText(), QStringLiteral("km"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.entry()->setFocus();
    dialog.entry()->home(false);
    // Typed lowercase, the entry shows upper case with a hyphen after the second letter ("BC-DE").
    // answer().letters drops the hyphen.
    QTest::keyClicks(dialog.entry(), "bcde");
    dialog.unitBox()->setCurrentIndex(1);
    QCOMPARE(dialog.entry()->text(), QStringLiteral("BC-DE"));
    QCOMPARE(dialog.answer().letters, QStringLiteral("BCDE"));
    // Index 1 is "m", the second item of "km,m".
    QCOMPARE(dialog.answer().unitIndex, 1);
    Screenshot(&dialog, "column_pair");
  }

  void replacementListEditsTheDatabaseAtOnce() {
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    fs::create_directories(folder / "DataBase" / "SQL");
    const fs::path built = fs::path(VELMORA_PROGRAM_DIR) / "DataBase";
    // The built database is copied into the temporary folder, so the edits below change only the
    // copy.
    fs::copy_file(built / "GeoCoder.Sqlite", folder / "DataBase" / "GeoCoder.Sqlite");
    velmora::Folders folders(folder, {"pc", "tester"});
    velmora::store::VelmoraDb db(folders, "tester");
    QVERIFY(db.start().ok);
    // One seeded row, so the window opens with a single table row.
    QVERIFY(velmora::store::SaveReplacementRow(db, {0, "ヶ", "ケ"}).ok());

    ReplacementListWindow window(db);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget* table = window.table();
    QCOMPARE(table->rowCount(), 1);
    window.addRow();
    table->item(1, 0)->setText("髙田");
    table->item(1, 1)->setText("高田");
    // No save call is made, yet the database already holds two rows: editing the cells wrote them
    // at once.
    const auto rows = velmora::store::ReplacementRowsById(db).value;
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[1].popularName, std::string("髙田"));
    QCOMPARE(rows[1].replacementName, std::string("高田"));
    QCOMPARE(table->rowCount(), 2);
    Screenshot(&window, "replacement_list");
    table->setCurrentCell(0, 0);
    // The current cell is in row 0, so the seeded row is the one deleted.
    window.deleteCurrentRow();
    QCOMPARE(velmora::store::ReplacementRowsById(db).value.size(), std::size_t(1));
    // reload() re-reads the database, so the table shows the single remaining row.
    window.reload();
    QCOMPARE(table->rowCount(), 1);
  }

  // The database refuses: the list that cannot be read and the edit that
  // cannot be saved are told with its reason, never shown as an empty list
  // or a saved row.
  void replacementListTellsWhyTheDatabaseRefused() {
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    fs::create_directories(folder / "DataBase" / "SQL");
    fs::copy_file(fs::path(VELMORA_PROGRAM_DIR) / "DataBase" / "GeoCoder.Sqlite",
                  folder / "DataBase" / "GeoCoder.Sqlite");
    velmora::Folders folders(folder, {"pc", "tester"});
    velmora::store::VelmoraDb db(folders, "tester");
    QVERIFY(db.start().ok);
    QVERIFY(velmora::store::SaveReplacementRow(db, {0, "ヶ", "ケ"}).ok());
    ReplacementListWindow window(db);
    QStringList seen;
    // Every 20 ms it records each visible message box and presses its default button, so the modal
    // boxes raised inside reload() and setText() do not block the test.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&seen] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          seen << box->text();
          box->defaultButton()->click();
        }
    });
    closer.start(20);
    // With the table renamed, reading and saving both fail with SQLite's "no such table" reason.
    db.connection().execute("ALTER TABLE AddReplacement RENAME TO Gone");
    window.reload();
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0].startsWith(QStringLiteral("地名の読替えリストを読めません\n")), qPrintable(seen[0]));
    QVERIFY2(seen[0].contains("no such table: AddReplacement"), qPrintable(seen[0]));
    // The failed read leaves no rows, and the reason is shown instead.
    QCOMPARE(window.table()->rowCount(), 0);
    window.addRow();
    window.table()->item(0, 0)->setText("髙田");
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[1].startsWith(QStringLiteral("地名の読替えを保存できません\n")), qPrintable(seen[1]));
    // The row's Qt::UserRole id stays 0 because the save failed and the database gave it no id.
    QCOMPARE(window.table()->item(0, 0)->data(Qt::UserRole).toLongLong(), 0);
    // The table gets its name back before the database is closed.
    db.connection().execute("ALTER TABLE Gone RENAME TO AddReplacement");
  }
};

// Creates the QApplication and runs the private slots in declaration order.
QTEST_MAIN(WebWindowsTest)
#include "test_web_windows.moc"
