#include "tools/xlsx_export.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "common/ascii_case.h"
#include "common/replace_file.h"
#include "tools/xlsx_package_guard.h"
#include "tools/xlsx_sheet_part.h"
#include "tools/xlsx_text.h"
#include "tools/xlsx_workbook_package.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;
using grid::MessageAnswer;
using grid::MessageButtons;
using grid::MessageKind;

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kWorksheetContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

fs::path TemporaryBeside(const fs::path& target) {
  std::random_device random;
  return target.parent_path() /
         ("." + target.filename().string() + ".tmp" + std::to_string(random() % 1000000) + ".xlsx");
}

struct RemoveOnExit {
  fs::path path;
  ~RemoveOnExit() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
};

// The progress bar's ten steps: one when the file is named, one when the
// copy starts, kCopySteps spread over the rows, then one each for adjusting,
// the font, saving and the end of the save.
constexpr int kProgressSteps = 10;
constexpr int kCopySteps = 4;

// Runs `work` on a second thread while this one keeps polling, so that the
// window stays live during the long save; a Stop or a close sets `stop`,
// which the work watches.
template <typename Work>
auto WhilePolling(grid::CommandContext& ctx, std::atomic<bool>& stop, Work work) {
  auto done = std::async(std::launch::async, std::move(work));
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    if (ctx.poll() != grid::RunState::Run) stop = true;
  return done.get();
}

// An anonymous file in the temporary folder (TMPDIR when set), removed by
// the system when closed.
std::FILE* AnonymousTemporaryFile() {
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (!ec) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (std::FILE* file = ::fdopen(fd, "w+b")) return file;
      ::close(fd);
    }
  }
  return std::tmpfile();  // a file system without unnamed files
}

struct ScratchFile {
  std::FILE* file = AnonymousTemporaryFile();
  ~ScratchFile() {
    if (file != nullptr) std::fclose(file);
  }
  std::FILE* release() { return std::exchange(file, nullptr); }
};

// Writes the table as a one-sheet workbook at `path`: the sheet row by row
// to a scratch file (memory stays near that of the table whatever its
// size), then the package around it. Returns false when the user stopped it
// or the window closed; nothing is left at `path` then.
bool WriteWorkbook(const grid::GridSnapshot& g, bool titleRow, const std::string& path,
                   const XlsxPackageParts& parts, grid::CommandContext& ctx, const std::string& shownName) {
  ScratchFile scratch;
  if (scratch.file == nullptr) throw XlsxExportError("cannot create a temporary file for the sheet");
  ctx.stepProgress();
  ctx.showFileStatus("StringGridをコピー");
  XlsxSheetPartWriter sheet(scratch.file, g, titleRow);
  const int lastRow = g.rowCount() - 1;
  int copyStepsDone = 0;
  for (int row = 1; row <= lastRow; ++row) {
    sheet.writeRow(row);
    while (copyStepsDone < kCopySteps && static_cast<long long>(row) * kCopySteps >=
                                             static_cast<long long>(lastRow) * (copyStepsDone + 1)) {
      ctx.stepProgress();
      ++copyStepsDone;
    }
    if (ctx.poll() != grid::RunState::Run) return false;
  }
  ctx.stepProgress();
  ctx.showFileStatus(shownName + "を調整中");
  sheet.finish();
  ctx.showFileStatus("フォントをMS P明朝に");
  ctx.stepProgress();
  ctx.stepProgress();
  ctx.showFileStatus(shownName + "保存中");
  if (ctx.poll() != grid::RunState::Run) return false;
  std::atomic<bool> stop = false;
  std::FILE* sheetFile = scratch.release();
  const bool written =
      WhilePolling(ctx, stop, [&] { return WriteXlsxPackage(path, parts, sheetFile, stop); });
  if (!written || stop) return false;
  ctx.stepProgress();
  return true;
}

// ---- splicing a sheet into an existing package ----

using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

[[noreturn]] void Refuse(const std::string& reason) {
  throw XlsxExportError("既存のブックにシートを追加できません (" + reason + ")");
}

