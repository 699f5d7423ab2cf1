/*
 * Applies the header's byte-wise case helpers to whole strings; UTF-8 bytes and other non-letters
 * are copied unchanged.
 */
#include "common/ascii_case.h"

namespace velmora {

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

std::string LowerExtension(const std::filesystem::path& path) {
  return AsciiLower(path.extension().string());
}

}  // namespace velmora
