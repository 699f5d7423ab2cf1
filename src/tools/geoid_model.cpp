/*
 * Loads the geoid grid and works out heights from it, and reads and writes the geoid program's
 * fixed-width lines. Load opens the file and hands the stream to Read. Read checks the header,
 * checks the announced size against a cap and against the rest of the stream, then reads every
 * height. It stores values near 999 as exactly kGeoidNoValue, which lets height test nodes with
 * ==. GeoidInputRecord puts the coordinates at character 22 and 38, the offsets
 * ReadGeoidInputRecord reads them from.
 */
#include "tools/geoid_model.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <istream>
#include <sstream>

#include "common/number_format.h"

namespace velmora::tools {
namespace {

// A spacing written rounded ("0.016667") as the exact fraction it stands for.
double ExactStep(double written) {
  // For example, a written spacing of 0.016667 gives 1/0.016667 ≈ 59.9988, rounded to 60, and 1/60
  // lies within 1e-5 of it. A spacing such as 1.5 rounds to 1, is too far from it, and is kept as
  // written.
  const double parts = std::round(1.0 / written);
  return std::fabs(1.0 / parts - written) < 1e-5 ? 1.0 / parts : written;
}

// A height parsed from "999.0000" is matched and then stored as the exact constant. NaN never
// compares less, so it is not taken for no value.
bool IsNoValue(double v) { return std::fabs(v - kGeoidNoValue) < 1e-9; }

// Reads the next blank-separated number of `text` from `pos`.
bool NextNumber(const std::string& text, std::size_t& pos, double& value) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
  if (pos >= text.size()) return false;
  const char* begin = text.data() + pos;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  // A token that is not a number leaves `pos` on it. Read then finds non-blank text after `pos`
  // and reports it.
  if (ec != std::errc()) return false;
  pos += static_cast<std::size_t>(end - begin);
  return true;
}

std::string Trimmed(std::string_view text) { return std::string(TrimBlanks(text)); }

// Degrees, minutes and seconds of a record, as the program's input wants them.
std::string SexagesimalFields(long double value, int degreeWidth) {
  const long double d = std::trunc(value);
  // The sign is carried by the degrees alone. For example, 35.681236 gives 35 degrees, minutes
  // trunc(0.681236 × 60) = 40, and seconds (0.681236 − 40/60) × 3600 ≈ 52.45.
  const long double rest = std::fabs(value) - std::fabs(d);
  const long double m = std::trunc(rest * 60);
  const long double s = (rest - m / 60) * 3600;
  return FormatInteger(static_cast<long long>(d), degreeWidth) + FormatPicture(m, "00") +
         FormatPicture(s, "00.0000");
}

std::optional<double> FieldNumber(const std::string& record, std::size_t from, std::size_t length) {
  // A record too short to hold the whole field gives no number, as does a field that is not a
  // decimal.
  if (record.size() < from + length) return std::nullopt;
  const std::optional<long double> v = ParseDecimal(Trimmed(std::string_view(record).substr(from, length)));
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

std::optional<double> FieldAngle(const std::string& record, std::size_t from, std::size_t degreeWidth) {
  const auto d = FieldNumber(record, from, degreeWidth);
  const auto m = FieldNumber(record, from + degreeWidth, 2);
  const auto s = FieldNumber(record, from + degreeWidth + 2, 7);
  if (!d || !m || !s) return std::nullopt;
  // The sign is taken from a '-' in the degree field, and the minutes and seconds add to the
  // magnitude. For example, " -35", "30", "00.0000" reads −35.5.
  const bool negative = record.substr(from, degreeWidth).find('-') != std::string::npos;
  const double magnitude = std::fabs(*d) + *m / 60 + *s / 3600;
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<GeoidModel> GeoidModel::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  return Read(in, file.string(), error);
}

std::optional<GeoidModel> GeoidModel::Read(std::istream& in, const std::string& name, std::string& error) {
  std::string line;
  if (!std::getline(in, line)) {
    error = name + ": empty file";
    return std::nullopt;
  }
  GeoidModel model;
  {
    std::istringstream header(line);
    double dlat = 0, dlon = 0;
    int kind = 0;
    // At least two rows and two columns are required, so the grid holds at least one cell for
    // interpolation.
    if (!(header >> model.south_ >> model.west_ >> dlat >> dlon >> model.rows_ >> model.columns_ >> kind) ||
        dlat <= 0 || dlon <= 0 || model.rows_ < 2 || model.columns_ < 2 || model.rows_ > 100000 ||
        model.columns_ > 100000) {
      error = name + ":1: not a geoid model header: " + line;
      return std::nullopt;
    }
    // The version text is optional; a header that ends after the kind flag leaves it empty.
    header >> model.version_;
    model.latStep = ExactStep(dlat);
    model.lonStep = ExactStep(dlon);
  }
  const std::size_t expected =
      static_cast<std::size_t>(model.rows_) * static_cast<std::size_t>(model.columns_);
  // The header sizes the grid: refused before anything is allocated when it
  // announces more values than a model holds or than the rest of the file
  // can hold (each value takes at least two characters).
  if (expected > kGeoidMaxValues) {
    error = name + ":1: the header announces " + std::to_string(expected) + " values, more than " +
            std::to_string(kGeoidMaxValues) + " a model may hold";
    return std::nullopt;
  }
  if (const std::streampos here = in.tellg(); here != std::streampos(-1)) {
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    // Each value needs at least a digit and a separator, so the remaining bytes / 2 + 1 bound the
    // count. For example, 1000 bytes left allow at most 501 values. When the stream cannot report
    // a position, this check is skipped.
    if (end != std::streampos(-1) && static_cast<std::uint64_t>(end - here) / 2 + 1 < expected) {
      error = name + ":1: the header announces " + std::to_string(expected) +
              " values, the file is too short for them";
      return std::nullopt;
    }
  }
  model.values_.reserve(expected);
  int lineNumber = 1;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::size_t pos = 0;
    double v = 0;
    while (NextNumber(line, pos, v)) {
      // The test runs before each push, so the vector never grows past the reserved size.
      if (model.values_.size() == expected) {
        error = name + ":" + std::to_string(lineNumber) + ": more values than the header announces";
        return std::nullopt;
      }
      model.values_.push_back(IsNoValue(v) ? kGeoidNoValue : v);
    }
    // After the loop `pos` is where reading stopped; any non-blank text left there is a bad token,
    // and up to 20 of its characters are quoted.
    if (line.find_first_not_of(" \t\r", pos) != std::string::npos) {
      error = name + ":" + std::to_string(lineNumber) + ": not a number: " + line.substr(pos, 20);
      return std::nullopt;
    }
  }
  // This catches a file that ends before all the announced values have been read.
  if (model.values_.size() != expected) {
    error = name + ": " + std::to_string(model.values_.size()) + " values, the header announces " +
            std::to_string(expected);
    return std::nullopt;
  }
  return model;
}

std::optional<double> GeoidModel::height(double latitude, double longitude) const {
  // A point within rounding of the grid's outer lines counts as on them.
  const auto snap = [](double v, double last) {
    constexpr double kEdge = 1e-9;
    if (v < 0 && v > -kEdge) return 0.0;
    if (v > last && v < last + kEdge) return last;
    return v;
  };
  // For example, with south 20 and a step of 1/60, latitude 20.025 gives y = 1.5, so i = 1 and t =
  // 0.5.
  const double y = snap((latitude - south_) / latStep, rows_ - 1);
  const double x = snap((longitude - west_) / lonStep, columns_ - 1);
  // The comparison is written in negated form, so NaN coordinates fail it as well.
  if (!(y >= 0 && x >= 0 && y <= rows_ - 1 && x <= columns_ - 1)) return std::nullopt;
  int i = static_cast<int>(y);
  int j = static_cast<int>(x);
  // For example, with 3 rows a point on the north edge has y = 2. It becomes i = 1 and t = 1, so
  // row1 stays inside the grid and row0's weights are 0.
  if (i == rows_ - 1) --i;  // the north and east edges belong to the last cell
  if (j == columns_ - 1) --j;
  const double t = y - i;
  const double u = x - j;
  const double* row0 = values_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns_) +
                       static_cast<std::size_t>(j);
  const double* row1 = row0 + columns_;
  const double w[4] = {(1 - t) * (1 - u), (1 - t) * u, t * (1 - u), t * u};
  const double n[4] = {row0[0], row0[1], row1[0], row1[1]};
  double sum = 0;
  for (int k = 0; k < 4; ++k) {
    // A point on a grid line does not depend on a node off that line, even if that node has no
    // value.
    if (w[k] == 0) continue;
    if (n[k] == kGeoidNoValue) return std::nullopt;
    sum += w[k] * n[k];
  }
  return sum;
}

