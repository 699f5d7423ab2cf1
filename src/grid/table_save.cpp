/*
 * Streams the grid's UTF-16 text into a FileReplacement, which is committed only after every write
 * succeeds; write failures and replacement errors both surface as a TextFileError naming the path
 * and a reason.
 */
#include "grid/table_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/replace_file.h"
#include "grid/csv_writer.h"
#include "grid/text_file.h"

namespace velmora::grid {

void SaveTableFile(const Grid& grid, const std::string& path, char delimiter) {
  const auto fail = [&path](const std::string& reason) {
    throw TextFileError("cannot save " + path + ": " + reason, path);
  };
  try {
    FileReplacement file(path);
    std::setvbuf(file.stream(), nullptr, _IONBF, 0);  // the writer has its own buffers
    WriteCsvUtf16(grid, delimiter, [&](std::string_view bytes) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        fail(errno != 0 ? std::strerror(errno) : "write error");
    });
    // Reached only when every chunk was written, since a failed write throws out of the callback
    // first.
    file.commit();
  } catch (const FileReplaceError& e) {
    // "cannot write PATH: reason"
    const std::string what = e.what();
    // Keeps only the reason after the last ": ", so a reason that itself contains ": " is cut to
    // its final part; with no ": " the whole message is used.
    const std::size_t colon = what.rfind(": ");
    fail(colon == std::string::npos ? what : what.substr(colon + 2));
  }
}

}  // namespace velmora::grid
