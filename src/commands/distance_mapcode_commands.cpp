/*
 * Adds distance and mapcode columns, each filled row by row through the cached lookup service, and
 * registers their five commands. The three distance commands share one frame and one path: PairAt
 * reads the decimal-degree texts of two points, YahooDistance asks the cached service and turns
 * its kilometre answer into the chosen unit, and SetDistance writes the cell, marking the row as
 * an error when the service failed. The commands differ only in which two points a row pairs.
 * Mapcode encoding goes through the shared coordinate lookup, while decoding reads a source column
 * and stops at the first row it cannot turn into a point.
 */
#include "commands/distance_mapcode_commands.h"

#include <stdexcept>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "commands/web_command_support.h"
#include "commands/web_wait.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "grid/column_letters.h"

namespace velmora::commands {

// Parses the list into four column numbers and gives their column names in the same order; nullopt
// when the list does not parse.
std::optional<std::array<std::string, 4>> ParseColumnPair(std::string_view text) {
  const std::optional<std::array<int, 4>> cols = grid::ColumnPairsOfList(text);
  if (!cols) return std::nullopt;
  std::array<std::string, 4> letters;
  for (std::size_t i = 0; i < 4; ++i) letters[i] = grid::ColumnName((*cols)[i]);
  return letters;
}

// For example columns A, B, C, D in metres give "距離m(AB-CD)Yahoo"; in kilometres the title begins
// "距離km(".
std::string DistancePairTitle(const std::array<std::string, 4>& l, DistanceUnit unit) {
  return std::string(unit == DistanceUnit::Metres ? "距離m(" : "距離km(") + l[0] + l[1] + "-" + l[2] + l[3] +
         ")Yahoo";
}

// The service's answer is in kilometres; for metres it is multiplied by 1000, so "1.2345678"
// becomes "1234.5678". The picture keeps up to six decimals, and text that is not a number gives
// an empty cell.
std::string FormatDistance(std::string_view kilometres, DistanceUnit unit) {
  const std::optional<long double> km = ParseDecimal(TrimBlanks(kilometres));
  if (!km) return {};
  return FormatPicture(unit == DistanceUnit::Metres ? *km * 1000.0L : *km, "###0.######");
}

std::string YahooDistance(services::CachedLookup& lookup, grid::CommandContext& ctx, std::string_view lat1,
                          std::string_view lon1, std::string_view lat2, std::string_view lon2,
                          DistanceUnit unit) {
  // The service description is built once, on first use, and shared by every later call.
  static const services::LookupService service = services::lookup_services::YahooDistance();
  const services::LookupResult r =
      lookup.run(service, {std::string(lat1), std::string(lon1), std::string(lat2), std::string(lon2)},
                 WaitWhileRunning(ctx));
  // Empty input and a cancelled wait give an empty cell. A history answer is formatted without
  // checking for a service error; a web answer with a service error, and any other source, gives
  // the error marker.
  switch (r.source) {
    case services::LookupSource::EmptyInput:
    case services::LookupSource::Cancelled:
      return {};
    case services::LookupSource::History:
      // The distance text arrives in the placeName field of the answer.
      return FormatDistance(r.values.placeName, unit);
    case services::LookupSource::Web:
      return r.serviceError ? std::string(kErrorCell) : FormatDistance(r.values.placeName, unit);
    default:
      return std::string(kErrorCell);
  }
}

namespace {

// A distance command's frame: one column, stoppable, progress for rows that
// got a distance.
grid::ColumnCommand DistanceFrame(std::string title) {
  // The same frame settings as the pair conversions, with a single result column.
  grid::ColumnCommand command;
  command.titles = {std::move(title)};
  command.stoppable = true;
  command.removeColumnsWhenNoDataRows = true;
  command.stepOnlyPassedRows = true;
  return command;
}

// A distance cell; the error marker makes the row one with an error.
void SetDistance(grid::RowCells& out, const std::string& text) {
  // The text is written even when it is the error marker, so the row shows it as well as being
  // marked.
  out.set(0, text);
  if (text == kErrorCell) out.markError("Yahoo! から距離を得られません");
}

// The decimal-degree texts of a row's pair, which the distance service gets.
LatLonTextPair PairAt(const grid::Grid& grid, int latCol, int lonCol, int row,
                      const DisplayFormatSettings& s) {
  // The texts start empty on every call, so a row that fails carries nothing over from an earlier
  // row; the callers decide by the texts' ok flag and ignore the returned point.
  LatLonTextPair texts;
  ReadCellLatLon(grid, grid::LatLonColumns{latCol, lonCol}, row, s, texts);
  return texts;
}

}  // namespace

grid::ColumnCommandResult ActionDistanceYahoo(CommandEnv& env, std::string_view pairs, DistanceUnit unit) {
  if (env.frame.gate.busy()) return {};
  grid::CommandContext& ctx = env.context();
  // A list that does not parse gives an all-zero array, but `known` is already false, so the
  // warning below covers both a bad list and a column beyond the grid.
  const std::optional<std::array<int, 4>> pairColumns = grid::ColumnPairsOfList(pairs);
  const std::array<int, 4> cols = pairColumns.value_or(std::array<int, 4>{});
  bool known = pairColumns.has_value();
  for (int col : cols) known = known && col < env.document().grid().colCount();
  if (!known) {
    ctx.message(grid::MessageKind::Warning, "緯度経度列の指定が不適当です: " + std::string(pairs),
                grid::MessageButtons::Ok);
    return {};
  }
  // No column is added when the lookup is not ready.
  services::CachedLookup* lookup = ReadyLookup(env, true);
  if (lookup == nullptr) return {};
  grid::ColumnCommand command =
      DistanceFrame(DistancePairTitle({grid::ColumnName(cols[0]), grid::ColumnName(cols[1]),
                                       grid::ColumnName(cols[2]), grid::ColumnName(cols[3])},
                                      unit));
  const DisplayFormatSettings s = env.displayFormat;
  // The lookup and the context are captured by reference; both outlive the run, since
  // RunColumnCommand finishes inside this call.
  command.computeRow = [&, cols, s, unit](const grid::Grid& grid, int row, grid::RowCells& out) {
    const LatLonTextPair p1 = PairAt(grid, cols[0], cols[1], row, s);
    const LatLonTextPair p2 = PairAt(grid, cols[2], cols[3], row, s);
    // When either point of the row is not valid, the row stays empty and does not step the bar.
    if (!p1.ok || !p2.ok) return false;
    SetDistance(out, YahooDistance(*lookup, ctx, p1.latitude, p1.longitude, p2.latitude, p2.longitude, unit));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionMovingDistanceYahoo(CommandEnv& env) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns c;
  if (!grid::TryLatLonCol(env.document(), env.context(), c)) return {};
  services::CachedLookup* lookup = ReadyLookup(env, true);
  if (lookup == nullptr) return {};
  grid::ColumnCommand command = DistanceFrame(std::string(kMovingDistanceTitle));
  const DisplayFormatSettings s = env.displayFormat;
  // The first data row is read once here, so a closed path can return to it.
  const int first = env.document().firstDataRow();
  grid::CommandContext& ctx = env.context();
  command.computeRow = [&, c, s, first](const grid::Grid& grid, int row, grid::RowCells& out) {
    // The last row pairs with the first data row; with rowCount 11, row 10 gets next = first.
    const int next = row + 1 < grid.rowCount() ? row + 1 : first;  // the path is closed
    const LatLonTextPair p1 = PairAt(grid, c.latCol, c.lonCol, row, s);
    const LatLonTextPair p2 = PairAt(grid, c.latCol, c.lonCol, next, s);
    if (!p1.ok || !p2.ok) return false;
    SetDistance(out, YahooDistance(*lookup, ctx, p1.latitude, p1.longitude, p2.latitude, p2.longitude,
                                   DistanceUnit::Metres));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionDistanceFromBasePoint(CommandEnv& env) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns c;
  if (!grid::TryLatLonCol(env.document(), env.context(), c)) return {};
  services::CachedLookup* lookup = ReadyLookup(env, true);
  if (lookup == nullptr) return {};
  grid::ColumnCommand command = DistanceFrame(std::string(kBaseDistanceTitle));
  const DisplayFormatSettings s = env.displayFormat;
  const int first = env.document().firstDataRow();
  // The base texts are empty when the first row fails, so every distance is.
  const LatLonTextPair base = PairAt(env.document().grid(), c.latCol, c.lonCol, first, s);
  grid::CommandContext& ctx = env.context();
  command.computeRow = [&, c, s, first, base](const grid::Grid& grid, int row, grid::RowCells& out) {
    // The base row itself gets no distance.
    if (row == first) return false;
    const LatLonTextPair p = PairAt(grid, c.latCol, c.lonCol, row, s);
    if (!p.ok) return false;
    SetDistance(out, YahooDistance(*lookup, ctx, base.latitude, base.longitude, p.latitude, p.longitude,
                                   DistanceUnit::Metres));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

grid::ColumnCommandResult ActionMapcodeRESTAPI(CommandEnv& env) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  services::CachedLookup* lookup = ReadyLookup(env, false);
  if (lookup == nullptr) return {};
  CoordinateLookupCommand command;
  command.title = std::string(kMapcodeTitle);
  command.service = services::lookup_services::MapcodeEncode();
  // The mapcode text arrives in the placeName field; a row without an answer stops the run there.
  command.valueOf = [](const services::LookupValues& v) { return v.placeName; };
  command.onNoAnswer = OnNoAnswer::StopAtRow;
  return RunCoordinateLookup(env, *lookup, columns, command);
}

grid::ColumnCommandResult ActionMapcodeToLatLon(CommandEnv& env, int column) {
  if (env.frame.gate.busy()) return {};
  grid::CommandContext& ctx = env.context();
  // SourceColumnOf has already warned when the column is not in the grid; its value is not needed
  // past this check.
  if (!SourceColumnOf(env, column, kMapcodeSubject)) return {};
  services::CachedLookup* lookup = ReadyLookup(env, false);
  if (lookup == nullptr) return {};
  const int source = column;
  const services::LookupService service = services::lookup_services::MapcodeDecode();
  const DisplayFormatSettings s = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {std::string(kMapcodeLatTitle), std::string(kMapcodeLonTitle)};
  command.stoppable = true;
  command.stepOnlyPassedRows = true;
  command.computeRow = [&, source, s](const grid::Grid& grid, int row, grid::RowCells& out) {
    // The cell is copied, so the text stays valid for the lookup and for the stop message.
    const std::string code(grid.cell(source, row));
    const services::LookupResult r = lookup->run(service, {code}, WaitWhileRunning(ctx));
    // A cancelled wait leaves the row empty without stopping the run.
    if (r.source == services::LookupSource::Cancelled) return false;
    // Only an answered lookup is formatted; otherwise the empty pair, whose ok flag is false,
    // leads to the stop below.
    const LatLonTextPair pair =
        r.answered() ? FormatLatLonDefault(r.values.lat, r.values.lon, s) : LatLonTextPair{};
    if (!pair.ok) {
      // An answer that does not format and an empty cell both stop with the mapcode in quotes; any
      // other unanswered lookup stops with NoAnswerReason.
      out.stopHere(r.answered() || r.source == services::LookupSource::EmptyInput
                       ? "MapCode \"" + code + "\" を緯度経度に変換できません"
                       : NoAnswerReason(r));
      return false;
    }
    out.set(0, pair.latitude);
    out.set(1, pair.longitude);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

// The unit option accepts only 0 or 1.
constexpr OptionSpec kDistancePairOptions[] = {
    {kPairsOption, OptionKind::ColumnPairs, "AB-CD", "latitude/longitude columns of point 1 and point 2"},
    {kUnitOption, OptionKind::Integer, "U", "unit: 0 km, 1 m (default: 0)", 0, 1},
};

constexpr OptionSpec kMapcodeDecodeOptions[] = {
    {kMapcodeColumnOption, OptionKind::Column, "C", "the column holding the mapcodes"},
};

constexpr std::array kDistanceMapcodeCommands = {
    CommandEntry{
        .action = "ActionDistanceYahoo",
        .cliName = "distance-pairs",
        .summary = "２点間の距離(Yahoo): distance between two column pairs of each row",
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .dialog = CommandDialog::DistancePairs,
        .options = kDistancePairOptions,
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              // The pairs default to empty text, which does not parse, so the command warns unless
              // the pairs are given.
              o.set(kPairsOption, "");
              o.setInteger(kUnitOption, 0);
            },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              // Unit 1 gives metres; every other value gives kilometres.
              return ActionDistanceYahoo(
                  env, o.text(kPairsOption),
                  o.integer(kUnitOption) == 1 ? DistanceUnit::Metres : DistanceUnit::Kilometres);
            },
    },
    CommandEntry{
        .action = "ActionMovingDistanceYahoo",
        .cliName = "distance-next",
        .summary = "移動距離(Yahoo): metres from each row to the next (the last to the first)",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env, const CommandOptions&) { return ActionMovingDistanceYahoo(env); },
    },
    CommandEntry{
        .action = "ActionDistanceFromBasePoint",
        .cliName = "distance-base",
        .summary = "基点からの距離(Yahoo): metres from the first data row",
        .needs = Needs::LatLonColumns,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env, const CommandOptions&) { return ActionDistanceFromBasePoint(env); },
    },
    CommandEntry{
        .action = "ActionMapcodeRESTAPI",
        .cliName = "mapcode",
        .summary = "緯度経度→Mapcode(国際版): the international mapcode of every pair",
        .needs = Needs::LatLonColumns,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env, const CommandOptions&) { return ActionMapcodeRESTAPI(env); },
    },
    CommandEntry{
        .action = "ActionMapcodeToLatLon",
        .cliName = "mapcode-decode",
        .summary = "Mapcode(国際版)→緯度経度: coordinates of the mapcodes of a column",
        .usesDatabase = true,
        .stoppable = true,
        .dialog = CommandDialog::SourceColumn,
        .columnSubject = kMapcodeSubject,
        .options = kMapcodeDecodeOptions,
        .defaults = [](const DisplayFormatSettings&,
                       CommandOptions& o) { o.setColumn(kMapcodeColumnOption, 0); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              // Column 0 by default, which SourceColumnOf rejects with a warning until a column is
              // chosen.
              return ActionMapcodeToLatLon(env, o.column(kMapcodeColumnOption));
            },
    },
};

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const CommandEntry> DistanceMapcodeCommands() { return kDistanceMapcodeCommands; }

}  // namespace velmora::commands
