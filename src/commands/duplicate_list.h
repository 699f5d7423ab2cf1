#pragma once
// The duplicate-coordinate list ("緯度・経度重複一覧") and the deletion of
// cached web answers ("履歴削除").
//
// The list holds every data row whose latitude and longitude cell texts (as
// they stand, not as numbers) are shared with another row, leaving out rows
// with an empty latitude, ordered by latitude text, longitude text and row,
// with the row's composed address. Consecutive groups alternate between the
// markers 'A' and 'B', which the window shades differently.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/geocode_commands.h"
#include "grid/command_context.h"
#include "grid/document.h"

namespace velmora::store {
class HistoryStore;
}

namespace velmora::commands {

struct DuplicateEntry {
  int row = 0;         ///< grid row
  std::string posAdd;  ///< composed address (place-name columns, prefix, replacements)
  std::string lat;     ///< cell texts as they stand
  std::string lon;
  char group = 'A';  ///< 'A' or 'B', alternating per pair
};

/// The list of `doc` with `latCol`/`lonCol` as the coordinate columns.
std::vector<DuplicateEntry> ListDuplicates(const grid::TableDocument& doc, int latCol, int lonCol,
                                           const std::vector<Replacement>& replacements);

/// "N件" for the status panel.
std::string DuplicateCountText(std::size_t count);

/// The point an entry stands for, in decimal degrees, when its cells are a
/// valid pair (the map editor is handed only such points).
struct MapPoint {
  double lat = 0;
  double lon = 0;
  std::string latText;
  std::string lonText;
};
std::optional<MapPoint> DuplicateMapPoint(const DuplicateEntry& entry, const DisplayFormatSettings& settings);

// ---- history deletion ----

struct HistoryDeletion {
  std::string_view action;
  std::string_view caption;
  std::string_view pattern;  ///< SQL LIKE pattern of the Service column; "" = every row
  bool hidden = false;       ///< no menu item (an old service): the program makes a hidden action
};

/// The eleven deletion commands in menu order ("全履歴削除" last).
std::span<const HistoryDeletion> HistoryDeletions();
const HistoryDeletion* FindHistoryDeletion(std::string_view action);

/// The confirmation naming `count` rows.
std::string DeleteHistoryQuestion(std::int64_t count);

/// Shown, with the database's reason on the next line, when the history
/// cannot be counted (nothing is asked) or its rows cannot be deleted.
inline constexpr std::string_view kHistoryNotCountedMessage = "履歴の件数を調べられません";
inline constexpr std::string_view kHistoryNotDeletedMessage = "履歴を削除できませんでした";

struct DeleteHistoryResult {
  std::int64_t count = 0;
  bool confirmed = false;
  bool deleted = false;
  bool allUsers = false;  ///< other users' rows of a shared history went too
};

/// Whose rows a deletion takes on a shared history (a team's server); the
/// program folder's own file has every row deleted in every case.
enum class DeleteHistoryOwners {
  Mine,          ///< the asking user's rows only
  AllUsers,      ///< every user's rows (the command line's --all-users)
  AskForOthers,  ///< the user's; a second question offers the others' (desktop)
};

/// The second question of the desktop: `count` rows of other users.
std::string DeleteOtherUsersQuestion(std::int64_t count);

/// `DeleteHistoryByService`: counts, asks (OK / Abort), deletes on OK; a
/// count or a deletion the database refuses is told instead. On a shared
/// history the count and the deletion take `owners`' rows.
DeleteHistoryResult DeleteHistoryByService(store::HistoryStore& db, grid::CommandContext& ctx,
                                           std::string_view pattern,
                                           DeleteHistoryOwners owners = DeleteHistoryOwners::Mine);

}  // namespace velmora::commands
