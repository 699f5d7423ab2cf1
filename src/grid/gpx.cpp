/*
 * Turns GPX bytes into comma-separated text. ConvertGpx first looks for an encoding named in the
 * XML declaration that expat does not read itself; if it finds one, it decodes the bytes to UTF-8
 * and tells the parser so. The expat callbacks share one Reader. StartElement and EndElement track
 * the depths of the open trk, trkseg and trkpt, so a Point starts only for a trkpt directly inside
 * a trkseg directly inside a trk, and only that point's direct children named in kFields are read.
 * CharacterData appends text to the field being read, and Csv then writes a header of the fields
 * seen anywhere and one line per point.
 */
#include "grid/gpx.h"

#include <expat.h>

#include <array>
#include <memory>
#include <vector>

#include "common/ascii_case.h"
#include "common/replace_file.h"
#include "grid/encoding.h"
#include "grid/text_decoder.h"

namespace velmora::grid {
namespace {

// Only these four characters count as blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An element value: ends trimmed, inner line breaks and tabs as spaces,
// quoted when it holds a comma or a double quote.
void AppendValue(std::string& out, std::string_view value) {
  std::size_t first = 0;
  std::size_t last = value.size();
  while (first < last && IsBlank(value[first])) ++first;
  while (last > first && IsBlank(value[last - 1])) --last;
  value = value.substr(first, last - first);
  std::string clean;
  clean.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // The CR of a CR LF pair is dropped and the LF becomes a space, so "a\r\nb" gives "a b".
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;  // CR LF: one space
    clean.push_back(IsBlank(c) ? ' ' : c);
  }
  // A value with inner spaces but no comma or quote is written bare.
  if (clean.find_first_of(",\"") == std::string::npos) {
    out.append(clean);
    return;
  }
  // For example, the value a"b is written as "a""b".
  out.push_back('"');
  for (const char c : clean) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// The order here sets the column order and indexes Point::values and Reader::present.
constexpr std::array<std::string_view, 5> kFields{"ele", "time", "name", "type", "link"};
// One past the last index; it marks that no field is being read.
constexpr std::size_t kNoField = kFields.size();

// The local name of an element (expat hands names without namespace processing).
std::string_view LocalName(const XML_Char* name) {
  // For example, "gpx:trkpt" gives "trkpt"; the prefix is dropped whatever namespace it stands
  // for.
  std::string_view n(name);
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

struct Point {
  std::string lat;
  std::string lon;
  std::array<std::string, kFields.size()> values;
};

struct Reader {
  XML_Parser parser = nullptr;
  std::vector<Point> points;
  // A field that occurs at any point of the file gets a column for every point.
  std::array<bool, kFields.size()> present{};
  bool hasTrack = false;
  // The depth of the element now open; the root element is 1.
  int depth = 0;
  int trkDepth = 0;              // depth of the open <trk>, 0 when none
  int segDepth = 0;              // depth of the open <trkseg>
  int pointDepth = 0;            // depth of the open <trkpt>
  std::size_t field = kNoField;  // the point's child being read
  bool fieldFromAttribute = false;
  // Set by EntityDeclaration so the error message gives this reason instead of expat's.
  std::string refusal;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& r = *static_cast<Reader*>(data);
  ++r.depth;
  const std::string_view local = LocalName(name);
  if (r.pointDepth != 0) {
    // Only direct children of the point pick a field.
    if (r.depth == r.pointDepth + 1) {
      r.field = kNoField;
      for (std::size_t k = 0; k < kFields.size(); ++k)
        if (local == kFields[k]) r.field = k;
      r.fieldFromAttribute = false;
      if (r.field != kNoField) {
        r.present[r.field] = true;
        // With an href, the attribute is the value and the element's text is ignored; without one,
        // the text is used.
        if (local == "link") {
          // Attributes come as name/value pairs ended by a null pointer.
          for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
            if (std::string_view(a[0]) == "href") {
              r.points.back().values[r.field] = a[1];
              r.fieldFromAttribute = true;
            }
          }
        }
      }
    }
    return;
  }
  // Only the outermost trk is tracked; a trk opened inside it leaves trkDepth unchanged.
  if (local == "trk" && r.trkDepth == 0) {
    r.trkDepth = r.depth;
  } else if (local == "trkseg" && r.trkDepth != 0 && r.depth == r.trkDepth + 1) {
    r.segDepth = r.depth;
    // This is set for a segment with no points too.
    r.hasTrack = true;
  } else if (local == "trkpt" && r.segDepth != 0 && r.depth == r.segDepth + 1) {
    r.pointDepth = r.depth;
    Point p;
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
      const std::string_view key(a[0]);
      if (key == "lat") p.lat = a[1];
      if (key == "lon") p.lon = a[1];
    }
    // The point is pushed before its children open, so the other handlers reach it through
    // points.back(). A missing lat or lon stays empty.
    r.points.push_back(std::move(p));
  }
}

void XMLCALL EndElement(void* data, const XML_Char* /*name*/) {
  auto& r = *static_cast<Reader*>(data);
  // Closing a direct child of the point ends the reading of its field.
  if (r.pointDepth != 0 && r.depth == r.pointDepth + 1) r.field = kNoField;
  if (r.depth == r.pointDepth) r.pointDepth = 0;
  if (r.depth == r.segDepth) r.segDepth = 0;
  if (r.depth == r.trkDepth) r.trkDepth = 0;
  // The depth is lowered last, so the checks above compare against the closing element's own
  // depth.
  --r.depth;
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
  auto& r = *static_cast<Reader*>(data);
  if (r.pointDepth == 0 || r.field == kNoField || r.fieldFromAttribute) return;
  // expat may deliver one text in several calls, so the text is appended rather than assigned.
  r.points.back().values[r.field].append(text, static_cast<std::size_t>(length));
}

// Entity declarations (and with them any expansion beyond the predefined and
// numeric references) are refused.
void XMLCALL EntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*) {
  auto& r = *static_cast<Reader*>(data);
  r.refusal = "entity declarations are not accepted";
  // Stopping without resume makes XML_Parse fail, and ConvertGpx then throws with `refusal`.
  XML_StopParser(r.parser, XML_FALSE);
}

