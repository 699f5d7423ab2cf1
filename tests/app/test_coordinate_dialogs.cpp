// The coordinate commands' dialogs under QtTest: the system dialog's rule
// that a system or a column is needed, its record grid and captions, the
// mesh and UTM dialogs' live sample codes, the polygon dialog's column
// lists. With VELMORA_SCREENSHOT_DIR set, each dialog is also saved as a PNG.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "app/config_form.h"
#include "app/coordinate_dialogs.h"
#include "app/radio_group_box.h"

using namespace velmora;
using namespace velmora::app;

namespace {

// Saves the dialog as <VELMORA_SCREENSHOT_DIR>/<name>.png when that is set.
void Screenshot(QWidget& dialog, const QString& name) {
  // Unlike the shared helper, this takes the folder from the raw environment bytes and hides the
  // dialog again after the grab.
  const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  // Shown and fitted to its contents before the 200 ms wait, so the grab shows a laid-out dialog;
  // hidden afterwards so the test's later steps see it as it was.
  dialog.show();
  dialog.adjustSize();
  QTest::qWait(200);
  dialog.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
  dialog.hide();
}

// Three plane-system rows, each holding a number, an origin latitude, an origin longitude and an
// area. They are listed out of numeric order (1, 9, 2), so setSystem(9) showing the second row's
// origin shows the lookup goes by number.
std::vector<store::VelmoraDb::PlaneSystemRow> SystemRows() {
  return {{"1", "北緯33度0分0秒", "東経129度30分0秒", "長崎県"},
          {"9", "北緯36度0分0秒", "東経139度50分0秒",
           "東京都　福島県　栃木県　茨城県　埼玉県　千葉県　群馬県　神奈川県"},
          {"2", "北緯33度0分0秒", "東経131度0分0秒", "福岡県　佐賀県"}};
}

}  // namespace

class CoordinateDialogsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // With system 0 and no column chosen, accept() must leave the dialog rejected and send
  // kNoSystemMessage once through `messageSink`.
  void systemDialogNeedsASystemOrAColumn() {
    PlaneSystemDialog dialog(false);
    QStringList messages;
    dialog.messageSink = [&](const QString& text) { messages << text; };
    dialog.setSystemRows(SystemRows());
    dialog.setColumns({"A", "B", "C"});
    dialog.setSystem(0);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(messages, QStringList{QString::fromUtf8(kNoSystemMessage)});

    dialog.setSystem(9);
    QCOMPARE(dialog.originLabel()->text(), QStringLiteral("北緯36度0分0秒  東経139度50分0秒"));
    QVERIFY(dialog.areaLabel()->text().startsWith(QStringLiteral("東京都")));
    QCOMPARE(dialog.systemTable()->rowCount(), 3);
    // Choosing a column clears the system, and the reverse.
    dialog.systemColumnCombo()->setCurrentIndex(2);
    // `activated` is emitted by hand because QComboBox emits it only on user interaction, not on
    // setCurrentIndex. Column index 2 gives column 3 and clears the system; system index 4 gives
    // system 5 and clears the column.
    Q_EMIT dialog.systemColumnCombo()->activated(2);
    QCOMPARE(dialog.system(), 0);
    QCOMPARE(dialog.systemColumn(), 3);
    dialog.systemCombo()->setCurrentIndex(4);
    Q_EMIT dialog.systemCombo()->activated(4);
    QCOMPARE(dialog.system(), 5);
    QCOMPARE(dialog.systemColumn(), 0);
    // After a valid accept the message count is still 1, so a successful accept adds no message.
    dialog.setSystem(9);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(messages.size(), 1);
    Screenshot(dialog, "SelectZahyoukeiForm");
  }

  // The inverse form has no XYZ digits spin. Choosing X at index 1 gives column 2 and fills Y with
  // the next column, 3. A longer list keeps both choices, while a one-column list has no column 3
  // left, so Y falls back to 0.
  void inverseDialogHasXYColumnsAndKeepsChoicesAcrossRebuilds() {
    PlaneSystemDialog dialog(true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("直角座標→緯度経度"));
    QVERIFY(dialog.findChild<QSpinBox*>("SpinEditXYZ") == nullptr);
    dialog.setSystemRows(SystemRows());
    dialog.setColumns({"A", "B", "C", "D"});
    dialog.xCombo()->setCurrentIndex(1);
    Q_EMIT dialog.xCombo()->activated(1);
    QCOMPARE(dialog.xColumn(), 2);
    QCOMPARE(dialog.yColumn(), 3);
    dialog.setColumns({"A", "B", "C", "D", "E"});
    QCOMPARE(dialog.xColumn(), 2);
    QCOMPARE(dialog.yColumn(), 3);
    dialog.setColumns({"A"});
    QCOMPARE(dialog.yColumn(), 0);
    dialog.setSystem(9);
    Screenshot(dialog, "SelectXYtoLatLonForm");
  }

  void inverseDialogOffersRunOnlyWithBothXYColumns() {
    PlaneSystemDialog dialog(true);
    QStringList messages;
    dialog.messageSink = [&](const QString& text) { messages << text; };
    dialog.setSystemRows(SystemRows());
    dialog.setColumns({"A", "B", "C", "D"});
    dialog.setSystem(9);
    QPushButton* run = dialog.runButton();
    QVERIFY(run);
    QCOMPARE(run->text(), QStringLiteral("実行"));
    // The button starts disabled, and accept() called directly is refused as well, so neither
    // Enter nor a script can get past it.
    QVERIFY(!run->isEnabled());  // nothing chosen yet
    dialog.accept();             // Enter or a script: still not accepted
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // X on column 4 of 4 leaves no following column, so Y stays 0 and Run stays off until Y is
    // chosen by hand.
    dialog.xCombo()->setCurrentIndex(3);  // the last column: no next one for Y
    Q_EMIT dialog.xCombo()->activated(3);
    QCOMPARE(dialog.yColumn(), 0);
    QVERIFY(!run->isEnabled());
    dialog.yCombo()->setCurrentIndex(0);
    QVERIFY(run->isEnabled());

    // A rebuilt list that loses the Y column takes "実行" away again.
    dialog.setColumns({"A", "B", "C", "D", "E"});
    QVERIFY(run->isEnabled());
    dialog.xCombo()->setCurrentIndex(-1);
    QVERIFY(!run->isEnabled());
    // Y on column 5 disappears when the list shrinks to two columns, so Y becomes 0 and Run is
    // disabled again.
    dialog.xCombo()->setCurrentIndex(1);
    dialog.yCombo()->setCurrentIndex(4);
    dialog.setColumns({"A", "B"});
    QCOMPARE(dialog.yColumn(), 0);
    QVERIFY(!run->isEnabled());

    // With both columns the system rule still holds.
    dialog.yCombo()->setCurrentIndex(0);
    dialog.setSystem(0);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(messages, QStringList{QString::fromUtf8(kNoSystemMessage)});
    dialog.setSystem(9);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The forward form has no columns to choose: "実行" stays offered.
    PlaneSystemDialog forward(false);
    QVERIFY(forward.runButton()->isEnabled());
  }

  // One sample point fills every item: index 0 of the standard group is the plain code, and the
  // two after it are dashed forms. The extended items carry a caption and their code on a second
  // line.
  void meshDialogShowsTheSampleCodesOfEveryLevel() {
    MeshCodeDialog dialog;
    dialog.setSample("35.7100183", "139.8107335");
    QCOMPARE(dialog.standardGroup()->itemText(0), QStringLiteral("53394654"));
    QCOMPARE(dialog.standardGroup()->itemText(1), QStringLiteral("5339-46-54"));
    QCOMPARE(dialog.standardGroup()->itemText(2), QStringLiteral("5339-4654"));
    QCOMPARE(dialog.extendedGroup()->itemText(0), QStringLiteral("２分の１地域ﾒｯｼｭ＝500mﾒｯｼｭ\n533946542"));
    QCOMPARE(dialog.extendedGroup()->itemText(5), QStringLiteral("拡張1mﾒｯｼｭ\n53394654280528"));
    // An invalid sample leaves the items as they were.
    dialog.latitudeEdit()->setText("north");
    Q_EMIT dialog.latitudeEdit()->editingFinished();
    QCOMPARE(dialog.standardGroup()->itemText(0), QStringLiteral("53394654"));
    // Type 7 leaves no item of the standard group selected, while type 2 reads back unchanged.
    dialog.setType(2);
    QCOMPARE(dialog.type(), 2);
    dialog.setType(7);
    QCOMPARE(dialog.type(), 7);
    QCOMPARE(dialog.standardGroup()->itemIndex(), -1);
    dialog.setSample("35.7100183", "139.8107335");
    Screenshot(dialog, "SelectChiikeMeshCode2Form");
  }

  // The settings form's items, filled from SampleCodesOf for the sample point, are what the layout
  // and UTM dialogs are given. Each dialog keeps the selection passed with the items, and the UTM
  // dialog shows the form's preview captions as its sample.
  void layoutAndUtmDialogsTakeTheSettingsItemsWithLiveCodes() {
    ConfigForm config{ConfigSettings{}};
    config.setSampleCodeSource(&SampleCodesOf);
    config.setSample("35.7100183", "139.8107335");
    QCOMPARE(config.meshTypeItems().value(1), QStringLiteral("5339-46-54"));

    MeshLayoutDialog layout;
    layout.setItems(config.meshTypeItems(), 2);
    QCOMPARE(layout.layout(), 2);
    QCOMPARE(layout.layoutGroup()->itemText(0), QStringLiteral("53394654"));
    Screenshot(layout, "SelectChiikeMeshCodeForm");

    UtmStyleDialog utm;
    utm.setSample(config.previewLatitudeCaption(), config.previewLongitudeCaption());
    utm.setItems(config.utmStyleItems(), 3);
    QCOMPARE(utm.style(), 3);
    QVERIFY(utm.sampleLabel()->text().startsWith(QStringLiteral("緯度・経度  35.7100183")));
    QVERIFY(utm.styleGroup()->itemText(2).endsWith(QStringLiteral("54SUE92425243")));
    QCOMPARE(utm.styleGroup()->itemText(5), QStringLiteral("全部"));
    Screenshot(utm, "SelectUTMStyleForm");
  }

  // Defaults to 8 decimals with a maximum of 20. The OK button and accept() both stay refused
  // until X is chosen; X on column 1 puts Y on the next column, 2. When the list shrinks to one
  // column Y falls to 0 and OK goes off, and choosing Y again lets accept() through.
  void polygonDialogPicksTheNextColumnAsY() {
    PolygonColumnsDialog dialog;
    QCOMPARE(dialog.decimals(), 8);
    QCOMPARE(dialog.decimalsSpin()->maximum(), 20);
    dialog.setColumns({"A", "B", "C"});
    QCOMPARE(dialog.xColumn(), 0);
    QVERIFY(!dialog.okButton()->isEnabled());  // no columns chosen yet
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    dialog.xCombo()->setCurrentIndex(0);
    Q_EMIT dialog.xCombo()->activated(0);
    QCOMPARE(dialog.yColumn(), 2);
    QVERIFY(dialog.okButton()->isEnabled());
    Screenshot(dialog, "SelectXYforSForm");
    // A rebuilt list without the Y column takes OK away again.
    dialog.setColumns({"A"});
    QCOMPARE(dialog.yColumn(), 0);
    QVERIFY(!dialog.okButton()->isEnabled());
    dialog.yCombo()->setCurrentIndex(0);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }
};

QTEST_MAIN(CoordinateDialogsTest)
#include "test_coordinate_dialogs.moc"
