/*
 * Runs each outside-service lookup against the history before the web. CachedLookup::run derives
 * the key and asks the HistoryStore for a hit. On a miss it builds the URL, fetches with retries
 * and cuts the answer, then stores a row when the cutter or the HTTP outcome allows it. Each
 * service is a LookupService filled by the factories in lookup_services: its name, key kind, input
 * count, and optional key, URL and cut functions. prefetch derives keys exactly as run does, so a
 * batching history can load them ahead. HistoryKeyColumnsOfService maps service names to key
 * columns separately from the descriptors.
 */
#include "services/cached_lookup.h"

#include <algorithm>
#include <utility>

#include "services/answer_cutters.h"
#include "services/service_names.h"
#include "services/web_request.h"
#include "store/velmora_db.h"

namespace velmora::services {

namespace {

HistoryKey KeyOf(const LookupService& service, const LookupInputs& inputs) {
  // A custom key function wins. Otherwise KeyText takes input 0 as the text, and the coordinate
  // kinds take inputs 0 and 1. Callers check AnyInputEmpty first, so those inputs exist for the
  // default input counts.
  if (service.key) return service.key(inputs);
  if (service.keyKind == HistoryKeyKind::KeyText) return HistoryKey{{}, {}, inputs[0]};
  return HistoryKey{inputs[0], inputs[1], {}};
}

bool AnyInputEmpty(const LookupService& service, const LookupInputs& inputs) {
  // Fewer inputs than required counts as empty. Only the first `inputCount` are checked, so extra
  // inputs may be empty.
  if (inputs.size() < service.inputCount) return true;
  for (std::size_t i = 0; i < service.inputCount; ++i)
    if (inputs[i].empty()) return true;
  return false;
}

// `error` non-empty means the history could not be read, whatever `hit` says.
struct HistoryRead {
  bool hit = false;
  LookupValues values;
  std::string error;
};

HistoryRead ReadHistory(store::HistoryStore& db, const LookupService& service, const HistoryKey& key) {
  HistoryRead read;
  switch (service.keyKind) {
    case HistoryKeyKind::LatLonToPlaceName: {
      auto found = db.findPlaceNameByLatLon(service.name, key.lat, key.lon);
      read.error = std::move(found.error);
      // The assignment inside the condition is deliberate. Values are moved out only on a hit, and
      // what counts as a hit is left to the HistoryStore finder.
      if ((read.hit = found.hit())) read.values.placeName = std::move(*found.value);
      break;
    }
    case HistoryKeyKind::LatLonToElevation: {
      auto found = db.findElevationByLatLon(service.name, key.lat, key.lon);
      read.error = std::move(found.error);
      if ((read.hit = found.hit())) read.values.elevation = std::move(*found.value);
      break;
    }
    case HistoryKeyKind::KeyText: {
      auto found = db.findLatLonByPlaceName(service.name, key.text);
      read.error = std::move(found.error);
      if ((read.hit = found.hit())) {
        read.values.lat = std::move(found.value->lat);
        read.values.lon = std::move(found.value->lon);
        read.values.candidatePlaceName = std::move(found.value->candidatePlaceName);
      }
      break;
    }
  }
  return read;
}

/// Puts key and values into the history row's columns as the key kind says.
store::HistoryInsertResult Store(store::HistoryStore& db, const LookupService& service, const HistoryKey& key,
                                 const LookupValues& v) {
  // KeyText rows keep the key text in the PlaceName column beside the answered lat/lon. Coordinate
  // rows pass both placeName and elevation, and the one the kind does not fill is empty.
  if (service.keyKind == HistoryKeyKind::KeyText)
    return db.storeAnswer(store::HistoryKeyColumns::PlaceName, service.name, v.lat, v.lon, key.text,
                          v.candidatePlaceName, "");
  return db.storeAnswer(store::HistoryKeyColumns::LatLon, service.name, key.lat, key.lon, v.placeName, "",
                        v.elevation);
}

LookupSource SourceOf(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Answered:
      return LookupSource::Web;
    case FetchOutcome::HttpError:
      return LookupSource::HttpError;
    case FetchOutcome::NoAnswer:
      return LookupSource::NoAnswer;
    case FetchOutcome::LocalFailure:
      return LookupSource::LocalFailure;
    case FetchOutcome::Cancelled:
      return LookupSource::Cancelled;
  }
  // Reached only for a value outside the listed outcomes.
  return LookupSource::NoAnswer;
}

}  // namespace

CachedLookup::CachedLookup(store::VelmoraDb& db, HttpClient& http, const Folders& folders, ServiceHosts hosts,
                           std::string yahooAppId)
    : CachedLookup(db, db, http, folders, std::move(hosts), std::move(yahooAppId)) {}

