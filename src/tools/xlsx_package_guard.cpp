/*
 * Reads parts of an existing workbook package within size limits, and takes the file lock that an
 * addition holds. ReadZipPart first checks the size the directory declares, then inflates in 64
 * KiB blocks. It charges the caller's ZipReadBudget with what it read, so all reads from one
 * package share the package limit. WorkbookLock's constructor loops through four steps: the
 * read-only check, the open, a non-blocking flock retried every 20 ms until the deadline, and a
 * device and inode comparison. That comparison starts the loop again when the name now points to
 * another file. The destructor's close drops the lock.
 */
#include "tools/xlsx_package_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace velmora::tools {

ZipPart ReadZipPart(zip_t* archive, const char* name, ZipReadBudget& budget) {
  ZipPart part;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive, name, 0, &st) != 0) {
    part.problem = ZipPartProblem::Missing;
    return part;
  }
  // The smaller of the part limit and what the budget still allows; e.g. with 10 MiB left, a 20
  // MiB part fails here although it passes kXlsxPartLimit.
  const std::uint64_t limit = std::min(kXlsxPartLimit, budget.left);
  // Which limit a part of `size` bytes passes.
  const auto tooLarge = [](std::uint64_t size) {
    // A size over the part limit is TooLarge; any other size that fails got past only the part
    // limit, so the package budget refused it.
    return size > kXlsxPartLimit ? ZipPartProblem::TooLarge : ZipPartProblem::PackageTooLarge;
  };
  if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > limit) {
    part.problem = tooLarge(st.size);
    return part;
  }
  zip_file_t* file = zip_fopen(archive, name, 0);
  if (file == nullptr) {
    part.problem = ZipPartProblem::Unreadable;
    return part;
  }
  // The declared size is only a hint for the first allocation.
  if ((st.valid & ZIP_STAT_SIZE) != 0) part.bytes.reserve(static_cast<std::size_t>(std::min(st.size, limit)));
  char block[1 << 16];
  for (;;) {
    const zip_int64_t got = zip_fread(file, block, sizeof block);
    if (got < 0) {
      part.problem = ZipPartProblem::Unreadable;
      break;
    }
    if (got == 0) break;
    // Checked before appending, on the bytes actually inflated, so a directory that understates
    // the size is caught and `bytes` never passes `limit`.
    if (part.bytes.size() + static_cast<std::uint64_t>(got) > limit) {
      part.problem = tooLarge(part.bytes.size() + static_cast<std::uint64_t>(got));
      break;
    }
    part.bytes.append(block, static_cast<std::size_t>(got));
  }
  zip_fclose(file);
  // Charged also when the read failed; the min keeps `left` from wrapping below zero.
  budget.left -= std::min<std::uint64_t>(budget.left, part.bytes.size());
  // A failed part returns no bytes and frees their memory.
  if (part.problem != ZipPartProblem::None) std::string().swap(part.bytes);
  return part;
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // With no write bit set, the file counts as read-only even where access() would let the
  // superuser write.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;  // also for the superuser
  // Any other failure of access() does not make the file read-only.
  return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

WorkbookLock::WorkbookLock(const std::filesystem::path& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Checked again on every pass, as the file found after a replacement may differ.
    if (IsReadOnlyFile(path)) {
      state_ = State::ReadOnly;
      return;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      // ENOENT maps to Missing, permission or read-only file system errors to ReadOnly, and
      // anything else to InUse.
      state_ = errno == ENOENT                                       ? State::Missing
               : errno == EACCES || errno == EROFS || errno == EPERM ? State::ReadOnly
                                                                     : State::InUse;
      return;
    }
    // The deadline is set once, so retries after a replacement share the same total wait.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        fd_ = -1;
        state_ = State::InUse;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still the file of that name? (Another addition may have renamed its
    // new workbook over it while this one waited.)
    struct stat held {
    }, named{};
    // When the locked file no longer carries the name, it is closed and the loop opens whatever
    // the name now holds.
    if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      state_ = State::Locked;
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
}

WorkbookLock::~WorkbookLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace velmora::tools
