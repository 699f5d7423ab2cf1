/*
 * Holds the shared parts of the web-service commands: checking that requests may be made, turning
 * a failed lookup into a sentence for the user, and running a one-column lookup command.
 * RunCoordinateLookup first announces every row's key to a lookup that prefers batches. It then
 * runs a stoppable column command whose row function reads the pair, calls lookup.run with a wait
 * callback that polls the command context, and turns the result's source into a value, an error
 * cell, a stop or an exception.
 */
#include "commands/web_command_support.h"

#include <stdexcept>

#include "commands/coordinate_command_support.h"
#include "commands/web_wait.h"
#include "coords/latlon_text.h"

namespace velmora::commands {

// The checks run in order (no lookup, unusable hosts, missing application id); the first one that
// applies shows its warning and gives null.
services::CachedLookup* ReadyLookup(CommandEnv& env, bool needsYahooId) {
  grid::CommandContext& ctx = env.context();
  services::CachedLookup* lookup = env.services.lookup;
  if (lookup == nullptr) {
    ctx.message(grid::MessageKind::Warning, kNoLookupMessage, grid::MessageButtons::Ok);
    return nullptr;
  }
  // A host entry of the configuration that could not be read: nothing is
  // sent, not even to the real public host it meant to replace.
  if (!lookup->hosts().unusable.empty()) {
    ctx.message(grid::MessageKind::Warning, UnusableHostsMessage(lookup->hosts()), grid::MessageButtons::Ok);
    return nullptr;
  }
  // The application id blocks only the commands that pass needsYahooId.
  if (needsYahooId && lookup->yahooAppIdMissing()) {
    ctx.message(grid::MessageKind::Warning, kYahooAppIdMissingMessage, grid::MessageButtons::Ok);
    return nullptr;
  }
  return lookup;
}

std::string UnusableHostsMessage(const services::ServiceHosts& hosts) {
  return hosts.unusable + "。Webサービスを使うコマンドは実行しません";
}

std::string NoAnswerReason(const services::LookupResult& result) {
  std::string reason;
  switch (result.source) {
    case services::LookupSource::HttpError:
      reason = "サーバーがエラーを返しました (HTTP " + std::to_string(result.httpStatus) + ")";
      break;
    case services::LookupSource::LocalFailure:
      reason = "応答を読み書きできませんでした";
      break;
    // Every other source, such as NoAnswer, is explained by its transport failure instead.
    default:
      switch (result.failure) {
        case services::TransportFailure::NameNotResolved:
          reason = "サーバー名を解決できません。インターネットへの接続と接続先の設定を確認してください";
          break;
        case services::TransportFailure::Refused:
          reason = "サーバーに接続できません (接続を拒否されたか、届きません)";
          break;
        case services::TransportFailure::TimedOut:
          reason = "サーバーの応答が時間内にありません";
          break;
        case services::TransportFailure::Tls:
          reason = "サーバーと安全な接続 (TLS) を確立できません";
          break;
        default:
          reason = "サーバーから応答がありません";
          break;
      }
      break;
  }
  // Any technical detail follows in brackets: HTTP status 503 with error "x" gives "サーバーがエラーを返しました
  // (HTTP 503) (x)".
  if (!result.error.empty()) reason += " (" + result.error + ")";
  return reason;
}

void PrefetchCoordinateKeys(CommandEnv& env, services::CachedLookup& lookup,
                            const grid::LatLonColumns& columns, const services::LookupService& service) {
  // A lookup that does not prefer batches gets no announcement.
  if (!lookup.prefersBatches()) return;
  const grid::Grid& grid = env.document().grid();
  std::vector<services::LookupInputs> rows;
  // The row count is only an upper bound, since header rows and unreadable pairs are not added.
  rows.reserve(static_cast<std::size_t>(grid.rowCount()));
  // One buffer is reused for every row's pair.
  LatLonTextPair pair;
  // Starts at the first data row, so header rows are never announced.
  for (int row = env.document().firstDataRow(); row < grid.rowCount(); ++row)
    if (ReadCellLatLon(grid, columns, row, env.displayFormat, pair))
      rows.push_back({pair.latitude, pair.longitude});
  lookup.prefetch(service, rows);
}

grid::ColumnCommandResult RunCoordinateLookup(CommandEnv& env, services::CachedLookup& lookup,
                                              const grid::LatLonColumns& columns,
                                              const CoordinateLookupCommand& command) {
  // Runs before the frame so that the rows' lookups can find stored answers.
  PrefetchCoordinateKeys(env, lookup, columns, command.service);
  grid::ColumnCommand frame;
  frame.titles = {command.title};
  frame.stoppable = true;
  frame.removeColumnsWhenNoDataRows = true;
  frame.stepOnlyPassedRows = true;
  const DisplayFormatSettings settings = env.displayFormat;
  grid::CommandContext& ctx = env.context();
  // The pair buffer is owned by the lambda, which is mutable so the buffer can be reused row after
  // row.
  frame.computeRow = [&, settings, pair = LatLonTextPair{}](const grid::Grid& grid, int row,
                                                            grid::RowCells& out) mutable {
    if (!ReadCellLatLon(grid, columns, row, settings, pair)) return false;
    const services::LookupResult r =
        lookup.run(command.service, {pair.latitude, pair.longitude}, WaitWhileRunning(ctx));
    switch (r.source) {
      case services::LookupSource::History:
      case services::LookupSource::Web:
      // All three sources write what command.valueOf makes of the values and count the row as
      // passed.
      case services::LookupSource::EmptyInput:
        out.set(0, command.valueOf(r.values));
        return true;
      case services::LookupSource::Cancelled:
        return false;  // the frame's poll ends the command after this row
      case services::LookupSource::HttpError:
        // With errorCellOnHttpError the row gets kErrorCell, is marked with the reason, and counts
        // as passed.
        if (command.errorCellOnHttpError) {
          out.set(0, kErrorCell);
          out.markError(NoAnswerReason(r));
          return true;
        }
        throw std::runtime_error(NoAnswerReason(r));
      case services::LookupSource::NoAnswer:
      case services::LookupSource::LocalFailure:
        break;
    }
    // NoAnswer and LocalFailure are handled by the command's onNoAnswer choice.
    switch (command.onNoAnswer) {
      case OnNoAnswer::StopAtRow:
        // StopAtRow ends the command here with the reason, leaving this row unfilled.
        out.stopHere(NoAnswerReason(r));
        return false;
      case OnNoAnswer::ErrorCell:
        out.set(0, kErrorCell);
        out.markError(NoAnswerReason(r));
        return true;
      case OnNoAnswer::EmptyCell:
        break;
    }
    throw std::runtime_error(NoAnswerReason(r));
  };
  return grid::RunColumnCommand(env.frame, frame);
}

}  // namespace velmora::commands
