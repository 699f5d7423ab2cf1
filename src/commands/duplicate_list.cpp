/*
 * Builds the duplicate-coordinate list by gathering every data row whose latitude cell is not
 * empty, sorting the rows by latitude text, longitude text and row, and keeping only runs of two
 * or more identical text pairs, each run marked alternately 'A' or 'B' and given its composed
 * address. DuplicateMapPoint turns an entry back into decimal degrees through the checked reader.
 * The rest holds the table of history-deletion commands and DeleteHistoryByService, which counts
 * matching history rows, asks for confirmation, may widen the deletion to other users on a shared
 * store, and then deletes.
 */
#include "commands/duplicate_list.h"

#include <algorithm>
#include <array>

#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "store/velmora_db.h"

namespace velmora::commands {

std::vector<DuplicateEntry> ListDuplicates(const grid::TableDocument& doc, int latCol, int lonCol,
                                           const std::vector<Replacement>& replacements) {
  const grid::Grid& grid = doc.grid();
  std::vector<DuplicateEntry> all;
  for (int r = doc.firstDataRow(); r < grid.rowCount(); ++r) {
    DuplicateEntry e;
    e.row = r;
    e.lat = grid.cellText(latCol, r);
    // Only an empty latitude drops a row. An empty longitude still counts, so two rows with the
    // same latitude and empty longitudes form a group.
    if (e.lat.empty()) continue;
    e.lon = grid.cellText(lonCol, r);
    all.push_back(std::move(e));
  }
  // The comparison is on text, so "35.0" and "35" never match. Row as the last key keeps each
  // group in grid order.
  std::stable_sort(all.begin(), all.end(), [](const DuplicateEntry& a, const DuplicateEntry& b) {
    if (a.lat != b.lat) return a.lat < b.lat;
    if (a.lon != b.lon) return a.lon < b.lon;
    return a.row < b.row;
  });
  std::vector<DuplicateEntry> list;
  // Starting at 'B' makes the first flip give 'A'. For runs of sizes 2, 1 and 3, the result is
  // 'A', nothing, then 'B'.
  char group = 'B';
  for (std::size_t i = 0; i < all.size();) {
    // j stops at the first entry whose pair differs. A run of one is skipped because i jumps
    // straight to j.
    std::size_t j = i + 1;
    while (j < all.size() && all[j].lat == all[i].lat && all[j].lon == all[i].lon) ++j;
    if (j - i > 1) {
      group = group == 'A' ? 'B' : 'A';
      for (std::size_t k = i; k < j; ++k) {
        all[k].group = group;
        // The address is composed only for kept entries, so rows without a duplicate cost nothing
        // here.
        all[k].posAdd = ReqPosAddStr(doc, all[k].row, replacements);
        list.push_back(std::move(all[k]));
      }
    }
    i = j;
  }
  return list;
}

std::string DuplicateCountText(std::size_t count) { return std::to_string(count) + "件"; }

std::optional<MapPoint> DuplicateMapPoint(const DuplicateEntry& entry,
                                          const DisplayFormatSettings& settings) {
  LatLonTextPair texts;
  // nullopt when the pair does not read as valid under `settings`; that entry is then left off the
  // map.
  const std::optional<LatLon> point = ReadCheckedLatLon(entry.lat, entry.lon, settings, texts);
  if (!point) return std::nullopt;
  return MapPoint{static_cast<double>(point->latitude), static_cast<double>(point->longitude),
                  std::move(texts.latitude), std::move(texts.longitude)};
}

namespace {

// A pattern ending in '%' matches every service name with that prefix. The empty pattern of the
// last entry takes every row.
constexpr std::array<HistoryDeletion, 11> kHistoryDeletions = {{
    {"ActionDeleteHistoryMapsGsiGo", "履歴削除(国土地理院 地名)", "GsiGo_ReGeoGecode"},
    {"ActionDeleteHistoryYahool", "履歴削除(Yahoo 地名)", "Yahoo_ReGeoGecode"},
    {"ActionDeleteHistoryNaro", "履歴削除(農研機構 地名)", "Naro_ReGeoGecode", true},
    {"ActionDeleteHistoryLatLonU_Tokyo", "履歴削除(東京大学 緯度経度)", "U_Tokyo_GeoGecode"},
    {"ActionDeleteHistoryLatLonYahoo", "履歴削除(Yahoo 緯度経度)", "Yahoo_GeoGecode"},
    {"ActionDeleteHistoryElevationGsiGo", "履歴削除(国土地理院 標高)", "GsiGo_Elevation"},
    {"ActionDeleteHistoryElevationYahoo", "履歴削除(Yahoo 標高)", "Yahoo_Elevation"},
    {"ActionDeleteHistoryWJGsiGo", "履歴削除(国土地理院 測地変換TKY2JGD_API)", "GsiGo_TKY2JGD_API%"},
    {"ActionDeleteHistoryDatumConvertYahoo", "履歴削除(Yahoo 測地変換)", "Yahoo_DatumConvert%"},
    {"ActionDeleteHistoryDistanceYahoo", "履歴削除(Yahoo 2点間の距離)", "Yahoo_Distance"},
    {"ActionDeleteHistoryAll", "全履歴削除", ""},
}};

}  // namespace

std::span<const HistoryDeletion> HistoryDeletions() { return kHistoryDeletions; }

// Linear search that returns the first entry with that action. An unknown action gives nullptr.
const HistoryDeletion* FindHistoryDeletion(std::string_view action) {
  for (const HistoryDeletion& d : kHistoryDeletions)
    if (d.action == action) return &d;
  return nullptr;
}

std::string DeleteHistoryQuestion(std::int64_t count) {
  return "履歴を削除すると改めてインターネットサービスにアクセスをします\r\n"
         "サーバーへの負荷を避けるため、やむを得ない場合を除き、削除しないでください\r\n" +
         std::to_string(count) + "件の履歴を削除してよろしいですか？";
}

std::string DeleteOtherUsersQuestion(std::int64_t count) {
  return "チームの履歴サーバーには、ほかのユーザーの同じ履歴が" + std::to_string(count) +
         "件あります\r\nほかのユーザーの履歴も削除しますか？\r\n(いいえ: 自分の履歴だけを削除します)";
}

DeleteHistoryResult DeleteHistoryByService(store::HistoryStore& db, grid::CommandContext& ctx,
                                           std::string_view pattern, DeleteHistoryOwners owners) {
  DeleteHistoryResult result;
  // Mine and AskForOthers both count only the user's rows at first; only AllUsers starts with
  // everyone's.
  const store::HistoryOwners first =
      owners == DeleteHistoryOwners::AllUsers ? store::HistoryOwners::AllUsers : store::HistoryOwners::Mine;
  const store::StoreResult<std::int64_t> count = db.countHistory(pattern, first);
  // When the count fails, the result stays at zero and false, and no question is asked.
  if (!count.ok()) {
    ctx.message(grid::MessageKind::Error, std::string(kHistoryNotCountedMessage) + "\n" + count.error,
                grid::MessageButtons::Ok);
    return result;
  }
  result.count = count.value;
  result.confirmed = ctx.message(grid::MessageKind::Confirmation, DeleteHistoryQuestion(result.count),
                                 grid::MessageButtons::OkAbort) == grid::MessageAnswer::Ok;
  if (!result.confirmed) return result;
  store::HistoryOwners whose = first;
  // The second question comes only on a shared store whose all-users count exceeds the user's own.
  // For example, with own 5 and all 12 it asks about 7, and Yes makes count 12. A failed second
  // count keeps the deletion to the user's own rows.
  if (owners == DeleteHistoryOwners::AskForOthers && db.shared()) {
    const store::StoreResult<std::int64_t> all = db.countHistory(pattern, store::HistoryOwners::AllUsers);
    if (all.ok() && all.value > result.count &&
        ctx.message(grid::MessageKind::Confirmation, DeleteOtherUsersQuestion(all.value - result.count),
                    grid::MessageButtons::YesNo) == grid::MessageAnswer::Yes) {
      whose = store::HistoryOwners::AllUsers;
      result.count = all.value;
    }
  }
  // result.count is the number counted before deletion, not a number reported by the deletion.
  const store::StoreStatus deleted = db.deleteHistory(pattern, whose);
  result.deleted = deleted.ok();
  result.allUsers = whose == store::HistoryOwners::AllUsers;
  if (!deleted.ok())
    ctx.message(grid::MessageKind::Error, std::string(kHistoryNotDeletedMessage) + "\n" + deleted.error,
                grid::MessageButtons::Ok);
  return result;
}

}  // namespace velmora::commands
