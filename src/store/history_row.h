#pragma once
// One row of the web-answer history `RevGeoMetriHistory`.

#include <string>

namespace velmora::store {

/// Columns a service does not use stay empty. `inqTime` is local time
/// "yyyy-mm-dd hh:mm:ss"; `userName` the login name of whoever asked.
struct HistoryRow {
  std::string service;
  std::string lat;
  std::string lon;
  std::string placeName;
  std::string candidatePlaceName;
  std::string elevation;
  std::string inqTime;
  std::string userName;

  bool operator==(const HistoryRow&) const = default;
};

}  // namespace velmora::store
