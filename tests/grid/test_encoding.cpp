// Encoding detection: the byte table on its own, and the whole-file rules
// that fix what the table gets wrong.

#include <gtest/gtest.h>

#include <string>

#include "grid/encoding.h"

namespace velmora::grid {
namespace {

// One detection case; the case names tie 0 to bytes that are not text, 2 to an undecided answer,
// 1252 to Western and 65002 to UTF-8 found without a mark.
struct DetectCase {
  const char* name;
  std::string bytes;
  int expected;
};

// Enough ASCII after the interesting bytes for the scan and the UTF-8 test to reach them.
std::string Padded(std::string bytes) { return bytes + "abcdef"; }

TEST(DetectCodePage, ByteTable) {
  // Each mark case needs a byte beyond the mark: a bare two-byte mark gives 1252 and a bare
  // three-byte mark gives 2, while the whole-file rules accept each mark alone.
  const DetectCase cases[] = {
      {"empty", "", 0},
      {"pure ASCII", "No,Name,Lat,Lon\r\n1,a,35.1,139.2\r\n", 1252},
      {"UTF-16LE mark",
       std::string("\xFF\xFE"
                   "a\0b\0",
                   6),
       1200},
      {"UTF-16BE mark", std::string("\xFE\xFF\0a\0b", 6), 1201},
      {"UTF-16LE mark needs a third byte", "\xFF\xFE", 1252},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "abc",
       65001},
      {"UTF-8 mark needs a fourth byte", "\xEF\xBB\xBF", 2},
      {"ESC $ B", Padded("ab\x1B$B$\"$$"), 50220},
      {"ESC $ @", Padded("\x1B$@"), 50220},
      {"ESC $ other consumes two bytes", Padded("\x1B$\x82\x40"), 1252},
      {"ESC other consumes one byte", Padded("\x1B\x82\x40"), 1252},
      {"NUL is not text", Padded(std::string("ab\0cd", 5)), 0},
      {"0x07 is not text", Padded("\x07"), 0},
      {"0xFF is not text", Padded("a\xFF"), 0},
      {"0x08 is text", Padded("\x08"), 1252},
      {"0x80 and 0xA0 leave it open", Padded("\x80\xA0"), 1252},
      {"Shift_JIS lead 0x82", Padded("\x82\xA0"), 932},
      // Edges of the lead-byte ranges, each with a trail byte that a
      // neighbouring branch would answer differently.
      {"0x81 then A1 (an EUC pair would stay undecided)", Padded("\x81\xA1"), 932},
      {"0x8D then B1 (0x8E would call it undecided)", Padded("\x8D\xB1"), 932},
      {"0x8F then B1 (0x8E would call it undecided)", Padded("\x8F\xB1"), 932},
      {"0x9F then E0 (an EUC lead would call it EUC)", Padded("\x9F\xE0"), 932},
      {"0xA1 then F0 is EUC (a Shift_JIS lead would not be)", Padded("\xA1\xF0"), 20932},
      {"0xDF then E0 is EUC (an E0-EF lead would stay undecided)", Padded("\xDF\xE0"), 20932},
      {"0xE0 then E0 stays undecided (an A1-DF lead would be EUC)", Padded("\xE0\xE0"), 2},
      {"0xEF then E0 stays undecided (F0-FE would be EUC)", Padded("\xEF\xE0"), 2},
      {"0xF0 then 40 is EUC (an E0-EF lead would be Shift_JIS)", Padded("\xF0\x40"), 20932},
      {"0xFE then 40 is EUC (0xFF would not be text)", Padded("\xFE\x40"), 20932},
      {"Shift_JIS lead 0x8D", Padded("\x8D\x40"), 932},
      {"0x8E then Shift_JIS trail", Padded("\x8E\x40"), 932},
      {"0x8E then EUC kana", Padded("\x8E\xB1"), 2},
      {"0x8E then 0xFD leaves it open", Padded("\x8E\xFD"), 1252},
      {"EUC pair A1-DF then E0-FE", Padded("\xB0\xEC"), 20932},
      {"EUC pair A1-DF then F0", Padded("\xC5\xF0"), 20932},
      {"half-width kana pair stays undecided", Padded("\xB1\xB2"), 2},
      {"kana then ASCII is Shift_JIS",
       Padded("\xB1"
              "a"),
       932},
      {"E0-EF then 40-7E", Padded("\xE0\x40"), 932},
      {"E0-EF then FD", Padded("\xE8\xFD"), 20932},
      {"E0-EF then A1-FC undecided", Padded("\xE8\xA1"), 2},
      {"E0-EF then 0x30 leaves it open", Padded("\xE8\x30"), 1252},
      {"F0-FE is EUC", Padded("\xF4"), 20932},
      {"undecided then decided", Padded("\xB1\xB2\x82\xA0"), 932},
      {"scan stops at first decision", Padded("\x82\xA0\xF4"), 932},
      {"byte n-2 is not looked at",
       "abc\x82"
       "d",
       1252},
      {"only the first 512 bytes count",
       std::string(512, 'a') + "\x82\xA0"
                               "abcdef",
       1252},
      {"byte 510 still counts",
       std::string(509, 'a') + "\x82\xA0"
                               "abcdef",
       932},
      {"UTF-8 without mark, E3", Padded("a,\xE3\x81\x82"), 65002},
      {"UTF-8 without mark, E0 A0-BF", Padded("\xE0\xA4\x85"), 65002},
      {"UTF-8 test: E0 80 is not UTF-8", Padded("\xE0\x80\x80"), 932},
      {"UTF-8 test: two-byte form keeps table answer", Padded("\xC2\xB0\xE3\x81\x82"), 932},
      {"UTF-8 test stops four bytes before the end", "ab\xE3\x81\x82", 932},
  };
  // The scan leaves the last two bytes unread, so a lead byte at n-2 decides nothing and the
  // answer stays 1252; a lead at 509 still counts and one at 512 does not, which brackets the
  // 512-byte head.
  for (const auto& c : cases) EXPECT_EQ(DetectCodePage(c.bytes), c.expected) << c.name;
}

// Reads past the head: 600 ASCII bytes push the deciding bytes beyond 512 and the answer still
// follows them, while a NUL makes the file binary only inside the head.
TEST(DetectFileCodePage, WholeFileRules) {
  const std::string ascii_block(600, 'a');
  const std::string sjis_kanji = "\x8A\xBF\x8E\x9A";          // 漢字
  const std::string utf8_kanji = "\xE6\xBC\xA2\xE5\xAD\x97";  // 漢字
  const std::string euc_kanji = "\xB4\xC1\xBB\xFA";           // 漢字
  const DetectCase cases[] = {
      {"empty", "", 0},
      {"UTF-8 whose first non-ASCII takes two bytes", "lat\xC2\xB0,lon\xC2\xB0\r\n" + utf8_kanji + ",x\r\n",
       65002},
      {"UTF-8 degree sign only",
       "35\xC2\xB0"
       "10'\r\n",
       65002},
      {"ASCII head then UTF-8", ascii_block + utf8_kanji + "\r\n", 65002},
      {"ASCII head then Shift_JIS", ascii_block + sjis_kanji + "\r\n", 932},
      {"ASCII head then EUC-JP", ascii_block + euc_kanji + "\r\n", 20932},
      {"ASCII head then ISO-2022-JP", ascii_block + "\x1B$B4A;z\x1B(B\r\n", 50220},
      {"pure ASCII stays Western", ascii_block + "\r\n", 1252},
      {"Latin-1 accent before a blank leaves it open", "caf\xE9 au lait\r\n", 1252},
      {"NUL after the head does not make it binary", ascii_block + std::string("\0", 1) + "x\r\n", 1252},
      {"NUL in the head is binary", std::string("a\0bcdef", 7), 0},
      {"mark wins over the rest", "\xEF\xBB\xBF" + sjis_kanji + "abc", 65001},
      {"Shift_JIS with kanji", sjis_kanji + ",abc\r\n", 932},
      {"invalid UTF-8 that the table test still calls UTF-8", "\xE3\x81\x82" + sjis_kanji + "abcdef", 65002},
      {"valid UTF-8 after an ISO-2022-JP escape is UTF-8", "\x1B$B4A\x1B(B,abc" + utf8_kanji, 65002},
      {"ISO-2022-JP escape with ASCII only stays ISO-2022-JP", "\x1B$B4A\x1B(B,abc\r\n", 50220},
      {"UTF-16LE mark alone", "\xFF\xFE", 1200},
      {"UTF-16BE mark alone", "\xFE\xFF", 1201},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", 65001},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFileCodePage(c.bytes), c.expected) << c.name;
}

TEST(DetectFileCodePage, SameAnswerWhateverTheChunkSize) {
  // 700 ASCII bytes put the non-ASCII part past the head, where the whole-file answer must be
  // 20932.
  const std::string text = std::string(700, 'x') + "\r\n\xB4\xC1\xBB\xFA,\x82\xA0\r\n";
  const int whole = DetectFileCodePage(text);
  ASSERT_EQ(whole, 20932);
  // Sizes 1 to 3 and 7 split multi-byte pairs and 511 to 513 put a chunk edge around the 512-byte
  // head, so the detector must carry its state across feed calls until finish.
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 511u, 512u, 513u}) {
    CodePageDetector detector;
    for (std::size_t i = 0; i < text.size(); i += chunk)
      detector.feed(std::string_view(text).substr(i, chunk));
    EXPECT_EQ(detector.finish(), whole) << "chunk " << chunk;
  }
}

