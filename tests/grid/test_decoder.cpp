// Decoders to UTF-8: the Windows mappings of the Japanese code pages, the
// undefined bytes, surrogates, bad input and characters cut by chunk ends.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "grid/text_decoder.h"

namespace velmora::grid {
namespace {

// One case of the shared table: the bytes in one code page and the UTF-8 text that every way of
// feeding them to a decoder must produce; the name only labels a failure.
struct DecodeCase {
  const char* name;
  int codePage;
  std::string bytes;
  std::string utf8;
};

// Both the whole-input test and the split-input test run over this table, so each case is also
// checked at every cut point and byte by byte. The cases with a bad lead byte before a comma check
// that the replacement character covers only the bad byte and that the following ASCII byte is
// still decoded as itself.
const DecodeCase kCases[] = {
    // Shift_JIS as Windows maps it (SHIFT_JIS proper would give U+301C and U+2212).
    {"cp932 wave dash", 932, "\x81\x60", "\xEF\xBD\x9E"},      // U+FF5E
    {"cp932 minus sign", 932, "\x81\x7C", "\xEF\xBC\x8D"},     // U+FF0D
    {"cp932 NEC row 13", 932, "\x87\x40", "\xE2\x91\xA0"},     // ①
    {"cp932 IBM extension", 932, "\xFA\x40", "\xE2\x85\xB0"},  // ⅰ
    {"cp932 kanji and ASCII", 932, "\x8A\xBF\x8E\x9A,a", "\xE6\xBC\xA2\xE5\xAD\x97,a"},
    {"cp932 half-width kana", 932, "\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},
    {"cp932 lead before a comma keeps the comma", 932, "\x82,b", "\xEF\xBF\xBD,b"},
    {"cp932 unmapped pair", 932, "\x85\x40", "\xEF\xBF\xBD"},
    {"cp932 byte 0xFD", 932,
     "\xFD"
     "a",
     "\xEF\xBF\xBD"
     "a"},
    {"cp932 lead at the end", 932, "a\x82", "a\xEF\xBF\xBD"},
    {"undecided reads as cp932", 2, "\x81\x60", "\xEF\xBD\x9E"},
    // EUC-JP with the Windows mapping.
    {"eucjp kanji", 20932, "\xB4\xC1\xBB\xFA", "\xE6\xBC\xA2\xE5\xAD\x97"},
    {"eucjp wave dash", 20932, "\xA1\xC1", "\xEF\xBD\x9E"},
    {"eucjp NEC row 13", 20932, "\xAD\xA1", "\xE2\x91\xA0"},
    {"eucjp half-width kana", 20932, "\x8E\xB1", "\xEF\xBD\xB1"},
    {"eucjp three-byte IBM extension", 20932, "\x8F\xF3\xF3", "\xE2\x85\xB0"},
    {"eucjp lead before a comma keeps the comma", 20932, "\xB4,\x8F\xF3,", "\xEF\xBF\xBD,\xEF\xBF\xBD,"},
    // ISO-2022-JP.
    {"iso2022jp kanji", 50220, "a\x1B$B4A;z\x1B(Bb",
     "a\xE6\xBC\xA2\xE5\xAD\x97"
     "b"},
    {"iso2022jp ESC $ @", 50220, "\x1B$@$\"\x1B(J!", "\xE3\x81\x82!"},
    {"iso2022jp half-width kana segment", 50220, "\x1B(I1_\x1B(Bx", "\xEF\xBD\xB1\xEF\xBE\x9Fx"},
    {"iso2022jp SO/SI kana", 50220,
     "\x0E"
     "1\x0F"
     "1",
     "\xEF\xBD\xB1"
     "1"},
    {"iso2022jp NEC row 13", 50220, "\x1B$B-!\x1B(B", "\xE2\x91\xA0"},
    {"iso2022jp line break inside kanji mode", 50220, "\x1B$B$\"\r\n$\"\x1B(B",
     "\xE3\x81\x82\r\n\xE3\x81\x82"},
    {"iso2022jp unknown escape", 50220, "\x1B%Gx", "\xEF\xBF\xBD%Gx"},
    // Windows-1252.
    {"1252 euro and e-acute", 1252, "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},
    {"1252 undefined bytes keep C1 values", 1252, "\x81\x8D\x8F\x90\x9D",
     "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
    {"1252 quotes", 1252, "\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
    // UTF-16.
    {"utf16le with mark", 1200,
     std::string("\xFF\xFE"
                 "a\0\xFF\x30",
                 6),
     "a\xE3\x83\xBF"},
    {"utf16be with mark", 1201, std::string("\xFE\xFF\0a\x30\xFF", 6), "a\xE3\x83\xBF"},
    {"utf16le surrogate pair", 1200, std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
    {"utf16le unpaired high", 1200,
     std::string("\x3D\xD8"
                 "a\0",
                 4),
     "\xEF\xBF\xBD"
     "a"},
    {"utf16le unpaired low", 1200,
     std::string("\x00\xDE"
                 "a\0",
                 4),
     "\xEF\xBF\xBD"
     "a"},
    {"utf16le odd final byte", 1200, std::string("a\0b", 3), "a\xEF\xBF\xBD"},
    {"utf16le high surrogate at the end", 1200, "\x3D\xD8", "\xEF\xBF\xBD"},
    {"utf16 mark only at the start", 1200, std::string("a\0\xFF\xFE", 4), "a\xEF\xBB\xBF"},
    // UTF-8.
    {"utf8 mark dropped", 65001,
     "\xEF\xBB\xBF"
     "abc",
     "abc"},
    {"utf8 without mark", 65002,
     "\xC2\xB0"
     "abc",
     "\xC2\xB0"
     "abc"},
    {"utf8 mark only at the start", 65001, "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
    {"utf8 invalid byte", 65001,
     "a\xFF"
     "b",
     "a\xEF\xBF\xBD"
     "b"},
    {"utf8 truncated sequence", 65001, "\xE6\xBC,", "\xEF\xBF\xBD,"},
    {"utf8 overlong", 65001, "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"utf8 surrogate", 65001, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"utf8 cut at the end", 65001, "a\xF0\x9F\x98", "a\xEF\xBF\xBD"},
    {"nul byte passes", 65001, std::string("a\0b", 3), std::string("a\0b", 3)},
};

// DecodeText decodes each case in a single call, and the result is compared with the expected
// UTF-8.
TEST(TextDecoder, DecodesWholeInput) {
  for (const auto& c : kCases) EXPECT_EQ(DecodeText(c.codePage, c.bytes), c.utf8) << c.name;
}

// Every split point, and byte-by-byte feeding, give the same text as one call.
TEST(TextDecoder, CharacterCutByChunkBoundary) {
  // A case of n bytes gives n + 1 cuts. Cut 0 makes the first chunk empty and cut n makes the
  // second empty, so empty decode calls are exercised too. finish must then flush a character left
  // incomplete, which the truncated cases expect as one replacement character.
  for (const auto& c : kCases) {
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      auto decoder = MakeTextDecoder(c.codePage);
      std::string out;
      decoder->decode(std::string_view(c.bytes).substr(0, cut), out);
      decoder->decode(std::string_view(c.bytes).substr(cut), out);
      decoder->finish(out);
      EXPECT_EQ(out, c.utf8) << c.name << " cut at " << cut;
    }
    // A fresh decoder is needed for each run because a decoder carries state between calls: the
    // split runs can only match the whole-input result if partial characters and the ISO-2022-JP
    // mode survive from one call to the next.
    auto decoder = MakeTextDecoder(c.codePage);
    std::string out;
    // Feeding one byte per call makes every multibyte character and every escape sequence span
    // several calls.
    for (char b : c.bytes) decoder->decode(std::string_view(&b, 1), out);
    decoder->finish(out);
    EXPECT_EQ(out, c.utf8) << c.name << " byte by byte";
  }
}

// The expected text is built alongside the input, record by record, so the two strings line up
// however they are chunked.
TEST(TextDecoder, LongMixedTextAcrossManyChunks) {
  std::string sjis;
  std::string utf8;
  for (int i = 0; i < 5000; ++i) {
    sjis += "\x93\x8C\x8B\x9E\x93\x73,35.";  // 東京都
    sjis += std::to_string(i) + ",\xB1\r\n";
    utf8 += "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD,35.";
    utf8 += std::to_string(i) + ",\xEF\xBD\xB1\r\n";
  }
  // Chunks of 3 bytes cut inside characters over and over. The 4096 and 4097 runs differ by one
  // byte, so their chunk ends land at different places in the records.
  for (std::size_t chunk : {3u, 4096u, 4097u}) {
    auto decoder = MakeTextDecoder(932);
    std::string out;
    // substr clamps the last chunk to the bytes that are left, so the final partial chunk needs no
    // special case.
    for (std::size_t i = 0; i < sjis.size(); i += chunk)
      decoder->decode(std::string_view(sjis).substr(i, chunk), out);
    decoder->finish(out);
    EXPECT_EQ(out, utf8) << "chunk " << chunk;
  }
}

// Only code pages the decoder knows are accepted. Code page 2 from the table is not refused and
// reads as 932, but 0 and 437 throw invalid_argument.
TEST(TextDecoder, UnknownCodePageIsRefused) {
  EXPECT_THROW(MakeTextDecoder(0), std::invalid_argument);
  EXPECT_THROW(MakeTextDecoder(437), std::invalid_argument);
}

}  // namespace
}  // namespace velmora::grid
