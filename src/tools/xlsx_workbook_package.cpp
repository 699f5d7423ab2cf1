/*
 * Packs the streamed sheet file and five generated XML parts into a new .xlsx archive with libzip.
 * The fixed parts describe one sheet, sheet1.xml, reached through rId1, with the styles part
 * through rId2. Workbook adds the sheet name and a hidden _FilterDatabase name over parts.filter.
 * Styles builds 17 borders and 17 cell formats: index 0 is the default, and 1 + EdgeKey covers
 * each edge combination, the index XlsxEdgeFormat hands to the sheet writer. WriteXlsxPackage
 * closes the sheet FILE itself when it fails before a file source exists; otherwise the file goes
 * to libzip's source, and the archive is written only in zip_close, which the stop flag can
 * cancel.
 */
#include "tools/xlsx_workbook_package.h"

#include <zip.h>

#include <string_view>

#include "tools/xlsx_export.h"
#include "tools/xlsx_sheet_part.h"

namespace velmora::tools {
namespace {

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The fastest deflate level, for the one large part.
constexpr int kSheetDeflateLevel = 1;

std::string ContentTypes(bool macroEnabled) {
  std::string xml(kXmlDeclaration);
  xml +=
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"";
  // Only the workbook part's type depends on macroEnabled; every other part is the same either
  // way.
  xml += macroEnabled ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml"
                      : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  xml +=
      "\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
  return xml;
}

std::string PackageRelationships() {
  std::string xml(kXmlDeclaration);
  xml +=
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>";
  return xml;
}

std::string WorkbookRelationships() {
  std::string xml(kXmlDeclaration);
  xml +=
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/></Relationships>";
  return xml;
}

// Also escapes '"', as the sheet name is placed inside an attribute.
std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// The sheet name as a formula names it: bare when it is letters, digits and
// "_" not led by a digit, else quoted (a quote doubled).
std::string SheetInFormula(std::string_view name) {
  // E.g. "Sheet_1" stays bare, "1st" becomes "'1st'" and "a'b" becomes "'a''b'".
  bool bare = !name.empty() && !(name.front() >= '0' && name.front() <= '9');
  for (const char c : name)
    bare = bare && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  if (bare) return std::string(name);
  std::string quoted = "'";
  for (const char c : name) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string Workbook(const XlsxPackageParts& parts) {
  std::string xml(kXmlDeclaration);
  xml +=
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
      "<workbookPr/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
      "windowHeight=\"9660\"/></bookViews><sheets><sheet name=\"";
  xml += XmlEscaped(parts.sheetName);
  xml +=
      "\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
      "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">";
  // E.g. sheet "Data" with a filter of 5 rows and 3 columns gives "Data!$A$1:$C$5".
  xml += XmlEscaped(SheetInFormula(parts.sheetName) + "!" + XlsxRangeReference(parts.filter, true));
  xml += "</definedName></definedNames><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
  return xml;
}

constexpr int kEdgeCombinations = 16;

int EdgeKey(bool top, bool bottom, bool left, bool right) {
  // Top 1, bottom 2, left 4, right 8; e.g. the top-left cell is 1 | 4 = 5.
  return (top ? 1 : 0) | (bottom ? 2 : 0) | (left ? 4 : 0) | (right ? 8 : 0);
}

std::string Styles() {
  std::string xml(kXmlDeclaration);
  xml +=
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font><font><sz "
      "val=\"";
  xml += std::to_string(static_cast<int>(kXlsxFontSize));
  xml += "\"/><name val=\"";
  xml += XmlEscaped(kXlsxFontName);
  xml +=
      "\"/><family val=\"2\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"";
  // Border 0 is empty; border key + 1 has a thin side wherever key has that bit set, and a
  // hairline elsewhere.
  xml += std::to_string(kEdgeCombinations + 1);
  xml += "\"><border><left/><right/><top/><bottom/><diagonal/></border>";
  const auto side = [](const char* name, bool thin) {
    return std::string("<") + name + " style=\"" + (thin ? "thin" : "hair") + "\"><color auto=\"1\"/></" +
           name + ">";
  };
  for (int key = 0; key < kEdgeCombinations; ++key)
    xml += "<border>" + side("left", key & 4) + side("right", key & 8) + side("top", key & 1) +
           side("bottom", key & 2) + "<diagonal/></border>";
  xml +=
      "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs><cellXfs count=\"";
  xml += std::to_string(kEdgeCombinations + 1);
  xml += "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  // Cell format key + 1 uses border key + 1, so XlsxEdgeFormat's 1 + key picks the matching
  // borders.
  for (int key = 0; key < kEdgeCombinations; ++key)
    xml += "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"" + std::to_string(key + 1) +
           "\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment "
           "shrinkToFit=\"1\"/></xf>";
  xml +=
      "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
      "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
  return xml;
}

// A nonzero return makes libzip abort the write in progress.
int Cancelled(zip_t*, void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

}  // namespace

int XlsxEdgeFormat(bool top, bool bottom, bool left, bool right) {
  return 1 + EdgeKey(top, bottom, left, right);
}

std::string XlsxRangeReference(const XlsxSheetRange& range, bool absolute) {
  const std::string mark = absolute ? "$" : "";
  const auto cell = [&](int row, int col) {
    return mark + XlsxColumnName(col - 1) + mark + std::to_string(row);
  };
  // E.g. {1, 1} gives "A1", and {5, 3} gives "A1:C5".
  if (range.rows <= 1 && range.cols <= 1) return cell(1, 1);
  return cell(1, 1) + ":" + cell(range.rows, range.cols);
}

bool WriteXlsxPackage(const std::string& path, const XlsxPackageParts& parts, std::FILE* sheet,
                      const std::atomic<bool>& stop) {
  // The texts must live until the archive is closed.
  const struct {
    const char* name;
    std::string text;
  } small[] = {{"[Content_Types].xml", ContentTypes(parts.macroEnabled)},
               {"_rels/.rels", PackageRelationships()},
               {"xl/workbook.xml", Workbook(parts)},
               {"xl/_rels/workbook.xml.rels", WorkbookRelationships()},
               {"xl/styles.xml", Styles()}};
  int error = 0;
  // ZIP_EXCL makes this fail when the path exists, so no existing file is ever overwritten here.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (archive == nullptr) {
    std::fclose(sheet);
    throw XlsxExportError("cannot create " + path);
  }
  // zip_discard writes nothing, so a failure before zip_close leaves no package at `path`.
  const auto fail = [&](const std::string& what) {
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    throw XlsxExportError("cannot save " + path + ": " + what + ": " + reason);
  };
  // libzip reads a file source from where the file stands.
  std::rewind(sheet);
  zip_source_t* sheetSource = zip_source_filep(archive, sheet, 0, -1);
  if (sheetSource == nullptr) {
    std::fclose(sheet);
    fail("the sheet");
  }
  for (const auto& part : small) {
    zip_source_t* source = zip_source_buffer(archive, part.text.data(), part.text.size(), 0);
    if (source == nullptr || zip_file_add(archive, part.name, source, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add owns a source only once it succeeds, so an unadded source is freed here.
      if (source != nullptr) zip_source_free(source);
      // The sheet source is not added yet, so it must be freed here as well.
      zip_source_free(sheetSource);
      fail(part.name);
    }
  }
  const zip_int64_t index = zip_file_add(archive, "xl/worksheets/sheet1.xml", sheetSource, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(sheetSource);
    fail("the sheet");
  }
  // Set after the add, since compression is chosen by the entry's index.
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                               kSheetDeflateLevel) != 0)
    fail("the sheet's compression");
  // Registered last, so only the writing inside zip_close polls `stop`.
  zip_register_cancel_callback_with_state(archive, &Cancelled, nullptr,
                                          const_cast<std::atomic<bool>*>(&stop));
  if (zip_close(archive) != 0) {
    // A stop returns false instead of throwing, so the caller can tell a stop from a failure; the
    // archive still has to be discarded.
    if (stop.load()) {
      zip_discard(archive);
      return false;
    }
    // Any other close failure throws with libzip's reason.
    fail("the package");
  }
  return true;
}

}  // namespace velmora::tools
