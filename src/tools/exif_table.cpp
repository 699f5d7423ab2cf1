/*
 * Turns ExifTool's CSV output into the program's photo table and builds the messages shown about
 * it. ReshapeExifToolCsv parses the text and finds the named columns in the header record. It
 * sorts each data record into skipped, unreadable or readable, then writes every record back
 * without the MIME, Error and Warning columns, with slashed dates and an added Japan-time field
 * after GPSDateTime. JapanTimeOfGpsTime parses strict date-time text as UTC and moves it nine
 * hours ahead. The message builders name at most kNamedFiles entries through CountedList.
 */
#include "tools/exif_table.h"

#include <chrono>
#include <cstdio>

#include "common/number_format.h"
#include "grid/csv_writer.h"
#include "grid/table_parser.h"

namespace velmora::tools {

namespace {

// Header names must match exactly; where a name repeats, the first column wins.
constexpr std::string_view kDateTimeOriginal = "DateTimeOriginal";
constexpr std::string_view kGpsDateTime = "GPSDateTime";
constexpr std::string_view kFileName = "FileName";
constexpr std::string_view kMimeType = "MIMEType";
constexpr std::string_view kError = "Error";
constexpr std::string_view kWarning = "Warning";
/// Files named in a message, at most.
constexpr std::size_t kNamedFiles = 10;

// A file ExifTool reads photo tags from: an image or a video.
bool IsImageType(std::string_view mime) { return mime.starts_with("image/") || mime.starts_with("video/"); }

// "N件" and the first kNamedFiles lines, then "…".
template <typename Item, typename Line>
std::string CountedList(const std::vector<Item>& items, Line line) {
  // With 12 items this gives " (12件):", ten lines each after a CRLF, and then "…".
  std::string text = " (" + std::to_string(items.size()) + "件):";
  for (std::size_t i = 0; i < items.size() && i < kNamedFiles; ++i) text += "\r\n" + line(items[i]);
  if (items.size() > kNamedFiles) text += "\r\n…";
  return text;
}

std::string UnreadableLine(const UnreadablePhoto& photo) { return photo.name + " (" + photo.reason + ")"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `at`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t count) {
  // Fails without moving `at` when too few characters remain or a non-digit appears; only a full
  // read advances it.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool Expect(std::string_view text, std::size_t& at, std::string_view oneOf) {
  // Consumes one character from the set, or nothing on failure.
  if (at >= text.size() || oneOf.find(text[at]) == std::string_view::npos) return false;
  ++at;
  return true;
}

// The first two colons of a date-time become slashes.
std::string SlashedDate(std::string_view text) {
  // Only the first two colons change, so the time's colons survive: "YYYY:MM:DD hh:mm:ss" becomes
  // "YYYY/MM/DD hh:mm:ss". Text without colons comes back unchanged.
  std::string out(text);
  int replaced = 0;
  for (char& c : out) {
    if (replaced == 2) break;
    if (c == ':') {
      c = '/';
      ++replaced;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> JapanTimeOfGpsTime(std::string_view text) {
  // Only one trailing letter is dropped. An offset such as "+09:00" then fails the fraction check
  // below.
  text = TrimBlanks(text);
  // The zone letter ("Z") ExifTool puts after the time.
  if (!text.empty() &&
      ((text.back() >= 'A' && text.back() <= 'Z') || (text.back() >= 'a' && text.back() <= 'z')))
    text.remove_suffix(1);
  std::size_t at = 0;
  const auto year = Digits(text, at, 4);
  if (!year || !Expect(text, at, ":/")) return std::nullopt;
  const auto month = Digits(text, at, 2);
  if (!month || !Expect(text, at, ":/")) return std::nullopt;
  const auto day = Digits(text, at, 2);
  if (!day || !Expect(text, at, " ")) return std::nullopt;
  const auto hour = Digits(text, at, 2);
  if (!hour || !Expect(text, at, ":")) return std::nullopt;
  const auto minute = Digits(text, at, 2);
  if (!minute || !Expect(text, at, ":")) return std::nullopt;
  const auto second = Digits(text, at, 2);
  if (!second) return std::nullopt;
  if (at < text.size()) {
    // Fractions of a second: dropped.
    if (text[at] != '.' || at + 1 == text.size()) return std::nullopt;
    for (++at; at < text.size(); ++at)
      if (!IsDigit(text[at])) return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // date.ok() rejects month 13 and a day 31 in a thirty-day month. A second value of 60 is
  // rejected too.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const sys_seconds utc = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second);
  const sys_seconds japan = utc + hours(9);
  // Flooring to days carries the nine hours across day, month and year boundaries. For example,
  // 20:30:00 on the last day of a month becomes 05:30:00 on the first of the next.
  const sys_days japanDay = floor<days>(japan);
  const year_month_day jd(japanDay);
  const hh_mm_ss<seconds> time(japan - japanDay);
  char out[32];
  // The output always uses slashes and zero padding whatever the input separator; its 19
  // characters fit the buffer.
  std::snprintf(out, sizeof out, "%04d/%02u/%02u %02d:%02d:%02d", static_cast<int>(jd.year()),
                static_cast<unsigned>(jd.month()), static_cast<unsigned>(jd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return std::string(out);
}

std::optional<PhotoTable> ReshapeExifToolCsv(std::string_view exifToolCsv) {
  const grid::ParsedTable parsed = grid::ParseTableText(exifToolCsv);
  // Record 1 is the header, so fewer than two records means there is no photo line and the result
  // is nullopt.
  const int records = parsed.rowCount - 1;
  if (records < 2) return std::nullopt;
  // A field index i reads parsed column i + 1. A negative or out-of-range index gives an empty
  // view, so columns not found (-1) read as empty.
  const auto field = [&parsed](int record, int index) -> std::string_view {
    if (index < 0 || index + 1 >= parsed.colCount) return {};
    return parsed.columns[static_cast<std::size_t>(index) + 1].get(static_cast<std::size_t>(record));
  };
  // The header's names (record 1 of the parsed table).
  int headerFields = 0;
  for (int i = 0; i + 1 < parsed.colCount; ++i)
    if (!field(1, i).empty()) headerFields = i + 1;
  int dateColumn = -1;
  int gpsColumn = -1;
  int nameColumn = -1;
  int mimeColumn = -1;
  int errorColumn = -1;
  int warningColumn = -1;
  // Starts at 1, so field 0 never becomes a named column and every found column is positive, which
  // the `> 0` tests below rely on.
  for (int i = 1; i < headerFields; ++i) {
    const std::string_view name = field(1, i);
    if (name == kFileName && nameColumn < 0) nameColumn = i;
    if (name == kDateTimeOriginal && dateColumn < 0) dateColumn = i;
    if (name == kGpsDateTime && gpsColumn < 0) gpsColumn = i;
    if (name == kMimeType && mimeColumn < 0) mimeColumn = i;
    if (name == kError && errorColumn < 0) errorColumn = i;
    if (name == kWarning && warningColumn < 0) warningColumn = i;
  }
  const auto judging = [&](int i) { return i == mimeColumn || i == errorColumn || i == warningColumn; };
  const int width = parsed.colCount - 1;  // fields of the longest record
  // Whether a record carries any of the photo tags (every column but the
  // file name and the judging ones).
  const auto anyTag = [&](int record) {
    for (int i = 1; i < width; ++i)
      if (i != nameColumn && !judging(i) && !field(record, i).empty()) return true;
    return false;
  };

  PhotoTable table;
  table.japanTime = gpsColumn > 0;
  // An estimate of 24 extra bytes per record covers the added Japan time.
  table.csv.reserve(exifToolCsv.size() + static_cast<std::size_t>(records) * 24);
  for (int record = 1; record <= records; ++record) {
    const bool header = record == 1;
    if (!header) {
      const std::string_view error = field(record, errorColumn);
      const std::string_view warning = field(record, warningColumn);
      // A record is skipped only when it has no Error and a MIME value outside image and video.
      // Records with an Error always count as images, and without a MIME column nothing is
      // skipped.
      if (error.empty() && mimeColumn > 0 && !IsImageType(field(record, mimeColumn))) {
        table.skipped.emplace_back(field(record, nameColumn));
        continue;
      }
      ++table.images;
      // Unreadable means an Error, or a Warning on a record that has no photo tag at all.
      if (!error.empty())
        table.unreadable.push_back({std::string(field(record, nameColumn)), std::string(error)});
      else if (!warning.empty() && !anyTag(record))
        table.unreadable.push_back({std::string(field(record, nameColumn)), std::string(warning)});
      else
        ++table.readable;
    }
    bool first = true;
    const auto append = [&table, &first](std::string_view text) {
      if (!first) table.csv += ',';
      first = false;
      // Quoted only where the field needs it, as ExifTool writes it.
      if (text.find_first_of(",\"\r\n") != std::string_view::npos)
        grid::AppendQuotedCell(table.csv, text);
      else
        table.csv += text;
    };
    // A line carries as many fields as ExifTool gave it (the header decides
    // where the Japan time goes, not the count).
    int fields = 0;
    for (int i = 0; i < width; ++i)
      if (!field(record, i).empty()) fields = i + 1;
    // Short lines are padded with empty fields up to the header's width (capped at width), while
    // longer lines keep all their fields.
    fields = std::max(fields, std::min(headerFields, width));
    // Field 0 is never written out.
    for (int i = 1; i < fields; ++i) {
      if (judging(i)) continue;
      const std::string_view text = field(record, i);
      if (!header && (i == dateColumn || i == gpsColumn))
        append(SlashedDate(text));
      else
        append(text);
      if (i != gpsColumn) continue;
      if (header) {
        append(kJapanTimeTitle);
      } else {
        // Converts the raw text, which may still have its colons; a non-empty value that fails to
        // parse names the file in unreadableGpsTimes and leaves the field empty.
        const std::optional<std::string> japan = JapanTimeOfGpsTime(text);
        if (!japan && !text.empty()) table.unreadableGpsTimes.emplace_back(field(record, nameColumn));
        append(japan ? std::string_view(*japan) : std::string_view());
      }
    }
    table.csv += "\r\n";
  }
  return table;
}

// Walks kProblemCharacters by UTF-8 lead byte, where 0xE0 or above means three bytes and otherwise
// two. Each listed character found appears once, in list order, however often the folder contains
// it.
std::string ProblemCharactersIn(std::string_view folder) {
  std::string found;
  for (std::size_t at = 0; at < kProblemCharacters.size();) {
    // Every listed character is two or three bytes of UTF-8.
    const auto lead = static_cast<unsigned char>(kProblemCharacters[at]);
    const std::size_t length = lead >= 0xE0 ? 3 : 2;
    const std::string_view character = kProblemCharacters.substr(at, length);
    if (folder.find(character) != std::string_view::npos) found += character;
    at += length;
  }
  return found;
}

// The text ends with the characters found, so it ends in nothing when the folder holds none.
std::string NoPhotosMessage(std::string_view folder) {
  return std::string(
             "恐れ入りますが、ExifToolがフォルダを認識できません\r\n"
             "フォルダ名に問題を起こす日本語文字が含まれているためと思われます\r\n\r\n"
             "フォルダの名称を変えて、再試行してください\r\n\r\n"
             "含まれている不都合文字：") +
         ProblemCharactersIn(folder);
}

// Each list adds its section only when it is non-empty.
std::string NoReadableImagesMessage(std::string_view folder, const std::vector<std::string>& skipped,
                                    const std::vector<UnreadablePhoto>& unreadable) {
  std::string text = "フォルダ「" + std::string(folder) + "」には、ExifToolで読み取れる画像がありません。";
  if (!skipped.empty())
    text += "\r\n\r\n画像ではないため読み飛ばしたファイル" +
            CountedList(skipped, [](const std::string& name) { return name; });
  if (!unreadable.empty()) text += "\r\n\r\n読み取れなかった画像" + CountedList(unreadable, UnreadableLine);
  return text;
}

std::string UnreadablePhotosMessage(const std::vector<UnreadablePhoto>& unreadable) {
  // Empty when nothing was unreadable, so a caller can test for an empty message to decide whether
  // to show one.
  if (unreadable.empty()) return {};
  return "読み取れなかった画像があります。その行は空欄です" + CountedList(unreadable, UnreadableLine);
}

}  // namespace velmora::tools
