#pragma once
// Where the outside services live and which Yahoo! JAPAN application ids are
// sent. Defaults are the real public hosts; a deployment overrides them in the
// file "Services.ini" of the program folder:
//
//   # comment lines start with '#' or ';'
//   [Hosts]
//   YahooMapApi=https://map.yahooapis.jp
//   GsiReverseGeocoder=https://mreversegeocoder.gsi.go.jp
//   GsiElevation=https://cyberjapandata2.gsi.go.jp
//   GsiSurveyCalc=http://vldb.gsi.go.jp
//   GsiWebMap=https://maps.gsi.go.jp
//   CsisGeocoder=http://geocode.csis.u-tokyo.ac.jp
//   MapcodeRest=https://api.mapcode.com
//   DistributionSite=https://...
//   DistributionFileServer=https://...
//   ReachabilityProbe=http://www.google.com/
//   [Yahoo]
//   AppId=<56 characters>
//   AppIdVelmora2=<56 characters>
//   [FirstRunRepair]
//   ArchiveSha256=<64 hex digits of the distribution archive>
//   [TeamHistory]
//   Server=host=db.example dbname=velmora user=alice
//   ConnectTimeout=5
//
// Section names only group the keys; each key is unique. A UTF-8 byte-order
// mark at the start of the file is skipped. A host must be an http:// or
// https:// URL (a trailing "/" is dropped); a host entry that is not is
// reported and makes the hosts unusable (`ServiceHosts::unusable`), so that
// no web command falls back to the real public host the file meant to
// replace; the same for a ReachabilityProbe that is not an http(s) URL. A
// "Services.ini" that is not a regular file (a FIFO, a link to a device) or
// larger than kMaxServiceConfigBytes is not read at all and makes the hosts
// unusable, naming the file. Other values that cannot be read are ignored
// (the default stays) and reported.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::services {

struct ServiceHosts {
  std::string yahooMapApi = "https://map.yahooapis.jp";
  std::string gsiReverseGeocoder = "https://mreversegeocoder.gsi.go.jp";
  std::string gsiElevation = "https://cyberjapandata2.gsi.go.jp";
  std::string gsiSurveyCalc = "http://vldb.gsi.go.jp";
  std::string gsiWebMap = "https://maps.gsi.go.jp";
  std::string csisGeocoder = "http://geocode.csis.u-tokyo.ac.jp";
  std::string mapcodeRest = "https://api.mapcode.com";
  /// The program's distribution site (download page) and its file server;
  /// placeholders under the reserved .example domain until a deployment
  /// names its own.
  std::string distributionSite = "https://www.velmora.example";
  std::string distributionFileServer = "https://files.velmora.example";
  /// Home page of a major public search site, asked with HEAD over plain HTTP.
  std::string reachabilityProbe = "http://www.google.com/";
  /// Why the hosts must not be used (the first host entry of the file that
  /// could not be read, with its line); empty when they may.
  std::string unusable;
};

struct ServiceConfig {
  ServiceHosts hosts;
  /// Yahoo! JAPAN application ids (56 characters). Deployment values: the
  /// defaults are placeholders that the service will refuse.
  std::string yahooAppId = "velmora-yahoo-application-id-placeholder-000000000000001";
  std::string yahooAppIdVelmora2 = "velmora-yahoo-application-id-placeholder-000000000000002";
  /// SHA-256 (hex) the first-run repair requires of the distribution archive;
  /// empty means the repair never opens a downloaded archive.
  std::string distributionArchiveSha256;
  /// How long an external program (the geoid program) may run before it is
  /// stopped, seconds ("ProgramTimeLimit", 1-86400).
  int programTimeLimitSeconds = 600;
  /// A team's history server: a libpq connection string ("Server", keyword/
  /// value or postgresql:// URI, never a password); empty: the program
  /// folder's own history file. `teamHistoryServerLine` is its line.
  std::string teamHistoryServer;
  int teamHistoryServerLine = 0;
  /// How long connecting to it may take, seconds ("ConnectTimeout", 1-300).
  int teamHistoryConnectTimeoutSeconds = 5;
};

struct ServiceConfigLoad {
  ServiceConfig config;
  std::vector<std::string> problems;  ///< "line N: ..." for ignored lines
};

/// The configuration file name in the program folder.
inline constexpr std::string_view kServiceConfigFileName = "Services.ini";
/// The largest "Services.ini" that is read (a real one is a few hundred bytes).
inline constexpr std::size_t kMaxServiceConfigBytes = std::size_t{1} << 20;

/// Defaults overridden by the file's keys; a missing file gives the defaults.
ServiceConfigLoad LoadServiceConfig(const std::filesystem::path& file);

/// `YahooAppId`: the id for the running executable's file name ("Velmora2.Exe"
/// compared exactly) — never write it to a log (see RedactAppId).
const std::string& YahooAppId(const ServiceConfig& config, std::string_view executableFileName);

/// True for an empty id or one of the shipped placeholders above: the user
/// has not set an application id of their own.
bool IsPlaceholderAppId(std::string_view appId);

/// The URL with the value of its "appid" query key replaced by "***".
std::string RedactAppId(std::string_view url);

}  // namespace velmora::services
