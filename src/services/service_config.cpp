/*
 * Reads "Services.ini" line by line into a configuration that starts from the defaults. Known keys
 * overwrite fields, with a later duplicate winning. Bad host or probe entries make the hosts
 * unusable, while other bad values keep their default and are only reported. It also chooses the
 * application id for an executable and hides it in URLs.
 */
#include "services/service_config.h"

#include <charconv>
#include <map>
#include <sstream>

#include "common/small_file.h"

namespace velmora::services {

namespace {

// Strips spaces, tabs, CR and LF at both ends; an all-blank text becomes empty.
std::string Trim(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

bool HasScheme(const std::string& value) {
  return value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
}

/// An http(s) URL with a host and no blank.
bool IsProbeUrl(const std::string& value) {
  return HasScheme(value) && value.size() > value.find("//") + 2 && value[value.find("//") + 2] != '/' &&
         value.find_first_of(" \t") == std::string::npos;
}

bool IsHostUrl(const std::string& value) {
  // Used after trailing slashes are dropped, so a value that still ends in '/' cannot pass. No
  // space, '?' or '#' may appear.
  return HasScheme(value) && value.size() > value.find("//") + 2 && value.back() != '/' &&
         value.find_first_of(" ?#") == std::string::npos;
}

}  // namespace

ServiceConfigLoad LoadServiceConfig(const std::filesystem::path& file) {
  ServiceConfigLoad load;
  ServiceConfig& c = load.config;
  // Each host key points at the field it sets, so the loop assigns through the map.
  std::map<std::string, std::string*> hosts = {
      {"YahooMapApi", &c.hosts.yahooMapApi},
      {"GsiReverseGeocoder", &c.hosts.gsiReverseGeocoder},
      {"GsiElevation", &c.hosts.gsiElevation},
      {"GsiSurveyCalc", &c.hosts.gsiSurveyCalc},
      {"GsiWebMap", &c.hosts.gsiWebMap},
      {"CsisGeocoder", &c.hosts.csisGeocoder},
      {"MapcodeRest", &c.hosts.mapcodeRest},
      {"DistributionSite", &c.hosts.distributionSite},
      {"DistributionFileServer", &c.hosts.distributionFileServer},
  };
  const SmallFileRead read = ReadSmallRegularFile(file, kMaxServiceConfigBytes);
  // No file means the defaults with no problems reported.
  if (read.outcome == SmallFileRead::Outcome::Missing) return load;
  if (read.outcome == SmallFileRead::Outcome::Refused) {
    // Nothing of it is known, so no host may be asked: not even the public
    // defaults the file may have meant to replace.
    load.problems.push_back("not read: " + read.problem);
    // The hosts are marked unusable with the read problem, and no line is looked at.
    c.hosts.unusable = read.problem;
    return load;
  }
  std::istringstream in(read.bytes);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A byte-order mark is skipped on the first line only.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // byte-order mark
    const std::string text = Trim(line);
    // Section headers are skipped, so "[Hosts]" only groups keys and the same key under another
    // section is still the same key.
    if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[') continue;
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
      load.problems.push_back("line " + std::to_string(number) + ": no '='");
      continue;
    }
    const std::string key = Trim(std::string_view(text).substr(0, eq));
    const std::string value = Trim(std::string_view(text).substr(eq + 1));
    if (auto it = hosts.find(key); it != hosts.end()) {
      std::string host = value;
      while (!host.empty() && host.back() == '/') host.pop_back();  // "https://host/" names the host
      if (IsHostUrl(host)) {
        *it->second = host;
      } else {
        load.problems.push_back("line " + std::to_string(number) + ": " + key +
                                " is not an http(s) host URL");
        // Only the first unreadable host entry is named; later ones are just added to problems.
        if (c.hosts.unusable.empty())
          c.hosts.unusable = std::string(kServiceConfigFileName) + " の " + std::to_string(number) +
                             " 行目のホストを読めません (" + key + ")";
      }
    } else if (key == "ReachabilityProbe") {
      // Kept as written, trailing slash included.
      if (IsProbeUrl(value)) {
        c.hosts.reachabilityProbe = value;
      } else {
        // As a host entry: the built-in probe is not asked instead.
        load.problems.push_back("line " + std::to_string(number) +
                                ": ReachabilityProbe is not an http(s) URL");
        if (c.hosts.unusable.empty())
          c.hosts.unusable = std::string(kServiceConfigFileName) + " の " + std::to_string(number) +
                             " 行目のホストを読めません (ReachabilityProbe)";
      }
    } else if (key == "AppId") {
      c.yahooAppId = value;
    } else if (key == "AppIdVelmora2") {
      c.yahooAppIdVelmora2 = value;
    } else if (key == "ProgramTimeLimit") {
      int seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      // The whole value must be digits in range. "600s" stops parsing before the end and is
      // refused, and so is "0".
      if (error == std::errc() && end == value.data() + value.size() && seconds >= 1 && seconds <= 86400) {
        c.programTimeLimitSeconds = seconds;
      } else {
        load.problems.push_back("line " + std::to_string(number) +
                                ": ProgramTimeLimit is not 1-86400 seconds");
      }
    } else if (key == "Server") {
      // The line number is kept so that a refusal can name it.
      c.teamHistoryServer = value;
      c.teamHistoryServerLine = number;
    } else if (key == "ConnectTimeout") {
      int seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (error == std::errc() && end == value.data() + value.size() && seconds >= 1 && seconds <= 300) {
        c.teamHistoryConnectTimeoutSeconds = seconds;
      } else {
        load.problems.push_back("line " + std::to_string(number) + ": ConnectTimeout is not 1-300 seconds");
      }
    } else if (key == "ArchiveSha256") {
      // Stored as written; no hex or length check is made here.
      c.distributionArchiveSha256 = value;
    } else {
      load.problems.push_back("line " + std::to_string(number) + ": unknown key " + key);
    }
  }
  return load;
}

const std::string& YahooAppId(const ServiceConfig& config, std::string_view executableFileName) {
  // Any other name, including a different letter case, gets AppId.
  return executableFileName == "Velmora2.Exe" ? config.yahooAppIdVelmora2 : config.yahooAppId;
}

std::string RedactAppId(std::string_view url) {
  std::string out(url);
  for (std::size_t at = 0; (at = out.find("appid=", at)) != std::string::npos;) {
    // Only a key that starts the text or follows '?' or '&' counts, so "myappid=" is skipped.
    if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&') {
      at += 6;
      continue;
    }
    const std::size_t begin = at + 6;
    const std::size_t end = out.find_first_of("&#", begin);
    out.replace(begin, (end == std::string::npos ? out.size() : end) - begin, "***");
    // The search goes on after "***", so every appid value in the URL is hidden.
    at = begin + 3;
  }
  return out;
}

bool IsPlaceholderAppId(std::string_view appId) {
  // Any id containing "placeholder" counts, not only the two shipped defaults.
  return appId.empty() || appId.find("placeholder") != std::string_view::npos;
}

}  // namespace velmora::services
