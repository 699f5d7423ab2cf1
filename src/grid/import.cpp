#include "grid/import.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "common/ascii_case.h"
#include "common/temp_file.h"
#include "grid/clipboard_text.h"
#include "grid/command_context.h"
#include "grid/designations.h"
#include "grid/encoding.h"
#include "grid/gpx.h"
#include "grid/table_parser.h"
#include "grid/text_file.h"

namespace velmora::grid {
namespace fs = std::filesystem;

namespace {

std::string NotTextMessage(const fs::path& path) {
  return "テキストファイルとして読み込めません: " + path.string();
}

// Whether the bytes start with a UTF-16 byte-order mark.
bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// Whether the bytes are UTF-16 with a byte-order mark whose text holds a tab
// outside double quotes. The tab save writes exactly such files, whatever
// name the user gave them; the comma save never does, as it quotes every
// cell holding a tab. The code units are looked at directly: a tab or a
// double quote is never part of another character in UTF-16.
bool IsUtf16TabSeparated(std::string_view bytes) {
  if (!StartsWithUtf16Mark(bytes)) return false;
  const bool little = bytes.starts_with("\xFF\xFE");
  bool quoted = false;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    const auto high = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    if (high != 0) continue;
    if (low == '"')
      quoted = !quoted;
    else if (low == '\t' && !quoted)
      return true;
  }
  return false;
}

// A table file's bytes: split at commas, except a UTF-16 file that is
// tab-separated (above), which is split at its tabs as a pasted block is.
ParsedTable ParseTableFileBytes(std::string_view bytes) {
  if (!IsUtf16TabSeparated(bytes)) return ParseTableBytes(bytes);
  const TextFileContent content = DecodeTextBytes(bytes);
  ParsedTable table = ParseTableText(ClipboardTextToCsv(content.text));
  table.codePage = content.codePage;
  table.encodingName = content.encodingName;
  return table;
}

// Whether the file starts with a UTF-16 byte-order mark.
bool FileStartsWithUtf16Mark(const fs::path& path) {
  const std::unique_ptr<ByteSource> source = OpenFileBytes(path.string());
  char head[2] = {};
  std::size_t got = 0;
  while (got < 2) {
    const std::size_t n = source->read(head + got, 2 - got);
    if (n == 0) break;
    got += n;
  }
  return StartsWithUtf16Mark(std::string_view(head, got));
}

// A table file: streamed into the table without holding it whole, except a
// UTF-16 file, which may be the program's own tab save under any name and is
// read whole to tell (above). `size` receives the bytes read.
ParsedTable ParseCsvFile(const fs::path& path, std::uint64_t& size) {
  if (FileStartsWithUtf16Mark(path)) {
    const std::string bytes = ReadFileBytes(path.string());
    size = bytes.size();
    return ParseTableFileBytes(bytes);
  }
  return ParseTableFile(path.string(), OpenFileBytes, &size);
}

}  // namespace

std::string UnbalancedQuoteMessage(std::size_t line) {
  return std::to_string(line) + "行目で始まる引用符(\")が閉じていません。\r\n" +
         "その引用符を文字として、行ごとに読み込みました。";
}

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

ImportOutcome TableImporter::loadParsed(ParsedTable&& table, const fs::path& path, std::uint64_t bytes,
                                        const std::string& label, ImportRoute route) {
  if (table.codePage == 0 && bytes > 0) return fail(route, NotTextMessage(path));
  const std::size_t unbalanced = table.unbalancedQuoteLine;
  ApplyParsedTable(doc_, std::move(table), label.empty() ? path.string() : label);
  if (unbalanced != 0)
    ctx_.message(MessageKind::Warning, UnbalancedQuoteMessage(unbalanced), MessageButtons::Ok);
  ImportOutcome outcome;
  outcome.route = route;
  outcome.loaded = true;
  return outcome;
}

