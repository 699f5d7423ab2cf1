// Column widths fitted from characters' advances give the same widths as
// measuring every cell as Qt lays it out, on the real tables and on texts
// made to be close in width.

#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include "app/grid_text_measure.h"
#include "common/folders.h"
#include "grid/command_frame.h"
#include "grid/import.h"

using velmora::app::GridTextMeasure;
namespace grid = velmora::grid;

namespace {

// What fitting gives when every cell is measured: the widest text, capped.
int MeasuredOneByOne(const GridTextMeasure& measure, const grid::Grid& g, int col, int cap) {
  // Starts at 0, so an empty grid or a column of empty cells gives 0. The loop stops as soon as
  // one text is wider than cap, because later rows cannot lower the capped result.
  int widest = 0;
  for (int r = 0; r < g.rowCount() && widest <= cap; ++r)
    widest = std::max(widest, measure.textWidth(g.cell(col, r)));
  // For example, with cap 40 and a widest text of 55 px the result is 40. Texts at or under the
  // cap come back unchanged.
  return std::min(widest, cap);
}

// Answers Ok to every message, so a table load can run inside the test without showing or waiting
// on a box.
class QuietContext : public grid::CommandContext {
 public:
  grid::MessageAnswer message(grid::MessageKind, std::string_view, grid::MessageButtons) override {
    return grid::MessageAnswer::Ok;
  }
};

}  // namespace

class GridTextMeasureTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Compares every column of every CSV table in the shared data folder. The test is skipped when
  // that folder is absent.
  void sameWidthsAsMeasuringEveryCellOnTheRealTables() {
    const QDir tables(QString(VELMORA_SHARED_DIR) + "/data/csv");
    if (!tables.exists()) QSKIP("shared reference data not found");
    QFont font;
    // Lists two CJK families before the default family, so Japanese cells are measured with the
    // glyphs actually used.
    font.setFamilies({"MS PGothic", "Noto Sans CJK JP", font.family()});
    font.setPixelSize(15);
    GridTextMeasure measure(font);
    QTemporaryDir program;
    const velmora::Folders folders(program.path().toStdString(), {"pc", "tester"});
    int columnsCompared = 0;
    for (const QString& name : tables.entryList({"*.csv"}, QDir::Files)) {
      grid::TableDocument doc;
      QuietContext ctx;
      grid::TableImporter importer(doc, folders, ctx, {});
      // A table that fails to load fails the test, with the file's name as the message.
      QVERIFY2(importer.openTableFile(tables.filePath(name).toStdString(), false).loaded, qPrintable(name));
      const grid::Grid& g = doc.grid();
      // columnsCompared counts every column checked across all tables.
      for (int col = 0; col < g.colCount(); ++col, ++columnsCompared)
        QCOMPARE(std::min(measure.widestTextWidth(g, col, grid::kFitWidthCap), grid::kFitWidthCap),
                 MeasuredOneByOne(measure, g, col, grid::kFitWidthCap));
    }
    // Keeps the test from passing with almost nothing compared when the folder holds few or tiny
    // tables.
    QVERIFY(columnsCompared > 20);
  }

  void closeTextsAndFallbackCharactersStillGiveTheWidest() {
    QFont font;
    font.setPixelSize(15);
    GridTextMeasure measure(font);
    grid::Grid g;
    // Mixes texts with kerning pairs, narrow and full-width Latin, kanji, a character outside the
    // Basic Multilingual Plane, numbers, bytes that are not valid UTF-8, an empty text, half-width
    // kana and accented Latin.
    const char* texts[] = {"WAVE",      "AVAV",        "iiiiiiii",        "ＷＷ", "東京都千代田区", "𠮷野家",
                           "35.680446", "-139.757639", "\xff\xfe broken", "",     "ｱｲｳｴｵ",          "Ťěšť"};
    // Two columns with ten copies of each text. Only column 1 is filled, so column 0 stays empty.
    g.resize(2, static_cast<int>(std::size(texts)) * 10);
    for (int r = 0; r < g.rowCount(); ++r) g.setCell(1, r, texts[r % std::size(texts)]);
    // With cap 300 the widest text decides the result. With cap 40 some texts are wider than the
    // cap, so the capped path and the early stop are exercised.
    for (int cap : {300, 40})
      QCOMPARE(std::min(measure.widestTextWidth(g, 1, cap), cap), MeasuredOneByOne(measure, g, 1, cap));
  }
};

QTEST_MAIN(GridTextMeasureTest)
#include "test_grid_text_measure.moc"
