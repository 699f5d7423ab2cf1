/*
 * Repairs a first-run install from the distribution site's published archive.
 * FindDistributionArchive follows the download page to a file page and from there to the archive's
 * URL and file name. FirstRunRepair then checks reachability, downloads the archive into Temp and
 * compares its SHA-256 with the configured digest. It extracts the archive only after that match.
 * ExtractArchive checks every entry before writing any, and writes nothing through a link. CopyNew
 * then fills in only the missing GeographicLib tools, database and SQL scripts, and never
 * overwrites an existing file.
 */
#include "services/first_run_repair.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>

#include "common/ascii_case.h"
#include "services/distribution_site.h"
#include "services/url_encoding.h"
#include "services/web_request.h"
#include "store/extract_between.h"

namespace velmora::services {

namespace fs = std::filesystem;

namespace {

// Cap on the uncompressed size of a single archive entry: 512 MiB.
constexpr std::size_t kMaxEntryBytes = 512u * 1024 * 1024;

// HTTPS; plain HTTP only to this machine, and only when HTTPS is not required.
bool AllowedUrl(const std::string& url, bool requireHttps) {
  // Letter case counts here, while IsDistributionUrlAllowed ignores it for http.
  if (url.rfind("https://", 0) == 0) return true;
  return !requireHttps && IsDistributionUrlAllowed(url);
}

/// A single file name: no separators, not "." or "..", printable ASCII.
bool SafeFileName(std::string_view name) {
  // Allows 1 to 200 characters from '!' to '~', which leaves out spaces and control characters.
  // Path and quoting characters are refused as well.
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c > 0x20 && c < 0x7f && c != '/' && c != '\\' && c != ':' && c != '"' && c != '<' && c != '>';
  });
}

/// A relative archive path that stays inside its folder.
bool SafeEntryPath(std::string_view name) {
  // Refuses absolute paths, backslashes and drive-style colons. The loop then refuses any "." or
  // ".." component, so "a/../b" fails even though it would stay inside.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos)
    return false;
  for (const auto& part : fs::path(std::string(name)))
    if (part == ".." || part == ".") return false;
  return true;
}

// Each byte becomes two digits, high nibble first. The byte 0x3c gives "3c".
std::string LowerHex(const unsigned char* data, unsigned int size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 0xf];
  }
  return out;
}

/// Copies `from` to `to` unless `to` exists; regular files only.
bool CopyNew(const fs::path& from, const fs::path& to, FirstRunRepairResult& result) {
  std::error_code ec;
  // symlink_status is used so that a link is never copied as a source. A target that exists in any
  // form, even a dangling link, means nothing is copied.
  if (!fs::is_regular_file(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec)))
    return false;
  fs::create_directories(to.parent_path(), ec);
  if (!fs::copy_file(from, to, fs::copy_options::none, ec)) {
    result.problems.push_back("cannot copy " + from.string() + ": " + ec.message());
    return false;
  }
  result.restored.push_back(to.string());
  return true;
}

/// The sub-folder of `folder` named `name` without regard to letter case.
fs::path SubFolder(const fs::path& folder, std::string_view name) {
  // Falls back to the name as given when no matching folder exists, so later lookups inside it
  // simply find nothing.
  if (auto found = FindFileNoCase(folder, name)) return *found;
  return folder / std::string(name);
}

