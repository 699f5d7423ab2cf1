#pragma once
// The history-first web request every web command makes, one row at a time:
//
//   1. an empty input: empty result, nothing looked up, nothing sent;
//   2. the history has the answer: the stored values, nothing sent;
//   3. otherwise build the URL, fetch the answer (download into a temporary
//      file, read as CR LF text), cut the values out of it, store a history
//      row as the service says, and return the values.
//
// A service is described as data (`LookupService`): the history service name,
// how the key is stored and what counts as a hit, the URL builder, the answer
// cutter and what is stored when the answer is no use. The descriptors of the
// outside services are in `lookup_services`.
//
// What is stored when things go wrong:
// - no answer at all (refused, timed out), a cancelled request or a local
//   failure (the temporary file): nothing;
// - an HTTP error status: nothing, unless the service says otherwise
//   (`storeOnHttpError`, the CSIS geocoder, which answers unsuitable
//   addresses with HTTP 500): then a row with empty values;
// - an answer the cutter cannot read: what the cutter says (most services
//   store the row with empty values; a few store nothing).
//
// History failures are told, not swallowed: a history that cannot be read
// ends the lookup as LocalFailure before anything is sent ("could not read
// history: ..."); an answer that cannot be stored is still returned, with
// `stored` false and "could not store history: ..." in `error`.
//
// Waiting: requests run on the calling thread. `keepWaiting` (optional) is
// called at least every kKeepWaitingIntervalMs (50 ms) while a request waits,
// so the caller can pump its window messages; when it returns false the
// transfer is abandoned at once, the result is Cancelled and nothing is
// stored. It is not called for empty inputs or history hits.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/folders.h"
#include "services/http_client.h"
#include "services/service_config.h"
#include "services/service_urls.h"
#include "store/history_store.h"

namespace velmora::store {
class HistoryStore;
class VelmoraDb;
}  // namespace velmora::store

namespace velmora::services {

/// The texts a request is made of, as the command passes them: decimal
/// latitude/longitude texts, an address, a mapcode. Their number and order
/// are the service's (`LookupService::inputCount`).
using LookupInputs = std::vector<std::string>;

/// Where a service's request key and answer live in the history row, and what
/// counts as a hit.
enum class HistoryKeyKind {
  /// Key in Lat/Lon, answer in PlaceName; a hit needs a non-empty PlaceName.
  LatLonToPlaceName,
  /// Key in Lat/Lon, answer in Elevation; a hit needs a non-empty Elevation.
  LatLonToElevation,
  /// Key in PlaceName, answer in Lat, Lon and CandidatePlaceName; any stored
  /// row is a hit, even one with empty values (a stored failed request keeps
  /// answering empty until its rows are deleted).
  KeyText,
};

/// The request key as stored: `lat`/`lon` for the coordinate kinds, `text`
/// for KeyText.
struct HistoryKey {
  std::string lat;
  std::string lon;
  std::string text;
};

/// The answer values. Which fields a service fills follows from its key kind:
/// LatLonToPlaceName `placeName`; LatLonToElevation `elevation`; KeyText
/// `lat`, `lon` and `candidatePlaceName`. The others stay empty.
struct LookupValues {
  std::string placeName;
  std::string elevation;
  std::string lat;
  std::string lon;
  std::string candidatePlaceName;

  bool operator==(const LookupValues&) const = default;
};

/// What a cutter read from an answer.
struct LookupCut {
  LookupValues values;
  /// Store a history row with `values` (false: the answer leaves no trace and
  /// the next request for the key is sent again).
  bool store = true;
  /// The answer carried the service's error marker (Yahoo " <Code>400</Code>",
  /// GSI "<ErrMsg>").
  bool serviceError = false;
};

/// What a URL builder may use besides the inputs.
struct LookupEndpoint {
  const ServiceHosts& hosts;
  std::string_view yahooAppId;
};

/// One outside service as data.
struct LookupService {
  std::string name;  ///< the history rows' Service text
  HistoryKeyKind keyKind = HistoryKeyKind::LatLonToPlaceName;
  std::size_t inputCount = 2;  ///< every input must be non-empty
  /// The stored key; empty function: lat/lon = inputs 0 and 1 (coordinate
  /// kinds) or text = input 0 (KeyText).
  std::function<HistoryKey(const LookupInputs&)> key;
  std::function<std::string(const LookupEndpoint&, const LookupInputs&)> url;
  /// Reads the answer text (UTF-8, lines joined with CR LF); never throws.
  std::function<LookupCut(std::string_view answer)> cut;
  bool storeOnHttpError = false;  ///< see the header comment
  int attempts = 1;               ///< tries when there is no answer or an HTTP error
};

/// Where a lookup's values came from.
enum class LookupSource {
  EmptyInput,    ///< an input was empty: nothing looked up, nothing sent
  History,       ///< a stored answer; nothing sent
  Web,           ///< the service answered and the values were cut from it
  HttpError,     ///< the service answered with an error status (`httpStatus`)
  NoAnswer,      ///< no answer at all (refused, timed out, cut short)
  Cancelled,     ///< keepWaiting returned false while the request waited
  LocalFailure,  ///< the history could not be read, or the temporary file not written/read
};

struct LookupResult {
  LookupSource source = LookupSource::EmptyInput;
  /// The stored values (History), the cut values (Web), empty otherwise.
  LookupValues values;
  /// A history row was added by this lookup.
  bool stored = false;
  /// Web: the answer carried the service's error marker.
  bool serviceError = false;
  int httpStatus = 0;  ///< the status of the last answer, 0 when none came
  /// NoAnswer: what the transport said of the last attempt.
  TransportFailure failure = TransportFailure::None;
  /// For diagnostics: why there are no values, or "could not store history:
  /// ..." when a Web answer could not be stored. Never contains the Yahoo id.
  std::string error;

