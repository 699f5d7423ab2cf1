#pragma once
// The front door for tables: routes a path to the right importer (table
// file, GPX track, photo folder, a binary file for the desktop), parses, and
// puts the result into the document. Also the clipboard paste and the row
// limit that protects the web services.
//
// A load is decided and parsed before the current table is touched: a file
// that cannot be read leaves the previous table in place and says why.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/folders.h"
#include "common/shell_open.h"
#include "grid/document.h"

namespace velmora::grid {

class CommandContext;
struct ParsedTable;

/// What the importer needs from outside, as seams.
struct ImportHooks {
  /// Photo EXIF extraction of a folder; fills the document itself. Until it
  /// exists, a folder is refused with a message.
  std::function<void(const std::filesystem::path& folder)> openPhotoFolder;
  /// Hands a binary file to the desktop.
  std::function<ShellOpenResult(const std::string& target)> shellOpen = [](const std::string& t) {
    return ShellOpen(t);
  };
  /// Records a path in the recent-files list.
  std::function<void(const std::filesystem::path& path)> recordRecentFile;
};

enum class ImportRoute { Table, Gpx, PhotoFolder, Binary, Failed };

struct ImportOutcome {
  ImportRoute route = ImportRoute::Failed;
  bool loaded = false;            ///< the document now holds the file's table
  bool rowLimitExceeded = false;  ///< the row-limit warning was shown
  std::string error;              ///< why nothing was loaded (shown to the user)
};

/// The row limit: 20000 rows (row 0 included) unless raised to 50000 for the
/// rest of the run.
inline constexpr int kRowLimit = 20000;
inline constexpr int kRaisedRowLimit = 50000;

/// The warning shown when a load exceeds the row limit.
std::string RowLimitWarning(int limit);

/// The warning shown when a record's quoted field never closed: the record
/// beginning at `line` was read line by line (see ParsedTable).
std::string UnbalancedQuoteMessage(std::size_t line);

/// Name prefixes of the temporary files below the per-user "Temp" folder
/// (each use gets a file of its own, removed after the parse).
inline constexpr std::string_view kGpxTempPrefix = "TempGpx_";
inline constexpr std::string_view kClipboardTempPrefix = "tempClipboard_";

/// Puts a parsed table into the document: designations cleared, grid
/// replaced, title row off, letters written, designations guessed (two or
/// more records), encoding and label set, listeners told.
void ApplyParsedTable(TableDocument& doc, ParsedTable&& table, const std::string& label);

class TableImporter {
 public:
  TableImporter(TableDocument& doc, const Folders& folders, CommandContext& ctx, ImportHooks hooks);

  /// `OpenTableFile`: the menu's "open", the recent files and the demo entries.
  ImportOutcome openTableFile(const std::filesystem::path& path, bool recordAsRecent = true);

  /// A file dropped on the window: routed as `openTableFile` routes it (GPX
  /// converted, a folder to the photo extraction, a binary file to the
  /// desktop), but without the row-limit check and without a recent-files
  /// entry.
  ImportOutcome openDroppedFile(const std::filesystem::path& path);

  /// `ParseTableFile`: parses a table file straight into the document (the
  /// last-state file, the photo extraction's table). No routing, no row
  /// limit, no recent-files entry. The label defaults to the path.
  ImportOutcome parseTableFile(const std::filesystem::path& path, const std::string& label = {});

  /// Clipboard paste: tabs become commas (cells holding a comma or a quote
  /// stay one cell), written to a temporary file of its own in the per-user
  /// "Temp" folder and parsed; the label reads "クリップボードから".
  ImportOutcome pasteText(std::string_view clipboardText);

  int rowLimit() const { return row_limit_; }
  void raiseRowLimit() { row_limit_ = kRaisedRowLimit; }
  /// Whether the web-service commands are enabled (decided by the last
  /// `openTableFile` that loaded a table).
  bool webServicesEnabled() const { return web_services_enabled_; }

 private:
  /// What a route does besides loading.
  struct RouteOptions {
    bool recordAsRecent = true;
    bool checkRowLimit = true;
  };
  ImportOutcome route(const std::filesystem::path& path, RouteOptions options);
  // The row-limit check and the recent-files entry after a load.
  ImportOutcome finishRoute(ImportOutcome outcome, const std::filesystem::path& path, RouteOptions options);
  ImportOutcome parseInto(const std::filesystem::path& path, const std::string& label, ImportRoute route);
  ImportOutcome loadParsed(ParsedTable&& table, const std::filesystem::path& path, std::uint64_t bytes,
                           const std::string& label, ImportRoute route);
  ImportOutcome convertGpx(const std::filesystem::path& path, std::string_view bytes);
  void applyRowLimit(ImportOutcome& outcome);
  ImportOutcome fail(ImportRoute route, std::string error);

  TableDocument& doc_;
  const Folders& folders_;
  CommandContext& ctx_;
  ImportHooks hooks_;
  int row_limit_ = kRowLimit;
  bool web_services_enabled_ = true;
};

}  // namespace velmora::grid