CachedLookup::CachedLookup(store::VelmoraDb& db, store::HistoryStore& history, HttpClient& http,
                           const Folders& folders, ServiceHosts hosts, std::string yahooAppId)
    : db_(db),
      history_(history),
      http_(http),
      folders_(folders),
      hosts_(std::move(hosts)),
      yahooAppId_(std::move(yahooAppId)) {}

bool CachedLookup::prefersBatches() const { return history_.prefersBatches(); }

void CachedLookup::prefetch(const LookupService& service, const std::vector<LookupInputs>& rows) {
  // Without batching there is nothing to gain; run then asks row by row.
  if (!history_.prefersBatches()) return;
  if (service.keyKind == HistoryKeyKind::KeyText) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const LookupInputs& inputs : rows)
      if (!AnyInputEmpty(service, inputs)) keys.push_back(KeyOf(service, inputs).text);
    history_.prefetchPlaceNames(service.name, keys);
    return;
  }
  std::vector<store::LatLonKey> keys;
  keys.reserve(rows.size());
  for (const LookupInputs& inputs : rows) {
    if (AnyInputEmpty(service, inputs)) continue;
    HistoryKey key = KeyOf(service, inputs);
    keys.push_back({std::move(key.lat), std::move(key.lon)});
  }
  history_.prefetchLatLon(service.name, keys);
}

store::HistoryKeyColumns HistoryKeyColumnsOfService(std::string_view service) {
  // Three names match exactly. The datum services match by prefix because their names carry the
  // direction. Any other name, including the distance service, counts as a lat/lon key.
  const bool keyText = service == service_names::kUTokyoGeocode || service == service_names::kYahooGeocode ||
                       service == service_names::kMapcodeDecode ||
                       service.starts_with("Yahoo_DatumConvert(") ||
                       service.starts_with("GsiGo_TKY2JGD_API(");
  return keyText ? store::HistoryKeyColumns::PlaceName : store::HistoryKeyColumns::LatLon;
}

LookupResult CachedLookup::run(const LookupService& service, const LookupInputs& inputs,
                               const KeepWaiting& keepWaiting) {
  LookupResult result;
  // The default result has source EmptyInput and nothing else set.
  if (AnyInputEmpty(service, inputs)) return result;

  const HistoryKey key = KeyOf(service, inputs);
  // The history is read before anything is sent; a hit never reaches the network.
  HistoryRead history = ReadHistory(history_, service, key);
  if (!history.error.empty()) {
    // Without a readable history nothing is sent: every row would go to the
    // (rate-limited) service again and its answer could not be kept.
    result.source = LookupSource::LocalFailure;
    result.error = "could not read history: " + history.error;
    return result;
  }
  if (history.hit) {
    result.source = LookupSource::History;
    result.values = std::move(history.values);
    return result;
  }

  // A descriptor without a URL builder or cutter ends as LocalFailure, with nothing sent.
  if (!service.url || !service.cut) {
    result.source = LookupSource::LocalFailure;
    result.error = "no URL builder or cutter for " + service.name;
    return result;
  }
  const std::string url = service.url(LookupEndpoint{hosts_, yahooAppId_}, inputs);
  AnswerText answer;
  // At least one try, even when `attempts` is zero or negative. Only NoAnswer and HttpError retry.
  // Example: YahooGeocode (2 attempts) with NoAnswer then Answered fetches twice, and the result
  // reflects only the last try.
  for (int attempt = 0; attempt < std::max(1, service.attempts); ++attempt) {
    answer = FetchAnswerText(http_, folders_, url, keepWaiting);
    if (answer.outcome != FetchOutcome::NoAnswer && answer.outcome != FetchOutcome::HttpError) break;
  }
  result.source = SourceOf(answer.outcome);
  result.httpStatus = answer.status;
  result.failure = answer.failure;
  result.error = answer.error;  // already without the Yahoo id

  // Answered leaves storing to the cutter. HttpError stores only when the service says so, with
  // `values` still empty. Every other outcome stores nothing.
  bool store = false;
  if (answer.outcome == FetchOutcome::Answered) {
    LookupCut cut = service.cut(answer.text);
    result.values = std::move(cut.values);
    result.serviceError = cut.serviceError;
    store = cut.store;
  } else if (answer.outcome == FetchOutcome::HttpError) {
    store = service.storeOnHttpError;  // with empty values
  }
  if (!store) return result;

  const store::HistoryInsertResult inserted = Store(history_, service, key, result.values);
  result.stored = inserted.stored;
  if (!inserted.error.empty()) {
    const std::string what =
        inserted.stored ? "history stored but not journaled: " : "could not store history: ";
    // A fetch error is kept and the store error appended, for example "x; could not store history:
    // y".
    result.error = result.error.empty() ? what + inserted.error : result.error + "; " + what + inserted.error;
  }
  return result;
}

