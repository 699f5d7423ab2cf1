#pragma once
// A small INI file of our own: "[section]" lines and "key=value" lines, UTF-8.
//
// Section and key names are kept exactly as written (Japanese names included,
// nothing is escaped) and are matched without regard to ASCII letter case, as
// the Windows profile functions matched them. The order of sections and keys
// is kept, so a file read and written back keeps its layout; comment lines
// (";" or "#") and blank lines inside a section are kept too. Values are
// trimmed of blanks on reading.
//
// Typed values: integers in decimal (also "$1F" and "0x1F" hexadecimal on
// reading), booleans as 1 or 0 (any non-zero integer reads as true), colours
// as a colour name ("clBlack") or "$" followed by eight hexadecimal digits
// 00BBGGRR. A missing key, or a value that cannot be read as the type asked
// for, gives the caller's default.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// A colour as the settings file stores it: 0x00BBGGRR for plain colours;
/// system colours carry 0xFF in the high byte and the system colour index in
/// the low byte (clWindowText = 0xFF000008); clNone is 0x1FFFFFFF and
/// clDefault 0x20000000. Turning system colours into RGB is the view's job.
using ColourValue = std::uint32_t;

/// Builds a plain colour from its red, green and blue parts (0 … 255 each).
constexpr ColourValue RgbColour(int red, int green, int blue) {
  return static_cast<ColourValue>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

/// The colour text: the colour's name when it has one ("clBlack", "clRed",
/// "clWindowText" …), else "$" + eight upper-case hexadecimal digits.
std::string ColourToText(ColourValue colour);
/// Reads a colour name (ASCII case ignored) or a number ("$00804000",
/// "0x804000", decimal, also negative as a signed 32-bit value). Empty when the
/// text is neither.
std::optional<ColourValue> ColourFromText(std::string_view text);

/// Reads an integer the way the settings file stores it: optional blanks, an
/// optional sign, decimal digits or "$"/"0x" followed by hexadecimal digits,
/// optional blanks. Values outside the 32-bit range are not integers here.
std::optional<int> IntegerFromText(std::string_view text);

/// Reading and writing whole text files; the seam tests replace to simulate a
/// missing, unreadable or unwritable file.
struct TextFileAccess {
  /// The file's bytes, or empty when it is missing or unreadable.
  std::function<std::optional<std::string>(const std::filesystem::path&)> read;
  /// Replaces the file's content; false when it could not be written. The
  /// disk version goes through FileReplacement (replace_file.h): a temporary
  /// file beside it renamed over the old one, so a failed write never leaves
  /// half a file, and a link there is kept with its target replaced.
  std::function<bool(const std::filesystem::path&, std::string_view)> write;

  static TextFileAccess Disk();
};

class IniFile {
 public:
  IniFile() = default;

  /// Parses the text of a file (a UTF-8 byte-order mark is skipped; lines end
  /// in LF or CR LF). Lines before the first section header and lines that are
  /// neither a header, a key line, a comment nor blank are dropped.
  static IniFile Parse(std::string_view text);
  /// The file's text, lines ended by LF, a blank line between sections.
  std::string toText() const;

  /// Reads the file at `path`; a missing or unreadable file gives an empty one.
  static IniFile Load(const std::filesystem::path& path,
                      const TextFileAccess& files = TextFileAccess::Disk());
  /// Writes the file; false when that failed.
  bool save(const std::filesystem::path& path, const TextFileAccess& files = TextFileAccess::Disk()) const;

  bool hasSection(std::string_view section) const;
  bool hasKey(std::string_view section, std::string_view key) const;
  /// Section names in file order.
  std::vector<std::string> sections() const;
  /// Key names of a section in file order.
  std::vector<std::string> keys(std::string_view section) const;

  /// The raw (trimmed) value; empty when the key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  /// Sets a value, adding the section at the end and the key at the end of its
  /// section when they are new. Line breaks in the value become blanks, so a
  /// value can never add lines to the file.
  void setValue(std::string_view section, std::string_view key, std::string_view value);
  void removeKey(std::string_view section, std::string_view key);
  void eraseSection(std::string_view section);

  std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
  int readInt(std::string_view section, std::string_view key, int fallback) const;
  bool readBool(std::string_view section, std::string_view key, bool fallback) const;
  ColourValue readColour(std::string_view section, std::string_view key, ColourValue fallback) const;

  void writeString(std::string_view section, std::string_view key, std::string_view value) {
    setValue(section, key, value);
  }
  void writeInt(std::string_view section, std::string_view key, int value);
  void writeBool(std::string_view section, std::string_view key, bool value);
  void writeColour(std::string_view section, std::string_view key, ColourValue value);

 private:
  struct Line {
    std::string key;    // empty for a comment or blank line
    std::string value;  // the value, or the whole comment line
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };
  Section* findSection(std::string_view name);
  const Section* findSection(std::string_view name) const;

  std::vector<Section> sections_;
};

}  // namespace velmora
