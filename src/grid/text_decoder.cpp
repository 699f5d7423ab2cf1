#include "grid/text_decoder.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "grid/encoding.h"

namespace velmora::grid {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

// A character's UTF-8 bytes, ready to copy; len 0 means "not defined".
struct Utf8Char {
  char bytes[3] = {};
  std::uint8_t len = 0;  // last, so that the four bytes can be copied at once
};
static_assert(sizeof(Utf8Char) == 4);

Utf8Char MakeUtf8Char(char32_t cp) {
  Utf8Char c;
  if (cp < 0x80) {
    c.len = 1;
    c.bytes[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    c.len = 2;
    c.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    c.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    c.len = 3;
    c.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    c.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    c.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return c;
}

inline void Put(char*& w, char32_t cp) {
  if (cp < 0x80) {
    *w++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *w++ = static_cast<char>(0xC0 | (cp >> 6));
    *w++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;
    *w++ = static_cast<char>(0xE0 | (cp >> 12));
    *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    *w++ = static_cast<char>(0xF0 | (cp >> 18));
    *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    Put(w, kReplacement);
  }
}

inline void PutReplacement(char*& w) {
  *w++ = '\xEF';
  *w++ = '\xBF';
  *w++ = '\xBD';
}

// A defined character, or U+FFFD.
inline void Put(char*& w, const Utf8Char& c) {
  if (c.len == 0) {
    PutReplacement(w);
    return;
  }
  std::memcpy(w, &c, 4);  // the fourth byte is overwritten by what follows
  w += c.len;
}

// Copies the run of ASCII bytes starting at `i`; returns the index after it.
// Eight bytes are copied at a time; the output room (3 * n + 16) leaves space
// for the bytes written past the run, which what follows overwrites.
inline std::size_t CopyAscii(const std::uint8_t* in, std::size_t i, std::size_t n, char*& w) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      std::memcpy(w, &word, 8);
      const std::uint64_t high = word & 0x8080808080808080ULL;
      if (high != 0) {
        const auto ascii = static_cast<std::size_t>(std::countr_zero(high) / 8);
        w += ascii;
        return i + ascii;
      }
      w += 8;
      i += 8;
    }
  }
  while (i < n && in[i] < 0x80) *w++ = static_cast<char>(in[i++]);
  return i;
}

// ---------------------------------------------------------------------------
// Tables built once from the C library's converters.

class IconvHandle {
 public:
  // The first of `names` the C library knows.
  explicit IconvHandle(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      cd_ = iconv_open("UTF-32LE", name);
      if (ok()) break;
    }
  }
  ~IconvHandle() {
    if (ok()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The one character `bytes` stand for, or len 0.
  Utf8Char convert(std::initializer_list<std::uint8_t> bytes) {
    Utf8Char none;
    if (!ok()) return none;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char input[4];
    std::size_t n = 0;
    for (auto b : bytes) input[n++] = static_cast<char>(b);
    char output[16];
    char* in = input;
    char* out = output;
    std::size_t in_left = n;
    std::size_t out_left = sizeof output;
    if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) return none;
    if (in_left != 0 || sizeof output - out_left != 4) return none;
    const char32_t cp = static_cast<std::uint8_t>(output[0]) | static_cast<std::uint8_t>(output[1]) << 8 |
                        static_cast<std::uint8_t>(output[2]) << 16 |
                        static_cast<char32_t>(static_cast<std::uint8_t>(output[3])) << 24;
    if (cp == 0 || cp > 0xFFFF) return none;
    return MakeUtf8Char(cp);
  }

 private:
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

bool IsCp932Lead(std::uint8_t b) { return InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC); }
bool IsCp932Trail(std::uint8_t b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC); }

struct Cp932Table {
  std::array<Utf8Char, 256> single{};
  std::vector<Utf8Char> pair = std::vector<Utf8Char>(65536);  // index lead << 8 | trail

