#pragma once
// Texts put into JSON strings and into the scripts of generated pages.

#include <string>
#include <string_view>

namespace velmora::maps {

/// Appends `text` (UTF-8) as the inside of a JSON string (RFC 8259): the
/// quotation mark, the backslash and control characters are escaped; every
/// other character, Japanese included, stays as it is. Bytes that are not
/// UTF-8 become U+FFFD, so the result is always valid UTF-8.
void AppendJsonStringContent(std::string& out, std::string_view text);

/// The same as a new string.
std::string JsonStringContent(std::string_view text);

/// `AppendJsonStringContent`, with "<", ">", "&", U+2028 and U+2029 also
/// written as \u escapes: the inside of a string that may stand in a
/// <script> element (as `ScriptSafeJson` makes it).
void AppendScriptSafeStringContent(std::string& out, std::string_view text);

/// Whether `text` is a number as JSON writes one ("-0.5", "35", "1e-05").
bool IsJsonNumber(std::string_view text);

/// A JSON text made safe to stand inside a <script> element of an HTML page,
/// on one line: "<", ">" and "&" and the line separators U+2028 and U+2029 are
/// written as \u escapes, and the white space between tokens is dropped. In a
/// JSON text those characters occur only inside strings, where the escape
/// means the same character, so the JSON value is unchanged.
std::string ScriptSafeJson(std::string_view json);

}  // namespace velmora::maps
