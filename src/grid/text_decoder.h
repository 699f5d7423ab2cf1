#pragma once
// Decoders from the code pages a table file may be written in to UTF-8.
//
// A decoder never fails: a byte sequence the code page does not define
// becomes U+FFFD. Input may arrive in chunks of any size; a character cut by
// a chunk boundary is kept back and completed by the next chunk. A byte-order
// mark at the very start of a UTF-8 or UTF-16 stream is not part of the text.
//
// Code pages: 932 (Windows Shift_JIS), 2 (undecided Japanese, read as 932),
// 20932 (EUC-JP with the Windows/Microsoft mapping), 50220 (ISO-2022-JP with
// half-width katakana), 1252 (Windows-1252; its five undefined bytes map to
// the C1 code points of the same value), 1200/1201 (UTF-16LE/BE), 65001 and
// 65002 (UTF-8).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::grid {

class TextDecoder {
 public:
  virtual ~TextDecoder() = default;

  /// Appends the UTF-8 text of `bytes` to `out`. The bytes of a character
  /// that `bytes` ends in the middle of are kept for the next call.
  void decode(std::string_view bytes, std::string& out);
  /// Like `decode`, but the text stays in the decoder's own buffer: the view
  /// is valid until the next call. Saves a copy when the text is consumed
  /// right away.
  std::string_view decodeView(std::string_view bytes);
  /// Ends the stream: a character still incomplete becomes U+FFFD.
  void finish(std::string& out);

 protected:
  /// Decodes from `in` (n bytes) into `w`, which has room for 3 * n + 16
  /// bytes, and returns how many input bytes it consumed; `w` ends after the
  /// text (bytes past it, within the room, may have been scribbled on).
  /// Unless `atEnd`, it stops before a character not complete in the input.
  virtual std::size_t decodeSome(const std::uint8_t* in, std::size_t n, bool atEnd, char*& w) = 0;

 private:
  // Decodes into the buffer after the text already there; returns the bytes used.
  std::size_t run(const std::uint8_t* in, std::size_t n, bool atEnd);
  void reserveRoom(std::size_t extra);
  std::string carry_;               // the incomplete character at the end of the last chunk
  std::unique_ptr<char[]> buffer_;  // decoded text of the current call; reused
  std::size_t buffer_size_ = 0;
  std::size_t fill_ = 0;
};

/// A decoder for `codePage`; throws std::invalid_argument for a code page
/// that has none (0 and unknown numbers).
std::unique_ptr<TextDecoder> MakeTextDecoder(int codePage);

/// Decodes a whole text at once.
std::string DecodeText(int codePage, std::string_view bytes);

/// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values
/// above U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace velmora::grid
