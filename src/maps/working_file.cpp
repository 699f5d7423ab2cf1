#include "maps/working_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/replace_file.h"

namespace velmora::maps {

namespace {

// Turns the line ends of the blocks into CR LF on their way to the file; a
// "\r" at the end of one block and the "\n" starting the next stay one pair.
class CrLfWriter {
 public:
  explicit CrLfWriter(std::FILE* file) : file_(file) {}

  void write(std::string_view block) {
    converted_.clear();
    std::size_t run = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (block[i] != '\n') continue;
      const bool afterCr = i > 0 ? block[i - 1] == '\r' : lastWasCr_;
      if (afterCr) continue;
      converted_.append(block, run, i - run);
      converted_ += '\r';
      run = i;
    }
    converted_.append(block, run);
    if (!block.empty()) lastWasCr_ = block.back() == '\r';
    if (std::fwrite(converted_.data(), 1, converted_.size(), file_) != converted_.size()) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::string converted_;
  bool lastWasCr_ = false;
  bool failed_ = false;
};

}  // namespace

std::string WriteWorkingFile(const std::filesystem::path& file, const std::function<void(TextOut&)>& write) {
  try {
    FileReplacement replacement(file);
    CrLfWriter writer(replacement.stream());
    std::fwrite("\xEF\xBB\xBF", 1, 3, replacement.stream());
    TextOut out([&writer](std::string_view block) { writer.write(block); });
    write(out);
    out.finish();
    if (writer.failed()) return "cannot write " + file.string() + ": " + std::strerror(errno);
    replacement.commit();
    return {};
  } catch (const FileReplaceError& e) {
    return e.what();
  }
}

}  // namespace velmora::maps
