/*
 * Turns each service's answer text into the values the program keeps. Most cutters take fragments
 * between fixed start and end markers through ExtractBetween, and several first check for a
 * failure marker and return early with only a flag set. JSON string escapes are turned into UTF-8
 * by hand. The mapcode answers are parsed with nlohmann::json with exceptions off. The
 * municipality list is read one comma-separated line at a time. The helpers in the unnamed
 * namespace hold no state, so the cutters can be called in any order.
 */
#include "services/answer_cutters.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "store/extract_between.h"

namespace velmora::services {

using store::ExtractBetween;
using store::FindNoCase;

namespace {

// Strips only CR and LF at both ends, so "{}\r\n" compares equal to "{}" while " {}" does not.
std::string_view TrimLineBreaks(std::string_view text) {
  while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

// Like TrimLineBreaks but also drops spaces and tabs, so the elevation no-data answer matches
// however it is padded.
std::string_view TrimBlank(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool Contains(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

/// Splits "lon,lat" at its first comma.
void SplitLonLat(const std::string& pair, ConvertedLatLon& out) {
  // With no comma `out` is left untouched and `ok` stays false. Only the first comma splits, so
  // "139.7,35.6,9" gives lon "139.7" and lat "35.6,9".
  const auto comma = pair.find(',');
  if (comma == std::string::npos) return;
  out.lon = pair.substr(0, comma);
  out.lat = pair.substr(comma + 1);
  out.ok = true;
}

// A JSON string gives its content, null gives empty text, and a number or other value gives its
// dump, for example 35.5 becomes "35.5".
std::string JsonText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

/// Splits a line at commas; a field that begins with a double quote runs to
/// its closing quote ("" inside stands for one quote).
std::vector<std::string> SplitCommaFields(std::string_view line) {
  // Trace of `a,"b,""c""",d`: this gives a, then b,"c", then d. Text after a closing quote, up to
  // the next comma, is added to the same field. An unclosed quote runs to the end of the line. An
  // empty line gives one empty field, and a trailing comma gives a trailing empty field.
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (true) {
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      while (i < line.size() && line[i] != ',') field += line[i++];
    } else {
      while (i < line.size() && line[i] != ',') field += line[i++];
    }
    fields.push_back(std::move(field));
    // Stops only when the end is reached right after a field. Otherwise the comma is skipped and
    // one more field is read, even if it is empty.
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return fields;
}

void RemoveFirst(std::string& text, std::string_view what) {
  // Only the first occurrence is removed; text without `what` stays as it is.
  const auto at = text.find(what);
  if (at != std::string::npos) text.erase(at, what.size());
}

// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Picks one to four bytes by range. Example: U+00E9 gives 0xC0|(0xE9>>6)=0xC3, then
  // 0x80|(0xE9&0x3F)=0xA9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The four hex digits at `pos`, or -1.
long HexQuad(std::string_view text, std::size_t pos) {
  // Fewer than four characters left, or any non-hex digit, gives -1. Otherwise the result lies in
  // 0..0xFFFF, and upper- and lower-case digits are both read.
  if (pos + 4 > text.size()) return -1;
  long value = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    const char c = text[i];
    value <<= 4;
    if (c >= '0' && c <= '9')
      value |= c - '0';
    else if (c >= 'a' && c <= 'f')
      value |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      value |= c - 'A' + 10;
    else
      return -1;
  }
  return value;
}

}  // namespace

std::string UnescapeJsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that is the last character is copied as is.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char e = text[i + 1];
    const char* simple = nullptr;
    switch (e) {
      case '"':
        simple = "\"";
        break;
      case '\\':
        simple = "\\";
        break;
      case '/':
        simple = "/";
        break;
      case 'b':
        simple = "\b";
        break;
      case 'f':
        simple = "\f";
        break;
      case 'n':
        simple = "\n";
        break;
      case 'r':
        simple = "\r";
        break;
      case 't':
        simple = "\t";
        break;
      default:
        break;
    }
    if (simple) {
      out += simple;
      // Two characters are used: the loop's own ++i skips the escaped letter.
      ++i;
      continue;
    }
    const long unit = e == 'u' ? HexQuad(text, i + 2) : -1;
    if (unit < 0) {  // not an escape JSON knows: kept as written
      out += text[i];
      continue;
    }
    std::uint32_t cp = static_cast<std::uint32_t>(unit);
    std::size_t used = 6;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 12 <= text.size() && text.substr(i + 6, 2) == "\\u") {
      const long low = HexQuad(text, i + 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
        used = 12;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate
    AppendUtf8(out, cp);
    // The loop adds the last one.
    i += used - 1;
  }
  return out;
}

GsiReverseGeocodeAnswer CutGsiReverseGeocode(std::string_view answer) {
  GsiReverseGeocodeAnswer out;
  // The no-address answer is told apart before any cut, so muniCd and townName stay empty.
  if (TrimLineBreaks(answer) == "{}") {
    out.noAddress = true;
    return out;
  }
  out.muniCd = ExtractBetween(answer, "\"muniCd\":\"", "\",\"");
  out.townName = ExtractBetween(answer, "\"lv01Nm\":\"", "\"}");
  // A name that begins with an escape is no name; escapes inside a name are
  // read as the characters they stand for.
  if (!out.townName.empty() && out.townName.front() == '\\') out.townName.clear();
  out.townName = UnescapeJsonString(out.townName);
  return out;
}

std::string CutYahooReverseGeocode(std::string_view answer) {
  return ExtractBetween(answer, "<Address>", "</Address>");
}

GeocodeAnswer CutYahooGeocode(std::string_view answer) {
  GeocodeAnswer out;
  out.name = ExtractBetween(answer, "<Name>", "</Name>");
  // The coordinate tags are found without regard to case, unlike the name. Each failed step
  // returns what has been read so far, so an answer without a comma keeps only its name.
  const std::size_t start = FindNoCase(answer, "<Coordinates>");
  if (start == std::string_view::npos) return out;
  const std::size_t begin = start + std::string_view("<Coordinates>").size();
  const std::size_t comma = answer.find(',', begin);
  if (comma == std::string_view::npos) return out;
  out.lon = std::string(answer.substr(begin, comma - begin));
  // The closing tag is searched only after the comma, so the lat text runs from the comma to that
  // tag.
  const std::size_t end = FindNoCase(answer, "</Coordinates>", comma + 1);
  if (end == std::string_view::npos) return out;
  out.lat = std::string(answer.substr(comma + 1, end - comma - 1));
  return out;
}

GeocodeAnswer CutCsisGeocode(std::string_view answer) {
  GeocodeAnswer out;
  out.name = ExtractBetween(answer, "<address>", "</address>");
  // The three cuts are independent, so a missing tag empties only its own field.
  out.lon = ExtractBetween(answer, "<longitude>", "</longitude>");
  out.lat = ExtractBetween(answer, "<latitude>", "</latitude>");
  return out;
}

GsiElevationAnswer CutGsiElevation(std::string_view answer) {
  GsiElevationAnswer out;
  // The whole trimmed text must equal the no-data answer exactly. Anything else goes to the cut,
  // which keeps the value's text as written between the two markers.
  if (TrimBlank(answer) == "{\"elevation\":\"-----\",\"hsrc\":\"-----\"}") {
    out.noData = true;
    return out;
  }
  out.elevation = ExtractBetween(answer, "{\"elevation\":", ",\"hsrc\"");
  return out;
}

YahooAltitudeAnswer CutYahooAltitude(std::string_view answer) {
  YahooAltitudeAnswer out;
  // When the null marker is present, the altitude is not cut at all.
  if (Contains(answer, "EllipsoidHeight\":null")) {
    out.nullHeight = true;
    return out;
  }
  out.altitude = ExtractBetween(answer, "<Altitude>", "</Altitude>");
  return out;
}

ConvertedLatLon CutYahooDatumConvert(std::string_view answer) {
  ConvertedLatLon out;
  // The marker includes the leading space, so "<Code>400</Code>" without it is not treated as an
  // error.
  if (Contains(answer, " <Code>400</Code>")) {
    out.error = true;
    return out;
  }
  // An empty or comma-less fragment leaves `ok` false and both coordinates empty.
  SplitLonLat(ExtractBetween(answer, "<Coordinates format=\"lon,lat\">", "</Coordinates>"), out);
  return out;
}

ConvertedLatLon CutGsiTky2Jgd(std::string_view answer) {
  ConvertedLatLon out;
  if (Contains(answer, "<ErrMsg>")) {
    out.error = true;
    return out;
  }
  out.lat = ExtractBetween(answer, "<latitude>", "</latitude>");
  out.lon = ExtractBetween(answer, "<longitude>", "</longitude>");
  // `ok` needs both texts. One found alone is still returned, but `ok` stays false.
  out.ok = !out.lat.empty() && !out.lon.empty();
  return out;
}

YahooDistanceAnswer CutYahooDistance(std::string_view answer) {
  YahooDistanceAnswer out;
  if (Contains(answer, " <Code>400</Code>") || Contains(answer, " <Code>503</Code>")) {
    out.error = true;
    return out;
  }
  out.kilometres = ExtractBetween(answer, "<Distance>", "</Distance>");
  return out;
}

std::optional<std::string> ReadMapcodeCodes(std::string_view body) {
  // With exceptions off, a body that does not parse yields a discarded value, which is_object
  // rejects.
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const auto codes = json.find("mapcodes");
  if (codes == json.end() || !codes->is_array() || codes->empty()) return std::nullopt;
  // Only the last array element is read; earlier codes are ignored.
  const nlohmann::json& last = codes->back();
  if (!last.is_object()) return std::nullopt;
  const auto code = last.find("mapcode");
  if (code == last.end()) return std::nullopt;
  // Passed through JsonText, so a "mapcode" of null still gives a value: empty text.
  return JsonText(*code);
}

std::optional<MapcodeCoords> ReadMapcodeCoords(std::string_view body) {
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  MapcodeCoords out;
  if (const auto lat = json.find("latDeg"); lat != json.end()) out.lat = JsonText(*lat);
  if (const auto lon = json.find("lonDeg"); lon != json.end()) out.lon = JsonText(*lon);
  // Missing keys leave their texts empty, but any JSON object gives a value.
  return out;
}

std::optional<MuniListEntry> CutMuniListLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const std::vector<std::string> fields = SplitCommaFields(line);
  // Field 0 and any fields past the fourth are ignored.
  if (fields.size() < 4) return std::nullopt;
  MuniListEntry entry;
  entry.prefecture = fields[1];
  const std::string padded = "00" + fields[2];
  // Pads with two zeros and keeps the last five characters: "1100" becomes "001100" and then
  // "01100", and "13101" stays "13101". A shorter code keeps its padding, so "5" becomes "005".
  entry.muniCd = padded.size() > 5 ? padded.substr(padded.size() - 5) : padded;
  entry.city = fields[3];
  RemoveFirst(entry.city, "\xE3\x80\x80");  // the full-width space
  RemoveFirst(entry.city, "';");
  return entry;
}

}  // namespace velmora::services