  Cp932Table() {
    // "CP932" rather than "SHIFT_JIS": it maps 0x8160 to U+FF5E and 0x817C to
    // U+FF0D as Windows does.
    IconvHandle cd({"CP932", "WINDOWS-31J", "SJIS"});
    for (int b = 0; b < 0x80; ++b) single[b] = MakeUtf8Char(static_cast<char32_t>(b));
    for (int b = 0x80; b < 0x100; ++b)
      if (!IsCp932Lead(static_cast<std::uint8_t>(b))) single[b] = cd.convert({static_cast<std::uint8_t>(b)});
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsCp932Lead(static_cast<std::uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsCp932Trail(static_cast<std::uint8_t>(trail))) continue;
        pair[lead << 8 | trail] =
            cd.convert({static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)});
      }
    }
  }
};

const Cp932Table& Cp932() {
  static const Cp932Table table;
  return table;
}

struct EucJpTable {
  std::array<Utf8Char, 256> single{};
  std::vector<Utf8Char> jis0208 = std::vector<Utf8Char>(94 * 94);  // A1-FE A1-FE
  std::vector<Utf8Char> jis0212 = std::vector<Utf8Char>(94 * 94);  // 8F A1-FE A1-FE
  std::array<Utf8Char, 94> kana{};                                 // 8E A1-FE

  EucJpTable() {
    // "EUC-JP-MS" follows the Windows mapping (the NEC and IBM extensions and
    // the same choices as CP932 for the wave dash and minus sign).
    IconvHandle cd({"EUC-JP-MS", "EUCJP-MS", "EUC-JP"});
    for (int b = 0; b < 0x80; ++b) single[b] = MakeUtf8Char(static_cast<char32_t>(b));
    for (int b = 0x80; b < 0xA1; ++b)
      if (b != 0x8E && b != 0x8F) single[b] = cd.convert({static_cast<std::uint8_t>(b)});
    for (int a = 0; a < 94; ++a) {
      const auto lead = static_cast<std::uint8_t>(0xA1 + a);
      kana[a] = cd.convert({0x8E, lead});
      for (int b = 0; b < 94; ++b) {
        const auto trail = static_cast<std::uint8_t>(0xA1 + b);
        jis0208[a * 94 + b] = cd.convert({lead, trail});
        jis0212[a * 94 + b] = cd.convert({0x8F, lead, trail});
      }
    }
  }
};

const EucJpTable& EucJp() {
  static const EucJpTable table;
  return table;
}

// ---------------------------------------------------------------------------

class Cp932Decoder final : public TextDecoder {
 protected:
  std::size_t decodeSome(const std::uint8_t* in, std::size_t n, bool atEnd, char*& out) override {
    // The write position and the tables in locals: through the reference
    // and the table object they would be reloaded after every byte written,
    // as a char store may change anything.
    char* w = out;
    const Cp932Table& t = table_;
    const Utf8Char* const single = t.single.data();
    const Utf8Char* const pair = t.pair.data();
    std::size_t i = 0;
    while (i < n) {
      const std::uint8_t c = in[i];
      if (c < 0x80) {
        i = CopyAscii(in, i, n, w);
        continue;
      }
      if (!IsCp932Lead(c)) {
        Put(w, single[c]);
        ++i;
        continue;
      }
      if (i + 1 >= n) {
        if (!atEnd) break;
        PutReplacement(w);
        ++i;
        continue;
      }
      const std::uint8_t trail = in[i + 1];
      if (!IsCp932Trail(trail)) {  // the lead alone is bad; the next byte stands on its own
        PutReplacement(w);
        ++i;
        continue;
      }
      Put(w, pair[c << 8 | trail]);
      i += 2;
    }
    out = w;
    return i;
  }

 private:
  const Cp932Table& table_ = Cp932();
};