ImportOutcome TableImporter::parseInto(const fs::path& path, const std::string& label, ImportRoute route) {
  std::uint64_t size = 0;
  ParsedTable table;
  try {
    table = ParseCsvFile(path, size);
  } catch (const std::exception& e) {
    return fail(route, std::string("ファイルを読み込めません: ") + path.string() + "\r\n" + e.what());
  }
  return loadParsed(std::move(table), path, size, label, route);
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

  const std::string ext = LowerExtension(path);
  if (ext == ".csv") {
    // Never handed to another program, so the file is streamed straight into
    // the table and never held whole (a large table needs the memory for its
    // columns). Only a regular file is read.
    ParsedTable table;
    std::uint64_t size = 0;
    try {
      table = ParseCsvFile(path, size);
    } catch (const TextFileError& e) {
      return fail(ImportRoute::Failed,
                  std::string("ファイルを読み込めません: ") + path.string() + "\r\n" + e.what());
    } catch (const std::exception& e) {
      return fail(ImportRoute::Table,
                  std::string("ファイルを読み込めません: ") + path.string() + "\r\n" + e.what());
    }
    return finishRoute(loadParsed(std::move(table), path, size, {}, ImportRoute::Table), path, options);
  }

  // One read serves the binary test, the detection and the decoding. Only a
  // regular file is read (a FIFO or device is refused, not waited on).
  std::string bytes;
  try {
    bytes = ReadFileBytes(path.string());
  } catch (const std::exception& e) {
    return fail(ImportRoute::Failed,
                std::string("ファイルを読み込めません: ") + path.string() + "\r\n" + e.what());
  }

  if (LooksBinaryBytes(ext, bytes)) {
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
  if (ext == ".gpx") {
    outcome = convertGpx(path, bytes);
  } else {
    // Any other text file: tab-separated when it has tabs and no commas, and
    // always when it is UTF-16 (a spreadsheet's "Unicode text").
    const TextFileContent content = DecodeTextBytes(bytes);
    if (content.codePage == 0 && !bytes.empty()) return fail(ImportRoute::Table, NotTextMessage(path));
    const bool utf16 = content.codePage == codepage::kUtf16Le || content.codePage == codepage::kUtf16Be;
    const bool hasTabs = content.text.find('\t') != std::string::npos;
    const bool tabSeparated = hasTabs && (utf16 || content.text.find(',') == std::string::npos);
    ParsedTable table = ParseTableText(tabSeparated ? ClipboardTextToCsv(content.text) : content.text);
    table.codePage = content.codePage;
    table.encodingName = content.encodingName;
    outcome = loadParsed(std::move(table), path, bytes.size(), {}, ImportRoute::Table);
  }
  return finishRoute(std::move(outcome), path, options);
}

ImportOutcome TableImporter::finishRoute(ImportOutcome outcome, const fs::path& path, RouteOptions options) {
  if (!outcome.loaded) return outcome;
  if (options.checkRowLimit) applyRowLimit(outcome);
  if (options.recordAsRecent && hooks_.recordRecentFile &&
      path.string().find("DemoData") == std::string::npos)
    hooks_.recordRecentFile(path);
  return outcome;
}

ImportOutcome TableImporter::convertGpx(const fs::path& path, std::string_view bytes) {
  // The converted track goes through a file of its own, as every table does.
  ctx_.showNotice("Gpxを解析中！！");
  ctx_.showLoadStatus(path.string() + "をCSVに変換中...");
  ctx_.startProgress(1);
  GpxConversion converted;
  std::unique_ptr<ExclusiveTempFile> csv;
  try {
    converted = ConvertGpx(bytes);
    csv = std::make_unique<ExclusiveTempFile>(folders_.userFilePath("Temp/"), kGpxTempPrefix, ".csv",
                                              converted.csv);
  } catch (const std::exception& e) {
    ctx_.closeNotice();
    ctx_.finishProgress();
    return fail(ImportRoute::Gpx,
                std::string("GPXファイルを変換できません: ") + path.string() + "\r\n" + e.what());
  }
  ctx_.closeNotice();
  ctx_.finishProgress();
  ImportOutcome outcome = parseInto(csv->path(), path.string(), ImportRoute::Gpx);
  if (outcome.loaded && converted.points == 0)
    ctx_.message(MessageKind::Warning, "トラックポイントがありません: " + path.string(), MessageButtons::Ok);
  return outcome;
}

ImportOutcome TableImporter::pasteText(std::string_view clipboardText) {
  std::unique_ptr<ExclusiveTempFile> file;
  try {
    file = std::make_unique<ExclusiveTempFile>(folders_.userFilePath("Temp/"), kClipboardTempPrefix, ".txt",
                                               ClipboardTextToCsv(clipboardText));
  } catch (const std::exception& e) {
    return fail(ImportRoute::Table, std::string("クリップボードの内容を保存できません: ") + e.what());
  }
  return parseInto(file->path(), "クリップボードから", ImportRoute::Table);
}

}  // namespace velmora::grid
