/*
 * Tests FileReplacement, which writes a new version of a target through its stream() and is
 * expected to change the target only when commit() succeeds. Each test works in a fresh folder
 * named after the process id and the test name, so counting the folder's entries shows whether a
 * temporary file was left behind. The cases cover a write stopped by the file size limit, a
 * replacement dropped without commit, symbolic links that are followed and kept, and targets that
 * are folders or devices. Failures are expected as FileReplaceError, thrown by the constructor or
 * by commit().
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/replace_file.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;
using velmora::FileReplaceError;
using velmora::FileReplacement;

namespace {

std::string ReadAll(const fs::path& file) { return velmora::testsupport::FileBytes(file); }

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Writes `text` to `target` through a replacement and commits.
void Replace(const fs::path& target, const std::string& text) {
  FileReplacement file(target);
  // ASSERT_EQ in a void helper returns early on a short write, so commit() is skipped and the
  // replacement is dropped uncommitted.
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file.stream()), text.size());
  file.commit();
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart and the test name keeps tests apart; remove_all
    // clears whatever an earlier run with the same id left.
    folder_ = fs::temp_directory_path() / ("velmora_replace_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The names in the folder, temporary files included.
  std::size_t entries() const {
    // Every name is counted, hidden temporary names included, so the tests' expected count of 1
    // means only the target remains.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
};

// A write beyond the file size limit fails (SIGXFSZ ignored, as the programs
// do); the old file stays whole and no temporary file is left.
TEST_F(ReplaceFileTest, AWriteBeyondTheFileSizeLimitKeepsTheOldFile) {
  const fs::path target = folder_ / "out.csv";
  Write(target, "old content\r\n");
  // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of ending the
  // process; the previous handler is kept for restoring afterwards.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  // With a 4096-byte soft limit, the 64 blocks of 1024 bytes (65536 bytes) cannot all be written,
  // while the 13-byte old file is already within the limit.
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool failed = false;
  try {
    FileReplacement file(target);
    const std::string block(1024, 'x');
    bool written = true;
    // The loop stops at the first short write; because of stdio buffering the error may only show
    // at commit's flush, which must throw in either case.
    for (int k = 0; k < 64 && written; ++k)
      written = std::fwrite(block.data(), 1, block.size(), file.stream()) == block.size();
    file.commit();
  } catch (const FileReplaceError& e) {
    failed = true;
    // The error message must name the target path.
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadAll(target), "old content\r\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, NothingChangesUntilTheCommit) {
  const fs::path target = folder_ / "out.csv";
  Write(target, "old");
  {
    FileReplacement file(target);
    // The flush pushes the text out of the stdio buffer, so the read below shows that the target
    // itself is untouched.
    std::fputs("new but abandoned", file.stream());
    std::fflush(file.stream());
    EXPECT_EQ(ReadAll(target), "old");
  }
  EXPECT_EQ(ReadAll(target), "old");
  // Dropping the replacement without commit also removes its temporary file.
  EXPECT_EQ(entries(), 1u);
  Replace(target, "new");
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, ALinkIsFollowedAndStaysALink) {
  fs::create_directories(folder_ / "real");
  const fs::path real = folder_ / "real" / "table.csv";
  Write(real, "old");
  ::chmod(real.c_str(), 0640);
  const fs::path link = folder_ / "link.csv";
  // The link text is relative to the link's folder; replacing through the link must write to
  // real/table.csv and keep the link itself.
  fs::create_symlink("real/table.csv", link);
  Replace(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(real), "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // Masking with 07777 drops the file-type bits, so this compares only the permission, setuid,
  // setgid and sticky bits with the 0640 set above.
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
  // A link that points nowhere yet: the file it names is made.
  fs::create_symlink("real/later.csv", folder_ / "dangling.csv");
  Replace(folder_ / "dangling.csv", "made");
  EXPECT_EQ(ReadAll(folder_ / "real" / "later.csv"), "made");
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.csv"));
}

TEST_F(ReplaceFileTest, FoldersAreRefusedAndDevicesWrittenDirectly) {
  // A folder target is refused at construction, before any stream exists.
  EXPECT_THROW(FileReplacement{folder_}, FileReplaceError);
  // Writing to a device goes to it directly instead of through a temporary file, so commit
  // succeeds on /dev/null.
  Replace("/dev/null", "discarded");
  FileReplacement full("/dev/full");
  // Unbuffered, the fwrite reaches /dev/full at once and fails, and commit must still report that
  // earlier stream error.
  std::setvbuf(full.stream(), nullptr, _IONBF, 0);
  EXPECT_NE(std::fwrite("x", 1, 1, full.stream()), 1u);
  EXPECT_THROW(full.commit(), FileReplaceError);
}

}  // namespace
