#pragma once
// Reading text files of unknown encoding.
//
// Files are read through `ByteSource`, the file-system seam: tests hand in a
// source that fails or returns bytes in odd chunk sizes. Reading is streamed
// in chunks of `kReadChunkBytes`, so a large file is never held whole. The
// table import reads a file once (see `ParseTableFile`); the survey and the
// decoding here are its two passes over a file whose encoding its first
// bytes leave open.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::grid {

/// A file could not be opened or read. The message names the file.
class TextFileError : public std::runtime_error {
 public:
  TextFileError(const std::string& what, std::string path)
      : std::runtime_error(what), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Sequential bytes of one file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `capacity` bytes into `buffer`; returns 0 at the end.
  /// Throws TextFileError on a read error.
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
  /// The expected number of bytes (the file's size when it was opened), for
  /// sizing buffers only; 0 when unknown.
  virtual std::uint64_t sizeHint() const { return 0; }
  /// What the file was when it was opened (device, inode, size and
  /// modification time), so that two reads can tell whether they read the
  /// same file; empty when unknown.
  virtual std::string identity() const { return {}; }
};

/// Opens a path for reading; throws TextFileError when it cannot.
using ByteSourceOpener = std::function<std::unique_ptr<ByteSource>(const std::string& path)>;

/// The real file system. Only regular files open: a folder, FIFO, socket or
/// device is refused with TextFileError (without waiting for a writer).
std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path);

/// Reads a whole file once.
std::string ReadFileBytes(const std::string& path, const ByteSourceOpener& open = OpenFileBytes);

/// Whether the bytes start with a UTF-16 (either order) or UTF-8 byte-order mark.
bool StartsWithByteOrderMark(std::string_view bytes);

inline constexpr std::size_t kReadChunkBytes = std::size_t{1} << 20;

/// Counts the line feeds and carriage returns in `bytes`, adding them to
/// `lf` and `cr`.
void CountLineBreakBytes(std::string_view bytes, std::uint64_t& lf, std::uint64_t& cr);

/// What the first pass over a file finds.
struct TextFileSurvey {
  int codePage = 0;              ///< detected (65002 for UTF-8 without mark; 0: not text or empty)
  std::uint64_t bytes = 0;       ///< file size
  std::uint64_t lineBreaks = 0;  ///< estimate of the number of line breaks (for sizing only)
};

/// Detects the encoding of a whole file (see `CodePageDetector`).
TextFileSurvey SurveyTextFile(const std::string& path, const ByteSourceOpener& open = OpenFileBytes);

/// Decodes a file in `codePage` and hands the UTF-8 text to `sink` piece by
/// piece (pieces end anywhere, but never inside a character). A byte-order
/// mark matching the code page is left out.
void DecodeTextFile(const std::string& path, int codePage, const std::function<void(std::string_view)>& sink,
                    const ByteSourceOpener& open = OpenFileBytes);

struct TextFileContent {
  std::string text;          ///< UTF-8; empty when the file is not text
  int codePage = 0;          ///< the code page decoded with (65001 for any UTF-8); 0 when not text
  std::string encodingName;  ///< status-bar name, empty when not text
};

/// Reads and decodes a whole file. Throws TextFileError when it cannot be read.
TextFileContent ReadTextFile(const std::string& path, const ByteSourceOpener& open = OpenFileBytes);

/// Detects and decodes bytes already read.
TextFileContent DecodeTextBytes(std::string_view bytes);

/// `LooksBinary` on bytes already read; `extension` lower-cased with its dot.
/// A file that starts with a byte-order mark is text.
bool LooksBinaryBytes(std::string_view extension, std::string_view bytes);

/// Whether a file is better handed to another program than parsed: never for
/// ".csv" and ".gpx" (letter case ignored) nor for a file that starts with a
/// byte-order mark; otherwise true when more than five
/// of the first 255 bytes are 0x00-0x08, 0x0E-0x1F, 0x7F or 0xFD-0xFF.
/// Throws TextFileError when the file cannot be read.
bool LooksBinary(const std::string& path, const ByteSourceOpener& open = OpenFileBytes);

}  // namespace velmora::grid
