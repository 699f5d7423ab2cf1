// The .xlsx export read back by an independent reader (openpyxl): sheet
// names, cell texts and numbers, filter, frozen pane, font, borders,
// gridlines; appending a sheet keeps every other part of the package.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/file_bytes.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"
#include "tools/xlsx_export.h"
#include "tools/xlsx_text.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedContext;

constexpr const char* kPython = "/usr/bin/python3";

bool HaveOpenpyxl() {
  return fs::exists(kPython) &&
         std::system((std::string(kPython) + " -c 'import openpyxl' 2>/dev/null").c_str()) == 0;
}

std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// What openpyxl sees in one sheet: one line per fact.
constexpr const char* kDescribe = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets:", "|".join(wb.sheetnames))
ws = wb[sys.argv[2]]
print("filter:", ws.auto_filter.ref)
print("freeze:", ws.freeze_panes)
print("gridlines:", ws.sheet_view.showGridLines)
for row in ws.iter_rows():
    print("row:", "|".join("" if c.value is None else type(c.value).__name__ + ":" + str(c.value) for c in row))
a1 = ws["A1"]
print("font:", a1.font.name, a1.font.sz)
print("shrink:", a1.alignment.shrink_to_fit)
last = ws.cell(ws.max_row, ws.max_column)
print("A1 borders:", a1.border.top.style, a1.border.left.style, a1.border.bottom.style, a1.border.right.style)
print("last borders:", last.border.top.style, last.border.left.style, last.border.bottom.style, last.border.right.style)
print("width A:", ws.column_dimensions["A"].width > 8)
)PY";

std::string Describe(const fs::path& file, const std::string& sheet) {
  const fs::path script = file.parent_path() / "describe.py";
  { std::ofstream(script) << kDescribe; }
  return RunShell(std::string(kPython) + " " + script.string() + " '" + file.string() + "' '" + sheet +
                  "' 2>&1");
}

using testsupport::FillDocument;

class XlsxExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: the tests may run in parallel, also
    // from other builds on the same machine.
    folder_ =
        fs::temp_directory_path() /
        ("velmora_xlsx_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST(XlsxNames, FileNamesAndNumbers) {
  EXPECT_EQ(XlsxFileName("/tmp/book"), "/tmp/book.xlsx");
  EXPECT_EQ(XlsxFileName("/tmp/book.xls"), "/tmp/book.xlsx");
  EXPECT_EQ(XlsxFileName("/tmp/book.XLSX"), "/tmp/book.XLSX");
  EXPECT_EQ(XlsxFileName("/tmp/book.xlsm"), "/tmp/book.xlsm");
  const struct {
    const char* text;
    bool number;
  } cases[] = {
      {"35.681236", true},
      {"-139.5", true},
      {"0", true},
      {"0.5", true},
      {"007", false},
      {"1.50", false},
      {"1e5", false},
      {"+1", false},
      {"=1+1", false},
      {"-", false},
      {"-0", false},
      {"1.", false},
      {".5", false},
      {"1234567890123456", false},
      {"123456789012345", true},
      {" 1", false},
      {"0.1", true},
      {"１２", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsExactXlsxNumber(c.text), c.number) << c.text;
}

TEST_F(XlsxExportTest, NewWorkbookLayoutAsAnotherReaderSeesIt) {
  if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps.sh)";
  grid::TableDocument doc;
  FillDocument(doc, {{"名称", "緯度", "コード"}, {"=SUM(A1)", "35.681236", "007"}, {"@x", "", "-1"}}, true);
  ScriptedContext ctx;
  const XlsxExportResult r = ExportTableToXlsx(doc, (folder_ / "book").string(), ctx);
  ASSERT_EQ(r.outcome, XlsxExportResult::Outcome::Written);
  EXPECT_EQ(r.file, (folder_ / "book.xlsx").string());
  EXPECT_TRUE(ctx.messages.empty());
  EXPECT_EQ(ctx.progressMaximum, 10);
  EXPECT_EQ(ctx.progressSteps, 10);
  // The texts go to the file status panel; from the start on they name the
  // file with the extension the export added, and the panel is given back
  // at the end.
  const std::vector<std::string> texts = {(folder_ / "book").string() + "を起動中",
                                          "StringGridをコピー",
                                          r.file + "を調整中",
                                          "フォントをMS P明朝に",
                                          r.file + "保存中",
                                          ""};
  EXPECT_EQ(ctx.fileStatusLines, texts);
  EXPECT_TRUE(ctx.statusLines.empty());
  const std::string seen = Describe(r.file, "Sheet1");
  EXPECT_NE(seen.find("sheets: Sheet1\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("filter: A1:C3\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("freeze: A2\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("gridlines: False\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("row: str:名称|str:緯度|str:コード\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("row: str:=SUM(A1)|float:35.681236|str:007\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("row: str:@x||int:-1\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("font: ＭＳ Ｐ明朝 12.0\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("shrink: True\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("A1 borders: thin thin hair hair\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("last borders: hair hair thin thin\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("width A: True\n"), std::string::npos) << seen;

  // Without a title row no pane is frozen; a grid without data does nothing.
  doc.setTitleRow(false);
  const XlsxExportResult plain = ExportTableToXlsx(doc, (folder_ / "plain.xlsx").string(), ctx);
  EXPECT_NE(Describe(plain.file, "Sheet1").find("freeze: None\n"), std::string::npos);
  // A new workbook under an ".xlsm" name declares the type that name needs;
  // an ".xlsx" workbook keeps the plain type.
  const auto contentTypes = [](const std::string& file) {
    return RunShell(std::string(kPython) +
                    " -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("
                    "\"[Content_Types].xml\").decode())' '" +
                    file + "'");
  };
  const XlsxExportResult macro = ExportTableToXlsx(doc, (folder_ / "macro.XLSM").string(), ctx);
  ASSERT_EQ(macro.outcome, XlsxExportResult::Outcome::Written);
  const std::string types = contentTypes(macro.file);
  EXPECT_NE(types.find("application/vnd.ms-excel.sheet.macroEnabled.main+xml"), std::string::npos) << types;
  EXPECT_EQ(types.find("spreadsheetml.sheet.main+xml"), std::string::npos) << types;
  EXPECT_NE(Describe(macro.file, "Sheet1").find("sheets: Sheet1\n"), std::string::npos);
  EXPECT_EQ(contentTypes(plain.file).find("macroEnabled"), std::string::npos);
  grid::TableDocument empty;
  EXPECT_EQ(ExportTableToXlsx(empty, (folder_ / "none").string(), ctx).outcome,
            XlsxExportResult::Outcome::NothingToExport);
  EXPECT_FALSE(fs::exists(folder_ / "none.xlsx"));
}

// Lists the package's parts with a digest of each, so that parts other than
// the ones a new sheet must extend can be compared byte for byte.
constexpr const char* kParts = R"PY(
import sys, zipfile, hashlib
with zipfile.ZipFile(sys.argv[1]) as z:
    for n in sorted(z.namelist()):
        print(n, hashlib.sha1(z.read(n)).hexdigest())
)PY";

// An existing workbook written by the other reader's library: two sheets with
// a formula, a number and a style of their own.
constexpr const char* kMakeBook = R"PY(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "売上"
ws["A1"] = "品名"; ws["B1"] = 12.5; ws["C1"] = "=B1*2"
ws["A1"].font = Font(name="Arial", bold=True)
ws2 = wb.create_sheet("Sheet2")
ws2["A1"] = "keep me"
wb.save(sys.argv[1])
)PY";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(XlsxExportTest, AppendingASheetKeepsTheOtherSheets) {
  if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps.sh)";
  const fs::path book = folder_ / "existing.xlsx";
  const fs::path make = folder_ / "make.py";
  const fs::path parts = folder_ / "parts.py";
  { std::ofstream(make) << kMakeBook; }
  { std::ofstream(parts) << kParts; }
  RunShell(std::string(kPython) + " " + make.string() + " " + book.string());
  ASSERT_TRUE(fs::exists(book));
  const std::vector<std::string> before =
      Lines(RunShell(std::string(kPython) + " " + parts.string() + " " + book.string()));

  grid::TableDocument doc;
  FillDocument(doc, {{"名称", "値"}, {"a", "1.5"}}, true);
  ScriptedContext declined;
  declined.answers.push_back(grid::MessageAnswer::Abort);
  EXPECT_EQ(ExportTableToXlsx(doc, book.string(), declined).outcome, XlsxExportResult::Outcome::Declined);
  ASSERT_EQ(declined.messages.size(), 1u);
  EXPECT_EQ(declined.messages[0].text, "｢" + book.string() + "｣ にページを追加します");
  EXPECT_EQ(declined.messages[0].buttons, grid::MessageButtons::YesAbort);

  ScriptedContext ctx;
  const XlsxExportResult r = ExportTableToXlsx(doc, book.string(), ctx);
  ASSERT_EQ(r.outcome, XlsxExportResult::Outcome::Written);
  EXPECT_TRUE(r.appended);
  EXPECT_EQ(r.sheetName, "Sheet3");
  const std::string seen = Describe(book, "Sheet3");
  EXPECT_NE(seen.find("sheets: 売上|Sheet2|Sheet3\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("row: str:名称|str:値\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("row: str:a|float:1.5\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("filter: A1:B2\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("freeze: A2\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("font: ＭＳ Ｐ明朝 12.0\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("A1 borders: thin thin hair hair\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("gridlines: False\n"), std::string::npos) << seen;
  // Every sheet keeps an id of its own (a reader may accept a repeated one,
  // a spreadsheet program refuses the workbook).
  const std::string ids =
      RunShell(std::string(kPython) +
               " -c 'import sys, zipfile, re; print(\" \".join(re.findall(r\"sheetId=\\\"(\\d+)\\\"\", "
               "zipfile.ZipFile(sys.argv[1]).read(\"xl/workbook.xml\").decode())))' '" +
               book.string() + "'");
  EXPECT_EQ(ids, "1 2 3\n") << "the sheet ids in workbook.xml";
  const std::string first = Describe(book, "売上");
  EXPECT_NE(first.find("row: str:品名|float:12.5|str:=B1*2\n"), std::string::npos) << first;
  EXPECT_NE(first.find("font: Arial"), std::string::npos) << first;

  // Every part but the four a new sheet extends is unchanged, byte for byte.
  const std::vector<std::string> after =
      Lines(RunShell(std::string(kPython) + " " + parts.string() + " " + book.string()));
  for (const std::string& line : before) {
    const std::string name = line.substr(0, line.find(' '));
    if (name == "xl/workbook.xml" || name == "xl/_rels/workbook.xml.rels" || name == "[Content_Types].xml" ||
        name == "xl/styles.xml")
      continue;
    EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << "changed or lost: " << name;
  }
  EXPECT_EQ(after.size(), before.size() + 1);
}

// "中断" while the rows are written, or while the workbook is saved, or the
// window closing: no workbook is written or changed and no temporary file
// stays behind.
TEST_F(XlsxExportTest, StopEndsTheExportWithoutAFile) {
  grid::TableDocument doc;
  std::vector<std::vector<std::string>> rows = {{"a", "b"}};
  for (int i = 0; i < 50; ++i) rows.push_back({std::to_string(i), "x"});
  FillDocument(doc, rows, true);
  const fs::path existing = folder_ / "kept.xlsx";
  {
    ScriptedContext ctx;
    ASSERT_EQ(ExportTableToXlsx(doc, existing.string(), ctx).outcome, XlsxExportResult::Outcome::Written);
    EXPECT_GE(ctx.polls, 51) << "one poll per row at least";
  }
  const auto bytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = bytes(existing);
  const struct {
    const char* name;
    int stopAt;
    int closeFrom;
    bool append;
  } cases[] = {
      {"stop during the rows", 3, 0, false},
      {"stop just before the save", 52, 0, false},
      {"close during the rows", 0, 10, false},
      {"stop while a sheet is added", 3, 0, true},
  };
  for (const auto& c : cases) {
    ScriptedContext ctx;
    if (c.stopAt > 0) ctx.pressStopAtPoll.insert(c.stopAt);
    ctx.closeFromPoll = c.closeFrom;
    const fs::path chosen = c.append ? existing : folder_ / "stopped.xlsx";
    const XlsxExportResult r = ExportTableToXlsx(doc, chosen.string(), ctx);
    EXPECT_EQ(r.outcome, XlsxExportResult::Outcome::Stopped) << c.name;
    EXPECT_EQ(ctx.progressFinishes, 1) << c.name;
    ASSERT_FALSE(ctx.stopCommandShown.empty()) << c.name;
    EXPECT_TRUE(ctx.stopCommandShown.front()) << c.name;
    EXPECT_FALSE(ctx.stopCommandShown.back()) << c.name;
    EXPECT_FALSE(fs::exists(folder_ / "stopped.xlsx")) << c.name;
    EXPECT_EQ(bytes(existing), before) << c.name;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
    EXPECT_EQ(entries, 1u) << c.name << ": no temporary file is left behind";
  }
}

TEST_F(XlsxExportTest, AFileInUseIsToldAndNotTouched) {
  const fs::path book = folder_ / "open.xlsx";
  { std::ofstream(book) << "x"; }
  EXPECT_FALSE(FileInUse(book.string()));
  EXPECT_FALSE(FileInUse((folder_ / "absent.xlsx").string()));
  { std::ofstream(folder_ / ".~lock.open.xlsx#") << "user"; }
  EXPECT_TRUE(FileInUse(book.string()));
  grid::TableDocument doc;
  FillDocument(doc, {{"a", "b"}, {"1", "2"}}, true);
  ScriptedContext ctx;
  EXPECT_EQ(ExportTableToXlsx(doc, book.string(), ctx).outcome, XlsxExportResult::Outcome::InUse);
  ASSERT_EQ(ctx.messages.size(), 1u);
  EXPECT_EQ(ctx.messages[0].text, kFileInUse);
  EXPECT_EQ(ctx.progressStarts, 0);
}

TEST_F(XlsxExportTest, APackageThatCannotBeExtendedIsRefusedAndLeftAlone) {
  const fs::path book = folder_ / "old.xls";
  { std::ofstream(book.string() + "x", std::ios::binary) << "not a zip package"; }
  grid::TableDocument doc;
  FillDocument(doc, {{"a", "b"}, {"1", "2"}}, true);
  ScriptedContext ctx;
  EXPECT_THROW(ExportTableToXlsx(doc, book.string(), ctx), XlsxExportError);
  std::ifstream in(book.string() + "x", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "not a zip package");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

// Rewrites the package argv[1] as argv[2]: "bomb" puts 65 MiB of blanks
// (about 64 KiB deflated) into xl/styles.xml; "lie-large" declares 4 GiB for
// xl/workbook.xml in the zip directory; "lie-small" is the bomb with a
// declared size of 100 bytes; "total" pads the workbook, its relationships
// and the content types with 50 MiB of blanks each (every part within the
// part limit, together over the package limit).
constexpr const char* kHostilePackage = R"PY(
import sys, zipfile, struct
src, dst, mode = sys.argv[1], sys.argv[2], sys.argv[3]
padded = ("xl/workbook.xml", "xl/_rels/workbook.xml.rels", "[Content_Types].xml")
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if mode in ("bomb", "lie-small") and item.filename == "xl/styles.xml":
            data = b"<a>" + b" " * (65 << 20) + b"</a>"
        if mode == "total" and item.filename in padded:
            end = data.rfind(b"</")
            data = data[:end] + b" " * (50 << 20) + data[end:]
        zout.writestr(item.filename, data)
if mode in ("bomb", "total"):
    sys.exit(0)
name = b"xl/workbook.xml" if mode == "lie-large" else b"xl/styles.xml"
size = 0xFFFFFFF0 if mode == "lie-large" else 100
raw = bytearray(open(dst, "rb").read())
at = 0
while True:
    at = raw.find(b"PK\x01\x02", at)
    if at < 0: break
    n = struct.unpack_from("<H", raw, at + 28)[0]
    if raw[at + 46:at + 46 + n] == name:
        struct.pack_into("<I", raw, at + 24, size)
        local = struct.unpack_from("<I", raw, at + 42)[0]
        struct.pack_into("<I", raw, local + 22, size)
    at += 4
open(dst, "wb").write(bytes(raw))
)PY";

std::string Bytes(const fs::path& file) { return testsupport::FileBytes(file); }

// A titled table of two columns and one data row.
grid::TableDocument SmallTable() {
  grid::TableDocument doc;
  FillDocument(doc, {{"a", "b"}, {"1", "2"}}, true);
  return doc;
}

// The export as the menu runs it, every question answered with its first button.
XlsxExportResult Export(const grid::TableDocument& doc, const fs::path& file) {
  ScriptedContext ctx;
  return ExportTableToXlsx(doc, file.string(), ctx);
}

// A workbook whose directory declares a huge part, or whose part inflates
// far beyond what a workbook part may hold (also one declaring a small
// size), or whose parts together pass what a package may hold, is refused
// with its own reason before it is read whole, and left untouched.
TEST_F(XlsxExportTest, AHostilePackageIsRefusedWithinItsLimitsAndLeftAlone) {
  if (!fs::exists(kPython)) GTEST_SKIP() << "no python3";
  const grid::TableDocument doc = SmallTable();
  const fs::path plain = folder_ / "plain.xlsx";
  ASSERT_EQ(Export(doc, plain).outcome, XlsxExportResult::Outcome::Written);
  const fs::path script = folder_ / "hostile.py";
  { std::ofstream(script) << kHostilePackage; }
  const struct {
    const char* mode;
    const char* reason;
  } cases[] = {
      {"lie-large", "(xl/workbook.xml is larger than a workbook part may be)"},
      {"bomb", "(xl/styles.xml is larger than a workbook part may be)"},
      {"lie-small", "(xl/styles.xml is larger than a workbook part may be)"},
      {"total", "(the package holds more than a workbook may (128 MiB of parts read))"},
  };
  for (const auto& [mode, reason] : cases) {
    const fs::path book = folder_ / (std::string(mode) + ".xlsx");
    RunShell(std::string(kPython) + " " + script.string() + " " + plain.string() + " " + book.string() + " " +
             mode);
    ASSERT_TRUE(fs::exists(book)) << mode;
    const std::string before = Bytes(book);
    ScriptedContext ctx;
    try {
      ExportTableToXlsx(doc, book.string(), ctx);
      ADD_FAILURE() << mode << ": accepted";
    } catch (const XlsxExportError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("既存のブックにシートを追加できません ") + reason) << mode;
    }
    EXPECT_EQ(Bytes(book), before) << mode;
    fs::remove(book);
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

// A context whose first poll lets `meanwhile` run: another export to the same
// name that finishes while this one writes its rows.
struct RacingContext : ScriptedContext {
  std::function<void()> meanwhile;
  grid::RunState poll() override {
    if (meanwhile) std::exchange(meanwhile, nullptr)();
    return ScriptedContext::poll();
  }
};

// Two exports to one new name at once: the first one's workbook is never
// replaced, and the second treats it as a workbook that was there first
// (the add-a-sheet question, or the refusal of the command line).
TEST_F(XlsxExportTest, AWorkbookThatAppearsMeanwhileIsTreatedAsOneThatWasThereFirst) {
  const grid::TableDocument doc = SmallTable();
  using Outcome = XlsxExportResult::Outcome;
  struct Case {
    const char* name;
    XlsxExistingWorkbook existing;
    grid::MessageAnswer answer;
    Outcome outcome;
    bool asked;
  };
  const Case cases[] = {
      {"asked and declined", XlsxExistingWorkbook::AskToAddSheet, grid::MessageAnswer::Abort,
       Outcome::Declined, true},
      {"asked and added", XlsxExistingWorkbook::AskToAddSheet, grid::MessageAnswer::Yes, Outcome::Written,
       true},
      {"refused", XlsxExistingWorkbook::Refuse, grid::MessageAnswer::Yes, Outcome::Exists, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path book = folder_ / ("race" + std::to_string(++n) + ".xlsx");
    std::string theirs;
    RacingContext ctx;
    ctx.meanwhile = [&] {
      ASSERT_EQ(Export(doc, book).outcome, Outcome::Written) << c.name;
      theirs = Bytes(book);
    };
    ctx.answers.push_back(c.answer);
    const XlsxExportResult r = ExportTableToXlsx(doc, book.string(), ctx, c.existing);
    EXPECT_FALSE(theirs.empty()) << c.name << ": the other export ran first";
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    EXPECT_EQ(r.file, book.string()) << c.name;
    std::vector<std::string> questions;
    for (const ScriptedContext::Message& m : ctx.messages)
      if (m.kind == grid::MessageKind::Confirmation) questions.push_back(m.text);
    EXPECT_EQ(questions, c.asked ? std::vector<std::string>{"｢" + book.string() + "｣ にページを追加します"}
                                 : std::vector<std::string>{})
        << c.name;
    if (c.outcome == Outcome::Written) {
      EXPECT_TRUE(r.appended) << c.name;
      EXPECT_EQ(r.sheetName, "Sheet2") << c.name;
    } else {
      EXPECT_EQ(Bytes(book), theirs) << c.name;
    }
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, std::size(cases)) << "no temporary file is left behind";
}

TEST_F(XlsxExportTest, ReadOnlyAndLinkedWorkbooks) {
  const grid::TableDocument doc = SmallTable();
  const fs::path book = folder_ / "book.xlsx";
  ASSERT_EQ(Export(doc, book).outcome, XlsxExportResult::Outcome::Written);
  // Through a link the workbook it points to gets the sheet; the link stays.
  const fs::path link = folder_ / "link.xlsx";
  fs::create_symlink("book.xlsx", link);
  const XlsxExportResult r = Export(doc, link);
  ASSERT_EQ(r.outcome, XlsxExportResult::Outcome::Written);
  EXPECT_EQ(r.sheetName, "Sheet2");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Export(doc, book).sheetName, "Sheet3");
  // A read-only workbook is told as read-only, not as in use.
  fs::permissions(book, fs::perms::owner_read | fs::perms::group_read);
  const std::string before = Bytes(book);
  EXPECT_FALSE(FileInUse(book.string()));
  ScriptedContext ctx;
  EXPECT_EQ(ExportTableToXlsx(doc, book.string(), ctx).outcome, XlsxExportResult::Outcome::ReadOnly);
  ASSERT_EQ(ctx.messages.size(), 1u);
  EXPECT_EQ(ctx.messages[0].text, std::string(kFileReadOnly) + book.string());
  EXPECT_EQ(Bytes(book), before);
}

TEST(XlsxText, LiteralEscapeSequencesSurviveASpreadsheet) {
  const std::pair<const char*, const char*> rows[] = {
      {"_x0041_", "_x005F_x0041_"},   {"a_x00e9_b_X000D_", "a_x005F_x00e9_b_x005F_X000D_"},
      {"_x004_", "_x004_"},    // three digits: no sequence
      {"_x00G1_", "_x00G1_"},  // not hexadecimal
      {"_x0041", "_x0041"},    // no closing "_"
      {"__x0041_", "__x005F_x0041_"}, {"plain_text", "plain_text"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(EscapeXlsxText(in), out) << in;
}

// The cell "_x0041_" is stored so that a reader shows it, not "A".
TEST_F(XlsxExportTest, ACellHoldingAnEscapeSequenceIsStoredEscaped) {
  if (!fs::exists(kPython)) GTEST_SKIP() << "no python3";
  grid::TableDocument doc;
  FillDocument(doc, {{"a", "b"}, {"_x0041_", "x"}}, true);
  for (const char* name : {"new.xlsx", "new.xlsx"}) {  // a new workbook, then an added sheet
    ScriptedContext ctx;
    ASSERT_EQ(ExportTableToXlsx(doc, (folder_ / name).string(), ctx).outcome,
              XlsxExportResult::Outcome::Written);
  }
  const std::string xml = RunShell(std::string(kPython) +
                                   " -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                   "print(\"\".join(z.read(n).decode() for n in z.namelist() "
                                   "if n.startswith(\"xl/\") and n.endswith(\".xml\")))' " +
                                   (folder_ / "new.xlsx").string());
  std::size_t found = 0;
  for (std::size_t at = 0; (at = xml.find("_x005F_x0041_", at)) != std::string::npos; ++at) ++found;
  EXPECT_EQ(found, 2u) << "once in each sheet";
  EXPECT_EQ(xml.find(">_x0041_<"), std::string::npos);
}

}  // namespace
}  // namespace velmora::tools
