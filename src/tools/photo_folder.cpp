#include "tools/photo_folder.h"

#include <unistd.h>

#include <algorithm>

#include "common/temp_file.h"
#include "grid/command_context.h"
#include "grid/import.h"
#include "grid/text_file.h"
#include "tools/exif_table.h"
#include "tools/program_runner.h"

namespace velmora::tools {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
/// Images named in the warning about unreadable GPS times.
constexpr std::size_t kNamedImages = 10;

bool IsExecutableFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::string UnreadableGpsMessage(const std::vector<std::string>& names) {
  std::string text = "GPS時刻を読み取れない画像があります (" + std::to_string(names.size()) +
                     "件)。その行の" + std::string(kJapanTimeTitle) + "は空欄です。\r\n";
  for (std::size_t i = 0; i < names.size() && i < kNamedImages; ++i) text += "\r\n" + names[i];
  if (names.size() > kNamedImages) text += "\r\n…";
  return text;
}

// The names of the files directly in `folder`, in name order.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (std::error_code kind; it->is_regular_file(kind)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

fs::path FindExifTool(const fs::path& programFolder) {
  if (auto own = FindFileNoCase(programFolder, "exiftool"); own && IsExecutableFile(*own)) return *own;
  for (const char* system : {"/usr/bin/exiftool", "/usr/local/bin/exiftool"})
    if (IsExecutableFile(system)) return system;
  return {};
}

std::vector<std::string> ExifToolArguments(const fs::path& folder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec);
  if (ec) absolute = folder;
  // "-fast2": no trailers and no maker notes are read; the tags asked for
  // come from the EXIF and GPS blocks, and reading them alone takes about a
  // quarter less time on a large folder.
  return {"-fast2",
          "-csv",
          "-SourceFile",
          "-FileName",
          "-DateTimeOriginal",
          "-GPSDateTime",
          "-GPSLatitude",
          "-GPSLongitude",
          "-GPSAltitude",
          "-MIMEType",
          "-Error",
          "-Warning",
          absolute.lexically_normal().string()};
}

std::string NoExifToolMessage() {
  return "ExifToolが見つかりません。\r\n"
         "写真の位置情報を取り出すにはExifToolが必要です。\r\n"
         "Debianでは「apt install libimage-exiftool-perl」で導入できます。";
}

PhotoFolderResult OpenPhotoFolder(const fs::path& folder, const Folders& folders, const ExifToolSetup& tool,
                                  grid::TableImporter& importer, grid::CommandContext& ctx) {
  PhotoFolderResult result;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return result;
  const auto tell = [&ctx, &result](PhotoFolderOutcome outcome, grid::MessageKind kind,
                                    const std::string& text) {
    ctx.message(kind, text, grid::MessageButtons::Ok);
    result.outcome = outcome;
    return result;
  };
  if (tool.program.empty())
    return tell(PhotoFolderOutcome::ProgramFailed, grid::MessageKind::Error, NoExifToolMessage());

  std::unique_ptr<ExclusiveTempFolder> exchange;
  try {
    exchange = std::make_unique<ExclusiveTempFolder>(folders.userFilePath("Temp/"), "exif_");
  } catch (const std::exception& e) {
    return tell(PhotoFolderOutcome::LoadFailed, grid::MessageKind::Error,
                std::string("一時フォルダを作れません: ") + e.what());
  }

  ProgramRun run;
  run.program = tool.program;
  run.arguments = ExifToolArguments(folder);
  run.workingFolder = exchange->path();
  run.standardOutput = exchange->path() / "exif.csv";
  run.timeLimit = tool.timeLimit;
  const RunResult ran = RunProgramWithNotice(run, kExifNotice, ctx);
  if (ran.outcome == RunOutcome::Cancelled) {
    result.outcome = PhotoFolderOutcome::Stopped;
    return result;
  }
  // ExifTool ends with code 1 when some file could not be read, yet its
  // answer for the others stands: the answer decides, not the code.
  const bool started = ran.outcome == RunOutcome::Exited && ran.exitCode != 127;
  if (!started)
    return tell(PhotoFolderOutcome::ProgramFailed, grid::MessageKind::Error, DescribeFailure(run, ran));

  std::string answer;
  try {
    answer = grid::ReadFileBytes(run.standardOutput.string());
  } catch (const std::exception&) {
    // No answer file: no image answered.
  }
  const std::string folderText = run.arguments.back();
  std::optional<PhotoTable> table = ReshapeExifToolCsv(answer);
  if (!table) {
    // ExifTool saw no file: an empty folder, or files of no type it knows
    // (which it passes over in a folder).
    const std::vector<std::string> files = FilesIn(folder);
    if (!files.empty() && !ProblemCharactersIn(folderText).empty())
      return tell(PhotoFolderOutcome::NoPhotos, grid::MessageKind::Error, NoPhotosMessage(folderText));
    return tell(PhotoFolderOutcome::NoPhotos, grid::MessageKind::Warning,
                NoReadableImagesMessage(folderText, files, {}));
  }
  if (table->readable == 0) {
    result.skipped = std::move(table->skipped);
    result.unreadable = std::move(table->unreadable);
    return tell(PhotoFolderOutcome::NoPhotos, grid::MessageKind::Warning,
                NoReadableImagesMessage(folderText, result.skipped, result.unreadable));
  }

  std::unique_ptr<ExclusiveTempFile> csv;
  try {
    csv = std::make_unique<ExclusiveTempFile>(exchange->path(), "tempExif_", ".csv",
                                              std::string(kUtf8Mark) + table->csv);
  } catch (const std::exception& e) {
    return tell(PhotoFolderOutcome::LoadFailed, grid::MessageKind::Error,
                std::string("Exif情報を保存できません: ") + e.what());
  }
  const grid::ImportOutcome loaded =
      importer.parseTableFile(csv->path(), folderText + std::string(kExifLabelSuffix));
  if (!loaded.loaded) {
    result.outcome = PhotoFolderOutcome::LoadFailed;  // the importer has told why
    return result;
  }
  result.outcome = PhotoFolderOutcome::Loaded;
  result.images = table->images;
  result.unreadableGps = std::move(table->unreadableGpsTimes);
  result.unreadable = std::move(table->unreadable);
  result.skipped = std::move(table->skipped);
  // One warning for what could not be read: whole images, then GPS times.
  std::string warning = UnreadablePhotosMessage(result.unreadable);
  if (!result.unreadableGps.empty())
    warning += (warning.empty() ? "" : "\r\n\r\n") + UnreadableGpsMessage(result.unreadableGps);
  if (!warning.empty()) ctx.message(grid::MessageKind::Warning, warning, grid::MessageButtons::Ok);
  return result;
}

}  // namespace velmora::tools