std::string GeoidInputRecord(int pointNumber, bool valid, double latitude, double longitude) {
  std::string record = FormatInteger(pointNumber % 10000, 4) + "  " + std::string(16, 'A');
  if (!valid) return record;
  record += SexagesimalFields(latitude, 6);
  record += ' ';
  record += SexagesimalFields(longitude, 5);
  return record;
}

std::optional<GeoidRecordPoint> ReadGeoidInputRecord(const std::string& record, int& pointNumber) {
  const std::optional<double> number = FieldNumber(record, 0, 4);
  // The number is set even when the coordinates cannot be read, so a name-only record still
  // reports its point number.
  pointNumber = number ? static_cast<int>(*number) : 0;
  const std::optional<double> lat = FieldAngle(record, 22, 6);
  const std::optional<double> lon = FieldAngle(record, 38, 5);
  if (!lat || !lon) return std::nullopt;
  return GeoidRecordPoint{pointNumber, *lat, *lon};
}

std::string GeoidOutputLine(int pointNumber, const std::optional<GeoidRecordPoint>& point,
                            const std::optional<double>& height) {
  // The point number is taken modulo 10000 to fit four characters; for example, 12345 is written
  // 2345.
  std::string line = FormatInteger(pointNumber % 10000, 4) + "  " + std::string(16, 'A');
  if (point)
    line += " " + FormatFixed(point->latitude, 8) + " " + FormatFixed(point->longitude, 8);
  else
    line += " - -";
  // A missing height is written as the same 999.0000 that the model uses for no value.
  line += " " + (height ? FormatFixed(*height, 4) : std::string("999.0000"));
  return line;
}

}  // namespace velmora::tools
