#include "grid/import.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "common/ascii_case.h"
#include "grid/clipboard_text.h"
#include "grid/command_context.h"
#include "grid/designations.h"
#include "grid/gpx.h"
#include "grid/table_parser.h"
#include "grid/text_file.h"

namespace velmora::grid {
namespace fs = std::filesystem;

namespace {

void WriteWholeFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("ファイルに書き込めません: " + path.string());
}

}  // namespace

std::string RowLimitWarning(int limit) {
  const std::string n = std::to_string(limit);
  return "読み込んだ行数が" + n + "件を超えています！！\r\n" +
         "Ｗｅｂサービスの利用制限に達しないよう、１回の処理数は" + n + "件以下としてください。\r\n\r\n" +
         "それでも、他の利用者も含めたむ利用件数が多い場合には、スピードの低下やサービスの停止を受ける場合が"
         "あります。\r\n\r\n" +
         "(インターネットを介さないサービスの利用は可能です)";
}

void ApplyParsedTable(TableDocument& doc, ParsedTable&& table, const std::string& label) {
  Grid& grid = doc.grid();
  {
    Grid::Batch batch(grid);
    doc.setDesignations({});
    doc.setSourceLabel(label, true);
    const int records = table.rowCount - 1;
    grid.adoptColumns(std::move(table.columns), std::max(1, table.rowCount));
    doc.setTitleRow(false);
    doc.writeColumnLetters();
    if (records >= 2) GuessDesignations(doc);
    doc.setEncodingName(table.encodingName);
    doc.setLoaded(true);
  }
  doc.notifyTableLoaded();
}

TableImporter::TableImporter(TableDocument& doc, const Folders& folders, CommandContext& ctx,
                             ImportHooks hooks)
    : doc_(doc), folders_(folders), ctx_(ctx), hooks_(std::move(hooks)) {}

ImportOutcome TableImporter::fail(ImportRoute route, std::string error) {
  ImportOutcome outcome;
  outcome.route = route;
  outcome.error = std::move(error);
  ctx_.message(MessageKind::Warning, outcome.error, MessageButtons::Ok);
  return outcome;
}

ImportOutcome TableImporter::parseInto(const fs::path& path, const std::string& label, ImportRoute route) {
  ParsedTable table;
  try {
    table = ParseTableFile(path);
  } catch (const std::exception& e) {
    return fail(route, std::string("ファイルを読み込めません: ") + path.string() + "\r\n" + e.what());
  }
  if (table.codePage == 0 && fs::file_size(path) > 0)
    return fail(route, "テキストファイルとして読み込めません: " + path.string());
  ApplyParsedTable(doc_, std::move(table), label.empty() ? path.string() : label);
  ImportOutcome outcome;
  outcome.route = route;
  outcome.loaded = true;
  return outcome;
}

ImportOutcome TableImporter::parseTableFile(const fs::path& path, const std::string& label) {
  return parseInto(path, label, ImportRoute::Table);
}

void TableImporter::applyRowLimit(ImportOutcome& outcome) {
  outcome.rowLimitExceeded = doc_.grid().rowCount() > row_limit_;
  web_services_enabled_ = !outcome.rowLimitExceeded;
  if (outcome.rowLimitExceeded)
    ctx_.message(MessageKind::Warning, RowLimitWarning(row_limit_), MessageButtons::Abort);
}

ImportOutcome TableImporter::openTableFile(const fs::path& path, bool recordAsRecent) {
  return route(path, {recordAsRecent, true});
}

ImportOutcome TableImporter::openDroppedFile(const fs::path& path) { return route(path, {false, false}); }

ImportOutcome TableImporter::route(const fs::path& path, RouteOptions options) {
  const bool recordAsRecent = options.recordAsRecent;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    if (!hooks_.openPhotoFolder)
      return fail(ImportRoute::PhotoFolder, "フォルダーは開けません: " + path.string());
    hooks_.openPhotoFolder(path);
    ImportOutcome outcome;
    outcome.route = ImportRoute::PhotoFolder;
    outcome.loaded = true;
    return outcome;
  }
  if (!fs::exists(path, ec)) return fail(ImportRoute::Failed, "ファイルが見つかりません: " + path.string());

  if (LooksBinary(path)) {
    ImportOutcome outcome;
    outcome.route = ImportRoute::Binary;
    try {
      const ShellOpenResult opened = hooks_.shellOpen(path.string());
      if (!opened.started) ctx_.message(MessageKind::Warning, opened.refusal, MessageButtons::Ok);
      if (recordAsRecent && hooks_.recordRecentFile) hooks_.recordRecentFile(path);
    } catch (const std::exception&) {
      // Handing the file over is best effort; the table stays as it was.
    }
    return outcome;
  }

  ImportOutcome outcome;
  const std::string ext = LowerExtension(path);
  if (ext == ".gpx") {
    fs::path csv;
    try {
      csv = folders_.userFilePath("TempGpx.csv");
      ctx_.showNotice("Gpxを解析中！！");
      ConvertGpxFile(path.string(), csv.string());
      ctx_.closeNotice();
    } catch (const std::exception& e) {
      ctx_.closeNotice();
      return fail(ImportRoute::Gpx,
                  std::string("GPXファイルを変換できません: ") + path.string() + "\r\n" + e.what());
    }
    outcome = parseInto(csv, path.string(), ImportRoute::Gpx);
  } else if (ext == ".csv") {
    outcome = parseInto(path, {}, ImportRoute::Table);
  } else {
    // Any other text file: tab-separated when it has tabs and no commas.
    TextFileContent content;
    try {
      content = ReadTextFile(path);
    } catch (const std::exception& e) {
      return fail(ImportRoute::Table,
                  std::string("ファイルを読み込めません: ") + path.string() + "\r\n" + e.what());
    }
    if (content.codePage == 0 && !content.text.empty())
      return fail(ImportRoute::Table, "テキストファイルとして読み込めません: " + path.string());
    const bool tabSeparated =
        content.text.find('\t') != std::string::npos && content.text.find(',') == std::string::npos;
    ParsedTable table = ParseTableText(tabSeparated ? ClipboardTextToCsv(content.text) : content.text);
    table.codePage = content.codePage;
    table.encodingName = content.encodingName;
    ApplyParsedTable(doc_, std::move(table), path.string());
    outcome.route = ImportRoute::Table;
    outcome.loaded = true;
  }
  if (!outcome.loaded) return outcome;
  if (options.checkRowLimit) applyRowLimit(outcome);
  if (recordAsRecent && hooks_.recordRecentFile && path.string().find("DemoData") == std::string::npos)
    hooks_.recordRecentFile(path);
  return outcome;
}

ImportOutcome TableImporter::pasteText(std::string_view clipboardText) {
  fs::path file;
  try {
    file = folders_.userFilePath("tempClipboard.txt");
    WriteWholeFile(file, ClipboardTextToCsv(clipboardText));
  } catch (const std::exception& e) {
    return fail(ImportRoute::Table, std::string("クリップボードの内容を保存できません: ") + e.what());
  }
  return parseInto(file, "クリップボードから", ImportRoute::Table);
}

}  // namespace velmora::grid
