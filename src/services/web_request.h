#pragma once
// The download-and-read step every service request goes through: the answer
// is downloaded into a fresh temporary file of the per-user folder, read back
// as UTF-8 text into lines, the file deleted, and the lines joined with CR LF
// (with a CR LF after the last line). Also the plain download into a file and
// the reachability test.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/folders.h"
#include "services/http_client.h"

namespace velmora::services {

/// How a request ended.
enum class FetchOutcome {
  Answered,      ///< status 2xx; `text` holds the answer
  HttpError,     ///< the service answered with another status (`status`)
  NoAnswer,      ///< no answer at all (refused, timed out, too large, bad URL)
  LocalFailure,  ///< the temporary file could not be written or read
  Cancelled      ///< the caller's KeepWaiting returned false; nothing was written
};

struct AnswerText {
  FetchOutcome outcome = FetchOutcome::NoAnswer;
  int status = 0;
  std::string text;
  std::string error;                                  ///< for diagnostics; never contains the Yahoo id
  TransportFailure failure = TransportFailure::None;  ///< NoAnswer: its kind

  /// The download reported success: a 2xx answer was read.
  bool downloaded() const { return outcome == FetchOutcome::Answered; }
};

/// The bytes of an answer as the services read them: a UTF-8 byte-order mark
/// dropped, invalid UTF-8 replaced by U+FFFD, lines (ended by CR LF, LF or CR)
/// joined with CR LF and a CR LF after the last one; "" stays "".
std::string ReadAnswerText(std::string_view bytes);

/// Names the temporary answer file; by default folders.tempResponseFile().
using TempFileNamer = std::function<std::filesystem::path()>;

/// Steps 3 to 6 of the request flow: GET `url` into an exclusively created
/// temporary file, read it back, delete it. A name that is taken (a leftover
/// file, a planted link) is never written through: another name is tried, and
/// after 100 taken names the result is LocalFailure.
AnswerText FetchAnswerText(HttpClient& http, const Folders& folders, const std::string& url,
                           const TempFileNamer& tempFileName = {});
/// The same, calling `keepWaiting` while the request waits (see HttpClient);
/// when it returns false the result is Cancelled and no file is written.
AnswerText FetchAnswerText(HttpClient& http, const Folders& folders, const std::string& url,
                           const KeepWaiting& keepWaiting, const TempFileNamer& tempFileName = {});

/// `DownloadToFile`: creates the file's folder when missing and stores the
/// body of a 2xx answer as the whole of `file` through FileReplacement
/// (replace_file.h: beside it, renamed after a complete write, a link kept).
/// False on any failure, the old file then untouched; no exception leaves it.
bool DownloadToFile(HttpClient& http, const std::string& url, const std::filesystem::path& file);

/// `IsInternetReachable`: HEAD of the probe URL answered with status 200.
bool IsInternetReachable(HttpClient& http, const std::string& probeUrl);

}  // namespace velmora::services
