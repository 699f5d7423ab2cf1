/*
 * Reads table files through ByteSource, streaming them or reading them whole. OpenFileBytes wraps
 * a regular file's descriptor in FdByteSource, and ForEachChunk or ReadFileBytes pull bytes from
 * any source an opener returns. SurveyTextFile makes one streamed pass, feeding a CodePageDetector
 * and counting line breaks. DecodeTextFile makes a second pass through a TextDecoder, on its own
 * thread, up to four pieces ahead of the sink. ReadTextFile and DecodeTextBytes instead detect and
 * decode a whole file held in memory.
 */
#include "grid/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/ascii_case.h"
#include "grid/encoding.h"
#include "grid/ordered_chunks.h"
#include "grid/text_decoder.h"

namespace velmora::grid {
namespace {

// Decoded pieces (of about one read each) waiting for the sink at most.
constexpr std::size_t kPiecesDecodedAhead = 4;

class FdByteSource final : public ByteSource {
 public:
  // The identity joins device, inode, size and modification time (seconds.nanoseconds) with
  // separators, so reopening an unchanged file gives an equal string.
  FdByteSource(int fd, std::string path, const struct stat& st)
      : fd_(fd),
        path_(std::move(path)),
        size_(static_cast<std::uint64_t>(st.st_size)),
        identity_(std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                  std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                  std::to_string(st.st_mtim.tv_nsec)) {}
  ~FdByteSource() override { ::close(fd_); }
  // Copying is deleted so that only one object owns the descriptor, and the destructor closes it
  // once.
  FdByteSource(const FdByteSource&) = delete;
  FdByteSource& operator=(const FdByteSource&) = delete;

  // Returns 0 only at end of file. A read interrupted by a signal is retried, and any other error
  // throws with the errno text.
  std::size_t read(char* buffer, std::size_t capacity) override {
    while (true) {
      const ssize_t got = ::read(fd_, buffer, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR)
        throw TextFileError("cannot read file: " + path_ + " (" + std::strerror(errno) + ")", path_);
    }
  }
  std::uint64_t sizeHint() const override { return size_; }
  std::string identity() const override { return identity_; }

 private:
  int fd_;
  std::string path_;
  std::uint64_t size_;
  std::string identity_;
};

// Calls `chunk` with every piece of the file, in order.
void ForEachChunk(const std::string& path, const ByteSourceOpener& open,
                  const std::function<void(std::string_view)>& chunk) {
  auto source = open(path);
  if (!source) throw TextFileError("cannot open file: " + path, path);
  // One buffer of kReadChunkBytes is reused, so the view handed to `chunk` is valid only during
  // that call; the next read overwrites it.
  std::vector<char> buffer(kReadChunkBytes);
  while (true) {
    const std::size_t got = source->read(buffer.data(), buffer.size());
    if (got == 0) break;
    chunk(std::string_view(buffer.data(), got));
  }
}

// For "a/B.CSV" this gives ".csv". For "dir.v2/data" the last dot (3) lies before the name start
// (7), so it gives an empty string.
std::string LowerExtension(const std::string& path) {
  // Everything from the last dot of the file name on (".csv" alone counts too).
  const std::size_t separator = path.find_last_of("/\\");
  const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < name_start ? std::string() : AsciiLower(path.substr(dot));
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path) {
  // Opened without waiting (a FIFO would block until a writer came), then
  // checked: only a regular file is read; a folder, FIFO, socket or device
  // (one that never ends, like /dev/zero) is refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw TextFileError("cannot open file: " + path + " (" + std::strerror(errno) + ")", path);
  struct stat st {};
  // When fstat fails, `st` stays zeroed, S_ISDIR is false, and the message says "not a regular
  // file".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    throw TextFileError(std::string(folder ? "cannot open file (a folder): " : "not a regular file: ") + path,
                        path);
  }
  // Once the file is known to be regular, non-blocking mode is cleared so later reads behave
  // normally. If F_GETFL fails, the flag is left as it is.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<FdByteSource>(fd, path, st);
}

std::string ReadFileBytes(const std::string& path, const ByteSourceOpener& open) {
  auto source = open(path);
  if (!source) throw TextFileError("cannot open file: " + path, path);
  // Read straight into the text, sized from the file once: no regrowth (and
  // no copy of the whole) while it fills. A file that grows meanwhile is
  // read to its end all the same.
  std::string bytes;
  const std::uint64_t hint = source->sizeHint();
  // One byte beyond the hint lets a file of exactly its size finish without doubling. With a hint
  // of 10000, capacity is 10001; after 10000 bytes `used` is below capacity and the next read
  // returns 0. Hints of 2^40 or more count as unknown and fall to the 4096 floor.
  std::size_t capacity = hint < (std::uint64_t{1} << 40) ? static_cast<std::size_t>(hint) + 1 : 0;
  capacity = std::max(capacity, std::size_t{4096});
  std::size_t used = 0;
  while (true) {
    // Capacity doubles only when the buffer is full, which is how a file that grew, or an unknown
    // size, is still read to its end.
    if (used == capacity) capacity *= 2;
    bytes.resize(capacity);
    const std::size_t got = source->read(bytes.data() + used, capacity - used);
    if (got == 0) break;
    used += got;
  }
  bytes.resize(used);
  return bytes;
}

