#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "services/service_config.h"
#include "services/service_urls.h"
#include "services/url_encoding.h"

namespace velmora::services {
namespace {

ServiceHosts Hosts() {
  ServiceHosts h;
  h.yahooMapApi = "https://y";
  h.gsiReverseGeocoder = "https://r";
  h.gsiElevation = "https://e";
  h.gsiSurveyCalc = "http://s";
  h.gsiWebMap = "https://m";
  h.csisGeocoder = "http://c";
  h.mapcodeRest = "https://mc";
  return h;
}

TEST(ServiceUrls, PathsKeysAndValueOrder) {
  const ServiceHosts h = Hosts();
  struct Case {
    const char* name;
    std::string url, expected;
  };
  const Case cases[] = {
      {"gsi reverse", GsiReverseGeocodeUrl(h, "35.681382", "139.766084"),
       "https://r/reverse-geocoder/LonLatToAddress?lat=35.681382&lon=139.766084"},
      {"gsi elevation", GsiElevationUrl(h, "35.1", "139.2"),
       "https://e/general/dem/scripts/getelevation.php?lat=35.1&lon=139.2&outtype=JSON"},
      {"gsi tky2jgd W to J", GsiTky2JgdUrl(h, DatumDirection::JgdToTokyo, "35.670392", "139.775846"),
       "http://s/sokuchi/surveycalc/tky2jgd/"
       "tky2jgd.pl?outputType=xml&sokuti=2&Place=1&latitude=35.670392&longitude="
       "139.775846"},
      {"gsi tky2jgd J to W", GsiTky2JgdUrl(h, DatumDirection::TokyoToJgd, "1", "2"),
       "http://s/sokuchi/surveycalc/tky2jgd/"
       "tky2jgd.pl?outputType=xml&sokuti=1&Place=1&latitude=1&longitude=2"},
      {"muni list", GsiMuniListUrl(h), "https://m/js/muni.js"},
      {"yahoo reverse", YahooReverseGeocodeUrl(h, "ID", "35.6", "139.7"),
       "https://y/geoapi/V1/reverseGeoCoder?lat=35.6&lon=139.7&appid=ID"},
      {"yahoo geocoder", YahooGeocodeUrl(h, "ID", "東京都"),
       "https://y/geocode/V1/geoCoder?appid=ID&query=%E6%9D%B1%E4%BA%AC%E9%83%BD"},
      {"yahoo altitude: longitude first", YahooAltitudeUrl(h, "ID", "35.66288632", "139.73359259"),
       "https://y/alt/V1/getAltitude?appid=ID&coordinates=139.73359259,35.66288632&output=xml"},
      {"yahoo datum", YahooDatumConvertUrl(h, "ID", DatumDirection::TokyoToJgd, "35.6", "139.7"),
       "https://y/datum/V1/datumConvert?appid=ID&coordinates=139.7,35.6&datum=tky"},
      {"yahoo distance: blank between points", YahooDistanceUrl(h, "ID", "35.1", "139.1", "34.7", "135.4"),
       "https://y/dist/V1/distance?appid=ID&coordinates=139.1,35.1%20135.4,34.7"},
      {"csis", CsisGeocodeUrl(h, "大手町"),
       "http://c/cgi-bin/simple_geocode.cgi?charset=UTF8&addr=%E5%A4%A7%E6%89%8B%E7%94%BA"},
      {"mapcode codes", MapcodeCodesUrl(h, "50.141706", "6.135864"),
       "https://mc/mapcode/codes/50.141706,%206.135864"},
      {"mapcode coords", MapcodeCoordsUrl(h, "NLD 49.4V"), "https://mc/mapcode/coords/NLD%2049.4V"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.url, c.expected) << c.name;
  EXPECT_EQ(BracketPair("35.1", "139.2"), "[35.1,139.2]");
  EXPECT_EQ(YahooDatumServiceName(DatumDirection::JgdToTokyo), "Yahoo_DatumConvert(wgs)");
  EXPECT_EQ(GsiTky2JgdServiceName(DatumDirection::TokyoToJgd), "GsiGo_TKY2JGD_API(JtoW)");
}

// Each datum service names the direction in its own words; the history keys
// must keep them, or stored answers of one direction would answer the other.
TEST(ServiceUrls, DatumDirectionInEachServicesWords) {
  const ServiceHosts h = Hosts();
  struct Case {
    DatumDirection direction;
    const char* yahooDatum;
    const char* yahooKey;
    const char* gsiSokuti;
    const char* gsiKey;
  };
  const Case cases[] = {
      {DatumDirection::JgdToTokyo, "&datum=wgs", "Yahoo_DatumConvert(wgs)", "&sokuti=2&",
       "GsiGo_TKY2JGD_API(WtoJ)"},
      {DatumDirection::TokyoToJgd, "&datum=tky", "Yahoo_DatumConvert(tky)", "&sokuti=1&",
       "GsiGo_TKY2JGD_API(JtoW)"},
  };
  for (const Case& c : cases) {
    const std::string yahoo = YahooDatumConvertUrl(h, "ID", c.direction, "35.6", "139.7");
    EXPECT_NE(yahoo.find(c.yahooDatum), std::string::npos) << yahoo;
    EXPECT_EQ(YahooDatumServiceName(c.direction), c.yahooKey);
    const std::string gsi = GsiTky2JgdUrl(h, c.direction, "35.6", "139.7");
    EXPECT_NE(gsi.find(c.gsiSokuti), std::string::npos) << gsi;
    EXPECT_EQ(GsiTky2JgdServiceName(c.direction), c.gsiKey);
  }
}

TEST(ServiceUrls, ValuesCannotAddOrChangeQueryKeys) {
  const ServiceHosts h = Hosts();
  struct Case {
    const char* name;
    std::string address, encoded;
  };
  const Case cases[] = {
      {"ampersand and equals", "a&appid=evil", "a%26appid%3Devil"},
      {"hash", "1#2", "1%232"},
      {"plus", "1+2", "1%2B2"},
      {"percent", "100%", "100%25"},
      {"question mark", "x?y", "x%3Fy"},
      {"blank", "a b", "a%20b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YahooGeocodeUrl(h, "ID", c.address),
              "https://y/geocode/V1/geoCoder?appid=ID&query=" + c.encoded)
        << c.name;
  }
  // A plain address puts the same bytes on the wire as encoding the whole URL.
  const std::string plain = "東京都千代田区丸の内１－１ (本館)";
  EXPECT_EQ(CsisGeocodeUrl(h, plain),
            EncodeWholeUrl("http://c/cgi-bin/simple_geocode.cgi?charset=UTF8&addr=" + plain));
  EXPECT_EQ(EncodeWholeUrl("http://h/p?a=1&b=2#x"), "http://h/p?a=1&b=2#x");
}

// A value put into a URL path stays one segment: "/" cannot add a segment,
// and DEL, controls and the query characters are escaped; the unreserved
// characters pass as they are.
TEST(UrlEncoding, PathSegmentsStayOneSegment) {
  const struct {
    const char* name;
    std::string value;
    std::string encoded;
  } cases[] = {
      {"slash", "a/b", "a%2Fb"},
      {"dot-dot segment", "../x", "..%2Fx"},
      {"DEL",
       "a\x7F"
       "b",
       "a%7Fb"},
      {"last plain character before DEL", "a~b", "a~b"},
      {"control",
       "a\x1F"
       "b",
       "a%1Fb"},
      {"blank (first escaped from 0x20)", "a b", "a%20b"},
      {"first plain after blank", "a!b", "a!b"},
      {"query characters", "a?b#c&d=e+f%", "a%3Fb%23c%26d%3De%2Bf%25"},
      {"backslash", "a\\b", "a%5Cb"},
      {"UTF-8 bytes", "\xE6\x9D\xB1", "%E6%9D%B1"},
      {"unreserved", "Az09-._", "Az09-._"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodePathSegment(c.value), c.encoded) << c.name;
  // The whole-URL form keeps "/" (it separates the URL's own segments) but not DEL.
  EXPECT_EQ(EncodeWholeUrl("http://h/a/b\x7F"), "http://h/a/b%7F");
}

TEST(ServiceConfig, DefaultsOverridesAndIds) {
  const ServiceConfig defaults;
  EXPECT_EQ(defaults.hosts.yahooMapApi, "https://map.yahooapis.jp");
  EXPECT_EQ(defaults.yahooAppId.size(), 56u);
  EXPECT_EQ(defaults.yahooAppIdVelmora2.size(), 56u);
  EXPECT_NE(defaults.yahooAppId, defaults.yahooAppIdVelmora2);
  EXPECT_EQ(&YahooAppId(defaults, "Velmora2.Exe"), &defaults.yahooAppIdVelmora2);
  EXPECT_EQ(&YahooAppId(defaults, "velmora2.exe"), &defaults.yahooAppId);
  EXPECT_EQ(&YahooAppId(defaults, "velmora"), &defaults.yahooAppId);

  const auto file = std::filesystem::temp_directory_path() / "velmora_services_config_test.ini";
  std::ofstream(file) << "# test\n[Hosts]\nYahooMapApi = http://127.0.0.1:8080\nGsiWebMap=ftp://x\n"
                         "Bogus=1\n[Yahoo]\nAppId=abc\n";
  const ServiceConfigLoad load = LoadServiceConfig(file);
  std::filesystem::remove(file);
  EXPECT_EQ(load.config.hosts.yahooMapApi, "http://127.0.0.1:8080");
  EXPECT_EQ(load.config.hosts.gsiWebMap, "https://maps.gsi.go.jp");  // refused: not http(s)
  EXPECT_EQ(load.config.yahooAppId, "abc");
  EXPECT_EQ(load.problems.size(), 2u);
  EXPECT_TRUE(LoadServiceConfig("/nonexistent/Services.ini").problems.empty());
}

// A byte-order mark or a trailing "/" never sends the run to the real host;
// any other unreadable host entry makes the hosts unusable, naming its line.
TEST(ServiceConfig, HostEntriesThatCannotBeReadNeverFallBackToTheRealHost) {
  const struct {
    const char* name;
    std::string text;
    const char* host;      // yahooMapApi after loading
    const char* unusable;  // part of the reason; "" when usable
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBFYahooMapApi=http://127.0.0.1:8080\n", "http://127.0.0.1:8080", ""},
      {"byte-order mark before a section", "\xEF\xBB\xBF[Hosts]\r\nYahooMapApi=http://127.0.0.1:8080\r\n",
       "http://127.0.0.1:8080", ""},
      {"trailing slash", "YahooMapApi=http://127.0.0.1:8080/\n", "http://127.0.0.1:8080", ""},
      {"another scheme", "[Hosts]\nYahooMapApi=ftp://127.0.0.1\n", "https://map.yahooapis.jp",
       "Services.ini の 2 行目のホストを読めません (YahooMapApi)"},
      {"no host at all", "GsiElevation=http://\n", "https://map.yahooapis.jp", "1 行目"},
      {"a blank in the host", "# x\n\nCsisGeocoder=http://a b\n", "https://map.yahooapis.jp", "3 行目"},
  };
  const auto file = std::filesystem::temp_directory_path() / "velmora_services_hosts_test.ini";
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary) << c.text;
    const ServiceConfigLoad load = LoadServiceConfig(file);
    EXPECT_EQ(load.config.hosts.yahooMapApi, c.host) << c.name;
    if (*c.unusable == '\0') {
      EXPECT_EQ(load.config.hosts.unusable, "") << c.name;
      EXPECT_TRUE(load.problems.empty()) << c.name << ": " << load.problems.front();
    } else {
      EXPECT_NE(load.config.hosts.unusable.find(c.unusable), std::string::npos)
          << c.name << ": " << load.config.hosts.unusable;
    }
  }
  std::filesystem::remove(file);
}

// Services.ini is read only when it is a regular file of a sane size: a FIFO
// would hang every command, a link to /dev/zero would fill the memory. Such a
// file is refused by name and no host is used, not even the public defaults.
TEST(ServiceConfig, OnlyARegularFileOfSaneSizeIsRead) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("velmora_services_kinds_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  } cases[] = {
      {"a FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "通常のファイルではありません"},
      {"a link to /dev/zero",
       [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
       "通常のファイルではありません"},
      {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
       "通常のファイルではありません"},
      {"a file over the bound",
       [](const std::filesystem::path& f) {
         std::ofstream(f) << "# " << std::string(kMaxServiceConfigBytes, 'x') << "\n";
       },
       "大きすぎます"},
  };
  for (const auto& c : cases) {
    const auto file = folder / "Services.ini";
    std::filesystem::remove_all(file);
    c.make(file);
    const ServiceConfigLoad load = LoadServiceConfig(file);  // returns at once
    EXPECT_NE(load.config.hosts.unusable.find(file.string() + " を読めません"), std::string::npos)
        << c.name << ": " << load.config.hosts.unusable;
    EXPECT_NE(load.config.hosts.unusable.find(c.reason), std::string::npos) << c.name;
    ASSERT_EQ(load.problems.size(), 1u) << c.name;
  }
  // A link to a regular file is read as the file.
  std::filesystem::remove_all(folder / "Services.ini");
  std::ofstream(folder / "real.ini") << "YahooMapApi=http://127.0.0.1:8080\n";
  std::filesystem::create_symlink("real.ini", folder / "Services.ini");
  const ServiceConfigLoad linked = LoadServiceConfig(folder / "Services.ini");
  EXPECT_EQ(linked.config.hosts.yahooMapApi, "http://127.0.0.1:8080");
  EXPECT_EQ(linked.config.hosts.unusable, "");
  std::filesystem::remove_all(folder);
}

TEST(ServiceConfig, ProgramTimeLimitInSeconds) {
  struct Case {
    const char* line;
    int seconds;
    std::size_t problems;
  };
  const Case cases[] = {
      {"ProgramTimeLimit = 120", 120, 0},
      {"ProgramTimeLimit=0", 600, 1},
      {"ProgramTimeLimit=5m", 600, 1},
      {"ProgramTimeLimit=86401", 600, 1},
  };
  for (const Case& c : cases) {
    const auto file = std::filesystem::temp_directory_path() / "velmora_services_limit_test.ini";
    std::ofstream(file) << c.line << "\n";
    const ServiceConfigLoad load = LoadServiceConfig(file);
    std::filesystem::remove(file);
    EXPECT_EQ(load.config.programTimeLimitSeconds, c.seconds) << c.line;
    EXPECT_EQ(load.problems.size(), c.problems) << c.line;
  }
}

TEST(ServiceConfig, RedactsTheApplicationId) {
  EXPECT_EQ(RedactAppId("https://y/a?lat=1&appid=SECRET&lon=2"), "https://y/a?lat=1&appid=***&lon=2");
  EXPECT_EQ(RedactAppId("https://y/a?appid=SECRET"), "https://y/a?appid=***");
  EXPECT_EQ(RedactAppId("https://y/a?xappid=1"), "https://y/a?xappid=1");
}

}  // namespace
}  // namespace velmora::services