TEST(Utf8Validator, RejectsMalformedInput) {
  const struct {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"ASCII", "abc", true},
      {"three-byte", "\xE6\xBC\xA2", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"overlong two-byte", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut at the end", "ab\xE6\xBC", false},
      {"stray continuation", "a\x80", false},
  };
  // A fresh validator per case; finish is what lets a sequence cut at the end count as malformed.
  for (const auto& c : cases) {
    Utf8Validator v;
    v.feed(c.bytes);
    v.finish();
    EXPECT_EQ(v.valid(), c.valid) << c.name;
  }
}

TEST(EncodingDisplayName, NamesEveryDetectedCodePage) {
  // 65002 is displayed as 65001, and 0 gets no name.
  EXPECT_EQ(EncodingDisplayName(932), "932 (Shift_JIS)");
  EXPECT_EQ(EncodingDisplayName(20932), "20932 (EUC-JP)");
  EXPECT_EQ(EncodingDisplayName(65002), "65001 (UTF-8)");
  EXPECT_EQ(EncodingDisplayName(0), "");
  // Every code page the detectors return other than 0 and 65002 has a name starting with its own
  // number and " (".
  for (int cp : {2, 932, 1200, 1201, 1252, 20932, 50220, 65001})
    EXPECT_EQ(EncodingDisplayName(cp).rfind(std::to_string(cp) + " (", 0), 0u) << cp;
  // Decoding uses 65001 for 65002 and keeps 932 as it is.
  EXPECT_EQ(DecodingCodePage(65002), 65001);
  EXPECT_EQ(DecodingCodePage(932), 932);
}

}  // namespace
}  // namespace velmora::grid