// The code page of an encoding named in the XML declaration that the XML
// parser does not know itself; 0 for the ones it reads (UTF-8, UTF-16,
// ISO-8859-1, US-ASCII) or leaves to refuse.
int DeclaredCodePage(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 256);
  // The declaration must be the very first bytes; anything in front of "<?xml" gives 0.
  if (!head.starts_with("<?xml")) return 0;
  const std::size_t end = head.find("?>");
  // Without "?>" the whole 256-byte head is searched.
  const std::string_view decl = head.substr(0, end);
  const std::size_t key = decl.find("encoding");
  if (key == std::string_view::npos) return 0;
  std::size_t q = decl.find_first_of("\"'", key);
  if (q == std::string_view::npos) return 0;
  // The closing quote must match the opening one.
  const std::size_t close = decl.find(decl[q], q + 1);
  if (close == std::string_view::npos) return 0;
  // Names are compared lower-cased, so 'Shift_JIS' gives "shift_jis" and then 932.
  const std::string name = AsciiLower(decl.substr(q + 1, close - q - 1));
  if (name == "shift_jis" || name == "shift-jis" || name == "sjis" || name == "windows-31j" ||
      name == "cp932" || name == "ms932" || name == "x-sjis")
    return codepage::kShiftJis;
  if (name == "euc-jp" || name == "x-euc-jp") return codepage::kEucJp;
  if (name == "iso-2022-jp") return codepage::kIso2022Jp;
  if (name == "windows-1252" || name == "cp1252") return codepage::kWestern;
  // Everything else, utf-8 included, is left to expat, which reads it or fails.
  return 0;
}

std::string Csv(const Reader& r) {
  std::string csv = "lat,lon";
  for (std::size_t k = 0; k < kFields.size(); ++k)
    if (r.present[k]) csv.append(",").append(kFields[k] == "time" ? "time(UTC)" : kFields[k]);
  csv.append("\r\n");
  for (const Point& p : r.points) {
    AppendValue(csv, p.lat);
    csv.push_back(',');
    AppendValue(csv, p.lon);
    for (std::size_t k = 0; k < kFields.size(); ++k) {
      if (!r.present[k]) continue;
      csv.push_back(',');
      AppendValue(csv, p.values[k]);
    }
    csv.append("\r\n");
  }
  return csv;
}

}  // namespace

GpxConversion ConvertGpx(std::string_view bytes) {
  std::string decoded;
  const XML_Char* encoding = nullptr;
  if (const int codePage = DeclaredCodePage(bytes); codePage != 0) {
    decoded = DecodeText(codePage, bytes);
    bytes = decoded;
    // Passing an encoding to XML_ParserCreate overrides the declaration; null lets expat follow
    // the declaration.
    encoding = "UTF-8";  // overrides the declaration, now that the text is UTF-8
  }
  // The parser is freed on every exit, including the throws below.
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate(encoding), &XML_ParserFree);
  if (!parser) throw GpxError("out of memory");
  Reader reader;
  reader.parser = parser.get();
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), StartElement, EndElement);
  XML_SetCharacterDataHandler(parser.get(), CharacterData);
  XML_SetEntityDeclHandler(parser.get(), EntityDeclaration);
  // Parameter entities are never parsed.
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  // Empty input is never parsed, so it gives the header "lat,lon" with no points and no error.
  if (!bytes.empty()) {
    // Fed in pieces: expat takes an int length.
    constexpr std::size_t kPiece = std::size_t{1} << 24;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      const std::string_view piece = bytes.substr(at, kPiece);
      // The final piece is flagged as the last one, so expat reports a document that ends
      // unclosed.
      const bool last = at + kPiece >= bytes.size();
      if (XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()),
                    last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        const std::string why =
            reader.refusal.empty() ? XML_ErrorString(XML_GetErrorCode(parser.get())) : reader.refusal;
        // The line number is expat's position when parsing stopped.
        throw GpxError("XML error at line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                       why);
      }
    }
  }
  GpxConversion result;
  result.hasTrack = reader.hasTrack;
  result.points = reader.points.size();
  result.csv = Csv(reader);
  return result;
}

std::string GpxToCsv(std::string_view gpxBytes) { return ConvertGpx(gpxBytes).csv; }

void ConvertGpxFile(const std::string& gpxPath, const std::string& csvPath, const ByteSourceOpener& open) {
  // Conversion happens before anything is written, so a GpxError leaves csvPath untouched.
  const std::string csv = GpxToCsv(ReadFileBytes(gpxPath, open));
  try {
    ReplaceFileWith(csvPath, csv);
  } catch (const FileReplaceError& e) {
    // Write failures are rethrown as TextFileError naming the CSV path.
    throw TextFileError(e.what(), csvPath);
  }
}

}  // namespace velmora::grid
