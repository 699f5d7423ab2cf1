#include "grid/gpx.h"

#include <array>
#include <cstdio>

#include "grid/encoding.h"
#include "grid/text_decoder.h"

namespace velmora::grid {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (text.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

// An element value: ends trimmed, inner line breaks and tabs as spaces,
// quoted when it holds a comma or a double quote.
void AppendValue(std::string& out, std::string_view value) {
  std::string clean;
  clean.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;  // CR LF: one space
    clean.push_back(IsBlank(c) ? ' ' : c);
  }
  if (clean.find_first_of(",\"") == std::string::npos) {
    out.append(clean);
    return;
  }
  out.push_back('"');
  for (const char c : clean) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// Tags without whitespace, whitespace between tags dropped, values kept.
std::string CompactMarkup(std::string_view gpx) {
  std::string out;
  out.reserve(gpx.size());
  std::size_t i = 0;
  const std::size_t n = gpx.size();
  while (i < n) {
    if (gpx[i] == '<' && gpx.substr(i, 9) != "<![CDATA[") {
      const std::size_t close = gpx.find('>', i);
      const std::size_t end = close == std::string_view::npos ? n : close + 1;
      for (std::size_t k = i; k < end; ++k)
        if (!IsBlank(gpx[k])) out.push_back(gpx[k]);
      i = end;
      continue;
    }
    // A text run, CDATA sections included (kept as they stand).
    std::size_t next = i;
    while (true) {
      next = gpx.find('<', next);
      if (next == std::string_view::npos) {
        next = n;
        break;
      }
      if (gpx.substr(next, 9) != "<![CDATA[") break;
      const std::size_t end = gpx.find("]]>", next + 9);
      next = end == std::string_view::npos ? n : end + 3;
    }
    std::size_t first = i;
    std::size_t last = next;
    while (first < last && IsBlank(gpx[first])) ++first;
    while (last > first && IsBlank(gpx[last - 1])) --last;
    if (first < last) AppendValue(out, gpx.substr(first, last - first));
    i = next;
  }
  return out;
}

}  // namespace

std::string GpxToCsv(std::string_view gpx) {
  const std::string compact = CompactMarkup(gpx);

  // The first track segment, without its tags.
  std::string text;
  const std::size_t open = compact.find("<trkseg>");
  if (open != std::string::npos) {
    const std::size_t begin = open + 8;
    const std::size_t close = compact.find("</trkseg>", begin);
    text = compact.substr(begin, close == std::string::npos ? std::string::npos : close - begin);
  }

  ReplaceAll(text, "<trkptlat=\"", "\r\n");
  ReplaceAll(text, "\"lon=\"", ",");
  ReplaceAll(text, "\">", "");

  std::string header = "lat,lon";
  static constexpr std::array<std::string_view, 5> kTags{"ele", "time", "name", "type", "link"};
  for (const std::string_view tag : kTags) {
    std::string start = "<";
    start.append(tag).append(">");
    std::string end = "</";
    end.append(tag).append(">");
    const std::size_t at = text.find(start);
    if (at == std::string::npos || at == 0) continue;
    ReplaceAll(text, start, ",");
    ReplaceAll(text, end, "");
    header.append(",").append(tag);
  }

  ReplaceAll(text, "</trkpt>", "");
  text.erase(0, std::min<std::size_t>(2, text.size()));
  ReplaceAll(header, "time", "time(UTC)");

  std::string csv = header + "\r\n";
  if (!text.empty()) csv.append(text).append("\r\n");
  return csv;
}

void ConvertGpxFile(const std::string& gpxPath, const std::string& csvPath, const ByteSourceOpener& open) {
  std::string gpx;
  DecodeTextFile(
      gpxPath, codepage::kUtf8, [&](std::string_view piece) { gpx.append(piece); }, open);
  const std::string csv = GpxToCsv(gpx);
  std::FILE* file = std::fopen(csvPath.c_str(), "wb");
  if (file == nullptr) throw TextFileError("cannot write file: " + csvPath, csvPath);
  const bool written = std::fwrite(csv.data(), 1, csv.size(), file) == csv.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw TextFileError("cannot write file: " + csvPath, csvPath);
}

}  // namespace velmora::grid