std::string ReadEntry(zip_t* archive, const char* name, ZipReadBudget& budget, bool required = true) {
  ZipPart part = ReadZipPart(archive, name, budget);
  switch (part.problem) {
    case ZipPartProblem::None:
      break;
    case ZipPartProblem::Missing:
      if (required) Refuse(std::string("no ") + name);
      break;
    case ZipPartProblem::TooLarge:
      Refuse(std::string(name) + " is larger than a workbook part may be");
    case ZipPartProblem::PackageTooLarge:
      Refuse("the package holds more than a workbook may (" + std::to_string(kXlsxPackageLimit >> 20) +
             " MiB of parts read)");
    case ZipPartProblem::Unreadable:
      Refuse(std::string("cannot read ") + name);
  }
  return std::move(part.bytes);
}

XmlDoc ParseXml(const std::string& text, const char* name) {
  // The parser's own error lines stay unprinted: the refusal says it in one.
  XmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), name, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
             &xmlFreeDoc);
  if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) Refuse(std::string("cannot parse ") + name);
  return doc;
}

std::string Dump(xmlDoc* doc) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
  std::string out(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size));
  xmlFree(mem);
  return out;
}

bool Named(xmlNode* node, const char* name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

xmlNode* Child(xmlNode* parent, const char* name) {
  for (xmlNode* n = parent ? parent->children : nullptr; n != nullptr; n = n->next)
    if (Named(n, name)) return n;
  return nullptr;
}

std::vector<xmlNode*> Children(xmlNode* parent, const char* name) {
  std::vector<xmlNode*> out;
  for (xmlNode* n = parent ? parent->children : nullptr; n != nullptr; n = n->next)
    if (Named(n, name)) out.push_back(n);
  return out;
}

std::string Attr(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  if (value == nullptr) return {};
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

int IntAttr(xmlNode* node, const char* name) {
  const std::string text = Attr(node, name);
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void SetAttr(xmlNode* node, const char* name, const std::string& value) {
  xmlSetProp(node, BAD_CAST name, BAD_CAST value.c_str());
}

// Appends copies of the `child` elements of `from` to `into` (creating
// `into` under `root` before `before` when missing); returns how many
// `into` held before.
int AppendCopies(xmlDoc* target, xmlNode* root, const char* listName, xmlNode* fromList, const char* child) {
  xmlNode* list = Child(root, listName);
  if (list == nullptr) Refuse(std::string("styles without ") + listName);
  const int before = static_cast<int>(Children(list, child).size());
  for (xmlNode* n : Children(fromList, child)) xmlAddChild(list, xmlDocCopyNode(n, target, 1));
  SetAttr(list, "count", std::to_string(Children(list, child).size()));
  return before;
}

struct StyleOffsets {
  int xf = 0;
};

// Adds the fonts, fills, borders and cell formats of the new sheet's styles
// to the existing styles; cell format k of the new sheet becomes k + xf.
StyleOffsets MergeStyles(xmlDoc* existing, xmlDoc* added) {
  xmlNode* root = xmlDocGetRootElement(existing);
  xmlNode* addedRoot = xmlDocGetRootElement(added);
  if (Child(addedRoot, "numFmts") != nullptr) Refuse("number formats in the new sheet");
  const int fonts = AppendCopies(existing, root, "fonts", Child(addedRoot, "fonts"), "font");
  const int fills = AppendCopies(existing, root, "fills", Child(addedRoot, "fills"), "fill");
  const int borders = AppendCopies(existing, root, "borders", Child(addedRoot, "borders"), "border");
  xmlNode* xfs = Child(root, "cellXfs");
  if (xfs == nullptr) Refuse("styles without cellXfs");
  StyleOffsets offsets;
  offsets.xf = static_cast<int>(Children(xfs, "xf").size());
  for (xmlNode* xf : Children(Child(addedRoot, "cellXfs"), "xf")) {
    xmlNode* copy = xmlDocCopyNode(xf, existing, 1);
    SetAttr(copy, "fontId", std::to_string(IntAttr(xf, "fontId") + fonts));
    SetAttr(copy, "fillId", std::to_string(IntAttr(xf, "fillId") + fills));
    SetAttr(copy, "borderId", std::to_string(IntAttr(xf, "borderId") + borders));
    SetAttr(copy, "xfId", "0");
    xmlAddChild(xfs, copy);
  }
  SetAttr(xfs, "count", std::to_string(Children(xfs, "xf").size()));
  return offsets;
}

void ShiftStyles(xmlNode* node, int offset) {
  for (xmlNode* n = node; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if ((Named(n, "c") || Named(n, "row")) && xmlHasProp(n, BAD_CAST "s"))
      SetAttr(n, "s", std::to_string(IntAttr(n, "s") + offset));
    if (Named(n, "col") && xmlHasProp(n, BAD_CAST "style"))
      SetAttr(n, "style", std::to_string(IntAttr(n, "style") + offset));
    if (Named(n, "sheetView")) xmlUnsetProp(n, BAD_CAST "tabSelected");
    ShiftStyles(n->children, offset);
  }
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return AsciiLower(a) == AsciiLower(b);
}

struct ExistingBook {
  std::string sheetName;  // the free name for the new sheet
  int sheetIndex = 0;     // its position (0-based)
};

// Reads the existing package's sheet names to choose the new sheet's name.
ExistingBook PlanSheet(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) Refuse("not an .xlsx package");
  std::string workbook;
  ZipReadBudget budget;
  try {
    workbook = ReadEntry(archive, "xl/workbook.xml", budget);
  } catch (...) {
    zip_discard(archive);
    throw;
  }
  zip_discard(archive);
  XmlDoc doc = ParseXml(workbook, "workbook.xml");
  std::vector<std::string> names;
  for (xmlNode* s : Children(Child(xmlDocGetRootElement(doc.get()), "sheets"), "sheet"))
    names.push_back(Attr(s, "name"));
  if (names.empty()) Refuse("no sheets");
  ExistingBook plan;
  plan.sheetIndex = static_cast<int>(names.size());
  for (int k = static_cast<int>(names.size()) + 1;; ++k) {
    const std::string candidate = "Sheet" + std::to_string(k);
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return SameNameIgnoringCase(n, candidate); })) {
      plan.sheetName = candidate;
      break;
    }
  }
  return plan;
}