class EucJpDecoder final : public TextDecoder {
 protected:
  std::size_t decodeSome(const std::uint8_t* in, std::size_t n, bool atEnd, char*& w) override {
    const EucJpTable& t = table_;
    auto is_byte = [](std::uint8_t b) { return InRange(b, 0xA1, 0xFE); };
    std::size_t i = 0;
    while (i < n) {
      const std::uint8_t c = in[i];
      if (c < 0x80) {
        i = CopyAscii(in, i, n, w);
        continue;
      }
      const std::size_t length = c == 0x8F ? 3 : (c == 0x8E || is_byte(c)) ? 2 : 1;
      if (length == 1) {
        Put(w, t.single[c]);
        ++i;
        continue;
      }
      // Check the bytes that are there; stop only when all present ones fit.
      std::size_t have = 1;
      while (have < length && i + have < n && is_byte(in[i + have])) ++have;
      if (have < length) {
        if (i + have >= n && !atEnd) break;  // may still be completed
        PutReplacement(w);                   // the valid prefix is one bad character
        i += have;
        continue;
      }
      if (c == 0x8E)
        Put(w, t.kana[in[i + 1] - 0xA1]);
      else if (c == 0x8F)
        Put(w, t.jis0212[(in[i + 1] - 0xA1) * 94 + (in[i + 2] - 0xA1)]);
      else
        Put(w, t.jis0208[(c - 0xA1) * 94 + (in[i + 1] - 0xA1)]);
      i += length;
    }
    return i;
  }

 private:
  const EucJpTable& table_ = EucJp();
};

// ISO-2022-JP: escape sequences switch between ASCII (ESC ( B, and JIS-Roman
// ESC ( J read as ASCII), JIS X 0208 (ESC $ @, ESC $ B) and half-width
// katakana (ESC ( I, or SO ... SI). JIS X 0208 pairs are turned into their
// Shift_JIS bytes and decoded with the CP932 table, which includes the NEC
// special characters of row 13.
class Iso2022JpDecoder final : public TextDecoder {
 protected:
  std::size_t decodeSome(const std::uint8_t* in, std::size_t n, bool atEnd, char*& w) override {
    const Cp932Table& t = table_;
    std::size_t i = 0;
    while (i < n) {
      const std::uint8_t c = in[i];
      if (c == 0x1B) {
        if (i + 2 >= n && !atEnd) break;
        const std::uint8_t c1 = i + 1 < n ? in[i + 1] : 0;
        const std::uint8_t c2 = i + 2 < n ? in[i + 2] : 0;
        if (c1 == '(' && (c2 == 'B' || c2 == 'J')) {
          mode_ = Mode::Ascii;
        } else if (c1 == '(' && c2 == 'I') {
          mode_ = Mode::Katakana;
        } else if (c1 == '$' && (c2 == '@' || c2 == 'B')) {
          mode_ = Mode::Jis0208;
        } else {
          PutReplacement(w);  // an escape this decoder does not know
          ++i;
          continue;
        }
        i += 3;
        continue;
      }
      if (c == 0x0E || c == 0x0F) {
        shifted_out_ = c == 0x0E;
        ++i;
        continue;
      }
      if (c < 0x21 || c == 0x7F) {  // controls and the space pass in every mode
        *w++ = static_cast<char>(c);
        ++i;
        continue;
      }
      if (c >= 0x80) {  // eight-bit half-width katakana
        if (InRange(c, 0xA1, 0xDF))
          Put(w, static_cast<char32_t>(0xFF61 + (c - 0xA1)));
        else
          PutReplacement(w);
        ++i;
        continue;
      }
      if (shifted_out_ || mode_ == Mode::Katakana) {
        if (c <= 0x5F)
          Put(w, static_cast<char32_t>(0xFF61 + (c - 0x21)));
        else
          PutReplacement(w);
        ++i;
        continue;
      }
      if (mode_ == Mode::Ascii) {
        *w++ = static_cast<char>(c);
        ++i;
        continue;
      }
      // JIS X 0208 pair.
      if (i + 1 >= n) {
        if (!atEnd) break;
        PutReplacement(w);
        ++i;
        continue;
      }
      const std::uint8_t c1 = in[i + 1];
      if (!InRange(c1, 0x21, 0x7E)) {
        PutReplacement(w);
        ++i;
        continue;
      }
      int s1 = ((c - 0x21) >> 1) + 0x81;
      if (s1 > 0x9F) s1 += 0x40;
      int s2;
      if (c & 1) {
        s2 = c1 + 0x1F;
        if (s2 >= 0x7F) ++s2;
      } else {
        s2 = c1 + 0x7E;
      }
      Put(w, t.pair[s1 << 8 | s2]);
      i += 2;
    }
    return i;
  }

