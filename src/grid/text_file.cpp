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

#include "grid/encoding.h"
#include "grid/text_decoder.h"

namespace velmora::grid {
namespace {

class FdByteSource final : public ByteSource {
 public:
  FdByteSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FdByteSource() override { ::close(fd_); }
  FdByteSource(const FdByteSource&) = delete;
  FdByteSource& operator=(const FdByteSource&) = delete;

  std::size_t read(char* buffer, std::size_t capacity) override {
    while (true) {
      const ssize_t got = ::read(fd_, buffer, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR)
        throw TextFileError("cannot read file: " + path_ + " (" + std::strerror(errno) + ")", path_);
    }
  }

 private:
  int fd_;
  std::string path_;
};

// Calls `chunk` with every piece of the file, in order.
void ForEachChunk(const std::string& path, const ByteSourceOpener& open,
                  const std::function<void(std::string_view)>& chunk) {
  auto source = open(path);
  if (!source) throw TextFileError("cannot open file: " + path, path);
  std::vector<char> buffer(kReadChunkBytes);
  while (true) {
    const std::size_t got = source->read(buffer.data(), buffer.size());
    if (got == 0) break;
    chunk(std::string_view(buffer.data(), got));
  }
}

std::uint64_t CountByte(std::string_view text, char byte) {
  std::uint64_t count = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const void* hit = std::memchr(p, byte, static_cast<std::size_t>(end - p));
    if (hit == nullptr) break;
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return count;
}

std::string LowerExtension(const std::string& path) {
  // Everything from the last dot of the file name on (".csv" alone counts too).
  const std::size_t separator = path.find_last_of("/\\");
  const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos || dot < name_start ? std::string() : path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return ext;
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path) {
  // Opened without waiting (a FIFO would block until a writer came), then
  // checked: only a regular file is read; a folder, FIFO, socket or device
  // (one that never ends, like /dev/zero) is refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw TextFileError("cannot open file: " + path + " (" + std::strerror(errno) + ")", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    throw TextFileError(std::string(folder ? "cannot open file (a folder): " : "not a regular file: ") + path,
                        path);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<FdByteSource>(fd, path);
}

std::string ReadFileBytes(const std::string& path, const ByteSourceOpener& open) {
  std::string bytes;
  ForEachChunk(path, open, [&](std::string_view chunk) { bytes.append(chunk); });
  return bytes;
}

bool StartsWithByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
}

TextFileContent DecodeTextBytes(std::string_view bytes) {
  TextFileContent content;
  const int detected = DetectFileCodePage(bytes);
  if (detected <= 0) return content;
  content.codePage = DecodingCodePage(detected);
  content.encodingName = EncodingDisplayName(content.codePage);
  content.text = DecodeText(content.codePage, bytes);
  return content;
}

bool LooksBinaryBytes(std::string_view extension, std::string_view bytes) {
  if (extension == ".csv" || extension == ".gpx") return false;
  if (StartsWithByteOrderMark(bytes)) return false;
  bytes = bytes.substr(0, 255);
  int count = 0;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b <= 0x08 || (b >= 0x0E && b <= 0x1F) || b == 0x7F || b >= 0xFD) ++count;
  }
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
    lf += CountByte(chunk, '\n');
    cr += CountByte(chunk, '\r');
  });
  survey.codePage = detector.finish();
  survey.lineBreaks = std::max(lf, cr);
  return survey;
}

void DecodeTextFile(const std::string& path, int codePage, const std::function<void(std::string_view)>& sink,
                    const ByteSourceOpener& open) {
  auto decoder = MakeTextDecoder(codePage);
  ForEachChunk(path, open, [&](std::string_view chunk) {
    const std::string_view piece = decoder->decodeView(chunk);
    if (!piece.empty()) sink(piece);
  });
  std::string piece;
  decoder->finish(piece);
  if (!piece.empty()) sink(piece);
}

TextFileContent ReadTextFile(const std::string& path, const ByteSourceOpener& open) {
  return DecodeTextBytes(ReadFileBytes(path, open));
}

bool LooksBinary(const std::string& path, const ByteSourceOpener& open) {
  const std::string ext = LowerExtension(path);
  if (ext == ".csv" || ext == ".gpx") return false;
  auto source = open(path);
  if (!source) throw TextFileError("cannot open file: " + path, path);
  char buffer[255];
  std::size_t have = 0;
  while (have < sizeof buffer) {
    const std::size_t got = source->read(buffer + have, sizeof buffer - have);
    if (got == 0) break;
    have += got;
  }
  return LooksBinaryBytes(ext, std::string_view(buffer, have));
}

}  // namespace velmora::grid
