// velmora-cli maplinks FILE --row N: the nine web-map links of a row.
// velmora-cli geojson FILE -o DIR [...]: the GeoJSON texts and the map page
// of a table, written as the GeoJSON window's "作成" writes them.

#include <algorithm>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/output_folder.h"
#include "cli/scripted_answers.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "common/ini_file.h"
#include "grid/column_letters.h"
#include "grid/designations.h"
#include "maps/geojson_workspace.h"
#include "maps/map_pages.h"
#include "maps/map_point.h"
#include "maps/web_map_links.h"

namespace velmora::cli {

namespace {

using commands::OptionKind;

// Imports the table and applies --title, --lat and --lon; an exit code when
// that failed or the table has no points to place (the reason went to err).
std::optional<int> LoadTable(const VerbLine& line, grid::TableDocument& doc, std::string_view name,
                             CliIo& io) {
  StreamContext ctx(io.err);
  const std::string& file = line.operands[0];
  if (!ImportTableFile(file, doc, ctx, name, io.err)) return kExitFailure;
  // The import guesses no titles in a table of one row; when that row is a
  // title row ("名称,緯度,経度"), the table has no data rows.
  if (doc.dataRowCount() == 1 && !doc.titleRow()) grid::GuessDesignations(doc);
  if (!ApplyTableDesignations(line, doc, name, io.err)) return kExitUsage;
  if (doc.dataRowCount() == 0) {
    // Columns given on the line would not help: there is nothing to place.
    io.err << name << ": データ行がありません: " << TerminalSafe(file) << "\n";
    return kExitFailure;
  }
  if (!doc.designations().hasLatLon()) {
    io.err << name << ": 緯度、経度の列が分かりません (--lat と --lon で指定してください)\n";
    return kExitFailure;
  }
  return std::nullopt;
}

constexpr VerbOption kMapLinksOptions[] = {
    {{"row", OptionKind::Integer, "N",
      "grid row as the grid numbers it (with a title row the first data row is 2)", 1, 2147483647},
     {},
     OptionPresence::Required},
};

int RunMapLinks(const VerbLine& line, CliIo& io) {
  grid::TableDocument doc;
  if (std::optional<int> failed = LoadTable(line, doc, "maplinks", io)) return *failed;
  const int row = line.options.integer("row");
  if (row < doc.firstDataRow() || row >= doc.grid().rowCount()) {
    io.err << "maplinks: データ行 " << row << " はありません (" << doc.firstDataRow() << " から "
           << doc.grid().rowCount() - 1 << " まで)\n";
    return kExitFailure;
  }
  const maps::MapPoint point = maps::DesignatedMapPoint(doc, row, DisplayFormatSettings{});
  if (!point.valid()) {
    io.err << "maplinks: " << row << " 行目の緯度、経度が正しくありません\n";
    return kExitFailure;
  }
  for (const maps::WebMapLink& link : maps::BuildWebMapLinks(point.lat, point.lon, MapZoomSettings{}))
    io.out << link.url << "\n";
  return kExitOk;
}

constexpr VerbOption kGeoJsonOptions[] = {
    {{"-o", OptionKind::Text, "DIR", "the folder to write into (made when missing, as mkdir -p)"},
     {},
     OptionPresence::Required},
    {{"labels", OptionKind::Text, "LIST",
      "columns shown in the Point popups, comma-separated, by letter (B,C) or by title (名称,住所)"}},
    {{"icon", OptionKind::Integer, "N", "Point icon (numbers below)", 0, maps::kIconCount - 1}, "0"},
    {{"icon-size", OptionKind::Integer, "N", "Point icon size in pixels", 2, 60}, "20"},
    {{"line-width", OptionKind::Integer, "N", "LineString width in pixels", 2, 40}, "5"},
    {{"line-color", OptionKind::Text, "$00BBGGRR", "LineString colour, blue-green-red"}, "$00FF0000"},
};

// The help's list of icons: "0 red-dot, 1 blue-dot, …".
std::string IconNotes() {
  std::string notes = "  --icon numbers:";
  for (int i = 0; i < maps::kIconCount; ++i) {
    std::string_view file = maps::kPointIconFiles[i];
    file = file.substr(0, file.rfind('.'));
    notes += (i == 0 ? " " : ", ") + std::to_string(i) + " " + std::string(file);
  }
  return notes + "\n";
}

// The grid column a --labels item names: its letters when the table has
// that column, else the one column titled so. 0 after the reason went to err.
int LabelColumnOf(const grid::Grid& grid, int titleRow, const std::string& item, std::ostream& err) {
  if (const int col = ColumnOfLetters(grid, item); col > 0) return col;
  std::vector<int> titled;
  for (int col = 1; col < grid.colCount(); ++col)
    if (grid.cellText(col, titleRow) == item) titled.push_back(col);
  if (titled.size() == 1) return titled[0];
  if (titled.empty()) {
    err << "geojson: --labels: 列または見出し " << TerminalSafe(item) << " はありません\n";
  } else {
    err << "geojson: --labels: 見出し " << TerminalSafe(item) << " の列が複数あります ("
        << grid::ColumnName(titled[0]) << ", " << grid::ColumnName(titled[1])
        << "); 列名で指定してください\n";
  }
  return 0;
}

// The label columns of --labels, named as the window's list names them: by
// the text above the first data row (the title, or the column letter).
// nullopt after the reason (an empty item, an unknown or repeated column)
// went to err.
std::optional<std::vector<maps::LabelColumn>> LabelColumns(const grid::TableDocument& doc,
                                                           const std::string& list, std::ostream& err) {
  std::vector<maps::LabelColumn> labels;
  if (list.empty()) return labels;
  const int titleRow = doc.firstDataRow() - 1;
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    const std::string item = list.substr(from, comma - from);
    from = comma + 1;
    if (item.empty()) {
      err << "geojson: --labels: 空の項目があります: " << TerminalSafe(list) << "\n";
      return std::nullopt;
    }
    const int col = LabelColumnOf(doc.grid(), titleRow, item, err);
    if (col == 0) return std::nullopt;
    if (std::any_of(labels.begin(), labels.end(),
                    [col](const maps::LabelColumn& l) { return l.col == col; })) {
      err << "geojson: --labels: 列 " << grid::ColumnName(col)
          << " が2回指定されています: " << TerminalSafe(list) << "\n";
      return std::nullopt;
    }
    labels.push_back({doc.grid().cellText(col, titleRow), col});
  }
  return labels;
}

int RunGeoJson(const VerbLine& line, CliIo& io) {
  maps::GeoJsonOptions options;
  options.pointIconIndex = line.options.integer("icon");
  options.pointIconSize = line.options.integer("icon-size");
  options.lineWidth = line.options.integer("line-width");
  const std::optional<ColourValue> colour = ColourFromText(line.options.text("line-color"));
  if (!colour || (*colour >> 24) != 0) {
    io.err << "geojson: --line-color には $00FF0000 (青) のような色を指定してください: "
           << TerminalSafe(line.options.text("line-color")) << "\n";
    return kExitUsage;
  }
  options.lineColour = *colour;
  const std::filesystem::path outFolder = OutputOf(line);
  const std::filesystem::path programFolder = ProgramFolderOf(line);

  grid::TableDocument doc;
  if (std::optional<int> failed = LoadTable(line, doc, "geojson", io)) return *failed;
  std::optional<std::vector<maps::LabelColumn>> labels =
      LabelColumns(doc, line.options.text("labels"), io.err);
  if (!labels) return kExitUsage;
  options.labels = std::move(*labels);

  if (const std::string problem = PrepareOutputFolder(outFolder); !problem.empty()) {
    io.err << "geojson: " << TerminalSafe(problem) << "\n";
    return kExitFailure;
  }
  const grid::Designations& d = doc.designations();
  const std::vector<maps::ValidPoint> points =
      maps::CollectValidPoints(doc, d.latCol, d.lonCol, DisplayFormatSettings{});
  const maps::TemplateFolder templates{programFolder / std::string(maps::kHtmlFolderName)};
  const maps::GeoJsonOutputs outputs = maps::MakeGeoJsonOutputs(doc.grid(), points, options, templates);
  // Only the displayed page is written here; the stand-alone pages (and
  // their templates) are the window's.
  const std::string displayedTemplate =
      std::string(maps::kHtmlFolderName) + "/" + std::string(maps::DisplayedPageTemplate(outputs.texts));
  const bool templateMissing = std::find(outputs.missingTemplates.begin(), outputs.missingTemplates.end(),
                                         displayedTemplate) != outputs.missingTemplates.end();
  if (templateMissing)
    io.err << "geojson: 地図ページのテンプレートを読めません: "
           << TerminalSafe((programFolder / displayedTemplate).string()) << "\n";
  const std::vector<std::string> failed = maps::WriteGeoJsonOutputs(outFolder, outputs, false);
  if (!failed.empty()) {
    std::string names;
    for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
    io.err << "geojson: " << TerminalSafe(outFolder.string()) << " に書き込めませんでした ("
           << TerminalSafe(names) << ")\n";
    return kExitFailure;
  }
  io.out << "points: " << points.size() << "\n";
  if (points.empty()) io.err << "geojson: 有効な緯度、経度がありません\n";
  return !templateMissing && !points.empty() ? kExitOk : kExitFailure;
}

}  // namespace

CliCommand MapLinksCommand() {
  return {{"maplinks", "FILE", 1, 1, "the nine web-map links of grid row N",
           JoinOptions({kMapLinksOptions, TableDesignationOptions()})},
          &RunMapLinks};
}

CliCommand GeoJsonCommand() {
  return {{"geojson", "FILE", 1, 1,
           "writes ExifP.GeoJson, GpxP.GeoJson, GpxL.GeoJson and MapOnGpxExif.html into DIR as the GeoJSON "
           "window's \"作成\" does",
           JoinOptions({kGeoJsonOptions, TableDesignationOptions(), ProgramFolderOption()}), IconNotes()},
          &RunGeoJson};
}

}  // namespace velmora::cli
