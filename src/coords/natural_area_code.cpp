/*
 * Encodes and decodes Natural Area Code groups over a 30-character alphabet. `NacOf` calls
 * `NacAxisOf` once per axis (span 360 for longitude, 180 for latitude). `NacTextToLatLon` splits a
 * cell text at blanks and passes the two parts to `NacToLatLon`, which reads each through
 * `ReadGroup` and the byte table `kValues`.
 */
#include "coords/natural_area_code.h"

#include <array>
#include <cmath>

#include "coords/half_width.h"

namespace velmora {
namespace {

constexpr std::string_view kAlphabet = "0123456789BCDFGHJKLMNPQRSTVWXZ";

// Value of each byte in the alphabet (upper and lower case), -1 elsewhere.
constexpr std::array<signed char, 256> BuildValues() {
  std::array<signed char, 256> values{};
  // Zero is the value of '0', so every byte outside the alphabet is marked -1 first.
  for (auto& v : values) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(kAlphabet[i]);
    values[c] = static_cast<signed char>(i);
    // Each letter's lower-case byte gets the same value, so decoding ignores case.
    if (c >= 'A' && c <= 'Z') values[c - 'A' + 'a'] = static_cast<signed char>(i);
  }
  return values;
}
constexpr std::array<signed char, 256> kValues = BuildValues();

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

struct GroupValue {
  long double fraction = 0;  // centre of the cell
  int characters = 0;        // characters of the alphabet read
};

GroupValue ReadGroup(std::string_view group) {
  std::string storage;
  // `storage` owns the half-width copy while `group` views it.
  if (HasNonAscii(group)) {
    storage = ToHalfWidth(group);
    group = storage;
  }
  GroupValue out;
  long double f = 0;
  long double w = 30;
  for (char c : group) {
    const int d = kValues[static_cast<unsigned char>(c)];
    // A skipped byte leaves `w` unchanged, so it takes no place.
    if (d < 0) continue;
    // Example: "1" gives f = 1/30, w = 900, fraction 1/30 + 15/900 = 0.05; an empty group gives
    // 0.5.
    f += d / w;
    w *= 30;
    ++out.characters;
  }
  // Centre of the last cell: half the width of the last character's place
  // (w has already moved one place further).
  out.fraction = f + 15 / w;
  return out;
}

bool IsBlank(std::string_view text, std::size_t i, std::size_t& length) {
  if (text[i] == ' ' || text[i] == '\t') {
    length = 1;
    return true;
  }
  // The three UTF-8 bytes of the ideographic space.
  if (text.substr(i, 3) == "\xE3\x80\x80") {  // U+3000
    length = 3;
    return true;
  }
  return false;
}

}  // namespace

std::string NacAxisOf(int length, long double span, long double value) {
  if (length < kNacLengthMin || length > kNacLengthMax) return {};
  // Negated comparisons also reject NaN.
  if (!(span > 0) || !std::isfinite(span) || !(value >= -span / 2 && value <= span / 2)) return {};
  // Example: longitude 0 gives c = 0.5, e = 15, character 'H', then c = 0 and '0' for every later
  // place.
  long double c = (value + span / 2) / span;
  std::string out(static_cast<std::size_t>(length), '0');
  for (int i = 0; i < length; ++i) {
    const double e = static_cast<double>(c * 30);  // rounded to double on purpose
    long long d = static_cast<long long>(e);
    // At value = span/2, c = 1 gives e = 30 on each step, clamped to 29, so the group is all 'Z'.
    if (d < 0) d = 0;
    if (d > 29) d = 29;
    out[static_cast<std::size_t>(i)] = kAlphabet[static_cast<std::size_t>(d)];
    c = e - static_cast<double>(d);
  }
  return out;
}

std::string NacCode::text() const {
  if (!ok) return {};
  std::string s;
  s.reserve(longitude.size() + 1 + latitude.size());
  s.append(longitude).append(1, ' ').append(latitude);
  return s;
}

NacCode NacOf(int length, LatLon point) {
  NacCode out;
  out.longitude = NacAxisOf(length, 360, point.longitude);
  out.latitude = NacAxisOf(length, 180, point.latitude);
  if (out.longitude.empty() || out.latitude.empty()) return {};
  out.ok = true;
  return out;
}

long double NacAxisValue(std::string_view group) { return ReadGroup(group).fraction; }

NacReading NacToLatLon(std::string_view latitudeGroup, std::string_view longitudeGroup) {
  const GroupValue lat = ReadGroup(latitudeGroup);
  const GroupValue lon = ReadGroup(longitudeGroup);
  if (lat.characters < 2 || lon.characters < 2) return {};
  return {true, {lat.fraction * 180 - 90, lon.fraction * 360 - 180}};
}

NacReading NacTextToLatLon(std::string_view text) {
  std::string_view parts[2];
  int count = 0;
  for (std::size_t i = 0; i < text.size() && count < 2;) {
    std::size_t blank = 0;
    if (IsBlank(text, i, blank)) {
      i += blank;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text, end, blank)) ++end;
    parts[count++] = text.substr(i, end - i);
    i = end;
  }
  if (count < 2) return {};
  // The text holds longitude first, so the parts are swapped for `NacToLatLon`.
  return NacToLatLon(parts[1], parts[0]);
}

}  // namespace velmora
