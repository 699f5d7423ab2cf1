/*
 * Parses settings text into an ordered list of sections, each an ordered list of key and comment
 * lines, and writes it back in the same order. Every lookup goes through findSection and a scan of
 * its lines, both matching names with EqualNoCase, so the first case-insensitive match decides.
 * The typed readers run the stored text through IntegerFromText or ColourFromText and fall back to
 * the caller's default, and the typed writers format a value and pass it to setValue. Load and
 * save move the whole text through a TextFileAccess, whose Disk version reads binary and replaces
 * files through ReplaceFileWith.
 */
#include "common/ini_file.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/ascii_case.h"
#include "common/replace_file.h"

namespace velmora {
namespace {

// One entry of kColourNames; ColourToText and ColourFromText search the table in order.
struct NamedColour {
  const char* name;
  ColourValue value;
};

// High byte that marks a system colour; the low byte ORed into it is the system colour index.
constexpr ColourValue kSystem = 0xFF000000u;

// The colour names of the settings file; the first name of a value is the one
// written.
constexpr std::array<NamedColour, 54> kColourNames = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", kSystem | 0},
    {"clBackground", kSystem | 1},
    {"clActiveCaption", kSystem | 2},
    {"clInactiveCaption", kSystem | 3},
    {"clMenu", kSystem | 4},
    {"clWindow", kSystem | 5},
    {"clWindowFrame", kSystem | 6},
    {"clMenuText", kSystem | 7},
    {"clWindowText", kSystem | 8},
    {"clCaptionText", kSystem | 9},
    {"clActiveBorder", kSystem | 10},
    {"clInactiveBorder", kSystem | 11},
    {"clAppWorkSpace", kSystem | 12},
    {"clHighlight", kSystem | 13},
    {"clHighlightText", kSystem | 14},
    {"clBtnFace", kSystem | 15},
    {"clBtnShadow", kSystem | 16},
    {"clGrayText", kSystem | 17},
    {"clBtnText", kSystem | 18},
    {"clInactiveCaptionText", kSystem | 19},
    {"clBtnHighlight", kSystem | 20},
    {"cl3DDkShadow", kSystem | 21},
    {"cl3DLight", kSystem | 22},
    {"clInfoText", kSystem | 23},
    {"clInfoBk", kSystem | 24},
    {"clHotLight", kSystem | 26},
    {"clGradientActiveCaption", kSystem | 27},
    {"clGradientInactiveCaption", kSystem | 28},
    {"clMenuHighlight", kSystem | 29},
    {"clMenuBar", kSystem | 30},
    // Aliases, read but never written.
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
}};

// Sizes are compared first, so names of different length never match; only ASCII letters fold.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A trailing '\r' is stripped as well, which is how CR LF line ends reach Parse and values without
// the CR.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Gives -1 for a non-digit; UnsignedFromText also rejects digits at or above the base, so "1F"
// fails in decimal.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses the digits of an unsigned number; empty on anything else or overflow
// beyond 32 bits.
std::optional<std::uint64_t> UnsignedFromText(std::string_view s, int base) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0 || d >= base) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // The 64-bit accumulator holds at most 0xFFFFFFFF before each step, so multiplying by 16
    // cannot wrap before this check.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return v;
}

// A parsed number before any range rule; `hex` lets IntegerFromText read hexadecimal as a 32-bit
// pattern.
struct SignedNumber {
  bool negative = false;
  std::uint64_t magnitude = 0;
  bool hex = false;
};

std::optional<SignedNumber> NumberFromText(std::string_view text) {
  std::string_view s = Trim(text);
  SignedNumber n;
  // The sign comes before the "$" or "0x" prefix, so "-$10" is a negative hexadecimal 16 and
  // "$-10" fails.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    n.negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (!s.empty() && s.front() == '$') {
    n.hex = true;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && AsciiLower(s[1]) == 'x') {
    n.hex = true;
    s.remove_prefix(2);
  }
  // A prefix with no digits after it ("$", "0x") leaves an empty string, which UnsignedFromText
  // rejects.
  const auto magnitude = UnsignedFromText(s, n.hex ? 16 : 10);
  if (!magnitude) return std::nullopt;
  n.magnitude = *magnitude;
  return n;
}

}  // namespace