/// Creates the folders from `target` down to `folder` one by one, refusing
/// any that is (or has become) a link: nothing is written through a link
/// inside the target folder.
bool MakeRealFolders(const fs::path& target, const fs::path& folder) {
  fs::path at = target;
  const fs::path relative = folder.lexically_relative(target);
  for (const auto& part : relative) {
    if (part.empty() || part == ".") continue;
    at /= part;
    // EEXIST is accepted because the folder may already be there. lstat then refuses the name when
    // it is a link to a folder or is not a folder at all.
    if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

/// Extracts every regular file of the archive below `target`. False (and the
/// reason) when the archive cannot be read or holds an entry that is not a
/// plain file or folder inside `target`.
bool ExtractArchiveBody(const fs::path& archive, const fs::path& target, std::string& problem) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) {
    problem = "cannot open archive " + archive.string();
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  // Check every entry before writing anything.
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    // Any entry that cannot be read, has an unsafe path or is over kMaxEntryBytes rejects the
    // whole archive.
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !SafeEntryPath(stat.name) ||
        stat.size > kMaxEntryBytes) {
      problem = "refused archive entry " + std::string(stat.name != nullptr ? stat.name : "?");
      zip_close(zip);
      return false;
    }
    if (zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(i), 0, &os, &attributes) == 0 &&
        os == ZIP_OPSYS_UNIX) {
      // For Unix-made entries, the upper 16 bits hold the file mode. Only "no type" (0), regular
      // file (0100000) and folder (0040000) pass, so links and devices are refused.
      const unsigned mode = (attributes >> 16) & 0170000;
      if (mode != 0 && mode != 0100000 && mode != 0040000) {
        problem = "refused special archive entry " + std::string(stat.name);
        zip_close(zip);
        return false;
      }
    }
  }
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    const std::string name = stat.name;
    const fs::path out = target / name;
    std::error_code ec;
    // Names ending in '/' are folder entries. They are created as real folders and have no data to
    // write.
    if (name.back() == '/') {
      if (!MakeRealFolders(target, out)) {
        problem = "refused archive folder " + name + " (a link or not a folder)";
        zip_close(zip);
        return false;
      }
      continue;
    }
    if (!MakeRealFolders(target, out.parent_path())) {
      problem = "refused archive entry " + name + " (a link or a file where its folder should be)";
      zip_close(zip);
      return false;
    }
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) {
      problem = "cannot read archive entry " + name;
      zip_close(zip);
      return false;
    }
    fs::remove(out, ec);  // a link of that name goes, not its target
    // O_EXCL and O_NOFOLLOW make the open fail if a file or link appeared under that name after
    // the removal. A failed open leaves written false, which is reported below.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    char buffer[65536];
    zip_int64_t n = 0;
    bool written = fd >= 0;
    // The inner loop keeps calling write until the whole chunk is written, because write may take
    // fewer bytes than asked.
    while (written && (n = zip_fread(file, buffer, sizeof buffer)) > 0) {
      for (zip_int64_t done = 0; done < n;) {
        const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
        if (w <= 0) {
          written = false;
          break;
        }
        done += w;
      }
    }
    zip_fclose(file);
    if (fd >= 0 && ::close(fd) != 0) written = false;
    // n below zero is a read error from the archive, and written false is a failed open, write or
    // close.
    if (n < 0 || !written) {
      problem = "cannot extract " + name;
      zip_close(zip);
      return false;
    }
  }
  zip_close(zip);
  return true;
}

}  // namespace

bool ExtractArchive(const fs::path& archive, const fs::path& target, std::string& problem) {
  return ExtractArchiveBody(archive, target, problem);
}

bool NeedsFirstRunRepair(const Folders& folders) {
  std::error_code ec;
  // The GeographicLib folder's absence alone decides whether a repair is needed.
  return !fs::is_directory(folders.geographicLibFolder(), ec);
}

namespace {

// SHA-256 of the pieces `feed` hands over, as 64 lower-case hex digits.
std::string Sha256Of(const std::function<void(const std::function<void(const char*, std::size_t)>&)>& feed) {
  // Feeds each piece into one SHA-256 context, so a file is hashed without being held in memory.
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  feed([context](const char* data, std::size_t size) { EVP_DigestUpdate(context, data, size); });
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context, digest, &size);
  EVP_MD_CTX_free(context);
  return LowerHex(digest, size);
}

}  // namespace

std::string Sha256OfFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives the empty string, which never equals a 64-digit digest.
  if (!in) return {};
  return Sha256Of([&in](const auto& update) {
    char buffer[65536];
    // The last read usually fails with a partial buffer, so gcount is checked to hash those final
    // bytes too.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      update(buffer, static_cast<std::size_t>(in.gcount()));
  });
}

std::string Sha256OfBytes(std::string_view bytes) {
  return Sha256Of([bytes](const auto& update) { update(bytes.data(), bytes.size()); });
}

DistributionArchive FindDistributionArchive(HttpClient& http, const ServiceHosts& hosts,
                                            std::string_view downloadPage, bool requireHttps) {
  DistributionArchive archive;
  // The file page's name is taken from the first download/file link on the download page. It is
  // encoded as one path segment before being asked for.
  const std::string pageName = store::ExtractBetween(downloadPage, "<a href=\"/download/file/", "\"");
  if (pageName.empty()) {
    archive.problem = "download page names no file page";
    return archive;
  }
  const HttpResponse second =
      http.get(hosts.distributionSite + "/download/file/" + EncodePathSegment(pageName));
  if (!second.ok()) {
    archive.problem = "file page: " + second.error;
    return archive;
  }
  const std::string base = hosts.distributionFileServer + "/";
  // The archive's path runs from the file server's base URL up to the closing `"><` of the link
  // that names it.
  const std::string archivePath = store::ExtractBetween(second.body, base, "\"><");
  if (archivePath.empty() || !SafeEntryPath(archivePath)) {
    archive.problem = "file page names no usable archive";
    return archive;
  }
  archive.url = EncodeWholeUrl(base + archivePath);
  if (!AllowedUrl(archive.url, requireHttps)) {
    archive.problem = "archive is not served over HTTPS";
    return archive;
  }
  // When the path has no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes
  // the name.
  archive.name = archivePath.substr(archivePath.rfind('/') + 1);
  if (!SafeFileName(archive.name)) {
    archive.problem = "unusable archive name " + archive.name;
    return archive;
  }
  archive.filePage = second.body;
  return archive;
}

