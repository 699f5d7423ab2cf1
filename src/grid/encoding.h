#pragma once
// Which encoding a table file is written in.
//
// Encodings are named by Windows code-page numbers, as the rest of the
// program and its status bar name them. `DetectCodePage` is the plain byte
// table applied to the first bytes of a file; `CodePageDetector` wraps it for
// whole files, adding two checks the table alone gets wrong: a file that is
// valid UTF-8 throughout (with at least one non-ASCII byte) is UTF-8, and a
// file whose first bytes are all ASCII is scanned on until a non-ASCII byte
// decides.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::grid {

/// Code-page numbers the detection answers with.
namespace codepage {
inline constexpr int kNotText = 0;            ///< control bytes: not a text file
inline constexpr int kUndecidedJapanese = 2;  ///< Shift_JIS-like or EUC-like, undecided
inline constexpr int kShiftJis = 932;
inline constexpr int kUtf16Le = 1200;
inline constexpr int kUtf16Be = 1201;
inline constexpr int kWestern = 1252;  ///< Windows-1252, also the start value
inline constexpr int kEucJp = 20932;
inline constexpr int kIso2022Jp = 50220;
inline constexpr int kUtf8 = 65001;
inline constexpr int kUtf8NoBom = 65002;  ///< UTF-8 recognised without byte-order mark; read as 65001
}  // namespace codepage

/// How many leading bytes `DetectCodePage` is meant to see.
inline constexpr std::size_t kDetectionBytes = 512;

/// The byte table: byte-order marks first, then a scan for the first byte
/// pattern that decides between Shift_JIS, EUC-JP, ISO-2022-JP and the
/// undecided Japanese case, then a UTF-8 test on the first non-ASCII bytes.
/// Only the first 512 bytes of `bytes` are looked at. Empty input gives 0.
int DetectCodePage(std::string_view bytes);

/// True when `bytes` at `index` start a three-byte UTF-8 sequence of the kind
/// the UTF-8 test accepts (E0 A0-BF 80-BF, or E1-EF 80-BF 80-BF).
bool StartsThreeByteUtf8(std::string_view bytes, std::size_t index);

/// Incremental UTF-8 validity check (well-formed sequences only: no overlong
/// forms, no surrogates, nothing above U+10FFFF).
class Utf8Validator {
 public:
  void feed(std::string_view bytes);
  /// Call after the last chunk: a sequence cut off by the end is invalid.
  void finish();
  bool valid() const { return valid_; }
  /// Whether any byte at or above 0x80 has been seen.
  bool sawNonAscii() const { return saw_non_ascii_; }

 private:
  bool valid_ = true;
  bool saw_non_ascii_ = false;
  int needed_ = 0;             // continuation bytes still expected
  std::uint8_t lower_ = 0x80;  // allowed range of the next continuation byte
  std::uint8_t upper_ = 0xBF;
};

/// Detection over a whole file, fed in chunks of any size.
///
/// Answer: 0 for an empty file; the byte-order mark's code page when there is
/// one; 0 when the first 512 bytes hold a control byte that the table treats
/// as "not text"; 65002 when the file is valid UTF-8 with a non-ASCII byte
/// (even after an ISO-2022-JP escape); a file that is only a byte-order mark
/// is that mark's encoding; otherwise the table's
/// answer on the first 512 bytes, except that an answer of 1252 (nothing
/// decided) is replaced by scanning the rest of the file the same way.
class CodePageDetector {
 public:
  void feed(std::string_view chunk);
  /// The answer `finish` will give, once the bytes fed so far settle it
  /// whatever follows: the first 512 bytes are in, and either they decide
  /// (a byte-order mark, UTF-8 by the table, not text) or the bytes are no
  /// longer valid UTF-8 and the table (on the head, or on the rest when the
  /// head was all ASCII) has decided. Empty while nothing is settled.
  std::optional<int> settled() const;
  /// Call once after the last chunk.
  int finish();

 private:
  void scanRest(std::string_view chunk);

  std::string head_;  // the first kDetectionBytes bytes
  Utf8Validator utf8_;
  std::string carry_;                     // unscanned tail of the previous chunk (at most 2 bytes)
  int rest_result_ = codepage::kWestern;  // scan over the whole file so far
  bool rest_decided_ = false;
  bool any_bytes_ = false;
};

/// Detection of a whole text held in memory (the same rules as `CodePageDetector`).
int DetectFileCodePage(std::string_view bytes);

/// The code page text is decoded with: 65002 becomes 65001; others stay.
int DecodingCodePage(int detected);

/// The status-bar name of a code page, e.g. "932 (Shift_JIS)"; an unknown
/// code page gives its number alone, 0 or less gives the empty text.
std::string EncodingDisplayName(int codePage);

}  // namespace velmora::grid