zip_source_t* SourceOf(zip_t* archive, std::string& keep) {
  return zip_source_buffer(archive, keep.data(), keep.size(), 0);
}

// Splices the only sheet of `addedPath` into the workbook at `path`.
void SpliceSheet(const std::string& path, const std::string& addedPath, const ExistingBook& plan) {
  int error = 0;
  zip_t* added = zip_open(addedPath.c_str(), ZIP_RDONLY, &error);
  if (added == nullptr) Refuse("the new sheet cannot be read");
  std::string addedSheet;
  std::string addedStyles;
  try {
    // The new sheet is ours, as large as the table: read without limits.
    ZipReadBudget unlimited{~std::uint64_t{0}};
    addedSheet = ReadEntry(added, "xl/worksheets/sheet1.xml", unlimited);
    addedStyles = ReadEntry(added, "xl/styles.xml", unlimited);
    if (!ReadEntry(added, "xl/sharedStrings.xml", unlimited, false).empty())
      Refuse("shared strings in the new sheet");
  } catch (...) {
    zip_discard(added);
    throw;
  }
  zip_discard(added);

  zip_t* book = zip_open(path.c_str(), 0, &error);
  if (book == nullptr) Refuse("not an .xlsx package");
  try {
    ZipReadBudget budget;
    XmlDoc workbook = ParseXml(ReadEntry(book, "xl/workbook.xml", budget), "workbook.xml");
    XmlDoc rels = ParseXml(ReadEntry(book, "xl/_rels/workbook.xml.rels", budget), "workbook.xml.rels");
    XmlDoc types = ParseXml(ReadEntry(book, "[Content_Types].xml", budget), "[Content_Types].xml");
    XmlDoc styles = ParseXml(ReadEntry(book, "xl/styles.xml", budget), "styles.xml");
    XmlDoc newStyles = ParseXml(addedStyles, "styles.xml");
    XmlDoc sheet = ParseXml(addedSheet, "sheet1.xml");

    // A free part name and relationship id.
    int part = 1;
    while (zip_name_locate(book, ("xl/worksheets/sheet" + std::to_string(part) + ".xml").c_str(), 0) >= 0)
      ++part;
    const std::string partName = "xl/worksheets/sheet" + std::to_string(part) + ".xml";
    std::set<std::string> ids;
    xmlNode* relsRoot = xmlDocGetRootElement(rels.get());
    for (xmlNode* r : Children(relsRoot, "Relationship")) ids.insert(Attr(r, "Id"));
    int idNumber = static_cast<int>(ids.size()) + 1;
    while (ids.count("rId" + std::to_string(idNumber)) > 0) ++idNumber;
    const std::string relId = "rId" + std::to_string(idNumber);

    xmlNode* rel = xmlNewChild(relsRoot, relsRoot->ns, BAD_CAST "Relationship", nullptr);
    SetAttr(rel, "Id", relId);
    SetAttr(rel, "Type", kWorksheetType);
    SetAttr(rel, "Target", "worksheets/sheet" + std::to_string(part) + ".xml");

    xmlNode* typesRoot = xmlDocGetRootElement(types.get());
    xmlNode* over = xmlNewChild(typesRoot, typesRoot->ns, BAD_CAST "Override", nullptr);
    SetAttr(over, "PartName", "/" + partName);
    SetAttr(over, "ContentType", kWorksheetContent);

    xmlNode* wbRoot = xmlDocGetRootElement(workbook.get());
    if (wbRoot->ns == nullptr || xmlStrcmp(wbRoot->ns->href, BAD_CAST kMainNs) != 0)
      Refuse("unknown workbook");
    xmlNode* sheets = Child(wbRoot, "sheets");
    int sheetId = 0;
    for (xmlNode* s : Children(sheets, "sheet")) sheetId = std::max(sheetId, IntAttr(s, "sheetId"));
    xmlNode* entry = xmlNewChild(sheets, sheets->ns, BAD_CAST "sheet", nullptr);
    SetAttr(entry, "name", plan.sheetName);
    SetAttr(entry, "sheetId", std::to_string(sheetId + 1));
    xmlNs* r = xmlSearchNsByHref(workbook.get(), wbRoot, BAD_CAST kRelNs);
    if (r == nullptr) r = xmlNewNs(wbRoot, BAD_CAST kRelNs, BAD_CAST "r");
    xmlNewNsProp(entry, r, BAD_CAST "id", BAD_CAST relId.c_str());

    // The filter range as a defined name of the new sheet, as spreadsheet
    // programs keep it.
    if (xmlNode* filter = Child(xmlDocGetRootElement(sheet.get()), "autoFilter")) {
      std::string ref = Attr(filter, "ref");
      std::string absolute;
      bool inColumn = true;
      absolute += '$';
      for (char ch : ref) {
        if (ch == ':') {
          absolute += ":$";
          inColumn = true;
          continue;
        }
        if (inColumn && ch >= '0' && ch <= '9') {
          absolute += '$';
          inColumn = false;
        }
        absolute += ch;
      }
      xmlNode* names = Child(wbRoot, "definedNames");
      if (names == nullptr) {
        names = xmlNewNode(wbRoot->ns, BAD_CAST "definedNames");
        xmlAddNextSibling(sheets, names);
      }
      xmlNode* name = xmlNewTextChild(names, names->ns, BAD_CAST "definedName",
                                      BAD_CAST("'" + plan.sheetName + "'!" + absolute).c_str());
      SetAttr(name, "name", "_xlnm._FilterDatabase");
      SetAttr(name, "localSheetId", std::to_string(plan.sheetIndex));
      SetAttr(name, "hidden", "1");
    }

    const StyleOffsets offsets = MergeStyles(styles.get(), newStyles.get());
    ShiftStyles(xmlDocGetRootElement(sheet.get()), offsets.xf);

    std::string workbookText = Dump(workbook.get());
    std::string relsText = Dump(rels.get());
    std::string typesText = Dump(types.get());
    std::string stylesText = Dump(styles.get());
    std::string sheetText = Dump(sheet.get());
    const struct {
      const char* name;
      std::string* text;
    } parts[] = {{"xl/workbook.xml", &workbookText},
                 {"xl/_rels/workbook.xml.rels", &relsText},
                 {"[Content_Types].xml", &typesText},
                 {"xl/styles.xml", &stylesText}};
    for (const auto& p : parts) {
      const zip_int64_t index = zip_name_locate(book, p.name, 0);
      zip_source_t* source = SourceOf(book, *p.text);
      if (source == nullptr || zip_file_replace(book, static_cast<zip_uint64_t>(index), source, 0) != 0) {
        if (source != nullptr) zip_source_free(source);
        Refuse(std::string("cannot replace ") + p.name);
      }
    }
    zip_source_t* source = SourceOf(book, sheetText);
    if (source == nullptr || zip_file_add(book, partName.c_str(), source, 0) < 0) {
      if (source != nullptr) zip_source_free(source);
      Refuse("cannot add the sheet");
    }
    // libzip writes a temporary file and renames it over the workbook only
    // when everything has been written.
    if (zip_close(book) != 0) {
      // The archive stays open and unchanged; the handler below discards it.
      const std::string reason = zip_strerror(book);
      throw XlsxExportError("cannot save " + path + ": " + reason);
    }
  } catch (...) {
    // Every throw above leaves `book` open (a successful zip_close frees
    // it and nothing throws after it): discard it, the workbook unchanged.
    zip_discard(book);
    throw;
  }
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != end[i]) return false;
  }
  return true;
}