void CountLineBreakBytes(std::string_view bytes, std::uint64_t& lf, std::uint64_t& cr) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Byte counters of each kind, summed before they can overflow (255 blocks).
  const __m128i lf_byte = _mm_set1_epi8('\n');
  const __m128i cr_byte = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  // A matching byte compares to 0xFF (-1), so subtracting it adds 1 to that lane. Capping a run at
  // 255 blocks keeps each lane from wrapping. _mm_sad_epu8 against zero sums the 16 lanes into two
  // 64-bit halves, and both halves are added.
  while (n - i >= 16) {
    const std::size_t blocks = std::min<std::size_t>((n - i) / 16, 255);
    __m128i lf_count = zero;
    __m128i cr_count = zero;
    for (std::size_t k = 0; k < blocks; ++k, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lf_count = _mm_sub_epi8(lf_count, _mm_cmpeq_epi8(v, lf_byte));
      cr_count = _mm_sub_epi8(cr_count, _mm_cmpeq_epi8(v, cr_byte));
    }
    const __m128i lf_sum = _mm_sad_epu8(lf_count, zero);
    const __m128i cr_sum = _mm_sad_epu8(cr_count, zero);
    lf += static_cast<std::uint64_t>(_mm_cvtsi128_si32(lf_sum)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(lf_sum, 8)));
    cr += static_cast<std::uint64_t>(_mm_cvtsi128_si32(cr_sum)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(cr_sum, 8)));
  }
#endif
  // Handles the fewer than 16 bytes left after the vector loop, or every byte when SSE2 is absent.
  // For 20 bytes: 16 by vector, 4 here.
  for (; i < n; ++i) {
    lf += p[i] == '\n' ? 1 : 0;
    cr += p[i] == '\r' ? 1 : 0;
  }
}

bool StartsWithByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
}

TextFileContent DecodeTextBytes(std::string_view bytes) {
  TextFileContent content;
  const int detected = DetectFileCodePage(bytes);
  // An empty file or non-text bytes leave `content` at its defaults: empty text and name, and code
  // page 0.
  if (detected <= 0) return content;
  content.codePage = DecodingCodePage(detected);
  content.encodingName = EncodingDisplayName(content.codePage);
  content.text = DecodeText(content.codePage, bytes);
  return content;
}

bool LooksBinaryBytes(std::string_view extension, std::string_view bytes) {
  // The extension is checked before the byte-order mark. Either one makes the bytes text without
  // counting any of them.
  if (extension == ".csv" || extension == ".gpx") return false;
  if (StartsWithByteOrderMark(bytes)) return false;
  bytes = bytes.substr(0, 255);
  int count = 0;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b <= 0x08 || (b >= 0x0E && b <= 0x1F) || b == 0x7F || b >= 0xFD) ++count;
  }
  // Six suspect bytes among the first 255 are enough to call the file binary.
  return count > 5;
}

TextFileSurvey SurveyTextFile(const std::string& path, const ByteSourceOpener& open) {
  TextFileSurvey survey;
  CodePageDetector detector;
  std::uint64_t lf = 0;
  std::uint64_t cr = 0;
  ForEachChunk(path, open, [&](std::string_view chunk) {
    survey.bytes += chunk.size();
    detector.feed(chunk);
    CountLineBreakBytes(chunk, lf, cr);
  });
  survey.codePage = detector.finish();
  // CRLF files count equal LF and CR; LF-only or CR-only files count one kind. The larger count is
  // a sizing estimate.
  survey.lineBreaks = std::max(lf, cr);
  return survey;
}

void DecodeTextFile(const std::string& path, int codePage, const std::function<void(std::string_view)>& sink,
                    const ByteSourceOpener& open) {
  auto decoder = MakeTextDecoder(codePage);
  // The decoder holds back a character cut by a chunk boundary, so each piece put ends between
  // characters. Empty pieces are never put.
  const auto decodeAll = [&](const PutPiece& put) {
    std::string piece;
    ForEachChunk(path, open, [&](std::string_view chunk) {
      decoder->decode(chunk, piece);
      if (!piece.empty()) put(piece);
    });
    // Flushes a trailing incomplete character as U+FFFD after the last chunk.
    decoder->finish(piece);
    if (!piece.empty()) put(piece);
  };
  // Reading and decoding on a thread of their own, a few pieces ahead of
  // the sink (which parses them into the table meanwhile).
  MakePiecesAhead(kPiecesDecodedAhead, decodeAll, sink);
}

// Holds the whole file in memory, unlike the streamed DecodeTextFile.
TextFileContent ReadTextFile(const std::string& path, const ByteSourceOpener& open) {
  return DecodeTextBytes(ReadFileBytes(path, open));
}

bool LooksBinary(const std::string& path, const ByteSourceOpener& open) {
  const std::string ext = LowerExtension(path);
  // Repeated here so that these files are never opened.
  if (ext == ".csv" || ext == ".gpx") return false;
  auto source = open(path);
  if (!source) throw TextFileError("cannot open file: " + path, path);
  char buffer[255];
  std::size_t have = 0;
  // Keeps reading because a source may return short chunks. The buffer matches the 255-byte window
  // of LooksBinaryBytes.
  while (have < sizeof buffer) {
    const std::size_t got = source->read(buffer + have, sizeof buffer - have);
    if (got == 0) break;
    have += got;
  }
  return LooksBinaryBytes(ext, std::string_view(buffer, have));
}

}  // namespace velmora::grid
