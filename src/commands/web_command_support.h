#pragma once
// What the web-service commands share: the check that requests can be made
// at all (a started history, a Yahoo! JAPAN application id of the user's
// own), the run of a one-column command that asks one service per
// coordinate pair, and how a row reacts to a request that got no answer.

#include <string>
#include <string_view>

#include "commands/command_env.h"
#include "grid/designations.h"
#include "services/cached_lookup.h"

namespace velmora::commands {

/// Option key of the commands that can ask more than one service.
inline constexpr std::string_view kServiceOption = "service";

/// Shown when a web command runs where no history database was started.
inline constexpr std::string_view kNoLookupMessage =
    "履歴データベースが使えないため、インターネットサービスを利用できません";

/// Shown (once per command run, before anything changes) while the Yahoo!
/// JAPAN application id is still the shipped placeholder.
inline constexpr std::string_view kYahooAppIdMissingMessage =
    "Yahoo! JAPANのアプリケーションIDが設定されていません。\r\n"
    "プログラムフォルダの \"Services.ini\" の [Yahoo] セクションの AppId に、"
    "ご自分のアプリケーションIDを書いてください。\r\n"
    "(Velmora2.Exe として実行している場合は AppIdVelmora2)";

/// The cell of a row whose request failed where the command goes on.
inline constexpr std::string_view kErrorCell = "--Error--";

/// The lookup a web command may use: null (after the message) when there is
/// none, or when `needsYahooId` and the Yahoo id is still the placeholder.
services::CachedLookup* ReadyLookup(CommandEnv& env, bool needsYahooId);

/// What a web command says when a host entry of Services.ini could not be
/// read (`ServiceHosts::unusable`): the line, and that nothing is sent.
std::string UnusableHostsMessage(const services::ServiceHosts& hosts);

/// Why a request brought no values, for the user: a Japanese sentence (the
/// common transport failures — no name resolution, refused, timed out, TLS —
/// each have their own), the technical detail in brackets after it:
/// "サーバーから応答がありません (…)".
std::string NoAnswerReason(const services::LookupResult& result);

/// What a row does when its request got no answer at all (refused, timed
/// out, an unreadable temporary file).
enum class OnNoAnswer {
  StopAtRow,  ///< the command ends at this row (the user is told why)
  ErrorCell,  ///< the row gets kErrorCell and the command goes on
  EmptyCell,  ///< the row stays empty and the command goes on
};

/// A command that appends one column and fills it with one value per valid
/// coordinate pair (reverse geocoding, elevation, mapcode).
struct CoordinateLookupCommand {
  std::string title;
  services::LookupService service;
  /// The value written from the lookup's values.
  std::string (*valueOf)(const services::LookupValues& values) = nullptr;
  OnNoAnswer onNoAnswer = OnNoAnswer::StopAtRow;
  /// An HTTP error status writes kErrorCell (else the row stays empty).
  bool errorCellOnHttpError = false;
};

/// Announces the keys of every row's valid pair to a history that prefers
/// batches (a team's server), so that the rows' look-ups find the stored
/// answers without a round trip each; nothing for the local file.
void PrefetchCoordinateKeys(CommandEnv& env, services::CachedLookup& lookup,
                            const grid::LatLonColumns& columns, const services::LookupService& service);

/// Runs `command` over the designated columns (after PrefetchCoordinateKeys): a row whose pair fails
/// `ReadCellLatLon` keeps an empty cell and takes no progress step; every row
/// polls for "中断". The column is removed again when there are no data rows.
grid::ColumnCommandResult RunCoordinateLookup(CommandEnv& env, services::CachedLookup& lookup,
                                              const grid::LatLonColumns& columns,
                                              const CoordinateLookupCommand& command);

}  // namespace velmora::commands