// Places the new workbook `temp` as `target` only where no file is: false
// when one is there (it is left as it is).
bool PlaceWhereNoneIs(const fs::path& temp, const fs::path& target, const std::string& shownName) {
  if (::link(temp.c_str(), target.c_str()) == 0) return true;  // the temporary name is removed on the way out
  if (errno == EEXIST) return false;
  // A file system without hard links: a rename that never replaces.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  throw XlsxExportError("cannot save " + shownName + ": " + std::strerror(errno));
}

}  // namespace

std::string XlsxFileName(const std::string& chosen) {
  const std::string upper = AsciiUpper(chosen);
  if (upper.find(".XLS") == std::string::npos) return chosen + ".xlsx";
  if (upper.ends_with(".XLS")) return chosen + "x";
  return chosen;
}

bool IsExactXlsxNumber(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 17) return false;
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return false;
  std::size_t significant = 0;
  bool leading = true;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const char ch = digits[i];
    if (i == point) continue;
    if (ch < '0' || ch > '9') return false;
    if (ch != '0') leading = false;
    if (!leading) ++significant;
  }
  if (point != std::string_view::npos) {
    const std::string_view fraction = digits.substr(point + 1);
    if (fraction.empty() || fraction.back() == '0') return false;
  }
  if (significant > 15) return false;
  if (text == "-0" || (text.front() == '-' && significant == 0)) return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  char buffer[64];
  const auto [w, ec2] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return ec2 == std::errc() && std::string_view(buffer, static_cast<std::size_t>(w - buffer)) == text;
}

