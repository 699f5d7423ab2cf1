#pragma once
// Coordinates for addresses: "地名⇒緯度経度" with the geocoder of the CSIS
// (University of Tokyo) or of Yahoo! JAPAN, the composed address of a row
// (place-name columns, prefix, replacement list) and the replacement list
// itself ("地名の読替え").
//
// The command appends three columns (latitude, longitude, adopted name),
// asks the service once per distinct composed address through the history,
// writes a row only when both coordinates came back, and polls "中断" after
// every row. When no latitude column was designated, the new columns become
// the designated ones.

#include <string>
#include <string_view>
#include <vector>

#include "commands/command_env.h"
#include "grid/command_frame.h"
#include "store/replacement_list.h"
#include "store/store_result.h"

namespace velmora::store {
class HistoryStore;
class VelmoraDb;
}  // namespace velmora::store

namespace velmora::commands {

/// The items of "ジオコーデングサービスの選択".
enum class Geocoder { UTokyo = 0, Yahoo = 1 };
inline constexpr int kGeocoderDefaultIndex = 1;
Geocoder GeocoderOfIndex(int index);

/// The three titles of a service's result columns.
std::vector<std::string> GeocodeTitles(Geocoder service);

/// Option keys: the place-name columns ("BCD"; commas and blanks are
/// ignored) and the prefix. Empty options keep the document's designations.
inline constexpr std::string_view kColumnsOption = "columns";
inline constexpr std::string_view kPrefixOption = "prefix";

/// Shown when no place-name columns are designated, or a letter names no
/// column (the program also puts the focus into the place-name edit).
inline constexpr std::string_view kNoPlaceNameColumnsMessage = "地名の列が指定されていません";
std::string UnknownPlaceNameColumnMessage(std::string_view letter);

/// One row of the replacement list: every `popularName` becomes
/// `replacementName`.
using Replacement = store::Replacement;

/// Shown (with the database's reason on the next line) when the replacement
/// list cannot be read: the command stops rather than send addresses
/// without their replacements.
inline constexpr std::string_view kReplacementListUnreadableMessage = "地名の読替えリストを読めません";
std::string ReplacementListUnreadableMessage(std::string_view reason);

/// The replacement list in the order it is applied (descending
/// `PopularName`); rows with an empty `PopularName` are left out. Fails
/// (see kReplacementListUnreadableMessage) when the list cannot be read.
store::StoreResult<std::vector<Replacement>> LoadReplacements(store::HistoryStore& store);

/// `ApplyReplacements`: each row in turn replaces every occurrence of its
/// name (exact, case-sensitive) in the output of the row before.
std::string ApplyReplacements(std::string text, const std::vector<Replacement>& replacements);

/// `ReqPosAddStr`: the cells of the listed columns of `row` (letters
/// upper-cased; characters outside the alphabet skipped; a column named
/// twice appended twice), `prefix` in front, then the replacements.
std::string ReqPosAddStr(const grid::Grid& grid, std::string_view colList, int row, std::string_view prefix,
                         const std::vector<Replacement>& replacements);

/// The same with the document's designations.
std::string ReqPosAddStr(const grid::TableDocument& doc, int row,
                         const std::vector<Replacement>& replacements);

/// The place-name letters as the command uses them: commas and blanks
/// dropped, ASCII letters upper-cased.
std::string NormalizeColumnList(std::string_view letters);

/// True when the document's place-name letters name columns of its grid,
/// every one of them (the geocoding commands refuse to run otherwise).
bool PlaceNameColumnsUsable(const grid::TableDocument& doc);

/// "地名⇒緯度経度" with `service`. ran is false (nothing changed) after a
/// message when the place-name columns are missing or name no column, when
/// there is no history, when the replacement list cannot be read, or for
/// Yahoo without an application id.
grid::ColumnCommandResult ActionAddToLatLon(CommandEnv& env, Geocoder service);

}  // namespace velmora::commands
