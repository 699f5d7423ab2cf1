// The settings window and the small dialogs under QtTest: the preview the
// settings window shows, its controls' ranges and defaults through
// ConfigSettings, the one-column dialog's OK rule, the format dialogs, and
// the processing notice's move and width.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <deque>

#include "app/column_pair_dialog.h"
#include "app/config_form.h"
#include "app/decimal_point_dialog.h"
#include "app/processing_notice.h"
#include "app/radio_group_box.h"
#include "app/select_one_column_dialog.h"
#include "app/select_xyz_digits_dialog.h"
#include "app/sexagesimal_type_dialog.h"
#include "app/xyz_columns_dialog.h"

using namespace velmora;
using namespace velmora::app;

namespace {

// A missing label gives a placeholder naming it, so a comparison fails with a readable value
// instead of dereferencing null.
QString Label(const QWidget& form, const char* name) {
  const auto* label = form.findChild<QLabel*>(name);
  return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Returns nullptr when no spin box has that name.
QSpinBox* Spin(const QWidget& form, const char* name) { return form.findChild<QSpinBox*>(name); }

// A random source that returns scripted numbers and remembers its bounds.
struct ScriptedOffsets {
  // Values are handed out front first. Each call needs one left in `values`, and `bounds` records
  // every call's low and high.
  std::deque<int> values;
  std::vector<std::pair<int, int>> bounds;
  // The source captures `this`, so the ScriptedOffsets object must outlive every call made through
  // it.
  OffsetSource source() {
    return [this](int low, int high) {
      bounds.emplace_back(low, high);
      const int v = values.front();
      values.pop_front();
      return v;
    };
  }
};

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Latitude texts carry a leading space, which makes them as long as the eleven-character
  // longitude (" 35.7100183" beside "139.8107335"). The initial sample must raise no message.
  void previewOfTheInitialSample() {
    QStringList messages;
    ConfigForm form{ConfigSettings{}};
    form.setMessageSink([&](const QString& m) { messages << m; });
    form.show();

    QCOMPARE(form.windowTitle(), QStringLiteral("表示書式等の設定"));
    QCOMPARE(form.sampleLatitude(), QStringLiteral("35.7100183"));
    QCOMPARE(form.sampleLongitude(), QStringLiteral("139.8107335"));
    QCOMPARE(Label(form, "LabelLat"), QStringLiteral(" 35.7100183"));
    QCOMPARE(Label(form, "LabelLon"), QStringLiteral("139.8107335"));
    QCOMPARE(Label(form, "LabelFormatLat"), QStringLiteral(" 35.7100183"));
    QCOMPARE(Label(form, "LabelLatEror10"), QStringLiteral("南北 ± 0.0011095363 m"));
    QCOMPARE(Label(form, "LabelLonEror10"), QStringLiteral("東西 ± 0.0009049262 m"));
    QCOMPARE(Label(form, "LabelLatEror60"), QStringLiteral("南北 ± 0.0030820454 m"));
    QCOMPARE(Label(form, "LabelLonEror60"), QStringLiteral("東西 ± 0.0025136838 m"));
    QCOMPARE(form.sexagesimalItems().value(2),
             QStringLiteral("北緯35度42分36.0659秒\n東経139度48分38.6406秒"));
    QCOMPARE(form.sexagesimalItems().value(4), QStringLiteral("35°.42′36″0659\n139°.48′38″6406"));
    QCOMPARE(form.defaultLatitude(), QStringLiteral(" 35.7100183"));
    QVERIFY(messages.isEmpty());
  }

  // Each change of a control refreshes the preview with the new settings; the
  // expected texts are written out, so a fault in the preview itself shows.
  void previewFollowsEveryControl() {
    struct Expected {
      const char* formatLat;
      const char* latErrorDecimal;
      const char* lonErrorSexagesimal;
      const char* defaultLat;
      const char* defaultLon;
      const char* style0;
    };
    struct Row {
      const char* name;
      std::function<void(ConfigForm&)> change;
      Expected expected;
    };
    // Every row starts from a fresh form, so each expectation reflects one change only. Four
    // decimals instead of eight makes the decimal error 10⁴ times larger (0.0011095363 to
    // 11.0953633160 m). One second decimal instead of four makes the sexagesimal error 10³ times
    // larger. The new sample 35°41′22.5″ is 35 + 41/60 + 22.5/3600 = 35.68958333, while the
    // longitude stays as it was.
    const Row rows[] = {
        {"decimals 4",
         [](ConfigForm& f) { Spin(f, "SpinEditDecimalLatLon")->setValue(4); },
         {" 35.7100", "南北 ± 11.0953633160 m", "東西 ± 0.0025136838 m", " 35.7100", "139.8107",
          "N 35ﾟ42'36.0659\"\nE 139ﾟ48'38.6406\""}},
        {"zero fill",
         [](ConfigForm& f) { f.findChild<QCheckBox*>("CheckBoxZeroFill")->setChecked(true); },
         {" 35.71001830", "南北 ± 0.0011095363 m", "東西 ± 0.0025136838 m", " 35.71001830", "139.81073350",
          "N 35ﾟ42'36.0659\"\nE 139ﾟ48'38.6406\""}},
        {"second decimals 1",
         [](ConfigForm& f) { Spin(f, "SpinEditHexadecimalLatLon")->setValue(1); },
         {" 35.7100183", "南北 ± 0.0011095363 m", "東西 ± 2.5136837872 m", " 35.7100183", "139.8107335",
          "N 35ﾟ42'36.1\"\nE 139ﾟ48'38.6\""}},
        {"sexagesimal default, style 2",
         [](ConfigForm& f) {
           // Sets sexagesimal style 2, then clicks the style group's second button so the default
           // samples are written in that style instead of in decimals.
           f.setSexagesimalStyle(2);
           f.findChild<RadioGroupBox*>("RadioGroupLatLonStyle")->findChildren<QRadioButton*>()[1]->click();
         },
         {" 35.7100183", "南北 ± 0.0011095363 m", "東西 ± 0.0025136838 m", "北緯35度42分36.0659秒",
          "東経139度48分38.6406秒", "N 35ﾟ42'36.0659\"\nE 139ﾟ48'38.6406\""}},
        {"new sample, left edit",
         [](ConfigForm& f) {
           auto* lat = f.findChild<QLineEdit*>("EditLat");
           lat->setText(QStringLiteral("北緯35度41分22.5秒"));
           Q_EMIT lat->editingFinished();
         },
         {" 35.68958333", "南北 ± 0.0011095326 m", "東西 ± 0.0025143252 m", " 35.68958333", "139.8107335",
          "N 35ﾟ41'22.5000\"\nE 139ﾟ48'38.6406\""}},
    };
    for (const Row& row : rows) {
      ConfigForm form{ConfigSettings{}};
      form.show();
      row.change(form);
      const auto check = [&](const char* what, const QString& got, const char* want) {
        QVERIFY2(got == QString::fromUtf8(want),
                 qPrintable(QStringLiteral("%1, %2: \"%3\" instead of \"%4\"")
                                .arg(row.name, what, got, QString::fromUtf8(want))));
      };
      check("LabelFormatLat", Label(form, "LabelFormatLat"), row.expected.formatLat);
      check("LabelLatEror10", Label(form, "LabelLatEror10"), row.expected.latErrorDecimal);
      check("LabelLonEror60", Label(form, "LabelLonEror60"), row.expected.lonErrorSexagesimal);
      check("default latitude", form.defaultLatitude(), row.expected.defaultLat);
      check("default longitude", form.defaultLongitude(), row.expected.defaultLon);
      check("style 0 item", form.sexagesimalItems().value(0), row.expected.style0);
    }
  }

  // An out-of-range latitude brings one message and empties both default samples, but the error
  // label keeps its last valid text. offerSample refuses an invalid pair and leaves the edit
  // untouched, and its refusal adds no message. A valid pair becomes the sample silently.
  void invalidSampleSaysSoAndClearsTheDefaultSamples() {
    QStringList messages;
    ConfigForm form{ConfigSettings{}};
    form.setMessageSink([&](const QString& m) { messages << m; });
    form.show();
    const QString before = Label(form, "LabelLatEror10");

    auto* lat = form.findChild<QLineEdit*>("EditLat");
    lat->setText(QStringLiteral("95.5"));
    Q_EMIT lat->editingFinished();

    QCOMPARE(messages, QStringList{QStringLiteral("緯度経度が不適当")});
    QVERIFY(form.defaultLatitude().isEmpty());
    QVERIFY(form.defaultLongitude().isEmpty());
    QCOMPARE(Label(form, "LabelLatEror10"), before);

    // "書式" takes only a valid pair as the sample.
    QVERIFY(!form.offerSample(QStringLiteral("abc"), QStringLiteral("139.5")));
    QCOMPARE(lat->text(), QStringLiteral("95.5"));
    QVERIFY(form.offerSample(QStringLiteral("35.5"), QStringLiteral("139.5")));
    QCOMPARE(form.defaultLatitude(), QStringLiteral(" 35.5"));
    QCOMPARE(messages.size(), 1);

    // The trailing W makes the longitude negative. Four separate numbers in "35 41 22 5" are
    // refused with a second message.
    const ConfigForm::DefaultSamples good =
        form.formatLatLonDefault(QStringLiteral("35 41 22.5"), QStringLiteral("139 41 22.5 W"));
    QVERIFY(good.ok);
    QCOMPARE(good.latitude, QStringLiteral(" 35.68958333"));
    QCOMPARE(good.longitude, QStringLiteral("-139.68958333"));
    QVERIFY(!form.formatLatLonDefault(QStringLiteral("35 41 22 5"), QStringLiteral("139.5")).ok);
    QCOMPARE(messages.size(), 2);
  }

  void controlsHaveTheirRangesAndDefaults() {
    struct Row {
      const char* name;
      int minimum;
      int maximum;
      int initial;
    };
    const Row rows[] = {
        {"SpinEditDecimalLatLon", 0, 18, 8}, {"SpinEditHexadecimalLatLon", 0, 18, 4},
        {"SpinEditXYZ", 0, 12, 4},           {"SpinEditNACLength", 3, 12, 8},
        {"SpinEditGsiGoZoom", 5, 18, 15},    {"SpinEditGoogleZoom", 3, 21, 15},
        {"SpinEditYahooZoom", 3, 22, 16},    {"SpinEditMapFanZoom", 6, 21, 15},
        {"SpinEditMapionZoom", 6, 19, 15},   {"SpinEditOpenStreetMapZoom", 5, 19, 15},
        {"SpinEditBingMapZoom", 5, 22, 15},  {"SpinEditItumoNaviMapZoom", 1, 18, 12},
    };
    // A single default form serves every row, since nothing here changes a value.
    ConfigForm form{ConfigSettings{}};
    for (const Row& row : rows) {
      QSpinBox* spin = Spin(form, row.name);
      QVERIFY2(spin, row.name);
      QCOMPARE(spin->minimum(), row.minimum);
      QCOMPARE(spin->maximum(), row.maximum);
      QCOMPARE(spin->value(), row.initial);
    }
    QCOMPARE(form.findChild<RadioGroupBox*>("RadioGroupMeshType")->itemIndex(), 1);
    QCOMPARE(form.findChild<RadioGroupBox*>("RadioGroupUTMStyle")->itemIndex(), 1);
    QCOMPARE(form.findChild<RadioGroupBox*>("RadioGroupUTMStyle")->count(), 6);
    QVERIFY(form.findChild<QCheckBox*>("CheckBoxOPenLastFile")->isChecked());
    QVERIFY(form.findChild<QGroupBox*>("GroupBoxMapZoom"));
    QCOMPARE(form.findChild<QGroupBox*>("GroupBoxMapZoom")->title(), QStringLiteral("地図縮尺"));
    QVERIFY(QString::fromUtf8(kPrecisionNoteText).startsWith(QStringLiteral("*** 精度について ***")));
  }

  void settingsRoundTripThroughTheControls() {
    ConfigSettings changed;
    changed.mapZoom = {6, 4, 20, 7, 8, 9, 21, 2};
    changed.display.latLonStyle = velmora::LatLonStyle::Sexagesimal;
    changed.display.sexagesimalStyle = velmora::SexagesimalStyle::Packed;
    changed.display.decimalDigits = 12;
    changed.display.zeroFill = true;
    changed.display.secondDigits = 0;
    changed.display.xyzDigits = 11;
    changed.display.meshType = MeshCodeLayout::Paired;
    changed.display.utmStyle = UtmStyle::All;
    changed.display.nacLength = 3;
    changed.openLastFile = false;

    ConfigForm form{changed};
    const ConfigSettings back = form.settings();
    // The eight zoom values are compared in the order they were given in `changed`.
    const int expected[] = {6, 4, 20, 7, 8, 9, 21, 2};
    const int got[] = {back.mapZoom.gsi,    back.mapZoom.google,    back.mapZoom.yahoo,
                       back.mapZoom.mapFan, back.mapZoom.mapion,    back.mapZoom.openStreet,
                       back.mapZoom.bing,   back.mapZoom.itsumoNavi};
    for (int i = 0; i < 8; ++i) QCOMPARE(got[i], expected[i]);
    QCOMPARE(back.display.latLonStyle, velmora::LatLonStyle::Sexagesimal);
    QCOMPARE(back.display.sexagesimalStyle, velmora::SexagesimalStyle::Packed);
    QCOMPARE(back.display.decimalDigits, 12);
    QCOMPARE(back.display.zeroFill, true);
    QCOMPARE(back.display.secondDigits, 0);
    QCOMPARE(back.display.xyzDigits, 11);
    QCOMPARE(back.display.meshType, MeshCodeLayout::Paired);
    QCOMPARE(back.display.utmStyle, UtmStyle::All);
    QCOMPARE(back.display.nacLength, 3);
    QCOMPARE(back.openLastFile, false);
    // With the sexagesimal default style the default samples are style 3.
    QCOMPARE(form.defaultLatitude(), QStringLiteral("354236"));

    // Values beyond the controls' ranges come back clamped.
    ConfigSettings wild;
    wild.mapZoom.gsi = 99;
    wild.mapZoom.itsumoNavi = -5;
    wild.display.decimalDigits = 40;
    wild.display.sexagesimalStyle = static_cast<velmora::SexagesimalStyle>(9);
    wild.display.nacLength = 1;
    form.setSettings(wild);
    const ConfigSettings clamped = form.settings();
    QCOMPARE(clamped.mapZoom.gsi, 18);
    QCOMPARE(clamped.mapZoom.itsumoNavi, 1);
    QCOMPARE(clamped.display.decimalDigits, 18);
    QCOMPARE(clamped.display.sexagesimalStyle, velmora::SexagesimalStyle::Surveying);
    QCOMPARE(clamped.display.nacLength, 3);
  }

  // The box starts checked, so the click emits false, once. Setting the value from code emits
  // nothing, so the menu and the form don't echo each other.
  void reopenSwitchIsMirrored() {
    ConfigForm form{ConfigSettings{}};
    QSignalSpy spy(&form, &ConfigForm::openLastFileChanged);
    form.findChild<QCheckBox*>("CheckBoxOPenLastFile")->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    form.setOpenLastFile(true);  // from the menu: no echo back
    QCOMPARE(spy.count(), 1);
    QVERIFY(form.openLastFile());
  }

  void sampleCodesFillTheMeshAndUtmItems() {
    ConfigForm form{ConfigSettings{}};
    LatLon seen;
    // The source is called as soon as it is set, for the current sample, so `seen` is filled
    // straight away. Its codes appear in the items: UTM items show a caption and an indented code,
    // while the last item has no code.
    form.setSampleCodeSource([&](LatLon point) {
      seen = point;
      return SampleCodeTexts{
          {"54401027", "5440-10-27", "5440-1027"},
          {"54 S 392420 3952437", "54SUE9242052437", "54SUE92425243", "54SUE924524", "54SUE9252"}};
    });
    QCOMPARE(static_cast<double>(seen.latitude), 35.7100183);
    QCOMPARE(static_cast<double>(seen.longitude), 139.8107335);
    auto* mesh = form.findChild<RadioGroupBox*>("RadioGroupMeshType");
    auto* utm = form.findChild<RadioGroupBox*>("RadioGroupUTMStyle");
    QCOMPARE(mesh->itemText(1), QStringLiteral("5440-10-27"));
    QCOMPARE(utm->itemText(0), QStringLiteral("格子ＩＤなし 1m精度\n  54 S 392420 3952437"));
    QCOMPARE(utm->itemText(2), QStringLiteral("ＭＧＲS 10m精度(=地理院UTM)\n  54SUE92425243"));
    QCOMPARE(utm->itemText(4), QStringLiteral("ＭＧＲS 1000m精度\n  54SUE9252"));
    QCOMPARE(utm->itemText(5), QStringLiteral("全部"));
  }

  void sourceColumnOkOnlyOnceAColumnIsChosen() {
    grid::TableDocument document;
    document.grid().resize(4, 3);
    document.writeColumnLetters();
    document.grid().setCell(1, 1, "緯度");
    document.grid().setCell(2, 1, "経度");
    document.grid().setCell(3, 1, "メッシュ");

    // Without a title row the items are bare column letters; with one, each letter is followed by
    // that column's first-row text.
    QCOMPARE(SourceColumnItems(document), (QStringList{"A", "B", "C"}));
    document.setTitleRow(true);
    QCOMPARE(SourceColumnItems(document), (QStringList{"A 緯度", "B 経度", "C メッシュ"}));

    bool formatShown = false;
    // The callback runs when the format-settings button is clicked; a dialog built without one has
    // no such button.
    SelectOneColumnDialog dialog([&] { formatShown = true; });
    dialog.prepare(QStringLiteral("地域メッシュコード"), SourceColumnItems(document));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("地域メッシュコードカラム選択"));
    QCOMPARE(dialog.findChild<QLabel*>("LabelPrompt")->text(),
             QStringLiteral("変換する地域メッシュコードカラムを選択"));
    QCOMPARE(dialog.columnBox()->currentIndex(), -1);
    QVERIFY(!dialog.okButton()->isEnabled());
    // No column is chosen at first, so OK is disabled; index 2 stands for column 3.
    QVERIFY(!dialog.choice().chosen());

    dialog.columnBox()->setCurrentIndex(2);
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.choice().column, 3);