bool FileInUse(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  // An office suite that has the file open leaves its lock file beside it.
  const fs::path file(path);
  if (fs::exists(file.parent_path() / (".~lock." + file.filename().string() + "#"), ec)) return true;
  // A read-only file is not in use (it is told as read-only); another
  // addition of this program holds only the lock it waits for.
  if (IsReadOnlyFile(path)) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return true;
  ::close(fd);
  return false;
}

XlsxExportResult ExportTableToXlsx(const grid::TableDocument& doc, const std::string& chosen,
                                   grid::CommandContext& ctx, XlsxExistingWorkbook existing) {
  XlsxExportResult result;
  result.file = XlsxFileName(chosen);
  // A workbook under the name: a sheet is added to it only when asked for.
  const auto mayAddSheetTo = [&](const std::string& name) {
    if (existing == XlsxExistingWorkbook::Refuse) {
      result.outcome = XlsxExportResult::Outcome::Exists;
      return false;
    }
    if (ctx.message(MessageKind::Confirmation, "｢" + name + "｣" + " にページを追加します",
                    MessageButtons::YesAbort) != MessageAnswer::Yes) {
      result.outcome = XlsxExportResult::Outcome::Declined;
      return false;
    }
    return true;
  };
  const grid::Grid& g = doc.grid();
  if (g.colCount() <= 1 || g.rowCount() <= 1) return result;
  if (FileInUse(chosen)) {
    ctx.message(MessageKind::Error, kFileInUse, MessageButtons::Cancel);
    result.outcome = XlsxExportResult::Outcome::InUse;
    return result;
  }
  std::error_code ec;
  if (IsReadOnlyFile(chosen)) {
    ctx.message(MessageKind::Error, std::string(kFileReadOnly) + chosen, MessageButtons::Cancel);
    result.outcome = XlsxExportResult::Outcome::ReadOnly;
    return result;
  }
  // The question goes by the name as chosen, a refusal by the name written.
  const bool workbookThere = fs::exists(result.file, ec);
  const bool refuse = existing == XlsxExistingWorkbook::Refuse;
  if (fs::exists(refuse ? result.file : chosen, ec) && !mayAddSheetTo(chosen)) return result;
  ctx.startProgress(kProgressSteps);
  ctx.showFileStatus(chosen + "を起動中");
  ctx.showStopCommand(true);
  struct Finish {
    grid::CommandContext& ctx;
    ~Finish() {
      ctx.showStopCommand(false);
      ctx.finishProgress();
      ctx.showFileStatus({});
    }
  } finish{ctx};
  ctx.stepProgress();
  // The cells as they are now: columns are shared until changed, and the
  // window may change the grid while the export lets input run.
  const grid::GridSnapshot cells = doc.grid().snapshot();
  // Through a link the workbook it points to is written; the link stays.
  fs::path target;
  try {
    target = FollowLinks(result.file);
  } catch (const FileReplaceError& e) {
    throw XlsxExportError(e.what());
  }
  const fs::path temp = TemporaryBeside(target);
  RemoveOnExit cleanup{temp};
  if (!fs::exists(target, ec)) {
    result.sheetName = "Sheet1";
    const XlsxPackageParts parts{result.sheetName,
                                 {cells.rowCount() - 1, cells.colCount() - 1},
                                 EndsWithIgnoringCase(result.file, ".xlsm")};
    if (!WriteWorkbook(cells, doc.titleRow(), temp.string(), parts, ctx, result.file)) {
      result.outcome = XlsxExportResult::Outcome::Stopped;
      return result;
    }
    // Placed only where no workbook has appeared meanwhile (another
    // export's): that one is never replaced, and a sheet is added to it
    // only as to a workbook that was there first.
    if (PlaceWhereNoneIs(temp, target, result.file)) {
      result.outcome = XlsxExportResult::Outcome::Written;
      return result;
    }
    fs::remove(temp, ec);
    if (!mayAddSheetTo(result.file)) return result;
  } else if (!workbookThere && !mayAddSheetTo(result.file)) {
    return result;  // it appeared after the first look
  }
  // The lock is held from the first read to the final rename, so two
  // additions at once each add their sheet.
  const WorkbookLock lock(target);
  if (lock.state() == WorkbookLock::State::ReadOnly) {
    ctx.message(MessageKind::Error, std::string(kFileReadOnly) + result.file, MessageButtons::Cancel);
    result.outcome = XlsxExportResult::Outcome::ReadOnly;
    return result;
  }
  if (lock.state() != WorkbookLock::State::Locked || FileInUse(target.string())) {
    ctx.message(MessageKind::Error, kFileInUse, MessageButtons::Cancel);
    result.outcome = XlsxExportResult::Outcome::InUse;
    return result;
  }
  const ExistingBook plan = PlanSheet(target.string());
  const XlsxPackageParts parts{plan.sheetName, {cells.rowCount() - 1, cells.colCount() - 1}, false};
  if (!WriteWorkbook(cells, doc.titleRow(), temp.string(), parts, ctx, result.file)) {
    result.outcome = XlsxExportResult::Outcome::Stopped;
    return result;
  }
  SpliceSheet(target.string(), temp.string(), plan);
  result.sheetName = plan.sheetName;
  result.appended = true;
  result.outcome = XlsxExportResult::Outcome::Written;
  return result;
}

}  // namespace velmora::tools
