/*
 * Finds the published archive and its optional digest, saves it, and swaps a new program into the
 * running one's folder. FindPublishedArchive supplies the url and digest for SaveArchive and
 * ReplaceProgram. ReplaceProgram checks everything first (digest, ownership, version text, archive
 * layout), then stages the new program, renames the old one to its backup name and the new one
 * into its place. Only then does it write the scripts and templates. The RenameFile argument is
 * the only rename used for the swap, so a test can make either rename fail.
 */
#include "update/self_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "common/ascii_case.h"
#include "common/folders.h"
#include "common/number_format.h"
#include "common/replace_file.h"
#include "common/temp_file.h"
#include "services/first_run_repair.h"
#include "services/web_request.h"
#include "store/extract_between.h"
#include "update/program_version.h"

namespace velmora::update {

namespace fs = std::filesystem;

namespace {

// Searched for without regard to case in the file page; the digest is the text after it up to the
// next '<'.
constexpr std::string_view kDigestMarker = "SHA-256:";
/// Extensions of the page templates and what they load.
constexpr std::array<std::string_view, 12> kTemplateExtensions = {
    ".txt", ".htm", ".html", ".js", ".css", ".json", ".geojson", ".png", ".svg", ".gif", ".jpg", ".ico"};
// The only two scripts taken from the archive's DataBase/SQL folder; any other file there is
// ignored.
constexpr std::array<std::string_view, 2> kScripts = {"Delete_RevGeoMetriHistory.sql",
                                                      "Insert_RevGeoMetriHistory.sql"};

// Lower-case digits only, so callers lower the text first.
bool IsHexDigest(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool IsRegularFileNotLink(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow a link, so a link to a regular file gives false, and so does a
  // missing path or a failed lookup.
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

/// The sub-folder of `folder` named `name` without regard to letter case.
fs::path SubFolder(const fs::path& folder, std::string_view name) {
  // When no entry matches, the exact name is returned even though it does not exist, so later
  // lookups below it simply find nothing.
  if (auto found = FindFileNoCase(folder, name)) return *found;
  return folder / std::string(name);
}

/// Writes a copy of `source` beside `destination` and renames it into place
/// (a reader never sees half a file); `mode` is the new file's permissions.
bool PlaceFile(const fs::path& source, const fs::path& destination, fs::perms mode, std::string& problem) {
  try {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + source.string());
    // The whole source is read into memory and written in one piece to the staged file.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::create_directories(destination.parent_path());
    ExclusiveTempFile staged(destination.parent_path(), "." + destination.filename().string() + ".", ".new",
                             bytes);
    // The mode is set before the rename, so the file appears at `destination` already with its
    // final permissions.
    fs::permissions(staged.path(), mode);
    fs::rename(staged.path(), destination);
    return true;
  } catch (const std::exception& e) {
    problem = "cannot write " + destination.string() + ": " + e.what();
    return false;
  }
}

/// The page templates below `html` (regular files with a template's
/// extension), as paths relative to it.
std::vector<fs::path> TemplateFiles(const fs::path& html) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A link named like the folder is not followed, and a missing folder gives no templates.
  if (!fs::is_directory(fs::symlink_status(html, ec))) return files;
  // An error while walking ends the walk, returning the files found so far.
  for (auto it = fs::recursive_directory_iterator(html, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // is_regular_file follows links, so is_symlink drops links to regular files; a directory link
    // is not entered by the default iterator options.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string ext = LowerExtension(it->path());
    if (std::find(kTemplateExtensions.begin(), kTemplateExtensions.end(), ext) == kTemplateExtensions.end())
      continue;
    // For example, "<root>/Html/css/site.css" is kept as "css/site.css" and later written to
    // "<program folder>/Html/css/site.css".
    files.push_back(it->path().lexically_relative(html));
  }
  return files;
}

}  // namespace

PublishedArchive FindPublishedArchive(services::HttpClient& http, const services::ServiceHosts& hosts,
                                      std::string_view downloadPage, bool requireHttps) {
  PublishedArchive archive;
  const services::DistributionArchive found =
      services::FindDistributionArchive(http, hosts, downloadPage, requireHttps);
  // A problem from the lookup makes found() false on the returned archive too.
  if (!found.found()) {
    archive.problem = found.problem;
    return archive;
  }
  archive.url = found.url;
  archive.name = found.name;
  // Once the page mentions the marker at all, a readable digest is required: an unreadable one
  // makes the archive unusable instead of letting it go unchecked.
  if (AsciiLower(found.filePage).find(AsciiLower(kDigestMarker)) != std::string::npos) {
    const std::string digest =
        AsciiLower(TrimBlanks(store::ExtractBetween(found.filePage, kDigestMarker, "<")));
    if (!IsHexDigest(digest)) {
      archive.problem = "the published SHA-256 digest cannot be read";
      return archive;
    }
    archive.sha256 = digest;
  }
  return archive;
}

fs::path DownloadsFolder() {
  const char* home = std::getenv("HOME");
  // A HOME that is unset or relative falls back to /tmp, and the same rule applies to
  // XDG_CONFIG_HOME.
  const fs::path homeFolder = home != nullptr && *home == '/' ? fs::path(home) : fs::path("/tmp");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path configFolder =
      config != nullptr && *config == '/' ? fs::path(config) : homeFolder / ".config";
  // A missing or unreadable user-dirs.dirs reads no lines, so the result is ~/Downloads.
  std::ifstream dirs(configFolder / "user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    // Only lines starting with the key count.
    if (line.rfind(key, 0) != 0) continue;
    std::string value(TrimBlanks(std::string_view(line).substr(key.size())));
    // The surrounding quotes are stripped: "\"$HOME/Dl\"" becomes "$HOME/Dl".
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // "$HOME/Dl" becomes "/home/u/Dl" when HOME is /home/u.
    if (value.rfind("$HOME", 0) == 0) value = homeFolder.string() + value.substr(5);
    // An empty or relative value is skipped and the scan goes on with later lines.
    if (!value.empty() && value.front() == '/') return fs::path(value);
  }
  return homeFolder / "Downloads";
}

bool SaveArchive(services::HttpClient& http, const PublishedArchive& archive, const fs::path& target,
                 std::string& problem) {
  const services::HttpResponse response = http.get(archive.url);
  if (!response.ok()) {
    problem = "download failed: " + archive.url;
    return false;
  }
  // With no published digest the body is saved unchecked; with one, a mismatch returns before
  // anything is written.
  if (!archive.sha256.empty() && services::Sha256OfBytes(response.body) != archive.sha256) {
    problem = "the archive does not match the published SHA-256 digest";
    return false;
  }
  try {
    ReplaceFileWith(target, response.body);  // beside it, renamed when whole; a link kept
  } catch (const FileReplaceError& e) {
    problem = e.what();
    return false;
  }
  return true;
}

fs::path BackupProgramPath(const fs::path& program, std::string_view runningVersion) {
  const fs::path folder = program.parent_path();
  const std::string stem = program.stem().string() + "(" + std::string(runningVersion) + ")";
  std::error_code ec;
  fs::path backup = folder / (stem + ".ex_");
  // symlink_status makes even a dangling link count as a taken name.
  for (int n = 1; fs::exists(fs::symlink_status(backup, ec)); ++n)
    backup = folder / (stem + "(" + std::to_string(n) + ").ex_");
  return backup;
}

std::string ProgramNotReplaceable(const fs::path& program) {
  struct stat file {};
  struct stat folder {};
  const fs::path parent = program.parent_path();
  // lstat rejects a link at the program's path instead of checking its target; the checks run in
  // order and the first failure is the reason given.
  if (::lstat(program.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
    return "the program is not a regular file: " + program.string();
  if (file.st_uid != ::geteuid()) return "the program belongs to another user: " + program.string();
  if (::lstat(parent.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return "the program folder is not a folder: " + parent.string();
  if (folder.st_uid != ::geteuid()) return "the program folder belongs to another user: " + parent.string();
  // Group or other write bits on the folder would let another user swap files in it between the
  // checks and the renames.
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "others can write the program folder: " + parent.string();
  if (::access(parent.c_str(), W_OK) != 0) return "the program folder cannot be written: " + parent.string();
  // A portable install keeps its database beside the program; a program in
  // a system folder (/usr/bin) has none and belongs to a package.
  if (!FindFileNoCase(parent, "DataBase"))
    return "the program folder holds no DataBase folder: " + parent.string();
  return {};
}

// The error is discarded; only success or failure reaches ReplaceProgram.
bool RenameOnDisk(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

ReplaceResult ReplaceProgram(const ProgramReplacement& request, const RenameFile& rename) {
  ReplaceResult result;
  // Returns a copy of `result` with the reason. Every stop before the swap leaves `replaced` false
  // and nothing in the program folder changed.
  const auto stop = [&result](std::string why) {
    result.problem = std::move(why);
    return result;
  };
  if (!request.sha256.empty() && services::Sha256OfFile(request.archive) != request.sha256)
    return stop("the archive does not match the published SHA-256 digest");
  if (std::string why = ProgramNotReplaceable(request.program); !why.empty()) return stop(why);
  // Blanks are refused separately because ParseVersion trims them, while the text goes unchanged
  // into the staged file name.
  if (!ParseVersion(request.latestVersion) || request.latestVersion.find_first_of(" \t") != std::string::npos)
    return stop("not a version text: " + request.latestVersion);

  std::unique_ptr<ExclusiveTempFolder> extracted;
  try {
    fs::create_directories(request.workFolder);
    extracted = std::make_unique<ExclusiveTempFolder>(request.workFolder, "update_");
  } catch (const std::exception& e) {
    return stop(e.what());
  }
  std::string problem;
  if (!services::ExtractArchive(request.archive, extracted->path(), problem)) return stop(problem);
  std::vector<fs::path> top;
  std::error_code ec;
  // A listing error leaves `top` short, which fails the one-top-folder check below.
  for (const auto& entry : fs::directory_iterator(extracted->path(), ec)) top.push_back(entry.path());
  if (top.size() != 1 || !fs::is_directory(fs::symlink_status(top[0], ec)))
    return stop("the archive does not hold one top folder");
  const fs::path root = top[0];

  const fs::path folder = request.program.parent_path();
  const std::string name = request.program.filename().string();
  // The program is looked up only directly in the top folder, by the running program's file name
  // without regard to case.
  const std::optional<fs::path> newProgram = FindFileNoCase(root, name);
  if (!newProgram || !IsRegularFileNotLink(*newProgram)) return stop("the archive holds no program " + name);

  // The swap.
  const fs::path staged = folder / (request.program.stem().string() + "(" + request.latestVersion + ")" +
                                    request.program.extension().string());
  // The new program gets mode 0755 under the staged name "<stem>(<latest>)<extension>" in the
  // program folder.
  if (!PlaceFile(*newProgram, staged,
                 fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                     fs::perms::others_read | fs::perms::others_exec,
                 problem))
    return stop(problem);
  // The backup name is chosen only after staging succeeded, so a staging failure renames nothing.
  const fs::path backup = BackupProgramPath(request.program, request.runningVersion);
  if (!rename(request.program, backup)) {
    // Only the staged copy is removed; the running program is still under its own name.
    fs::remove(staged, ec);
    return stop("cannot rename the program to " + backup.string());
  }
  if (!rename(staged, request.program)) {
    // The running program goes back under its name; the new one is not left
    // staged beside it, whatever happened.
    const bool restored = rename(backup, request.program);
    // Removed after the restore attempt, so the staged copy never stays behind, whichever way the
    // restore went.
    fs::remove(staged, ec);
    // Without a restore the program's name may hold nothing; the old program then exists only
    // under the backup name given in the message.
    if (!restored)
      return stop("cannot put the new program in place nor the old one back; it is " + backup.string());
    return stop("cannot put the new program in place; the program is unchanged");
  }
  // From here on the program counts as replaced even when some scripts or templates fail;
  // `problem` then keeps only the last failure.
  result.replaced = true;
  result.backup = backup;
  result.updated.push_back(request.program);

  // Scripts and templates, now that the program is the new one.
  const fs::perms shared =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  // Both folders are looked up in the archive without regard to case; a script missing there is
  // skipped without a problem being recorded.
  const fs::path scripts = SubFolder(SubFolder(root, "DataBase"), "SQL");
  for (const std::string_view script : kScripts) {
    const std::optional<fs::path> source = FindFileNoCase(scripts, script);
    if (!source || !IsRegularFileNotLink(*source)) continue;
    const fs::path destination = folder / "DataBase" / "SQL" / std::string(script);
    // Each file is staged and renamed on its own, so one failure does not stop the rest.
    if (PlaceFile(*source, destination, shared, problem))
      result.updated.push_back(destination);
    else
      result.problem = problem;
  }
  const fs::path html = SubFolder(root, "Html");
  for (const fs::path& relative : TemplateFiles(html)) {
    const fs::path destination = folder / "Html" / relative;
    if (PlaceFile(html / relative, destination, shared, problem))
      result.updated.push_back(destination);
    else
      result.problem = problem;
  }
  return result;
}

}  // namespace velmora::update
