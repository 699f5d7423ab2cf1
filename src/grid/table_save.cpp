#include "grid/table_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "grid/csv_writer.h"
#include "grid/text_file.h"

namespace velmora::grid {
namespace {

namespace fs = std::filesystem;

std::string Reason(int error) { return error != 0 ? std::strerror(error) : "write error"; }

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw TextFileError("cannot save " + path + ": " + reason, path);
}

// A temporary name in the target's folder, so that the rename stays on one
// file system.
fs::path TemporaryBeside(const fs::path& target) {
  std::random_device random;
  std::string name = ".";
  name += target.filename().string();
  name += ".tmp";
  name += std::to_string(random() % 1000000);
  return target.parent_path() / name;
}

// Closes and removes a temporary file unless it was committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(fs::path path) : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {}
  ~TemporaryFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::FILE* get() const { return file_; }
  int close() {
    const int result = std::fclose(file_);
    file_ = nullptr;
    return result;
  }
  const fs::path& path() const { return path_; }
  void commit() { committed_ = true; }

 private:
  fs::path path_;
  std::FILE* file_;
  bool committed_ = false;
};

}  // namespace

void SaveTableFile(const Grid& grid, const std::string& path, char delimiter) {
  const fs::path target(path);
  if (fs::is_directory(target)) Fail(path, "it is a folder");
  TemporaryFile temp(TemporaryBeside(target));
  if (temp.get() == nullptr) Fail(path, Reason(errno));
  std::setvbuf(temp.get(), nullptr, _IONBF, 0);  // the writer has its own buffers

  auto write = [&](std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), temp.get()) != bytes.size()) Fail(path, Reason(errno));
  };
  WriteCsvUtf16(grid, delimiter, write);
  if (std::fflush(temp.get()) != 0) Fail(path, Reason(errno));
  if (temp.close() != 0) Fail(path, Reason(errno));
  std::error_code ec;
  fs::rename(temp.path(), target, ec);
  if (ec) Fail(path, ec.message());
  temp.commit();
}

}  // namespace velmora::grid
