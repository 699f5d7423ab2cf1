#pragma once
// Percent-encoding of request URLs (UTF-8 bytes, upper-case hex digits).

#include <string>
#include <string_view>

namespace velmora::services {

/// Encodes a complete URL: spaces, control characters, non-ASCII bytes and
/// the characters " < > \ ^ ` { | } become %XX; everything that gives the URL
/// its structure (: / ? & = # % and the rest) stays as it is.
std::string EncodeWholeUrl(std::string_view url);

/// Encodes one value placed into a query: what EncodeWholeUrl encodes plus
/// & = # + % ? so that a value can never add or change query keys. Values of
/// plain letters, digits, "." , "-" and non-ASCII text come out exactly as
/// EncodeWholeUrl would write them.
std::string EncodeQueryValue(std::string_view value);

/// Encodes one path segment: as EncodeQueryValue, plus "/".
std::string EncodePathSegment(std::string_view value);

}  // namespace velmora::services
