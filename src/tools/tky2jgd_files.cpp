/*
 * Prepares the input file for the TKY2JGD conversion from a table's latitude and longitude
 * columns, and merges the returned result file back as two new columns. BuildTky2jgdInput writes
 * one line per data row, either a packed DMS record or a "#" line carrying kOutOfRangeMark, and
 * then two count lines. WriteTky2jgdInputFile stores that text in code page 932, and
 * ReadTky2jgdResultFile decodes the returned file. MergeTky2jgdResult keeps only the record lines
 * and the marked lines, so the k-th kept line belongs to the k-th data row; that is why rows that
 * cannot be converted still get a line.
 */
#include "tools/tky2jgd_files.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/replace_file.h"
#include "coords/latlon_text.h"
#include "grid/command_frame.h"
#include "grid/designations.h"
#include "grid/encoding.h"
#include "grid/text_decoder.h"
#include "grid/text_file.h"

namespace velmora::tools {
namespace {

using grid::MessageButtons;
using grid::MessageKind;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Degrees right-aligned in 3, minutes "00", seconds "00.0000".
void AppendDms(std::string& out, long double value) {
  // Minutes and seconds both come from what remains after truncation; 35.5 gives degrees 35,
  // minutes 30 and seconds 0, written as " 353000.0000". Seconds a hair below zero from rounding
  // are printed as 0.
  const long double degrees = std::trunc(value);
  const long double minutesFull = (value - degrees) * 60;
  const long double minutes = std::trunc(minutesFull);
  const long double seconds = (value - degrees - minutes / 60) * 3600;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%3d%02d%07.4Lf", static_cast<int>(degrees), static_cast<int>(minutes),
                seconds < 0 ? 0.0L : seconds);
  out += buffer;
}

// The text has already passed CheckLatLon, so no parse error is checked; strtold reads the leading
// number.
long double ToDegrees(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

// Splits on CR, LF or CRLF, with the pair counting as one break. "a\r\nb\n" gives "a" and "b" with
// no empty last line, while "a\n\nb" keeps an empty middle line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// "354058.7321" → "35 40 58.7321" (latitude, `degreeDigits` 2) or
// "1394549.0123" → "139 45 49.0123" (longitude, 3).
std::string SpacedDms(std::string_view field, std::size_t degreeDigits) {
  std::string out(field.substr(0, degreeDigits));
  if (field.size() > degreeDigits) out += " " + std::string(field.substr(degreeDigits, 2));
  if (field.size() > degreeDigits + 2) out += " " + std::string(field.substr(degreeDigits + 2));
  return out;
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::string Tky2jgdPointRecord(long double latitude, long double longitude) {
  std::string record;
  AppendDms(record, latitude);
  record += ' ';
  AppendDms(record, longitude);
  return record;
}

std::optional<Tky2jgdInput> BuildTky2jgdInput(const grid::TableDocument& doc,
                                              const DisplayFormatSettings& settings,
                                              grid::CommandContext& ctx) {
  grid::LatLonColumns cols;
  if (!grid::TryLatLonCol(doc, ctx, cols)) return std::nullopt;
  const grid::Grid& g = doc.grid();
  Tky2jgdInput input;
  input.text = std::string(kTky2jgdHeader) + "\r\n";
  ctx.startProgress(g.rowCount());
  for (int row = doc.firstDataRow(); row < g.rowCount(); ++row) {
    const std::string_view latCell = g.cell(cols.latCol, row);
    const std::string_view lonCell = g.cell(cols.lonCol, row);
    const LatLonTextPair pair = CheckLatLon(latCell, lonCell, settings);
    ++input.rows;
    if (pair.ok) {
      const long double lat = ToDegrees(pair.latitude);
      const long double lon = ToDegrees(pair.longitude);
      // Only points with nonnegative latitude and longitude get a record. The others still get a
      // marked line, so the result keeps one line per row.
      if (lat >= 0 && lon >= 0) {
        input.text += Tky2jgdPointRecord(lat, lon) + "\r\n";
        ++input.points;
      } else {
        input.text +=
            "# " + pair.latitude + " " + pair.longitude + " " + std::string(kOutOfRangeMark) + "\r\n";
      }
    } else {
      input.text += "# " + std::string(latCell) + " " + std::string(lonCell) + " " +
                    std::string(kOutOfRangeMark) + "\r\n";
    }
    ctx.stepProgress();
  }
  // The totals are "#" lines without the mark, so the merge passes over them.
  input.text += "# 全  データ件数 " + std::to_string(input.rows) + "件\r\n";
  input.text += "# 有効データ件数 " + std::to_string(input.points) + "件\r\n";
  ctx.finishProgress();
  return input;
}

std::string EncodeCp932(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("code page 932 is not available");
  std::string out;
  // A UTF-8 character of one to four bytes becomes at most two bytes in code page 932, or a single
  // "?", so twice the input length plus slack holds the output.
  out.resize(utf8.size() * 2 + 16);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* w = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    // A call that does not return -1 has converted all remaining input and ends the loop. On
    // failure, `in` points at the byte that could not be converted.
    if (iconv(cd, &in, &inLeft, &w, &outLeft) != static_cast<std::size_t>(-1)) break;
    // A character code page 932 cannot hold (or bad UTF-8): "?" and skip it.
    *w++ = '?';
    --outLeft;
    std::size_t skip = 1;
    const auto lead = static_cast<unsigned char>(*in);
    // The lead byte gives the length of the sequence to skip. A stray continuation byte (below
    // 0xC0) skips only itself, and the skip never runs past the end.
    if (lead >= 0xF0)
      skip = 4;
    else if (lead >= 0xE0)
      skip = 3;
    else if (lead >= 0xC0)
      skip = 2;
    skip = std::min(skip, inLeft);
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

void WriteTky2jgdInputFile(std::string_view text, const std::string& path) {
  const std::string bytes = EncodeCp932(text);
  // commit is reached only after every byte was written, because a short write throws first.
  // FileReplaceError is rethrown as TextFileError carrying the path; the runtime_error from
  // EncodeCp932 passes through.
  try {
    FileReplacement file(path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
      throw FileReplaceError("cannot write " + path + ": " + std::strerror(errno));
    file.commit();
  } catch (const FileReplaceError& e) {
    throw grid::TextFileError(e.what(), path);
  }
}

std::string ReadTky2jgdResultFile(const std::string& path) {
  // Only a regular file is read: a FIFO would wait for a writer and a
  // device such as /dev/zero never ends.
  const std::string raw = grid::ReadFileBytes(path);
  std::string text = grid::DecodeText(grid::codepage::kShiftJis, raw);
  // The Shift_JIS reading stands when it shows one of the input marks and lacks the byte sequence
  // tested. Otherwise DetectFileCodePage decides, and a 0 from it keeps the Shift_JIS text.
  const bool marked = Contains(text, kWorldInputMark) || Contains(text, kTokyoInputMark);
  if (marked && !Contains(text, "\xEF\xBF\xBD")) return text;
  const int detected = grid::DetectFileCodePage(raw);
  if (detected == 0) return text;
  return grid::DecodeText(grid::DecodingCodePage(detected), raw);
}

Tky2jgdMergeResult MergeTky2jgdResult(grid::TableDocument& doc, grid::EditHistory& history,
                                      std::string_view resultText, const DisplayFormatSettings& settings,
                                      grid::CommandContext& ctx) {
  Tky2jgdMergeResult result;
  std::string latTitle;
  std::string lonTitle;
  // The mark in the result gives the conversion direction and so the column titles. A file with
  // neither mark is refused before the grid is touched.
  if (Contains(resultText, kWorldInputMark)) {
    latTitle = "緯度(W⇒J TKY2JGD)";
    lonTitle = "経度(W⇒J TKY2JGD)";
  } else if (Contains(resultText, kTokyoInputMark)) {
    latTitle = "緯度(J⇒W TKY2JGD)";
    lonTitle = "経度(J⇒W TKY2JGD)";
  } else {
    ctx.message(MessageKind::Error, kWrongResultFile, MessageButtons::Abort);
    return result;
  }
  std::vector<std::string_view> points;
  for (const std::string_view line : Lines(resultText)) {
    // Drops the header, the totals and other comment lines, but keeps the marked lines written for
    // unconvertible rows, so points[k] is the line of data row first + k.
    if (Contains(line, "#") && !Contains(line, kOutOfRangeMark)) continue;
    if (IsBlankLine(line)) continue;
    points.push_back(line);
  }
  history.appendGridRecord();
  grid::Grid& g = doc.grid();
  const int first = doc.firstDataRow();
  // When the line count differs from the number of data rows, the lines cannot be matched to rows,
  // and no column is added.
  if (g.rowCount() != static_cast<int>(points.size()) + first) {
    ctx.message(MessageKind::Error, kCountMismatch, MessageButtons::Abort);
    result.outcome = Tky2jgdMergeResult::Outcome::CountMismatch;
    return result;
  }
  // The two result columns go after the last existing column. Their titles go on row 1, and only
  // when the document has a title row.
  const int latCol = g.colCount();
  const int lonCol = latCol + 1;
  {
    grid::Grid::Batch batch(g);
    g.setColCount(latCol + 2);
    if (doc.titleRow()) {
      g.setCell(latCol, 1, latTitle);
      g.setCell(lonCol, 1, lonTitle);
    }
  }
  result.outcome = Tky2jgdMergeResult::Outcome::Merged;
  result.firstCol = latCol;
  ctx.startProgress(static_cast<int>(points.size()));
  {
    grid::Grid::Batch batch(g);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const int row = first + static_cast<int>(k);
      const std::string_view line = points[k];
      const std::vector<std::string_view> fields = Fields(line);
      bool written = false;
      // A marked line, a line holding "-9999." or a line with fewer than two fields leaves the row
      // empty. Otherwise the last two fields are packed DMS latitude and longitude, spaced for
      // CheckLatLon.
      if (!Contains(line, kOutOfRangeMark) && !Contains(line, "-9999.") && fields.size() >= 2) {
        const LatLonTextPair pair = CheckLatLon(SpacedDms(fields[fields.size() - 2], 2),
                                                SpacedDms(fields[fields.size() - 1], 3), settings);
        if (pair.ok) {
          g.setCell(latCol, row, pair.latitude);
          g.setCell(lonCol, row, pair.longitude);
          written = true;
        }
      }
      ++(written ? result.converted : result.empty);
      ctx.stepProgress();
    }
  }
  grid::FitColumnWidths(doc, ctx, latCol, lonCol);
  ctx.finishProgress();
  history.forgetRememberedCell();
  return result;
}

}  // namespace velmora::tools
