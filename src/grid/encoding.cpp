/*
 * Works out which encoding a table file is written in, as a code-page number. DetectCodePage
 * checks for a byte-order mark, then runs ScanTable over at most the first kDetectionBytes bytes.
 * It can turn a Japanese answer into UTF-8 without a mark when the first non-ASCII byte starts a
 * three-byte UTF-8 sequence. CodePageDetector takes a file in chunks: it keeps the head for
 * DetectCodePage, feeds every chunk to a Utf8Validator, and, until an answer is decided, runs
 * ScanTable on the chunks, carrying the unscanned last bytes into the next one. finish combines
 * the three; settled answers early once later bytes cannot change the result.
 */
#include "grid/encoding.h"

#include <array>
#include <utility>

namespace velmora::grid {
namespace {

using codepage::kEucJp;
using codepage::kIso2022Jp;
using codepage::kNotText;
using codepage::kShiftJis;
using codepage::kUndecidedJapanese;
using codepage::kUtf16Be;
using codepage::kUtf16Le;
using codepage::kUtf8;
using codepage::kUtf8NoBom;
using codepage::kWestern;

// Both bounds are inclusive.
bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

// scanRest resumes from `stop` with the next chunk.
struct ScanOutcome {
  int result;
  std::size_t stop;  // index of the first byte the scan did not consume
};

// The byte table. Runs while the answer is still open (1252 or 2) and at
// least two bytes follow the current one. With `controlsDecide` off, the
// bytes 0x00-0x07 and 0xFF leave the answer unchanged instead of giving 0.
ScanOutcome ScanTable(std::string_view text, int start, bool controlsDecide) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  int result = start;
  std::size_t i = 0;
  // `i + 2 < n` lets every branch read b[i + 1] and b[i + 2] unchecked, so the last two bytes are
  // never scanned here. The loop ends at the first decided answer: a lone 0x81 sets 932 and stops.
  while (i + 2 < n && (result == kWestern || result == kUndecidedJapanese)) {
    const std::uint8_t c = b[i];
    if (c < 0x80 && c != 0x1B && c > 0x07) {  // the common case first
      ++i;
      continue;
    }
    // Only ESC $ B and ESC $ @ decide; any other escape skips two bytes, so the byte after ESC is
    // never judged.
    if (c == 0x1B) {
      if (b[i + 1] == '$') {
        if (b[i + 2] == 'B' || b[i + 2] == '@') result = kIso2022Jp;
        i += 3;
      } else {
        i += 2;
      }
      continue;
    }
    // scanRest passes false, so such bytes past the head never turn a file into "not text".
    if (c <= 0x07 || c == 0xFF) {
      if (controlsDecide) result = kNotText;
      ++i;
      continue;
    }
    if (c == 0x80 || c == 0xA0) {
      ++i;
      continue;
    }
    if (InRange(c, 0x81, 0x8D) || InRange(c, 0x8F, 0x9F)) {
      result = kShiftJis;
      ++i;
      continue;
    }
    if (InRange(c, 0xF0, 0xFE)) {
      result = kEucJp;
      ++i;
      continue;
    }
    // Lead bytes that look at the next byte and consume it.
    const std::uint8_t next = b[i + 1];
    // For example, 0x8E 0x50 gives 932, while 0x8E 0xB0 gives 2 and the scan goes on.
    if (c == 0x8E) {
      if (InRange(next, 0x40, 0x7E) || InRange(next, 0x80, 0xA0) || InRange(next, 0xE0, 0xFC))
        result = kShiftJis;
      else if (InRange(next, 0xA1, 0xDF))
        result = kUndecidedJapanese;
    } else if (InRange(c, 0xA1, 0xDF)) {
      // A following 0xA0 or 0xFF leaves the answer as it was.
      if (InRange(next, 0xE0, 0xFE))
        result = kEucJp;
      else if (InRange(next, 0xA1, 0xDF))
        result = kUndecidedJapanese;
      else if (next <= 0x9F)
        result = kShiftJis;
    } else {  // 0xE0-0xEF
      // A following byte below 0x40, 0x7F or 0xFF leaves the answer as it was.
      if (InRange(next, 0x40, 0x7E) || InRange(next, 0x80, 0xA0))
        result = kShiftJis;
      else if (InRange(next, 0xFD, 0xFE))
        result = kEucJp;
      else if (InRange(next, 0xA1, 0xFC))
        result = kUndecidedJapanese;
    }
    // The lead and its next byte are consumed whether or not they decided.
    i += 2;
  }
  return {result, i};
}

// The UTF-8 test: the first byte at or above 0x80 (before n - 4) decides.
bool FirstNonAsciiStartsUtf8(std::string_view text) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  // The guard keeps `n - 4` from wrapping around for short texts.
  if (n < 4) return false;
  std::size_t i = 0;
  while (i < n - 4 && b[i] < 0x80) ++i;
  // A first non-ASCII byte within the last four bytes does not count as UTF-8.
  if (i >= n - 4) return false;
  // Only a three-byte lead passes; a two-byte or four-byte lead gives false.
  return StartsThreeByteUtf8(text, i);
}

