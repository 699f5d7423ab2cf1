#pragma once
// Place names for coordinates: "緯度経度→地名" with the GSI or the Yahoo!
// JAPAN reverse geocoder, and the rebuild of the municipality table the GSI
// answers are read through ("都道府県市区町村Table再作成").
//
// The command appends one column ("地名(地理院)" or "地名(Yahoo)"), asks the
// service once per valid coordinate pair through the history (a pair asked
// before is answered from it), and polls "中断" after every row. A service
// that stops answering ends the command at that row, with a message naming
// the row; the cells written so far stay.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_env.h"
#include "grid/command_frame.h"
#include "services/answer_cutters.h"

namespace velmora::commands {

inline constexpr std::string_view kGsiPlaceNameTitle = "地名(地理院)";
inline constexpr std::string_view kYahooPlaceNameTitle = "地名(Yahoo)";

/// The items of the service choice "逆ジオコーデングサービスの選択".
enum class ReverseGeocoder { Gsi = 0, Yahoo = 1 };
inline constexpr int kReverseGeocoderDefaultIndex = 1;

/// The item an index selects: an index beyond the last item selects the
/// last one (so the menu's index 2 is Yahoo), a negative one the first.
ReverseGeocoder ReverseGeocoderOfIndex(int index);

/// "緯度経度→地名" with `service`. ran is false (nothing changed) without
/// designated columns, without a history, or for Yahoo without an
/// application id of the user's own. For the GSI service a municipality
/// table of fewer than 1000 rows is rebuilt first (with its question), and
/// a table that cannot be read stops the command with
/// kMuniTableUnreadableMessage.
grid::ColumnCommandResult ActionAddToPlaceName(CommandEnv& env, ReverseGeocoder service);

// ---- the municipality table ----

inline constexpr std::string_view kMuniRebuildQuestion = "都道府県、市町村テーブルを再作成します";
inline constexpr std::string_view kMuniRebuildFailed = "失敗しました";
inline constexpr std::string_view kMuniListFileName = "tempDownload.txt";
inline constexpr std::int64_t kMuniTableMinimumRows = 1000;

/// Shown, with the database's reason on the next line, when the
/// municipality table cannot be read.
inline constexpr std::string_view kMuniTableUnreadableMessage = "市区町村テーブルを読めません";

/// The entries of a municipality list text (lines after the marker line);
/// nullopt and `problem` set when the marker is missing or a line has fewer
/// than four fields. Blank lines are skipped.
std::optional<std::vector<services::MuniListEntry>> ReadMuniList(std::string_view text, std::string& problem);

struct MuniTableResult {
  bool confirmed = false;
  bool downloaded = false;
  bool rebuilt = false;
  int rows = 0;
};

/// "都道府県市区町村Table再作成": asks, downloads the GSI list into the
/// per-user folder, reads it, and replaces the `Muni` rows in one
/// transaction (a list that cannot be read leaves the table as it was).
/// Ends with "N件のデータを作成しました" or the reason it did not.
MuniTableResult ActionMakeMuniTable(services::CachedLookup& lookup, grid::CommandContext& ctx);

}  // namespace velmora::commands