 private:
  enum class Mode { Ascii, Jis0208, Katakana };
  const Cp932Table& table_ = Cp932();
  Mode mode_ = Mode::Ascii;
  bool shifted_out_ = false;
};

class Windows1252Decoder final : public TextDecoder {
 protected:
  std::size_t decodeSome(const std::uint8_t* in, std::size_t n, bool, char*& w) override {
    // 0x80-0x9F; the five bytes Windows leaves undefined keep their C1 value.
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::size_t i = 0;
    while (i < n) {
      const std::uint8_t c = in[i];
      if (c < 0x80) {
        i = CopyAscii(in, i, n, w);
        continue;
      }
      Put(w, c < 0xA0 ? static_cast<char32_t>(kHigh[c - 0x80]) : static_cast<char32_t>(c));
      ++i;
    }
    return i;
  }
};

class Utf16Decoder final : public TextDecoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : big_endian_(bigEndian) {}

 protected:
  std::size_t decodeSome(const std::uint8_t* in, std::size_t n, bool atEnd, char*& w) override {
    auto unit_at = [&](std::size_t k) -> char16_t {
      return big_endian_ ? static_cast<char16_t>(in[k] << 8 | in[k + 1])
                         : static_cast<char16_t>(in[k + 1] << 8 | in[k]);
    };
    std::size_t i = 0;
    while (i + 1 < n) {
      const char16_t u = unit_at(i);
      if (at_start_) {
        at_start_ = false;
        if (u == 0xFEFF) {
          i += 2;
          continue;
        }
      }
      if (u < 0x80) {
        *w++ = static_cast<char>(u);
        i += 2;
      } else if (u >= 0xD800 && u <= 0xDBFF) {
        if (i + 3 >= n) {
          if (!atEnd) break;
          PutReplacement(w);
          i += 2;
          continue;
        }
        const char16_t low = unit_at(i + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          Put(w, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
          i += 4;
        } else {
          PutReplacement(w);  // unpaired high surrogate; the next unit stands on its own
          i += 2;
        }
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        PutReplacement(w);
        i += 2;
      } else {
        Put(w, static_cast<char32_t>(u));
        i += 2;
      }
    }
    if (i < n && atEnd) {  // an odd byte at the end
      PutReplacement(w);
      i = n;
    }
    return i;
  }

 private:
  bool big_endian_;
  bool at_start_ = true;
};

class Utf8Decoder final : public TextDecoder {
 protected:
  std::size_t decodeSome(const std::uint8_t* in, std::size_t n, bool atEnd, char*& w) override {
    std::size_t i = 0;
    if (at_start_) {
      static constexpr std::uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};
      std::size_t k = 0;
      while (k < 3 && k < n && in[k] == kBom[k]) ++k;
      if (k == 3) {
        i = 3;
      } else if (k == n && !atEnd) {
        return 0;  // could still become a byte-order mark
      }
      at_start_ = false;
    }
    while (i < n) {
      const std::uint8_t c = in[i];
      if (c < 0x80) {
        i = CopyAscii(in, i, n, w);
        continue;
      }
      std::size_t length = 0;
      std::uint8_t lower = 0x80;
      std::uint8_t upper = 0xBF;
      if (InRange(c, 0xC2, 0xDF)) {
        length = 2;
      } else if (InRange(c, 0xE0, 0xEF)) {
        length = 3;
        if (c == 0xE0) lower = 0xA0;
        if (c == 0xED) upper = 0x9F;
      } else if (InRange(c, 0xF0, 0xF4)) {
        length = 4;
        if (c == 0xF0) lower = 0x90;
        if (c == 0xF4) upper = 0x8F;
      } else {
        PutReplacement(w);
        ++i;
        continue;
      }
      // Count the valid continuation bytes present (the first has its own range).
      std::size_t have = 1;
      while (have < length && i + have < n) {
        const std::uint8_t b = in[i + have];
        const bool ok = have == 1 ? InRange(b, lower, upper) : InRange(b, 0x80, 0xBF);
        if (!ok) break;
        ++have;
      }
      if (have == length) {
        std::memcpy(w, in + i, length);
        w += length;
        i += length;
        continue;
      }
      if (i + have >= n && !atEnd) break;  // cut by the chunk end
      PutReplacement(w);                   // the longest valid prefix is one bad character
      i += have;
    }
    return i;
  }

 private:
  bool at_start_ = true;
};

}  // namespace

