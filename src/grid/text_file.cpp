#include "grid/text_file.h"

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

class StdioByteSource final : public ByteSource {
 public:
  StdioByteSource(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  ~StdioByteSource() override { std::fclose(file_); }
  StdioByteSource(const StdioByteSource&) = delete;
  StdioByteSource& operator=(const StdioByteSource&) = delete;

  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t got = std::fread(buffer, 1, capacity, file_);
    if (got == 0 && std::ferror(file_)) throw TextFileError("cannot read file: " + path_, path_);
    return got;
  }

 private:
  std::FILE* file_;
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
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw TextFileError("cannot open file (a folder): " + path, path);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw TextFileError("cannot open file: " + path + " (" + std::strerror(errno) + ")", path);
  return std::make_unique<StdioByteSource>(file, path);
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
  TextFileContent content;
  const TextFileSurvey survey = SurveyTextFile(path, open);
  if (survey.codePage <= 0) return content;
  content.codePage = DecodingCodePage(survey.codePage);
  content.encodingName = EncodingDisplayName(content.codePage);
  DecodeTextFile(
      path, content.codePage, [&](std::string_view piece) { content.text.append(piece); }, open);
  return content;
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
  int count = 0;
  for (std::size_t i = 0; i < have; ++i) {
    const auto b = static_cast<std::uint8_t>(buffer[i]);
    if (b <= 0x08 || (b >= 0x0E && b <= 0x1F) || b == 0x7F || b >= 0xFD) ++count;
  }
  return count > 5;
}

}  // namespace velmora::grid
