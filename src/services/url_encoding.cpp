/*
 * Percent-encodes text byte by byte. One shared encoder escapes a fixed set of unsafe bytes and
 * asks a per-use predicate which further bytes to escape, so the three public encoders differ only
 * in that predicate.
 */
#include "services/url_encoding.h"

namespace velmora::services {

namespace {

bool AlwaysEscaped(unsigned char c) {
  // Covers space, all control bytes, DEL and every byte of a multi-byte UTF-8 sequence, since
  // those bytes are 0x80 and above.
  if (c <= 0x20 || c >= 0x7f) return true;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return false;
  }
}

template <typename Extra>
std::string Encode(std::string_view text, Extra extra) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (AlwaysEscaped(c) || extra(c)) {
      out += '%';
      // Writes the high nibble, then the low one. For example, a space (0x20) becomes %20 and the
      // byte 0xE3 becomes %E3.
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
  return out;
}

bool QueryReserved(unsigned char c) {
  return c == '&' || c == '=' || c == '#' || c == '+' || c == '%' || c == '?';
}

}  // namespace

std::string EncodeWholeUrl(std::string_view url) {
  return Encode(url, [](unsigned char) { return false; });
}

std::string EncodeQueryValue(std::string_view value) { return Encode(value, QueryReserved); }

std::string EncodePathSegment(std::string_view value) {
  return Encode(value, [](unsigned char c) { return QueryReserved(c) || c == '/'; });
}

}  // namespace velmora::services