// Each mark needs at least one byte after it, so a file that is only a mark gives 0 here;
// CodePageDetector::finish handles that case.
int ByteOrderMark(std::string_view text) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  if (n > 2 && b[0] == 0xFF && b[1] == 0xFE) return kUtf16Le;
  if (n > 2 && b[0] == 0xFE && b[1] == 0xFF) return kUtf16Be;
  if (n > 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kUtf8;
  return kNotText;
}

}  // namespace

// False when the three bytes do not all fit before the end.
bool StartsThreeByteUtf8(std::string_view bytes, std::size_t index) {
  if (index + 2 >= bytes.size()) return false;
  const auto b0 = static_cast<std::uint8_t>(bytes[index]);
  const auto b1 = static_cast<std::uint8_t>(bytes[index + 1]);
  const auto b2 = static_cast<std::uint8_t>(bytes[index + 2]);
  if (b0 == 0xE0) return InRange(b1, 0xA0, 0xBF) && InRange(b2, 0x80, 0xBF);
  if (InRange(b0, 0xE1, 0xEF)) return InRange(b1, 0x80, 0xBF) && InRange(b2, 0x80, 0xBF);
  return false;
}

int DetectCodePage(std::string_view bytes) {
  bytes = bytes.substr(0, kDetectionBytes);
  if (bytes.empty()) return kNotText;
  if (const int bom = ByteOrderMark(bytes); bom != kNotText) return bom;
  // Example: "abc" then E3 81 82 and a few more bytes. 0xE3 followed by 0x81 gives 932, and the
  // UTF-8 test on E3 81 82 then gives 65002.
  int result = ScanTable(bytes, kWestern, /*controlsDecide=*/true).result;
  // Only the Japanese answers can be overridden; 1252, 50220 and 0 stay.
  if ((result == kUndecidedJapanese || result == kShiftJis || result == kEucJp) &&
      FirstNonAsciiStartsUtf8(bytes))
    result = kUtf8NoBom;
  return result;
}

void Utf8Validator::feed(std::string_view bytes) {
  // Once invalid, the validator stays invalid; later bytes are ignored.
  if (!valid_) return;
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t c = b[i];
    // needed_, lower_ and upper_ survive between calls, so a sequence split across chunks is still
    // checked. Only the first continuation byte uses a narrowed range; it is reset to 80-BF
    // afterwards.
    if (needed_ > 0) {
      if (c < lower_ || c > upper_) {
        valid_ = false;
        return;
      }
      lower_ = 0x80;
      upper_ = 0xBF;
      --needed_;
      ++i;
      continue;
    }
    if (c < 0x80) {
      // ASCII run: eight bytes at a time while none has the high bit.
      while (i + 8 <= n) {
        std::uint64_t word = 0;
        for (int k = 0; k < 8; ++k) word |= std::uint64_t{b[i + k]} << (8 * k);
        if (word & 0x8080808080808080ULL) break;
        i += 8;
      }
      while (i < n && b[i] < 0x80) ++i;
      continue;
    }
    // This is set even when the byte then proves invalid.
    saw_non_ascii_ = true;
    // Each lead sets how many continuation bytes follow and may narrow the first one's range. For
    // example, E0 raises the lower bound to A0, so E0 80 80 is rejected.
    if (InRange(c, 0xC2, 0xDF)) {
      needed_ = 1;
    } else if (c == 0xE0) {
      needed_ = 2;
      lower_ = 0xA0;
    } else if (c == 0xED) {
      needed_ = 2;
      upper_ = 0x9F;
    } else if (InRange(c, 0xE1, 0xEF)) {
      needed_ = 2;
    } else if (c == 0xF0) {
      needed_ = 3;
      lower_ = 0x90;
    } else if (InRange(c, 0xF1, 0xF3)) {
      needed_ = 3;
    } else if (c == 0xF4) {
      needed_ = 3;
      upper_ = 0x8F;
    } else {
      // Bytes 80-C1 and F5-FF cannot start a sequence.
      valid_ = false;
      return;
    }
    ++i;
  }
}

