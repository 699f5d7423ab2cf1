#pragma once
// What guards an existing workbook while a sheet is added to it: limits on
// what is read from its package, and the lock that keeps two additions from
// working on one workbook at once.
//
// Reading a part: the sizes a zip directory declares are not trusted to size
// anything. A part that declares more than `kXlsxPartLimit` bytes is refused
// before it is opened; otherwise it is inflated in blocks, counting the bytes
// actually produced, and refused as soon as they pass the part's limit or
// the package's `kXlsxPackageLimit` (a zip bomb, or a directory that lies).
//
// Locking: an exclusive lock (flock) on the workbook file, held from the
// first read to the final rename. A second addition waits for it (up to
// `kXlsxLockWait`) and then reads the workbook the first one left, so both
// sheets are kept. When the file was replaced while waiting (the first
// addition's rename), the lock is taken again on the new file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct zip;

namespace velmora::tools {

inline constexpr std::uint64_t kXlsxPartLimit = std::uint64_t{64} << 20;      ///< one part, inflated
inline constexpr std::uint64_t kXlsxPackageLimit = std::uint64_t{128} << 20;  ///< all parts read
inline constexpr std::chrono::seconds kXlsxLockWait{120};

/// What may still be read from one package.
struct ZipReadBudget {
  std::uint64_t left = kXlsxPackageLimit;
};

/// Why a part was not read: TooLarge when the part itself passes
/// kXlsxPartLimit, PackageTooLarge when it fits that limit but the package
/// read so far would pass kXlsxPackageLimit with it.
enum class ZipPartProblem { None, Missing, Unreadable, TooLarge, PackageTooLarge };

struct ZipPart {
  ZipPartProblem problem = ZipPartProblem::None;
  std::string bytes;
};

/// Reads part `name` of `archive` within the limits above (`budget` is
/// charged with what was read).
ZipPart ReadZipPart(zip* archive, const char* name, ZipReadBudget& budget);

/// Whether the file exists but may not be written: no write permission for
/// this process, no write bit at all, or a read-only file system.
bool IsReadOnlyFile(const std::filesystem::path& path);

class WorkbookLock {
 public:
  enum class State { Locked, ReadOnly, InUse, Missing };
  /// Opens `path` for reading and writing and takes the lock (see above).
  explicit WorkbookLock(const std::filesystem::path& path, std::chrono::milliseconds wait = kXlsxLockWait);
  /// Releases the lock.
  ~WorkbookLock();
  WorkbookLock(const WorkbookLock&) = delete;
  WorkbookLock& operator=(const WorkbookLock&) = delete;

  State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::Missing;
};

}  // namespace velmora::tools
