#pragma once
// A local stand-in for every outside service, for tests: a real HTTP server on
// 127.0.0.1 that answers the service paths with the recorded answers of the
// shared fixtures folder (chosen by the request's query), counts requests per
// path, and can be told to fail. Nothing ever leaves the machine.
//
// Paths and the recorded answer they give:
//   /reverse-geocoder/LonLatToAddress   lat=35.681382 marunouchi, 41.797539945
//                                       goryokaku, 35.38121266833199 (or any lat
//                                       starting 35.3812126683) mukaihara,
//                                       other points "{}" (sea)
//   /general/dem/scripts/getelevation.php  lat=35.3812126683… -> 550, other
//                                       points the no-data answer
//   /geoapi/V1/reverseGeoCoder          meguro
//   /geocode/V1/geoCoder                query=東京都 setagaya, others zero hits
//   /alt/V1/getAltitude                 28.3
//   /datum/V1/datumConvert              the wgs answer; coordinates with
//                                       "abc" -> the " <Code>400</Code>" answer
//   /dist/V1/distance                   400.31 km; "abc" -> 400 answer
//   /sokuchi/surveycalc/tky2jgd/tky2jgd.pl  W->J answer; latitude=abc -> ErrMsg
//   /cgi-bin/simple_geocode.cgi         addr=柏市柏の葉５－１－５ kashiwa,
//                                       大手町 otemachi, others HTTP 500 page
//   /mapcode/codes/LAT,LON              50.141706 lux, 91 HTTP 400, others nld
//   /mapcode/coords/CODE                VJ0L6.9PNQ lux, NOT_A_MAPCODE 400,
//                                       others 404
//   /js/muni.js                         the GSI municipality list
//   HEAD or GET /                       200 (reachability probe)
//   /download, /download/file/<name>, /files/<archive>  the distribution
//                                       pages and archive (setDistribution,
//                                       setPublishedVersion, setPublishedDigest)

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "services/service_config.h"

namespace velmora::testsupport {

enum class Failure {
  None,
  Http500,  ///< status 500 with a short HTML body
  Timeout,  ///< answers only after `stallFor` (longer than the client's limit)
  Garbage,  ///< status 200 with bytes that are no text at all
};

class ServiceDouble {
 public:
  /// Serves the recorded answers found in `fixturesFolder`
  /// (the shared "fixtures/services" folder).
  explicit ServiceDouble(std::filesystem::path fixturesFolder);
  ~ServiceDouble();
  ServiceDouble(const ServiceDouble&) = delete;
  ServiceDouble& operator=(const ServiceDouble&) = delete;

  /// "http://127.0.0.1:<port>".
  std::string baseUrl() const;
  /// Every host of the configuration pointed at this server.
  services::ServiceHosts hosts() const;
  /// Hosts that refuse every connection (a port nobody listens on).
  static services::ServiceHosts RefusingHosts();

  /// Makes every path (or one path) fail; Failure::None restores the answers.
  void failAll(Failure failure);
  void failPath(const std::string& path, Failure failure);
  void setStall(std::chrono::milliseconds stallFor) { stallMs_ = stallFor.count(); }

  /// Requests seen on a path (exact path, without the query).
  int requestCount(const std::string& path) const;
  int totalRequests() const;
  /// The last request target (path and query as sent) on a path.
  std::string lastTarget(const std::string& path) const;

  /// The distribution pages: /download links to /download/file/<pageName>,
  /// whose page names the archive <fileServer>/files/<archiveName>.
  void setDistribution(const std::string& archiveName, std::string archiveBytes);
  /// The latest version the download page names
  /// (Velmora<span class="version">…</span>); none until set.
  void setPublishedVersion(const std::string& version);
  /// The text published beside the archive link on the file page
  /// ("SHA-256: <digest>"); none until set.
  void setPublishedDigest(const std::string& digest);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<long long> stallMs_{10000};
};

}  // namespace velmora::testsupport