namespace lookup_services {

namespace {

// The key function is left empty, so the stored key is inputs 0 and 1 as lat/lon.
LookupService CoordinateService(std::string_view name, HistoryKeyKind kind) {
  LookupService service;
  service.name = std::string(name);
  service.keyKind = kind;
  service.inputCount = 2;
  return service;
}

LookupService KeyTextService(std::string name, std::size_t inputCount) {
  LookupService service;
  service.name = std::move(name);
  service.keyKind = HistoryKeyKind::KeyText;
  // Leaving `key` empty makes input 0 the stored text; the datum factories set their own key.
  service.inputCount = inputCount;
  return service;
}

/// The key "[lat,lon]" of the datum services.
HistoryKey BracketKey(const LookupInputs& in) { return HistoryKey{{}, {}, BracketPair(in[0], in[1])}; }

// Lat and lon are copied only when the pair was read. `store` keeps its default true, so a Yahoo
// datum error is stored with empty values.
LookupCut Converted(const ConvertedLatLon& c) {
  LookupCut cut;
  cut.serviceError = c.error;
  if (c.ok) {
    cut.values.lat = c.lat;
    cut.values.lon = c.lon;
  }
  return cut;
}

}  // namespace

LookupService GsiReverseGeocode(std::function<std::string(std::string_view muniCd)> prefCityOf) {
  LookupService s = CoordinateService(service_names::kGsiReverseGeocode, HistoryKeyKind::LatLonToPlaceName);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) {
    return GsiReverseGeocodeUrl(e.hosts, in[0], in[1]);
  };
  // prefCityOf is moved into the cutter, so each descriptor owns its copy.
  s.cut = [prefCityOf = std::move(prefCityOf)](std::string_view answer) {
    LookupCut cut;
    const GsiReverseGeocodeAnswer a = CutGsiReverseGeocode(answer);
    // The no-address answer stores nothing, so the same point is asked again next time.
    if (a.noAddress) {
      cut.store = false;
      return cut;
    }
    // No code, no lookup function, or an unknown code leaves placeName empty. The row is still
    // stored, since `store` stays true. Otherwise the place name is prefCity followed by the town
    // name.
    const std::string prefCity = a.muniCd.empty() || !prefCityOf ? std::string() : prefCityOf(a.muniCd);
    if (!prefCity.empty()) cut.values.placeName = prefCity + a.townName;
    return cut;
  };
  return s;
}

LookupService YahooReverseGeocode() {
  LookupService s = CoordinateService(service_names::kYahooReverseGeocode, HistoryKeyKind::LatLonToPlaceName);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) {
    return YahooReverseGeocodeUrl(e.hosts, e.yahooAppId, in[0], in[1]);
  };
  s.cut = [](std::string_view answer) {
    LookupCut cut;
    // No failure flag is checked, so a missing <Address> stores an empty place name.
    cut.values.placeName = CutYahooReverseGeocode(answer);
    return cut;
  };
  return s;
}

LookupService UTokyoGeocode() {
  LookupService s = KeyTextService(std::string(service_names::kUTokyoGeocode), 1);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) { return CsisGeocodeUrl(e.hosts, in[0]); };
  s.cut = [](std::string_view answer) {
    const GeocodeAnswer a = CutCsisGeocode(answer);
    LookupCut cut;
    cut.values.lat = a.lat;
    cut.values.lon = a.lon;
    cut.values.candidatePlaceName = a.name;
    return cut;
  };
  // Makes an HTTP error store an empty row; under KeyText that row then counts as a hit for the
  // address.
  s.storeOnHttpError = true;
  return s;
}

LookupService YahooGeocode() {
  LookupService s = KeyTextService(std::string(service_names::kYahooGeocode), 1);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) {
    return YahooGeocodeUrl(e.hosts, e.yahooAppId, in[0]);
  };
  s.cut = [](std::string_view answer) {
    const GeocodeAnswer a = CutYahooGeocode(answer);
    LookupCut cut;
    cut.values.lat = a.lat;
    cut.values.lon = a.lon;
    cut.values.candidatePlaceName = a.name;
    // Without both coordinates nothing is stored, so the address is asked again next time.
    cut.store = !a.lat.empty() && !a.lon.empty();
    return cut;
  };
  s.attempts = 2;
  return s;
}