FirstRunRepairResult FirstRunRepair(HttpClient& http, const Folders& folders, const ServiceConfig& config,
                                    FirstRunRepairOptions options) {
  FirstRunRepairResult result;
  const ServiceHosts& hosts = config.hosts;
  if (!hosts.unusable.empty()) {
    result.problems.push_back(hosts.unusable);  // no host the user did not configure is asked
    return result;
  }
  if (!IsInternetReachable(options.probe != nullptr ? *options.probe : http, hosts.reachabilityProbe)) {
    result.message = std::string(kNoInternetMessage);
    return result;
  }
  // Each early exit records its reason and returns a copy of the result gathered so far.
  const auto stop = [&result](std::string why) {
    result.problems.push_back(std::move(why));
    return result;
  };
  // Without a full 64-digit digest there is nothing to check the download against, so nothing is
  // fetched.
  if (config.distributionArchiveSha256.size() != 64) return stop("no published archive digest configured");

  const std::string pageUrl = hosts.distributionSite + std::string(kDownloadPagePath);
  if (!AllowedUrl(pageUrl, options.requireHttps)) return stop("distribution site is not HTTPS");
  const HttpResponse page = http.get(pageUrl);
  if (!page.ok()) return stop("download page: " + page.error);
  const DistributionArchive published = FindDistributionArchive(http, hosts, page.body, options.requireHttps);
  if (!published.found()) return stop(published.problem);
  const std::string& archiveUrl = published.url;
  const std::string& archiveName = published.name;
  fs::path archive;
  try {
    archive = folders.userFilePath("Temp/" + archiveName);
  } catch (const std::exception& e) {
    return stop(e.what());
  }
  if (!DownloadToFile(http, archiveUrl, archive)) return stop("archive download failed");
  // The configured digest is lowered to match LowerHex's output. An archive that does not match is
  // deleted before returning.
  if (Sha256OfFile(archive) != AsciiLower(config.distributionArchiveSha256)) {
    std::error_code ec;
    fs::remove(archive, ec);
    return stop("archive does not match the published digest");
  }
  result.archiveVerified = true;

  // Temp/Pkg.zip is extracted into Temp/Pkg, and the archive is expected to hold a top folder of
  // the same stem, so root is Temp/Pkg/Pkg. The folder is cleared first, so nothing is left over
  // from an earlier try.
  const fs::path extracted = archive.parent_path() / archive.stem();
  std::error_code ec;
  fs::remove_all(extracted, ec);
  fs::create_directories(extracted, ec);
  std::string problem;
  if (!ExtractArchive(archive, extracted, problem)) {
    fs::remove_all(extracted, ec);
    return stop(problem);
  }
  const fs::path root = extracted / archive.stem();

  const fs::path program = folders.programFolder();
  // The tools are copied only when the GeographicLib folder was missing. Both the Unix and the
  // .exe names are tried, and whichever ones exist are taken.
  if (!fs::is_directory(folders.geographicLibFolder(), ec)) {
    fs::create_directories(folders.geographicLibFolder(), ec);
    const fs::path source = SubFolder(SubFolder(root, "bin"), "GeographicLib");
    for (const char* tool : {"GeodSolve", "Planimeter", "GeodSolve.exe", "Planimeter.exe"}) {
      if (auto found = FindFileNoCase(source, tool)) {
        // Execute bits are added only to tools copied now. A file that was already present keeps
        // its permissions.
        if (CopyNew(*found, folders.geographicLibFolder() / found->filename(), result))
          fs::permissions(folders.geographicLibFolder() / found->filename(),
                          fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                          fs::perm_options::add, ec);
      }
    }
  }
  // The SQL scripts are copied only together with a missing database. Each copy still skips a
  // target that already exists.
  if (!fs::exists(folders.databasePath(), ec)) {
    const fs::path database = SubFolder(root, "Database");
    if (auto file = FindFileNoCase(database, "GeoCoder.Sqlite"))
      CopyNew(*file, folders.databasePath(), result);
    const fs::path scripts = SubFolder(database, "SQL");
    for (const char* script : {"Delete_RevGeoMetriHistory.sql", "Insert_RevGeoMetriHistory.sql"}) {
      if (auto file = FindFileNoCase(scripts, script)) CopyNew(*file, folders.sqlScriptPath(script), result);
    }
  }
  return result;
}

}  // namespace velmora::services