void TextDecoder::reserveRoom(std::size_t extra) {
  if (fill_ + extra <= buffer_size_) return;
  const std::size_t size = std::max(fill_ + extra, 2 * buffer_size_);
  auto bigger = std::make_unique<char[]>(size);
  if (fill_ > 0) std::memcpy(bigger.get(), buffer_.get(), fill_);
  buffer_ = std::move(bigger);
  buffer_size_ = size;
}

std::size_t TextDecoder::run(const std::uint8_t* in, std::size_t n, bool atEnd) {
  reserveRoom(3 * n + 16);
  char* const begin = buffer_.get() + fill_;
  char* w = begin;
  const std::size_t used = decodeSome(in, n, atEnd, w);
  fill_ += static_cast<std::size_t>(w - begin);
  return used;
}

std::string_view TextDecoder::decodeView(std::string_view bytes) {
  fill_ = 0;
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size();
  if (!carry_.empty()) {
    // Complete the kept character with the first few new bytes.
    const std::size_t kept = carry_.size();
    const std::size_t take = std::min<std::size_t>(n, 8);
    std::string joined = carry_;
    joined.append(bytes.substr(0, take));
    const std::size_t used = run(reinterpret_cast<const std::uint8_t*>(joined.data()), joined.size(), false);
    if (used < kept) {  // still incomplete: everything new was too short to finish it
      carry_ = joined.substr(used);
      if (take == n) return {buffer_.get(), fill_};
      // Not reached with characters of at most four bytes; should it be,
      // the stuck bytes count as one bad character.
      reserveRoom(3);
      char* w = buffer_.get() + fill_;
      PutReplacement(w);
      fill_ += 3;
      carry_.clear();
    } else {
      carry_.clear();
      const std::size_t consumed = used - kept;
      in += consumed;
      n -= consumed;
    }
  }
  const std::size_t used = run(in, n, false);
  carry_.assign(reinterpret_cast<const char*>(in) + used, n - used);
  return {buffer_.get(), fill_};
}

void TextDecoder::decode(std::string_view bytes, std::string& out) { out.append(decodeView(bytes)); }

void TextDecoder::finish(std::string& out) {
  fill_ = 0;
  const std::string rest = std::move(carry_);
  carry_.clear();
  run(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), true);
  out.append(buffer_.get(), fill_);
}

std::unique_ptr<TextDecoder> MakeTextDecoder(int codePage) {
  switch (codePage) {
    case codepage::kShiftJis:
    case codepage::kUndecidedJapanese:
      return std::make_unique<Cp932Decoder>();
    case codepage::kEucJp:
      return std::make_unique<EucJpDecoder>();
    case codepage::kIso2022Jp:
      return std::make_unique<Iso2022JpDecoder>();
    case codepage::kWestern:
      return std::make_unique<Windows1252Decoder>();
    case codepage::kUtf16Le:
      return std::make_unique<Utf16Decoder>(false);
    case codepage::kUtf16Be:
      return std::make_unique<Utf16Decoder>(true);
    case codepage::kUtf8:
    case codepage::kUtf8NoBom:
      return std::make_unique<Utf8Decoder>();
    default:
      throw std::invalid_argument("no decoder for code page " + std::to_string(codePage));
  }
}

std::string DecodeText(int codePage, std::string_view bytes) {
  auto decoder = MakeTextDecoder(codePage);
  std::string out;
  decoder->decode(bytes, out);
  decoder->finish(out);
  return out;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  char buffer[4];
  char* w = buffer;
  Put(w, codePoint);
  out.append(buffer, static_cast<std::size_t>(w - buffer));
}

}  // namespace velmora::grid
