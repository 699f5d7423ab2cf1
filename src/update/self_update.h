#pragma once
// Downloading the published archive and putting a new program in place of
// the running one (a portable install: the program folder the user owns).
//
// The archive: found on the distribution pages as the first-run repair finds
// it (FindDistributionArchive: HTTPS only, a plain file name). When its file
// page publishes a SHA-256 digest beside the link ("SHA-256:" followed by 64
// hexadecimal digits), the archive must match it before it is kept or
// opened; a mismatch keeps nothing and installs nothing.
//
// ReplaceProgram, in this order:
//   1. The archive matches the published digest (when there is one).
//   2. The program folder belongs to the user and no one else can write it,
//      holds the program's own "DataBase" folder (a portable install, not a
//      system folder such as /usr/bin), and the program is a regular file of
//      the user's (not a link): otherwise nothing is touched (a system
//      install is updated by its package manager).
//   3. The archive is extracted into a private folder of this run below
//      `workFolder` with the first-run repair's checks (no entry outside the
//      folder, no link or device entry). It must hold one top folder.
//   4. Only the expected files are taken: the program (named like the
//      running one), the two write-back scripts of "DataBase/SQL" and the
//      page templates of "Html" (regular files with a template's extension).
//   5. The new program is written as "<name>(<latest>)" beside the running
//      one; the running program is renamed to its backup name
//      "<name>(<running>).ex_" (or "<name>(<running>)(n).ex_", n = 1, 2, …
//      when that exists), then the new program to the running one's name.
//      When that second rename fails the backup is renamed back: a runnable
//      program stays under the program's name. After any failed rename the
//      staged "<name>(<latest>)" is removed: nothing staged stays behind.
//   6. Only after the swap the scripts and templates are replaced, each
//      written beside its place and renamed into it.
// The running program goes on from its backup until it ends; the next start
// runs the new version.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/http_client.h"
#include "services/service_config.h"

namespace velmora::update {

struct PublishedArchive {
  std::string url;
  std::string name;     ///< file name, for the suggested save path
  std::string sha256;   ///< published digest (lower case), empty when none is published
  std::string problem;  ///< why no archive was found; empty when found
  bool found() const { return problem.empty(); }
};

/// The archive named by the download page's text (see above).
PublishedArchive FindPublishedArchive(services::HttpClient& http, const services::ServiceHosts& hosts,
                                      std::string_view downloadPage, bool requireHttps = true);

/// The user's Downloads folder: XDG_DOWNLOAD_DIR of "user-dirs.dirs" in
/// $XDG_CONFIG_HOME (else ~/.config), else ~/Downloads.
std::filesystem::path DownloadsFolder();

/// `SaveArchiveAs` after the save dialog: downloads `archive`, checks the
/// published digest, then writes it as `target` through FileReplacement
/// (beside it, renamed after a complete write; a link at `target` is kept and
/// its target replaced). False (with the reason) when the download failed,
/// the digest did not match or the file could not be written; then `target`
/// is left as it was.
bool SaveArchive(services::HttpClient& http, const PublishedArchive& archive,
                 const std::filesystem::path& target, std::string& problem);

/// The backup name of the running program (see step 5) in its folder.
std::filesystem::path BackupProgramPath(const std::filesystem::path& program,
                                        std::string_view runningVersion);

/// Why the program cannot be replaced by the user ("" when it can): see step 2.
std::string ProgramNotReplaceable(const std::filesystem::path& program);

/// Renames a file; the seam tests replace to make a rename fail.
using RenameFile = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
bool RenameOnDisk(const std::filesystem::path& from, const std::filesystem::path& to);

struct ProgramReplacement {
  std::filesystem::path archive;  ///< the saved archive
  std::string sha256;             ///< the published digest, empty when none
  std::filesystem::path program;  ///< the running program's file
  std::string runningVersion;
  std::string latestVersion;         ///< a version text (digits and dots)
  std::filesystem::path workFolder;  ///< where the archive is extracted (the per-user "Temp")
};

struct ReplaceResult {
  bool replaced = false;                       ///< the program was swapped
  std::filesystem::path backup;                ///< the running program's backup
  std::vector<std::filesystem::path> updated;  ///< program-folder files written
  std::string problem;                         ///< why it stopped (diagnostics)
};

/// `ReplaceProgram`: the steps above.
ReplaceResult ReplaceProgram(const ProgramReplacement& request, const RenameFile& rename = RenameOnDisk);

}  // namespace velmora::update