std::string ColourToText(ColourValue colour) {
  // The bound skips the last two entries, the aliases, so 0xC0C0C0 is written as "clSilver", never
  // "clLtGray".
  for (std::size_t i = 0; i + 2 < kColourNames.size(); ++i)
    if (kColourNames[i].value == colour) return kColourNames[i].name;
  char buffer[16];
  // Sixteen bytes hold "$", eight digits and the terminator; 0x00804000 gives "$00804000".
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(colour));
  return buffer;
}

std::optional<ColourValue> ColourFromText(std::string_view text) {
  const std::string_view s = Trim(text);
  // Names are tried before numbers, so a name always wins over a numeric reading.
  for (const auto& named : kColourNames)
    if (EqualNoCase(s, named.name)) return named.value;
  const auto n = NumberFromText(s);
  if (!n) return std::nullopt;
  const std::uint32_t m = static_cast<std::uint32_t>(n->magnitude);
  // A negative number becomes its two's-complement pattern: "-1" gives 0xFFFFFFFF.
  return n->negative ? static_cast<ColourValue>(0u - m) : m;
}

std::optional<int> IntegerFromText(std::string_view text) {
  const auto n = NumberFromText(text);
  if (!n) return std::nullopt;
  if (n->hex) {
    // Hexadecimal texts are 32-bit patterns ("$FFFFFFFF" is -1).
    const auto pattern = static_cast<std::uint32_t>(n->magnitude);
    const auto value = static_cast<std::int32_t>(pattern);
    return n->negative ? -value : value;
  }
  if (n->negative) {
    // 2147483648 is allowed only when negative, giving INT_MIN; "2147483648" without a sign is
    // rejected below.
    if (n->magnitude > 2147483648ull) return std::nullopt;
    return static_cast<int>(-static_cast<std::int64_t>(n->magnitude));
  }
  if (n->magnitude > 2147483647ull) return std::nullopt;
  return static_cast<int>(n->magnitude);
}

TextFileAccess TextFileAccess::Disk() {
  TextFileAccess access;
  // Binary mode keeps CR bytes; Parse and Trim remove them.
  access.read = [](const std::filesystem::path& path) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that failed mid-read gives nothing rather than a partial text.
    if (in.bad()) return std::nullopt;
    return text;
  };
  access.write = [](const std::filesystem::path& path, std::string_view text) {
    // Whole or not at all, beside the file (a link kept, its target replaced).
    try {
      ReplaceFileWith(path, text);
      return true;
    } catch (const FileReplaceError&) {
      return false;
    }
  };
  return access;
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // Only a leading UTF-8 byte-order mark is removed; one elsewhere stays part of a line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // The final line may lack a newline; npos consumes the rest of the text and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view line = Trim(raw);
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header without "]" is dropped and the previous section stays current; text after "]" is
      // ignored.
      if (close == std::string_view::npos) continue;
      const std::string_view name = Trim(line.substr(1, close - 1));
      // A repeated header, in any letter case, continues the first section of that name instead of
      // adding another.
      current = ini.findSection(name);
      if (current == nullptr) {
        ini.sections_.push_back(Section{std::string(name), {}});
        // The pointer is taken after push_back, because the push can move every section and
        // invalidate earlier pointers.
        current = &ini.sections_.back();
      }
      continue;
    }
    // Lines before the first header have no section to belong to and are dropped.
    if (current == nullptr) continue;
    if (line.empty() || line.front() == ';' || line.front() == '#') {
      // Comment and blank lines are stored with an empty key and the whole trimmed line as value,
      // which toText writes back unchanged.
      current->lines.push_back(Line{"", std::string(line)});
      continue;
    }
    const std::size_t eq = line.find('=');
    // A line with neither "=" nor a comment sign is dropped; only the first "=" splits, so values
    // may contain "=".
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    bool known = false;
    for (const auto& l : current->lines)
      if (!l.key.empty() && EqualNoCase(l.key, key)) known = true;
    if (known) continue;  // the first of duplicate keys wins
    current->lines.push_back(Line{std::string(key), std::string(Trim(line.substr(eq + 1)))});
  }
  // Blank lines at the end of a section are layout, written anew by toText.
  for (auto& s : ini.sections_)
    while (!s.lines.empty() && s.lines.back().key.empty() && s.lines.back().value.empty()) s.lines.pop_back();
  return ini;
}