  /// Values came back: from the history or the web.
  bool answered() const { return source == LookupSource::History || source == LookupSource::Web; }
};

/// Runs lookups against one history, HTTP client and per-user folder. Keeps
/// references: `db`, `history`, `http` and `folders` must outlive it. One
/// thread only.
class CachedLookup {
 public:
  /// The history is `db`'s own (the program folder's file).
  CachedLookup(store::VelmoraDb& db, HttpClient& http, const Folders& folders, ServiceHosts hosts,
               std::string yahooAppId);
  /// The history is `history` (a team's server); `db` still holds the
  /// reference tables.
  CachedLookup(store::VelmoraDb& db, store::HistoryStore& history, HttpClient& http, const Folders& folders,
               ServiceHosts hosts, std::string yahooAppId);

  /// True when the history answers many keys at once faster than one by one
  /// (a server): a command with a whole table then calls `prefetch` first.
  bool prefersBatches() const;
  /// Announces the inputs of the rows about to be looked up, so that the
  /// history finds their answers in a few round trips; rows with an empty
  /// input are left out. Never fails: what is not found is asked per row.
  void prefetch(const LookupService& service, const std::vector<LookupInputs>& rows);

  /// One request of `service` for `inputs` (see the header comment).
  /// `inputs` with fewer than `service.inputCount` texts count as empty.
  LookupResult run(const LookupService& service, const LookupInputs& inputs,
                   const KeepWaiting& keepWaiting = {});

  /// What the lookups work with, for the requests that bypass the history
  /// (the municipality list) and the commands' own checks.
  store::VelmoraDb& db() const { return db_; }
  /// The web answers and the replacement list (the file's or the team's).
  store::HistoryStore& history() const { return history_; }
  HttpClient& http() const { return http_; }
  const Folders& folders() const { return folders_; }
  const ServiceHosts& hosts() const { return hosts_; }
  /// Still the shipped placeholder: Yahoo! JAPAN requests would be refused.
  bool yahooAppIdMissing() const { return IsPlaceholderAppId(yahooAppId_); }

 private:
  store::VelmoraDb& db_;
  store::HistoryStore& history_;
  HttpClient& http_;
  const Folders& folders_;
  ServiceHosts hosts_;
  std::string yahooAppId_;
};

/// Which columns hold the request key of `service`'s history rows (by its
/// name; names of no known service count as coordinate keys).
store::HistoryKeyColumns HistoryKeyColumnsOfService(std::string_view service);

/// The descriptors of the outside services. Inputs in order:
/// (lat, lon) unless named otherwise.
namespace lookup_services {

/// GSI reverse geocoder: PlaceName = `prefCityOf(muniCd)` + town name, empty
/// when the code names no municipality; "{}" (at sea) stores nothing.
LookupService GsiReverseGeocode(std::function<std::string(std::string_view muniCd)> prefCityOf);
/// Yahoo reverse geocoder: PlaceName = the first <Address>; always stored.
LookupService YahooReverseGeocode();
/// CSIS geocoder, input (address): Lat, Lon, CandidatePlaceName; always
/// stored, also on an HTTP error.
LookupService UTokyoGeocode();
/// Yahoo geocoder, input (address): stored only with both coordinates; tried
/// twice when there is no answer.
LookupService YahooGeocode();
/// GSI elevation: Elevation (empty for the no-data answer); always stored.
LookupService GsiElevation();
/// Yahoo altitude: Elevation (empty when EllipsoidHeight is null); always stored.
LookupService YahooAltitude();
/// Yahoo datum conversion, key "[lat,lon]": Lat, Lon; always stored (the
/// error answer with empty values).
LookupService YahooDatumConvert(DatumDirection direction);
/// GSI TKY2JGD, key "[lat,lon]": Lat, Lon; stored only when both were read.
LookupService GsiTky2Jgd(DatumDirection direction);
/// Yahoo distance, inputs (lat1, lon1, lat2, lon2), key Lat "[lat1,lon1]",
/// Lon "[lat2,lon2]": PlaceName = kilometres as answered; the error answer
/// stores nothing.
LookupService YahooDistance();
/// mapcode encoder: PlaceName = the international mapcode; stored only when
/// one was read.
LookupService MapcodeEncode();
/// mapcode decoder, input (mapcode): Lat, Lon; stored for every 2xx answer
/// (empty values when it is no JSON object).
LookupService MapcodeDecode();

}  // namespace lookup_services

}  // namespace velmora::services