void Utf8Validator::finish() {
  // A sequence cut off by the end of the file makes it invalid.
  if (needed_ > 0) valid_ = false;
}

void CodePageDetector::feed(std::string_view chunk) {
  // Empty chunks are skipped, so a file fed only empty chunks answers 0.
  if (chunk.empty()) return;
  any_bytes_ = true;
  if (head_.size() < kDetectionBytes) head_.append(chunk.substr(0, kDetectionBytes - head_.size()));
  utf8_.feed(chunk);
  // The scan stops for good once it has decided.
  if (!rest_decided_) scanRest(chunk);
}

void CodePageDetector::scanRest(std::string_view chunk) {
  std::string joined;
  std::string_view text = chunk;
  // The carried bytes are put in front of the chunk so that a lead byte split across chunks still
  // sees the byte after it.
  if (!carry_.empty()) {
    joined.reserve(carry_.size() + chunk.size());
    joined.append(carry_).append(chunk);
    text = joined;
  }
  const ScanOutcome outcome = ScanTable(text, rest_result_, /*controlsDecide=*/false);
  rest_result_ = outcome.result;
  if (rest_result_ != kWestern && rest_result_ != kUndecidedJapanese) {
    rest_decided_ = true;
    carry_.clear();
    return;
  }
  // For example, ten ASCII bytes stop at 8, and bytes 8 and 9 are carried into the next chunk.
  carry_.assign(text.substr(std::min(outcome.stop, text.size())));
}

std::optional<int> CodePageDetector::settled() const {
  // Until the whole head is in, its answer may still change.
  if (head_.size() < kDetectionBytes) return std::nullopt;
  const int head = DetectCodePage(head_);
  if (head == kUtf16Le || head == kUtf16Be || head == kUtf8 || head == kNotText) return head;
  // While everything so far is valid UTF-8, a later non-ASCII byte could still make finish answer
  // 65002.
  if (utf8_.valid()) return std::nullopt;  // may still be UTF-8 throughout
  if (head != kWestern) return head;
  // The head was all 1252, so only the scan over the chunks can settle the answer.
  if (rest_decided_) return rest_result_;
  return std::nullopt;
}

int CodePageDetector::finish() {
  if (!any_bytes_) return kNotText;
  utf8_.finish();
  // A file that is nothing but a byte-order mark: the empty text of that encoding.
  if (head_ == "\xFF\xFE") return kUtf16Le;
  if (head_ == "\xFE\xFF") return kUtf16Be;
  if (head_ == "\xEF\xBB\xBF") return kUtf8;
  const int head = DetectCodePage(head_);
  if (head == kUtf16Le || head == kUtf16Be || head == kUtf8 || head == kNotText) return head;
  // Valid UTF-8 with a byte above 0x7F is UTF-8, even after an escape of
  // ISO-2022-JP: that 7-bit encoding cannot hold such a byte.
  if (utf8_.valid() && utf8_.sawNonAscii()) return kUtf8NoBom;
  // This may still be 1252 or 2 when no byte of the file decided.
  if (head == kWestern) return rest_result_;
  return head;
}

int DetectFileCodePage(std::string_view bytes) {
  CodePageDetector detector;
  detector.feed(bytes);
  return detector.finish();
}

int DecodingCodePage(int detected) { return detected == kUtf8NoBom ? kUtf8 : detected; }

std::string EncodingDisplayName(int codePage) {
  static constexpr std::array<std::pair<int, const char*>, 10> kNames{{
      {kUndecidedJapanese, "2 (Japanese, undecided)"},
      {kShiftJis, "932 (Shift_JIS)"},
      {kUtf16Le, "1200 (UTF-16LE)"},
      {kUtf16Be, "1201 (UTF-16BE)"},
      {kWestern, "1252 (Western European)"},
      {kEucJp, "20932 (EUC-JP)"},
      {kIso2022Jp, "50220 (ISO-2022-JP)"},
      {kUtf8, "65001 (UTF-8)"},
      {kUtf8NoBom, "65001 (UTF-8)"},
      {kNotText, ""},
  }};
  if (codePage <= 0) return {};
  for (const auto& [number, name] : kNames)
    if (number == codePage) return name;
  // An unlisted number is shown as itself; for example, 1250 gives "1250".
  return std::to_string(codePage);
}

}  // namespace velmora::grid
