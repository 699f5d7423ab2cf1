/*
 * Turns a URL into answer text. FetchAnswerText asks the HttpClient for the body and sorts out
 * cancellation, a missing answer and a non-2xx status, in that order. It writes a 2xx body into an
 * exclusively created temporary file, reads it back, removes the file and normalizes the bytes
 * through ReadAnswerText. Each error message carries the URL only after RedactAppId.
 * DownloadToFile and IsInternetReachable use the same client but turn any exception into false.
 */
#include "services/web_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/replace_file.h"
#include "services/service_config.h"

namespace velmora::services {

namespace {

/// Length of the valid UTF-8 sequence at `i`, 0 when invalid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  unsigned int min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and 0x07
  // for four.
  unsigned int cp = b0 & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below min 0x800), values past U+10FFFF (F4 90
  // 80 80 gives 0x110000) and UTF-16 surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

/// Writes `bytes` to a file that must not exist yet (no following of a
/// planted link); false when it cannot.
bool WriteNewFile(const std::filesystem::path& file, std::string_view bytes) {
  // O_EXCL makes the call fail on any existing name, and O_NOFOLLOW fails on a final symbolic
  // link. FetchAnswerText treats both failures as a taken name. Mode 0600 limits the file to its
  // owner.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried. A zero-length write counts as failure, so the loop cannot
    // repeat without progress.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

std::string ReadAnswerText(std::string_view bytes) {
  // Only a byte-order mark at the very start is dropped; one later in the text is kept.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32 + 2);
  bool lineOpen = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      text += "\r\n";
      lineOpen = false;
      // A CR LF pair is consumed as one break, so "a\r\nb" gives "a\r\nb\r\n". By contrast,
      // "a\n\rb" gives "a\r\n\r\nb\r\n", because LF followed by CR counts as two breaks.
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    lineOpen = true;
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      // One replacement is written per invalid byte. For example, E3 81 at the end of the answer
      // yields two U+FFFD, one for the truncated lead and one for the stray continuation byte.
      ++i;
    } else {
      text.append(bytes.substr(i, length));
      i += length;
    }
  }
  // Text that does not end in a break gets a final CR LF. Text already ending in one gets no
  // second.
  if (lineOpen) text += "\r\n";
  return text;
}

AnswerText FetchAnswerText(HttpClient& http, const Folders& folders, const std::string& url,
                           const TempFileNamer& tempFileName) {
  return FetchAnswerText(http, folders, url, KeepWaiting(), tempFileName);
}

AnswerText FetchAnswerText(HttpClient& http, const Folders& folders, const std::string& url,
                           const KeepWaiting& keepWaiting, const TempFileNamer& tempFileName) {
  AnswerText answer;
  HttpResponse response = http.get(url, keepWaiting);
  if (response.cancelled) {
    answer.outcome = FetchOutcome::Cancelled;
    answer.error = "cancelled: " + RedactAppId(url);
    return answer;
  }
  if (!response.answered) {
    answer.outcome = FetchOutcome::NoAnswer;
    answer.failure = response.failure;
    answer.error = response.error + ": " + RedactAppId(url);
    return answer;
  }
  answer.status = response.status;
  if (!response.ok()) {
    answer.outcome = FetchOutcome::HttpError;
    answer.error = "HTTP " + std::to_string(response.status) + ": " + RedactAppId(url);
    return answer;
  }
  std::filesystem::path file;
  bool written = false;
  try {
    // Up to 100 names are tried. With the default namer, each attempt reads the milliseconds since
    // midnight afresh and adds the attempt number. A custom namer is called on every attempt, so
    // one that always returns the same taken path fails all 100 attempts.
    for (int attempt = 0; attempt < 100 && !written; ++attempt) {
      file =
          tempFileName
              ? tempFileName()
              : folders.tempResponseFile(MillisecondsSinceMidnight() + static_cast<std::uint32_t>(attempt));
      written = WriteNewFile(file, response.body);
    }
  } catch (const std::exception& e) {
    answer.outcome = FetchOutcome::LocalFailure;
    answer.error = e.what();
    return answer;
  }
  if (!written) {
    answer.outcome = FetchOutcome::LocalFailure;
    // This reports the last name that was tried.
    answer.error = "cannot create " + file.string();
    return answer;
  }
  const std::optional<std::string> bytes = ReadFile(file);
  std::error_code ignored;
  // The file is removed whether or not the read succeeded, and a failed removal is ignored.
  std::filesystem::remove(file, ignored);
  if (!bytes) {
    answer.outcome = FetchOutcome::LocalFailure;
    answer.error = "cannot read " + file.string();
    return answer;
  }
  answer.outcome = FetchOutcome::Answered;
  answer.text = ReadAnswerText(*bytes);
  return answer;
}

bool DownloadToFile(HttpClient& http, const std::string& url, const std::filesystem::path& file) {
  try {
    std::filesystem::create_directories(file.parent_path());
    const HttpResponse response = http.get(url);
    // A non-2xx answer returns before ReplaceFileWith, so the existing file is untouched, although
    // its folder may already have been created.
    if (!response.ok()) return false;
    ReplaceFileWith(file, response.body);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsInternetReachable(HttpClient& http, const std::string& probeUrl) {
  try {
    const HttpResponse response = http.head(probeUrl);
    // Only status 200 counts; any other 2xx status or a redirect gives false.
    return response.answered && response.status == 200;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace velmora::services