std::string IniFile::toText() const {
  std::string out;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    // A blank separator goes between sections; blank lines that ended a section were removed by
    // Parse, so they do not pile up.
    if (i > 0) out += '\n';
    out += '[';
    out += sections_[i].name;
    out += "]\n";
    for (const auto& l : sections_[i].lines) {
      // Comment lines have no key and are written as their value alone; key lines come out as
      // "key=value" with no blanks.
      if (!l.key.empty()) {
        out += l.key;
        out += '=';
      }
      out += l.value;
      out += '\n';
    }
  }
  return out;
}

IniFile IniFile::Load(const std::filesystem::path& path, const TextFileAccess& files) {
  const auto text = files.read(path);
  // A failed read gives an empty file, so reading settings never fails; the first save then
  // creates the file.
  return text ? Parse(*text) : IniFile{};
}

bool IniFile::save(const std::filesystem::path& path, const TextFileAccess& files) const {
  return files.write(path, toText());
}

// Returns the first case-insensitive match; the pointer lives only until sections_ next changes
// size.
IniFile::Section* IniFile::findSection(std::string_view name) {
  for (auto& s : sections_)
    if (EqualNoCase(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
  for (const auto& s : sections_)
    if (EqualNoCase(s.name, name)) return &s;
  return nullptr;
}

bool IniFile::hasSection(std::string_view section) const { return findSection(section) != nullptr; }

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
  return value(section, key).has_value();
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* s = findSection(section))
    for (const auto& l : s->lines)
      if (!l.key.empty()) names.push_back(l.key);
  return names;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  if (const Section* s = findSection(section))
    for (const auto& l : s->lines)
      if (!l.key.empty() && EqualNoCase(l.key, key)) return l.value;
  return std::nullopt;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
  std::string clean;
  clean.reserve(value.size());
  // Replacing line breaks before trimming keeps a value on one line; "a\r\nb" becomes "a  b".
  for (char c : value) clean += (c == '\r' || c == '\n') ? ' ' : c;
  clean = std::string(Trim(clean));
  Section* s = findSection(section);
  if (s == nullptr) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  for (auto& l : s->lines)
    if (!l.key.empty() && EqualNoCase(l.key, key)) {
      // The key keeps its spelling from the file; only its value changes.
      l.value = std::move(clean);
      return;
    }
  s->lines.push_back(Line{std::string(key), std::move(clean)});
}

void IniFile::removeKey(std::string_view section, std::string_view key) {
  // Removes every line with a matching key, though Parse and setValue keep at most one per
  // section.
  if (Section* s = findSection(section))
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.empty() && EqualNoCase(l.key, key); });
}

void IniFile::eraseSection(std::string_view section) {
  // Removes every section whose name matches in any letter case.
  std::erase_if(sections_, [&](const Section& s) { return EqualNoCase(s.name, section); });
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  const auto v = value(section, key);
  return v ? *v : std::string(fallback);
}

int IniFile::readInt(std::string_view section, std::string_view key, int fallback) const {
  const auto v = value(section, key);
  if (!v) return fallback;
  return IntegerFromText(*v).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
  // The fallback travels as 1 or 0, so a missing or unreadable value gives it back; "2" or "$FF"
  // read as true.
  return readInt(section, key, fallback ? 1 : 0) != 0;
}

ColourValue IniFile::readColour(std::string_view section, std::string_view key, ColourValue fallback) const {
  const auto v = value(section, key);
  if (!v) return fallback;
  // An unknown name or a malformed number falls back rather than reading as black.
  return ColourFromText(*v).value_or(fallback);
}

void IniFile::writeInt(std::string_view section, std::string_view key, int value) {
  setValue(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  setValue(section, key, value ? "1" : "0");
}

void IniFile::writeColour(std::string_view section, std::string_view key, ColourValue value) {
  // Writes a colour's first name when it has one, so reading the text back gives the same value.
  setValue(section, key, ColourToText(value));
}

}  // namespace velmora
