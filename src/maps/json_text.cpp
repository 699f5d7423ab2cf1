/*
 * Escapes text for JSON strings and for the scripts of HTML pages. AppendJsonStringContent walks
 * the bytes: valid UTF-8 sequences, as measured by Utf8SequenceLength, are copied whole, each
 * invalid byte becomes U+FFFD, and ASCII quotes, backslashes and controls are escaped.
 * AppendScriptSafeStringContent builds on it and hands the added part to ScriptSafeJson only when
 * it might need more escaping. ScriptSafeJson copies runs of plain bytes and tracks whether it is
 * inside a string. IsJsonNumber checks the JSON number grammar on its own.
 */
#include "maps/json_text.h"

#include <array>

namespace velmora::maps {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned code = 0;
  // Lead bytes 0x80 to 0xC1 reach the final else: continuation bytes, and C0/C1, which could only
  // start overlong two-byte forms.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, so only its lead byte is
  // replaced.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // For "E3 81 82" the code grows from 0x3 to 0xC1 to 0x3042; length 3 and a code of at least
    // 0x800 make it valid.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

void AppendJsonStringContent(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text, i);
      // The scan moves on by one byte, so "FF 41" becomes U+FFFD then "A".
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F)
          AppendUnicodeEscape(out, c);
        else
          out += static_cast<char>(c);
    }
    ++i;
  }
}

std::string JsonStringContent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendJsonStringContent(out, text);
  return out;
}

void AppendScriptSafeStringContent(std::string& out, std::string_view text) {
  const std::size_t from = out.size();
  AppendJsonStringContent(out, text);
  const std::string_view added = std::string_view(out).substr(from);
  // Without any of these bytes the added part already is script-safe. An 0xE2 byte may start a
  // character other than U+2028/9; the slow path then leaves it as it is.
  if (added.find_first_of("<>&\xE2") == std::string_view::npos) return;
  // The quotes make ScriptSafeJson treat the whole part as string content, so its spaces stay.
  // Escaped quotes inside are skipped through their backslash. The two quotes are then cut off by
  // appending from 1 with size - 2.
  const std::string escaped = ScriptSafeJson("\"" + std::string(added) + "\"");
  out.resize(from);
  out.append(escaped, 1, escaped.size() - 2);
}

bool IsJsonNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t whole = i;
  const std::size_t wholeDigits = digits();
  // "0" and "-0.5" pass, while "01" and "-" fail.
  if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0')) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    // A point needs digits after it: "1." fails.
    if (digits() == 0) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // "1e" and "1e+" fail.
    if (digits() == 0) return false;
  }
  // Trailing characters fail ("35 ", "0x1"), and so does the empty text, which has no whole
  // digits.
  return i == text.size();
}

std::string ScriptSafeJson(std::string_view json) {
  // Most bytes are plain: the runs between special ones are copied whole.
  // Outside strings, white space is dropped (a browser reads a page of many
  // short lines far slower than the same value on one line); inside strings
  // "<", ">", "&" and U+2028/U+2029 become escapes.
  static constexpr auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'<', '>', '&', '"', '\\', ' ', '\t', '\r', '\n'}) special[c] = true;
    special[0xE2] = true;
    return special;
  }();
  std::string out;
  out.reserve(json.size());
  bool inString = false;
  // `run` is where the bytes not yet copied begin; plain bytes, and special ones that stay, are
  // copied later in one append.
  std::size_t run = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    if (!kSpecial[c]) continue;
    switch (c) {
      case '"':
        inString = !inString;
        continue;
      case '\\':
        // Skipping the escaped byte keeps "\"" from toggling inString.
        if (inString) ++i;  // the escaped character cannot end the string
        continue;
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        if (inString) continue;
        // Flushes the run before the blank; `run = i + 1` then drops it, so "[1, 2]" becomes
        // "[1,2]".
        out.append(json.substr(run, i - run));
        break;
      case 0xE2:
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9; other E2 sequences stay.
        if (i + 2 >= json.size() || json[i + 1] != '\x80' || (json[i + 2] != '\xA8' && json[i + 2] != '\xA9'))
          continue;
        out.append(json.substr(run, i - run));
        AppendUnicodeEscape(out, json[i + 2] == '\xA8' ? 0x2028 : 0x2029);
        i += 2;
        break;
      default:  // '<', '>', '&'
        out.append(json.substr(run, i - run));
        AppendUnicodeEscape(out, c);
    }
    run = i + 1;
  }
  // Copies the bytes after the last special one.
  out.append(json.substr(run));
  return out;
}

}  // namespace velmora::maps
