// velmora-cli maplinks FILE --row N: the nine web-map links of a row.
// velmora-cli geojson FILE -o DIR [...]: the GeoJSON texts and the map page
// of a table, written as the GeoJSON window's "作成" writes them.

#include <ostream>

#include "cli/cli_command.h"
#include "cli/scripted_answers.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "common/number_format.h"
#include "maps/geojson_workspace.h"
#include "maps/map_pages.h"
#include "maps/map_point.h"
#include "maps/web_map_links.h"

namespace velmora::cli {

namespace {

constexpr const char* kMapLinksUsage =
    "usage: velmora-cli maplinks FILE --row N [--lat C --lon D] [--title on|off]\n";
constexpr const char* kGeoJsonUsage =
    "usage: velmora-cli geojson FILE -o DIR [--labels B,C] [--icon N] [--icon-size N] [--line-width N]\n"
    "         [--line-color $00BBGGRR] [--lat C --lon D] [--title on|off] [--program-folder DIR]\n";

// The options both commands share: the table and its designations.
struct TableArguments {
  std::string file;
  std::string latLetters;
  std::string lonLetters;
  std::optional<bool> titleRow;
  /// Reads a shared option at args[i]; false when args[i] is not one.
  bool take(const std::vector<std::string>& args, std::size_t& i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if ((arg == "--lat" || arg == "--lon") && hasValue) {
      (arg == "--lat" ? latLetters : lonLetters) = args[++i];
    } else if (arg == "--title" && hasValue && (args[i + 1] == "on" || args[i + 1] == "off")) {
      titleRow = args[++i] == "on";
    } else if (file.empty() && !arg.empty() && arg[0] != '-') {
      file = arg;
    } else {
      return false;
    }
    return true;
  }
};

// Imports the table and applies --title, --lat and --lon; an exit code when
// that failed (the reason went to err).
std::optional<int> LoadTable(const TableArguments& a, grid::TableDocument& doc, std::string_view name,
                             CliIo& io) {
  StreamContext ctx(io.err);
  if (!ImportTableFile(a.file, doc, ctx, name, io.err)) return kExitFailure;
  if (a.titleRow) doc.setTitleRow(*a.titleRow);
  grid::Designations d = doc.designations();
  for (const auto& [letters, target] :
       {std::pair{&a.latLetters, &d.latCol}, std::pair{&a.lonLetters, &d.lonCol}}) {
    if (letters->empty()) continue;
    *target = ColumnOfLetters(doc.grid(), *letters);
    if (*target == 0) {
      io.err << name << ": no column " << *letters << " in " << a.file << "\n";
      return kExitUsage;
    }
  }
  doc.setDesignations(d);
  if (!doc.designations().hasLatLon()) {
    io.err << name << ": no latitude and longitude columns (give --lat and --lon)\n";
    return kExitFailure;
  }
  return std::nullopt;
}

std::optional<int> IntegerIn(const std::string& text, int low, int high) {
  const std::optional<long long> v = ParseInteger(text);
  if (!v || *v < low || *v > high) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace

int RunMapLinks(const std::vector<std::string>& args, CliIo& io) {
  TableArguments table;
  std::optional<int> row;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--row" && i + 1 < args.size()) {
      row = IntegerIn(args[++i], 1, 2147483647);
      if (!row) {
        io.err << "maplinks: --row takes a row number\n" << kMapLinksUsage;
        return kExitUsage;
      }
    } else if (!table.take(args, i)) {
      io.err << kMapLinksUsage;
      return kExitUsage;
    }
  }
  if (table.file.empty() || !row) {
    io.err << kMapLinksUsage;
    return kExitUsage;
  }
  grid::TableDocument doc;
  if (std::optional<int> failed = LoadTable(table, doc, "maplinks", io)) return *failed;
  if (*row < doc.firstDataRow() || *row >= doc.grid().rowCount()) {
    io.err << "maplinks: no data row " << *row << " (rows " << doc.firstDataRow() << " to "
           << doc.grid().rowCount() - 1 << ")\n";
    return kExitFailure;
  }
  const maps::MapPoint point = maps::DesignatedMapPoint(doc, *row, DisplayFormatSettings{});
  if (!point.valid()) {
    io.err << "maplinks: row " << *row << " has no valid latitude and longitude\n";
    return kExitFailure;
  }
  for (const maps::WebMapLink& link : maps::BuildWebMapLinks(point.lat, point.lon, MapZoomSettings{}))
    io.out << link.url << "\n";
  return kExitOk;
}

int RunGeoJson(const std::vector<std::string>& args, CliIo& io) {
  TableArguments table;
  std::string outFolder, labels;
  std::filesystem::path programFolder = Folders::ExecutableFolder();
  maps::GeoJsonOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const auto number = [&](int low, int high, int& target) {
      const std::optional<int> v = IntegerIn(args[++i], low, high);
      if (v)
        target = *v;
      else
        io.err << "geojson: " << arg << " takes a whole number from " << low << " to " << high << "\n";
      return v.has_value();
    };
    if (arg == "-o" && hasValue) {
      outFolder = args[++i];
    } else if (arg == "--labels" && hasValue) {
      labels = args[++i];
    } else if (arg == "--icon" && hasValue) {
      if (!number(0, maps::kIconCount - 1, options.pointIconIndex)) return kExitUsage;
    } else if (arg == "--icon-size" && hasValue) {
      if (!number(2, 60, options.pointIconSize)) return kExitUsage;
    } else if (arg == "--line-width" && hasValue) {
      if (!number(2, 40, options.lineWidth)) return kExitUsage;
    } else if (arg == "--line-color" && hasValue) {
      const std::optional<ColourValue> colour = ColourFromText(args[++i]);
      if (!colour || (*colour >> 24) != 0) {
        io.err << "geojson: --line-color takes a colour such as $00FF0000 (blue)\n";
        return kExitUsage;
      }
      options.lineColour = *colour;
    } else if (TakeProgramFolder(args, i, programFolder)) {
      continue;
    } else if (!table.take(args, i)) {
      io.err << kGeoJsonUsage;
      return kExitUsage;
    }
  }
  if (table.file.empty() || outFolder.empty()) {
    io.err << kGeoJsonUsage;
    return kExitUsage;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(outFolder, ec)) {
    io.err << "geojson: " << outFolder << " is not a folder\n";
    return kExitFailure;
  }
  grid::TableDocument doc;
  if (std::optional<int> failed = LoadTable(table, doc, "geojson", io)) return *failed;
  // The label columns, named as the window's list names them: by the text
  // above the first data row (the title, or the column letter).
  const int titleRow = doc.firstDataRow() - 1;
  for (std::size_t from = 0; from <= labels.size() && !labels.empty();) {
    const std::size_t comma = std::min(labels.find(',', from), labels.size());
    const std::string letters = labels.substr(from, comma - from);
    const int col = ColumnOfLetters(doc.grid(), letters);
    if (col == 0) {
      io.err << "geojson: no column " << letters << " in " << table.file << "\n";
      return kExitUsage;
    }
    options.labels.push_back({doc.grid().cellText(col, titleRow), col});
    from = comma + 1;
  }
  const grid::Designations& d = doc.designations();
  const std::vector<maps::ValidPoint> points =
      maps::CollectValidPoints(doc, d.latCol, d.lonCol, DisplayFormatSettings{});
  const maps::TemplateFolder templates{programFolder / std::string(maps::kHtmlFolderName)};
  // Each file is made while it is written: a table of a million points never
  // has its texts in memory.
  const maps::GeoJsonFolderResult result =
      maps::WriteGeoJsonFolder(outFolder, doc.grid(), points, options, templates, false);
  for (const std::string& missing : result.missingTemplates)
    io.err << "geojson: cannot read the template " << (programFolder / missing).string() << "\n";
  for (const std::string& reason : result.failures) io.err << "geojson: " << reason << "\n";
  io.out << "points: " << points.size() << "\n";
  if (points.empty()) io.err << "geojson: 有効な緯度、経度がありません\n";
  return result.failures.empty() && result.missingTemplates.empty() && !points.empty() ? kExitOk
                                                                                       : kExitFailure;
}

}  // namespace velmora::cli