LookupService GsiElevation() {
  LookupService s = CoordinateService(service_names::kGsiElevation, HistoryKeyKind::LatLonToElevation);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) {
    return GsiElevationUrl(e.hosts, in[0], in[1]);
  };
  s.cut = [](std::string_view answer) {
    LookupCut cut;
    // The noData flag is not used here; the no-data answer stores an empty elevation.
    cut.values.elevation = CutGsiElevation(answer).elevation;
    return cut;
  };
  return s;
}

LookupService YahooAltitude() {
  LookupService s = CoordinateService(service_names::kYahooElevation, HistoryKeyKind::LatLonToElevation);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) {
    return YahooAltitudeUrl(e.hosts, e.yahooAppId, in[0], in[1]);
  };
  s.cut = [](std::string_view answer) {
    LookupCut cut;
    // nullHeight is not used here; such an answer stores an empty elevation.
    cut.values.elevation = CutYahooAltitude(answer).altitude;
    return cut;
  };
  return s;
}

LookupService YahooDatumConvert(DatumDirection direction) {
  LookupService s = KeyTextService(YahooDatumServiceName(direction), 2);
  // The key is "[lat,lon]" built from inputs 0 and 1; the direction is captured by value for the
  // URL.
  s.key = BracketKey;
  s.url = [direction](const LookupEndpoint& e, const LookupInputs& in) {
    return YahooDatumConvertUrl(e.hosts, e.yahooAppId, direction, in[0], in[1]);
  };
  s.cut = [](std::string_view answer) { return Converted(CutYahooDatumConvert(answer)); };
  return s;
}

LookupService GsiTky2Jgd(DatumDirection direction) {
  LookupService s = KeyTextService(GsiTky2JgdServiceName(direction), 2);
  s.key = BracketKey;
  s.url = [direction](const LookupEndpoint& e, const LookupInputs& in) {
    return GsiTky2JgdUrl(e.hosts, direction, in[0], in[1]);
  };
  s.cut = [](std::string_view answer) {
    const ConvertedLatLon c = CutGsiTky2Jgd(answer);
    LookupCut cut = Converted(c);
    // Overrides Converted's default, so an error answer or a half-read pair stores nothing.
    cut.store = c.ok;
    return cut;
  };
  return s;
}

LookupService YahooDistance() {
  LookupService s = CoordinateService(service_names::kYahooDistance, HistoryKeyKind::LatLonToPlaceName);
  // Set after CoordinateService, so all four inputs must be non-empty.
  s.inputCount = 4;
  s.key = [](const LookupInputs& in) {
    return HistoryKey{BracketPair(in[0], in[1]), BracketPair(in[2], in[3]), {}};
  };
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) {
    return YahooDistanceUrl(e.hosts, e.yahooAppId, in[0], in[1], in[2], in[3]);
  };
  s.cut = [](std::string_view answer) {
    const YahooDistanceAnswer a = CutYahooDistance(answer);
    LookupCut cut;
    cut.serviceError = a.error;
    // Error answers store nothing; any other answer stores its distance text in PlaceName, even
    // empty.
    cut.store = !a.error;
    cut.values.placeName = a.kilometres;
    return cut;
  };
  return s;
}

LookupService MapcodeEncode() {
  LookupService s = CoordinateService(service_names::kMapcodeEncode, HistoryKeyKind::LatLonToPlaceName);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) {
    return MapcodeCodesUrl(e.hosts, in[0], in[1]);
  };
  s.cut = [](std::string_view answer) {
    LookupCut cut;
    const std::optional<std::string> code = ReadMapcodeCodes(answer);
    // Only a read code is stored; any other answer is asked again next time.
    cut.store = code.has_value();
    if (code) cut.values.placeName = *code;
    return cut;
  };
  return s;
}

LookupService MapcodeDecode() {
  LookupService s = KeyTextService(std::string(service_names::kMapcodeDecode), 1);
  s.url = [](const LookupEndpoint& e, const LookupInputs& in) { return MapcodeCoordsUrl(e.hosts, in[0]); };
  // `store` stays true, so every answered body, JSON or not, leaves a row. Under KeyText, an empty
  // row keeps answering empty for that mapcode.
  s.cut = [](std::string_view answer) {
    LookupCut cut;
    if (const std::optional<MapcodeCoords> coords = ReadMapcodeCoords(answer)) {
      cut.values.lat = coords->lat;
      cut.values.lon = coords->lon;
    }
    return cut;
  };
  return s;
}

}  // namespace lookup_services

}  // namespace velmora::services
