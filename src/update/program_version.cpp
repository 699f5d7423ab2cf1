/*
 * Parses a version text into its decimal numbers and compares two texts number by number, padding
 * the shorter with zeros. RunningVersion only returns the VELMORA_VERSION_TEXT build macro.
 */
#include "update/program_version.h"

#include <algorithm>

#include "common/number_format.h"

namespace velmora::update {

namespace {
constexpr std::size_t kMaxNumbers = 8;
constexpr std::size_t kMaxDigits = 9;
}  // namespace

std::string_view RunningVersion() { return VELMORA_VERSION_TEXT; }

std::optional<std::vector<unsigned long>> ParseVersion(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  std::vector<unsigned long> numbers;
  std::size_t digits = 0;
  unsigned long value = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // At most nine digits keep each number below 10^9, so `value` cannot overflow even a 32-bit
      // unsigned long.
      if (++digits > kMaxDigits) return std::nullopt;
      value = value * 10 + static_cast<unsigned long>(c - '0');
    } else if (c == '.' && digits > 0 && numbers.size() + 1 < kMaxNumbers) {
      numbers.push_back(value);
      value = 0;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  numbers.push_back(value);
  return numbers;
}

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  const auto left = ParseVersion(a);
  const auto right = ParseVersion(b);
  if (!left || !right) return std::nullopt;
  const std::size_t count = std::max(left->size(), right->size());
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned long x = i < left->size() ? (*left)[i] : 0;
    const unsigned long y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace velmora::update