    // A second use starts again with nothing chosen.
    dialog.prepare(QStringLiteral("MapCode"), {"A", "B"});
    QVERIFY(!dialog.okButton()->isEnabled());
    QCOMPARE(dialog.columnBox()->count(), 2);

    dialog.findChild<QPushButton*>("ButtonFormatSettings")->click();
    QVERIFY(formatShown);
  }

  void askSourceColumnReturnsTheChoiceOrNothing() {
    grid::TableDocument document;
    document.grid().resize(3, 2);
    document.writeColumnLetters();
    SelectOneColumnDialog dialog;
    QVERIFY(!dialog.findChild<QPushButton*>("ButtonFormatSettings"));

    // ask() blocks in the dialog's own event loop, so the answer is queued with a zero-delay timer
    // to run inside that loop.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.columnBox()->setCurrentIndex(1);
      dialog.okButton()->click();
    });
    QCOMPARE(dialog.ask(QStringLiteral("NAC Address"), document).column, 2);

    QTimer::singleShot(0, &dialog, [&] {
      dialog.columnBox()->setCurrentIndex(0);
      dialog.reject();
    });
    QVERIFY(!dialog.ask(QStringLiteral("NAC Address"), document).chosen());
  }

  void xyzColumnsFollowXAndKeepTheirChoice() {
    XyzColumnsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("地心直交座標→緯度、経度、楕円体高"));
    const QStringList letters{"A", "B", "C", "D", "E"};
    QTimer::singleShot(0, &dialog, [&] {
      // `activated` comes first so Y and Z follow X as they would for a user, filling the next two
      // columns: X on 2 gives Y on 3 and Z on 4.
      dialog.xCombo()->activated(1);  // as a user's choice of X
      dialog.xCombo()->setCurrentIndex(1);
      QCOMPARE(dialog.yCombo()->currentIndex(), 2);
      QCOMPARE(dialog.zCombo()->currentIndex(), 3);
      dialog.accept();
    });
    const auto chosen = AskXyzColumns(dialog, letters);
    QVERIFY(chosen.has_value());
    QCOMPARE(chosen->x, 2);
    QCOMPARE(chosen->y, 3);
    QCOMPARE(chosen->z, 4);
    // Shown again over more columns: the previous choice stays; Cancel gives nothing.
    QTimer::singleShot(0, &dialog, [&] {
      QCOMPARE(dialog.yCombo()->currentText(), QStringLiteral("C"));
      dialog.reject();
    });
    QVERIFY(!AskXyzColumns(dialog, letters + QStringList{"F"}).has_value());
  }

  void digitDialogsGatherTheirOptions() {
    DecimalPointDialog decimal;
    QCOMPARE(decimal.windowTitle(), QStringLiteral("小数点位置"));
    QCOMPARE(decimal.digitsSpin()->maximum(), 18);
    decimal.setOptions({3});
    QCOMPARE(decimal.options().decimalDigits, 3);

    SelectXyzDigitsDialog xyz;
    QCOMPARE(xyz.windowTitle(), QStringLiteral("XYZ変換"));
    QCOMPARE(xyz.digitsSpin()->minimum(), 0);
    QCOMPARE(xyz.digitsSpin()->maximum(), 12);
    // A value above the spin box's maximum comes back as 12.
    xyz.setOptions({20});
    QCOMPARE(xyz.options().xyzDigits, 12);
    QCOMPARE(xyz.findChild<QLabel*>("LabelNote")->text(),
             QStringLiteral("地点ごとの楕円体高が必要なため、標高とジオイド高を求めた後に処理されます。"));
  }

  // The seconds decimals go to the settings at once and the samples follow;
  // the style is only gathered and comes back on OK.
  void sexagesimalDialogHandsOnSecondDigitsAtOnce() {
    ConfigForm config{ConfigSettings{}};
    SexagesimalTypeDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("60進表記書式"));

    QString itemShown;
    // The item is read before any change, with the default four second decimals. Setting the spin
    // to 2 reaches `config` at once and redraws the items with two decimals. The chosen style
    // (button 2, Kanji) is only returned, and `config` keeps its earlier style.
    QTimer::singleShot(0, &dialog, [&] {
      itemShown = dialog.styleGroup()->itemText(2);
      dialog.secondDigitsSpin()->setValue(2);
      dialog.styleGroup()->findChildren<QRadioButton*>()[2]->click();
      dialog.accept();
    });
    const auto chosen = AskSexagesimalTypeOptions(dialog, config, QStringLiteral("35°41′22.5″"),
                                                  QStringLiteral("139°41′22.5″"));
    QCOMPARE(itemShown, QStringLiteral("北緯35度41分22.5000秒\n東経139度41分22.5000秒"));
    QVERIFY(chosen.has_value());
    QCOMPARE(chosen->secondDigits, 2);
    QCOMPARE(chosen->sexagesimalStyle, velmora::SexagesimalStyle::Kanji);
    QCOMPARE(config.displayFormat().secondDigits, 2);
    QCOMPARE(config.displayFormat().sexagesimalStyle,
             velmora::SexagesimalStyle::HemispherePrefix);  // copied back by the command, not here
    QCOMPARE(dialog.styleGroup()->itemText(2), QStringLiteral("北緯35度41分22.50秒\n東経139度41分22.50秒"));

    // Cancel gives nothing, and the seconds decimals already handed on stay.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.secondDigitsSpin()->setValue(0);
      dialog.reject();
    });
    QVERIFY(!AskSexagesimalTypeOptions(dialog, config, QStringLiteral("35.7100183"),
                                       QStringLiteral("139.8107335")));
    QCOMPARE(config.displayFormat().secondDigits, 0);
    QCOMPARE(config.sampleLatitude(), QStringLiteral("35.7100183"));
  }

  void decimalAndXyzDialogsStartFromTheSettings() {
    ConfigSettings settings;
    settings.display.decimalDigits = 5;
    settings.display.xyzDigits = 2;
    ConfigForm config{settings};

    DecimalPointDialog decimal;
    int shown = -1;
    // The spin starts at the settings' 5 decimals; choosing 9 is returned, but `config` still
    // holds 5.
    QTimer::singleShot(0, &decimal, [&] {
      shown = decimal.digitsSpin()->value();
      decimal.digitsSpin()->setValue(9);
      decimal.accept();
    });
    const auto chosen =
        AskDecimalPointOptions(decimal, config, QStringLiteral("354122.5"), QStringLiteral("1394122.5"));
    QCOMPARE(shown, 5);
    QCOMPARE(chosen->decimalDigits, 9);
    QCOMPARE(config.sampleLatitude(), QStringLiteral("354122.5"));
    QCOMPARE(config.displayFormat().decimalDigits, 5);  // the command copies the choice

    // A first row without coordinates: the preview says so, the dialog still asks.
    QStringList messages;
    config.setMessageSink([&](const QString& m) { messages << m; });
    QTimer::singleShot(0, &decimal, [&] { decimal.reject(); });
    // Empty samples make the form report invalid coordinates once, yet the dialog still opens and
    // its Cancel gives nothing.
    QVERIFY(!AskDecimalPointOptions(decimal, config, {}, {}));
    QCOMPARE(messages, QStringList{QStringLiteral("緯度経度が不適当")});

    SelectXyzDigitsDialog xyz;
    QTimer::singleShot(0, &xyz, [&] {
      shown = xyz.digitsSpin()->value();
      xyz.reject();
    });
    QVERIFY(!AskXyzDigitsOptions(xyz, config.displayFormat()));
    QCOMPARE(shown, 2);
  }

  void noticeMovesWithinReachAndFitsItsLabel() {
    ScriptedOffsets offsets;
    // The first two values move the notice from (500, 400) by (-100, 99) to (400, 499). Its width
    // is the label's 250 plus 30. Each offset is asked for within [-100, 100], and the remaining
    // two values are never used.
    offsets.values = {-100, 99, 0, 0};
    const NoticePlacement first = NextNoticePlacement({500, 400}, 250, offsets.source());
    QCOMPARE(first.position, QPoint(400, 499));
    QCOMPARE(first.width, 280);
    QCOMPARE(offsets.bounds, (std::vector<std::pair<int, int>>{{-100, 100}, {-100, 100}}));

    // The program's source stays in [-100, 100) and reaches both ends.
    const OffsetSource random = DefaultOffsetSource();
    int lowest = 0, highest = 0;
    for (int i = 0; i < 20000; ++i) {
      const int v = random(-100, 100);
      QVERIFY(v >= -100 && v < 100);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    QCOMPARE(lowest, -100);
    QCOMPARE(highest, 99);
  }

  void noticeWindowLooksAndMovesAsTold() {
    ScriptedOffsets offsets;
    offsets.values = {30, -40, -100, 99};
    ProcessingNotice notice(offsets.source());
    QCOMPARE(notice.size(), QSize(356, 38));
    QVERIFY(notice.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(notice.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(notice.palette().color(QPalette::Window), QColor(192, 220, 192));
    // Opacity is checked on the 0–255 scale: 200 of 255.
    QCOMPARE(qRound(notice.windowOpacity() * 255), 200);
    QLabel* label = notice.messageLabel();
    QCOMPARE(label->objectName(), QStringLiteral("MessageLabel"));
    QCOMPARE(label->text(), QStringLiteral("ただいま処理中 しばらくお待ちください"));
    QVERIFY(label->font().bold());
    QCOMPARE(label->font().pixelSize(), 19);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(128, 0, 0));

    const QPoint start = notice.pos();
    notice.show(QStringLiteral("標高を取得中"));
    QVERIFY(notice.isVisible());
    // Each show moves the notice from where it already is. The second show adds (-100, 99) to the
    // first move's (30, -40), giving (-70, 59) from the start. The width follows the label plus
    // 30, while the height stays 38.
    QCOMPARE(notice.pos(), start + QPoint(30, -40));
    QCOMPARE(notice.width(), label->width() + 30);
    const int shortWidth = notice.width();

    notice.show(QStringLiteral("ただいま処理中 しばらくお待ちください。もう少々お待ちください"));
    QCOMPARE(notice.pos(), start + QPoint(-70, 59));
    QCOMPARE(notice.width(), label->width() + 30);
    QVERIFY(notice.width() > shortWidth);
    QCOMPARE(notice.height(), 38);

    notice.closeNotice();
    QVERIFY(!notice.isVisible());
    notice.closeNotice();  // closing a hidden notice is harmless
  }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
