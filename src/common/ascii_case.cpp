#include "common/ascii_case.h"

namespace velmora {

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string LowerExtension(const std::filesystem::path& path) {
  return AsciiLower(path.extension().string());
}

}  // namespace velmora
