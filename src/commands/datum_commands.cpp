/*
 * Adds datum-converted latitude and longitude columns, and geocentric X, Y, Z columns, to the
 * grid, and registers the commands that do so in two static tables. Each conversion checks its
 * preconditions first, so a missing service, parameter grid or column ends it with a message
 * before anything is added. It then builds a grid::ColumnCommand whose computeRow function turns
 * one row's designated pair into result cells, and hands it to RunColumnCommand. The four
 * conversion methods differ only in that row function: the offline parameter grid, the Bowring
 * shift, or a cached web lookup, optionally paced. The XYZ command runs the elevation and
 * geoid-height commands inside one composite command, then reads their columns row by row.
 */
#include "commands/datum_commands.h"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "commands/elevation_commands.h"
#include "commands/geoid_commands.h"
#include "commands/run_command.h"
#include "commands/web_command_support.h"
#include "commands/web_wait.h"
#include "common/datum_direction.h"
#include "common/number_format.h"
#include "coords/geocentric.h"
#include "coords/latlon_text.h"
#include "coords/tky2jgd_grid.h"
#include "grid/column_letters.h"
#include "grid/designations.h"
#include "services/service_urls.h"
#include "store/tky2jgd_grid_table.h"

namespace velmora::commands {
namespace {

// Log lines of the parameter-grid conversion are kept for this many rows of
// a run; the rest of a large table is only counted.
constexpr int kLoggedRowsMax = 1000;

// Trims the blanks around the text and parses it as a decimal; gives nullopt for anything that is
// not a number, including an empty cell.
std::optional<long double> Number(std::string_view text) { return ParseDecimal(TrimBlanks(text)); }

// The frame every latitude/longitude pair conversion shares: the two given titles, stoppable, its
// columns removed again when there are no data rows, and progress stepped only for rows whose
// function returned true.
grid::ColumnCommand TwoColumnCommand(std::string latTitle, std::string lonTitle) {
  grid::ColumnCommand command;
  command.titles = {std::move(latTitle), std::move(lonTitle)};
  command.stoppable = true;
  command.removeColumnsWhenNoDataRows = true;
  command.stepOnlyPassedRows = true;
  return command;
}

// Gives false without a message when the frame's gate is busy; otherwise the outcome of
// TryLatLonCol, which fills `columns` with the designated pair.
bool DesignatedColumns(CommandEnv& env, grid::LatLonColumns& columns) {
  if (env.frame.gate.busy()) return false;
  return grid::TryLatLonCol(env.document(), env.context(), columns);
}

// ---- parameter grid --------------------------------------------------------

grid::ColumnCommandResult RunGridConversion(CommandEnv& env, DatumDirection direction) {
  // Three checks end the command with a message before any column is added: no parameter-grid
  // store, a failed read (its error is appended to the message), or a grid with no entries.
  grid::LatLonColumns columns;
  if (!DesignatedColumns(env, columns)) return {};
  if (env.services.parameterGrid == nullptr) {
    env.context().message(grid::MessageKind::Warning, kNoParameterGridMessage, grid::MessageButtons::Ok);
    return {};
  }
  const store::StoreResult<const Tky2JgdGrid*> read = env.services.parameterGrid->grid();
  if (!read.ok()) {
    env.context().message(grid::MessageKind::Error, std::string(kNoParameterGridMessage) + "\n" + read.error,
                          grid::MessageButtons::Ok);
    return {};
  }
  const Tky2JgdGrid* parameters = read.value;
  if (parameters->empty()) {
    env.context().message(grid::MessageKind::Warning, kNoParameterGridMessage, grid::MessageButtons::Ok);
    return {};
  }
  // JgdToTokyo is the W⇒J direction, so it picks the W⇒J titles; any other direction gets the J⇒W
  // ones.
  const bool toTokyo = direction == DatumDirection::JgdToTokyo;
  grid::ColumnCommand command = toTokyo ? TwoColumnCommand("緯度(W⇒J 地理院Para)", "経度(W⇒J 地理院Para)")
                                        : TwoColumnCommand("緯度(J⇒W 地理院Para)", "経度(J⇒W 地理院Para)");
  grid::CommandContext& ctx = env.context();
  // The counter is shared through a pointer, so every copy of the row function counts the same
  // rows across the whole run.
  auto logged = std::make_shared<int>(0);
  // Sends each conversion log line to the command context's trace; it captures ctx by reference,
  // so it is valid only while RunColumnCommand runs inside this call.
  const Tky2JgdLog log = [&ctx](std::string_view line) { ctx.trace(line); };
  command.computeRow = [columns, parameters, direction, log, logged, settings = env.displayFormat, &ctx](
                           const grid::Grid& g, int row, grid::RowCells& out) {
    const std::optional<LatLon> p = ReadCellLatLon(g, columns, row, settings);
    if (!p) return false;
    // Rows are logged while fewer than kLoggedRowsMax have been logged. The row that brings the
    // count to 1000 traces the omission note first and is still logged, so its lines follow the
    // note; rows from the 1001st on convert with an empty log.
    const bool logThis = *logged < kLoggedRowsMax;
    if (logThis && ++*logged == kLoggedRowsMax) ctx.trace("(以降の行の変換記録は省略します)");
    const LatLon r = parameters->convert(direction, *p, logThis ? log : Tky2JgdLog{});
    // A latitude equal to kTky2JgdNoValue means the grid gave no result for this point, so the row
    // is left empty and is not counted.
    if (r.latitude == kTky2JgdNoValue) return false;
    // Both axes are written with 15 fixed decimals.
    out.set(0, FormatFixed(r.latitude, 15));
    out.set(1, FormatFixed(r.longitude, 15));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

// ---- three parameters ------------------------------------------------------

grid::ColumnCommandResult RunBowringConversion(CommandEnv& env, DatumDirection direction) {
  // Needs no database or service: the shift is computed from the point alone, so only the
  // designated columns are checked.
  grid::LatLonColumns columns;
  if (!DesignatedColumns(env, columns)) return {};
  const bool toTokyo = direction == DatumDirection::JgdToTokyo;
  grid::ColumnCommand command = toTokyo ? TwoColumnCommand("緯度(W⇒J Bowring)", "経度(W⇒J Bowring)")
                                        : TwoColumnCommand("緯度(J⇒W Bowring)", "経度(J⇒W Bowring)");
  command.computeRow = [columns, direction, settings = env.displayFormat](const grid::Grid& g, int row,
                                                                          grid::RowCells& out) {
    const std::optional<LatLon> p = ReadCellLatLon(g, columns, row, settings);
    if (!p) return false;
    const LatLon r = BowringDatumShift(direction, *p, 0);
    out.set(0, FormatFixed(r.latitude, 15));
    out.set(1, FormatFixed(r.longitude, 15));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

// ---- web services ----------------------------------------------------------

// Thrown by the paced URL builder when the user stops while a request waits
// for its turn: the row stays empty and nothing is sent.
struct TurnAbandoned : std::runtime_error {
  // The message says the run was stopped before the request was sent.
  TurnAbandoned() : std::runtime_error("中断されました (送信前)") {}
};

// Runs a lookup service once for each row's pair, through the lookup history, and writes its
// latitude and longitude answers. No column is added when there is no lookup or when any of its
// hosts is listed as unusable. A non-null pacer makes every request that is actually sent wait for
// its turn first.
grid::ColumnCommandResult RunWebConversion(CommandEnv& env, services::LookupService service,
                                           std::string latTitle, std::string lonTitle,
                                           services::RequestPacer* pacer) {
  grid::LatLonColumns columns;
  if (!DesignatedColumns(env, columns)) return {};
  if (env.services.lookup == nullptr) {
    env.context().message(grid::MessageKind::Warning, "Webサービスを利用できません(データベース未接続)",
                          grid::MessageButtons::Ok);
    return {};
  }
  if (!env.services.lookup->hosts().unusable.empty()) {
    env.context().message(grid::MessageKind::Warning, UnusableHostsMessage(env.services.lookup->hosts()),
                          grid::MessageButtons::Ok);
    return {};
  }
  grid::CommandContext& ctx = env.context();
  if (pacer != nullptr) {
    // The URL builder runs only when the history has no answer, right before
    // the request goes out: that is where a request waits for its turn.
    auto build = service.url;
    service.url = [build, pacer, &ctx](const services::LookupEndpoint& e, const services::LookupInputs& in) {
      // takeTurn is given a test that stays true only while the run state is Run, so a stop or
      // pause during the wait ends the wait with TurnAbandoned and the request is not built.
      if (!pacer->takeTurn([&ctx] { return ctx.poll() == grid::RunState::Run; })) throw TurnAbandoned();
      return build(e, in);
    };
  }
  grid::ColumnCommand command = TwoColumnCommand(std::move(latTitle), std::move(lonTitle));
  // Unlike the other conversions, every row steps the bar, except those that call skipStep below;
  // a row whose lookup has no answer still counts.
  command.stepOnlyPassedRows = false;
  services::CachedLookup& lookup = *env.services.lookup;
  // This must come before the service is moved into the row function below, since the prefetch
  // uses the same service, already wrapped by the pacer.
  PrefetchCoordinateKeys(env, lookup, columns, service);
  // The text pair is mutable and kept across rows, so ReadCellLatLon rewrites it for each row
  // instead of allocating a new one.
  command.computeRow = [columns, service = std::move(service), &lookup, &ctx, settings = env.displayFormat,
                        texts = LatLonTextPair{}](const grid::Grid& g, int row, grid::RowCells& out) mutable {
    if (!ReadCellLatLon(g, columns, row, settings, texts)) {
      out.skipStep();  // only rows with a valid pair are counted by the bar
      return false;
    }
    const services::LookupResult r =
        lookup.run(service, {texts.latitude, texts.longitude}, WaitWhileRunning(ctx));
    // A lookup error is traced even when an answer came with it.
    if (!r.error.empty()) ctx.trace(r.error);
    // The row stays empty when there is no answer or when either coordinate of the answer is
    // empty.
    if (!r.answered() || r.values.lat.empty() || r.values.lon.empty()) return false;
    out.set(0, r.values.lat);
    out.set(1, r.values.lon);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

// The Yahoo service is not paced: it is run with a null pacer.
grid::ColumnCommandResult RunYahoo(CommandEnv& env, DatumDirection direction) {
  const bool toTokyo = direction == DatumDirection::JgdToTokyo;
  return RunWebConversion(env, services::lookup_services::YahooDatumConvert(direction),
                          toTokyo ? "緯度(W⇒J Yahoo)" : "緯度(J⇒W Yahoo)",
                          toTokyo ? "経度(W⇒J Yahoo)" : "経度(J⇒W Yahoo)", nullptr);
}

// The busy and column checks come before the warning, so the warning is shown only when the
// command could actually run; RunWebConversion repeats them afterwards.
grid::ColumnCommandResult RunGsiTky2Jgd(CommandEnv& env, DatumDirection direction) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  // Abort ends the command with nothing added; Ignore goes on.
  if (env.context().message(grid::MessageKind::Warning, kTky2JgdWarning, grid::MessageButtons::AbortIgnore) ==
      grid::MessageAnswer::Abort)
    return {};
  services::RequestPacer ownPacer(services::kTky2JgdRequestsPerWindow, services::kTky2JgdWindow);
  // A pacer held by the services is shared by every run, so the three-per-window limit holds
  // across runs. Without one, a local pacer paces only this call's requests.
  services::RequestPacer* pacer = env.services.tky2jgdPacer ? env.services.tky2jgdPacer : &ownPacer;
  const bool toTokyo = direction == DatumDirection::JgdToTokyo;
  return RunWebConversion(env, services::lookup_services::GsiTky2Jgd(direction),
                          toTokyo ? "緯度(W⇒J TKY2JGD_API)" : "緯度(J⇒W TKY2JGD_API)",
                          toTokyo ? "経度(W⇒J TKY2JGD_API)" : "経度(J⇒W TKY2JGD_API)", pacer);
}

// ---- geocentric ------------------------------------------------------------

// How a height step of the geocentric command (the elevation, the geoid
// height) ended, for the rows that read its column.
struct HeightStep {
  std::string_view name;  ///< "標高", "ジオイド高"
  int column = 0;         ///< its result column, 0 when it added none
  /// The step ran to its end (also when it removed its column again, with
  /// no data rows to work on); false: it did not run, and said why.
  bool ran = false;
  /// Why the rows it left empty may lack their value for another reason
  /// than "no value there" (a row error, a stop at a row, "中断"); empty
  /// when every empty cell is a point without a value.
  std::string failure;
};

// Runs a height step with its defaults.
HeightStep RunHeightStep(const CommandEntry& entry, std::string_view name, CommandEnv& env) {
  // Runs the step's entry with the options its defaults give for the current display format, so
  // the user is not asked for them.
  const CommandOutcome outcome = RunCommand(entry, env, DefaultOptions(entry, env.displayFormat));
  const grid::ColumnCommandResult& r = outcome.result;
  HeightStep step;
  step.name = name;
  // A step counts as run when it reported running and either added columns or removed them again.
  // For example, ran true with no result columns and nothing removed counts as not run.
  step.ran = r.ran && (r.resultColCount > 0 || r.columnsRemoved);
  // A removed column gives 0, so every row then reads its height as missing.
  step.column = step.ran && !r.columnsRemoved ? r.firstResultCol : 0;
  // Only one reason is kept, in this order: the first row error, then a stop at a row (for example
  // "12行目で終了: …"), then a discontinued run.
  if (r.rowsWithError > 0)
    step.failure = r.firstError;
  else if (r.stoppedAtRow > 0)
    step.failure = std::to_string(r.stoppedAtRow) + "行目で終了: " + r.stopReason;
  else if (r.discontinued)
    step.failure = "中断";
  return step;
}

// X, Y, Z of every row from its pair and the heights of the two steps'
// columns, appended in `env`. A height cell that is not a number is taken as
// 0 m (the user is told once) when its step ran cleanly, as the point then
// has no value there; when the step failed on some rows, such a row is an
// error that names the step instead of a point tens of metres off.
grid::ColumnCommandResult XyzColumnsAfter(CommandEnv& env, const grid::LatLonColumns& columns,
                                          const HeightStep& elevation, const HeightStep& geoid) {
  // The X, Y, Z command uses the same frame settings as the pair conversions, with three titles.
  grid::ColumnCommand command;
  command.titles = {"楕円体GRS80地心直交座標 x", "楕円体GRS80地心直交座標 y", "楕円体GRS80地心直交座標 z"};
  command.stoppable = true;
  command.removeColumnsWhenNoDataRows = true;
  command.stepOnlyPassedRows = true;
  // Set by any computed row whose height was taken as 0; it is read once after the run to decide
  // on the one message.
  auto unknown = std::make_shared<bool>(false);
  command.computeRow = [columns, elevation, geoid, unknown, settings = env.displayFormat](
                           const grid::Grid& g, int row, grid::RowCells& out) {
    const std::optional<LatLon> p = ReadCellLatLon(g, columns, row, settings);
    if (!p) return false;
    // Counted as unknown only for a row that is computed.
    bool takenAsZero = false;
    const auto height = [&](const HeightStep& step) -> long double {
      // A step without a result column (column 0) reads as missing, like a cell that is not a
      // number.
      const std::optional<long double> v = step.column > 0 ? Number(g.cell(step.column, row)) : std::nullopt;
      if (v) return *v;
      // The thrown message names the step twice and ends with its failure text, for example
      // "標高が得られません (標高の処理で失敗: 中断)".
      if (!step.failure.empty())
        throw std::runtime_error(std::string(step.name) + "が得られません (" + std::string(step.name) +
                                 "の処理で失敗: " + step.failure + ")");
      takenAsZero = true;
      return 0;
    };
    const long double elevationMetres = height(elevation);
    // The ellipsoidal height is the elevation plus the geoid height; for example 35.2 m + 36.7 m
    // gives h = 71.9 m on GRS80.
    const long double h = elevationMetres + height(geoid);
    if (takenAsZero) *unknown = true;
    const Xyz xyz = GeodeticToXyz(*p, h, kGrs80);
    // The number of decimals is the xyzDigits that RunLatLonToXyz set from its option before the
    // run.
    out.set(0, FormatFixed(xyz.x, settings.xyzDigits));
    out.set(1, FormatFixed(xyz.y, settings.xyzDigits));
    out.set(2, FormatFixed(xyz.z, settings.xyzDigits));
    return true;
  };
  const grid::ColumnCommandResult result = grid::RunColumnCommand(env.frame, command);
  // The information message is shown at most once per run, and only when the X, Y, Z command ran.
  if (result.ran && *unknown)
    env.context().message(grid::MessageKind::Information, kUnknownHeightsMessage, grid::MessageButtons::Ok);
  return result;
}

grid::ColumnCommandResult RunLatLonToXyz(CommandEnv& env, const CommandOptions& options) {
  grid::LatLonColumns columns;
  if (!DesignatedColumns(env, columns)) return {};
  // The chosen digits are written into env.displayFormat before the composite starts, so the X, Y,
  // Z row function writes them.
  env.displayFormat.xyzDigits = options.integer(kXyzDigitsOption);
  // One Undo takes back the elevation, the geoid height and X, Y, Z together.
  // A step that did not run at all (it has told why) ends the command
  // before X, Y, Z: every height of that kind is missing.
  return grid::RunCompositeCommand(env.frame, [&](grid::CommandEnvironment& steps) {
    // The inner environment wraps the composite's step environment, so each step's columns join
    // the single Undo.
    CommandEnv inner{steps, env.displayFormat, env.services};
    const auto notRun = [&inner](const HeightStep& step) {
      inner.context().message(grid::MessageKind::Error, XyzStepFailedMessage(step.name),
                              grid::MessageButtons::Ok);
      return grid::ColumnCommandResult{};
    };
    // The order matters: the elevation step runs first, then the geoid step, and XyzColumnsAfter
    // reads the columns both have just added.
    const HeightStep elevation = RunHeightStep(GsiElevationCommand(), "標高", inner);
    if (!elevation.ran) return notRun(elevation);
    const HeightStep geoid = RunHeightStep(GeoidCommand(), "ジオイド高", inner);
    if (!geoid.ran) return notRun(geoid);
    return XyzColumnsAfter(inner, columns, elevation, geoid);
  });
}

grid::ColumnCommandResult RunXyzToLatLon(CommandEnv& env, const CommandOptions& options) {
  // Only the gate is checked here; the three source columns come from the options and not from the
  // latitude/longitude designation.
  if (env.frame.gate.busy()) return {};
  const XyzColumns c = XyzColumnsOf(options, env.document().grid());
  // A column that is 0 was not chosen or lies outside the grid (XyzColumnsOf), and any of the
  // three being 0 ends the command with a warning.
  if (c.x == 0 || c.y == 0 || c.z == 0) {
    env.context().message(grid::MessageKind::Warning, "地心直交座標列の指定が不適当です！",
                          grid::MessageButtons::Ok);
    return {};
  }
  grid::ColumnCommand command;
  command.titles = {"XYZ→緯度", "XYZ→経度", "楕円体高"};
  command.computeRow = [c](const grid::Grid& g, int row, grid::RowCells& out) {
    const auto x = Number(g.cell(c.x, row));
    const auto y = Number(g.cell(c.y, row));
    const auto z = Number(g.cell(c.z, row));
    // A row whose X, Y or Z cell is not a number stays empty.
    if (!x || !y || !z) return false;
    const GeodeticPoint p = XyzToGeodetic(*x, *y, *z, kGrs80);
    // Latitude and longitude are written in the general form with 15 significant digits, and the
    // height with the fixed picture of four decimals.
    out.set(0, FormatGeneral(p.latLon.latitude, 15));
    out.set(1, FormatGeneral(p.latLon.longitude, 15));
    out.set(2, FormatPicture(p.height, "#####.####"));
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

// ---- entries ---------------------------------------------------------------

constexpr OptionSpec kXyzDigitsOptions[] = {
    {kXyzDigitsOption, OptionKind::Integer, "N", "decimals of X, Y, Z (default: the display setting)", 0,
     DisplayFormatRanges::kXyzDigitsMax},
};

// Only X needs to be chosen: Y and Z left as 0 follow X in XyzColumnsOf.
constexpr OptionSpec kXyzColumnOptions[] = {
    {kXColumnOption, OptionKind::Column, "C", "column of geocentric X (m)"},
    {kYColumnOption, OptionKind::Column, "D", "column of geocentric Y (default: the column after X)"},
    {kZColumnOption, OptionKind::Column, "E", "column of geocentric Z (default: the column after Y)"},
};

// Eight entries, two for each method; the two of a pair share a cliName and differ in their --to
// variant, and "--to tokyo" maps to JgdToTokyo.
const std::array kDatumCommands = {
    CommandEntry{
        .action = "ActionWtoJGsiGoPara",
        .cliName = "datum-grid",
        .cliVariant = "--to tokyo",
        .summary = "世界測地系⇒日本測地系(地理院Para変換): the GSI parameter grid of the database",
        .needs = Needs::LatLonColumns,
        .usesDatabase = true,
        .stoppable = true,
        .referenceData = ReferenceData::ParameterGrid,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunGridConversion(env, DatumDirection::JgdToTokyo); },
    },
    CommandEntry{
        .action = "ActionJtoWGsiGoPara",
        .cliName = "datum-grid",
        .cliVariant = "--to jgd",
        .summary = "日本測地系⇒世界測地系(地理院Para変換): the GSI parameter grid of the database",
        .needs = Needs::LatLonColumns,
        .usesDatabase = true,
        .stoppable = true,
        .referenceData = ReferenceData::ParameterGrid,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunGridConversion(env, DatumDirection::TokyoToJgd); },
    },
    CommandEntry{
        .action = "ActionDatumConvertBowringWtoJ",
        .cliName = "datum-3param",
        .cliVariant = "--to tokyo",
        .summary = "世界測地系⇒日本測地系(Bowring式): three-parameter shift",
        .needs = Needs::LatLonColumns,
        .stoppable = true,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunBowringConversion(env, DatumDirection::JgdToTokyo); },
    },
    CommandEntry{
        .action = "ActionDatumConvertBowringJtoW",
        .cliName = "datum-3param",
        .cliVariant = "--to jgd",
        .summary = "日本測地系⇒世界測地系(Bowring式): three-parameter shift",
        .needs = Needs::LatLonColumns,
        .stoppable = true,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunBowringConversion(env, DatumDirection::TokyoToJgd); },
    },
    CommandEntry{
        .action = "ActionWtoJYahoo",
        .cliName = "datum-yahoo",
        .cliVariant = "--to tokyo",
        .summary = "世界測地系⇒日本測地系(Yahoo): the Yahoo! JAPAN datum service",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunYahoo(env, DatumDirection::JgdToTokyo); },
    },
    CommandEntry{
        .action = "ActionJtoWYahoo",
        .cliName = "datum-yahoo",
        .cliVariant = "--to jgd",
        .summary = "日本測地系⇒世界測地系(Yahoo): the Yahoo! JAPAN datum service",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunYahoo(env, DatumDirection::TokyoToJgd); },
    },
    CommandEntry{
        .action = "ActionWtoJGsiGoTKY2JGD",
        .cliName = "datum-gsi",
        .cliVariant = "--to tokyo",
        .summary = "世界測地系⇒日本測地系(地理院TKY2JGD_API): the GSI service, 3 requests in 10 s",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunGsiTky2Jgd(env, DatumDirection::JgdToTokyo); },
    },
    CommandEntry{
        .action = "ActionJtoWGsiGoTKY2JGD",
        .cliName = "datum-gsi",
        .cliVariant = "--to jgd",
        .summary = "日本測地系⇒世界測地系(地理院TKY2JGD_API): the GSI service, 3 requests in 10 s",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return RunGsiTky2Jgd(env, DatumDirection::TokyoToJgd); },
    },
};

// The first entry gets its digits from the display setting by default; the second takes three
// source columns from its dialog or options.
const std::array kGeocentricCommands = {
    CommandEntry{
        .action = "ActionGetChisin_xyz",
        .cliName = "xyz",
        .summary = "緯度経度→地心直交座標XYZ(楕円体GRS80): after the elevation and geoid-height columns",
        .needs = Needs::LatLonColumns,
        .usesDatabase = true,
        .usesPrograms = true,
        .stoppable = true,
        .dialog = CommandDialog::XyzDigits,
        .options = kXyzDigitsOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o.setInteger(kXyzDigitsOption, s.xyzDigits); },
        .run = &RunLatLonToXyz,
    },
    CommandEntry{
        .action = "ActionXYZToLatLonH",
        .cliName = "xyz-decode",
        .summary = "地心直交座標xyz→緯度経度+楕円体高: latitude, longitude and ellipsoidal height on GRS80",
        .dialog = CommandDialog::XyzColumns,
        .options = kXyzColumnOptions,
        // Y and Z none: unless chosen they follow X (XyzColumnsOf).
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              o.setColumn(kXColumnOption, 1);
              o.setColumn(kYColumnOption, 0);
              o.setColumn(kZColumnOption, 0);
            },
        .run = &RunXyzToLatLon,
    },
};

}  // namespace

// The step name is put at the front of a fixed sentence saying X, Y, Z were not computed.
std::string XyzStepFailedMessage(std::string_view step) {
  return std::string(step) + "を求められなかったため、地心直交座標XYZを計算しませんでした";
}

// Puts the three dialog columns under their option keys unchanged, including any 0.
CommandOptions ToCommandOptions(const XyzColumns& columns) {
  CommandOptions options;
  options.setColumn(kXColumnOption, columns.x);
  options.setColumn(kYColumnOption, columns.y);
  options.setColumn(kZColumnOption, columns.z);
  return options;
}

// Resolves the three geocentric columns from the options, as the dialog does.
XyzColumns XyzColumnsOf(const CommandOptions& options, const grid::Grid& g) {
  // A column at or beyond colCount becomes 0; 0 itself stays 0.
  const auto inGrid = [&g](int col) { return col < g.colCount() ? col : 0; };
  XyzColumns c;
  c.x = inGrid(options.column(kXColumnOption));
  c.y = inGrid(options.column(kYColumnOption));
  c.z = inGrid(options.column(kZColumnOption));
  // As the dialog does: Y and Z follow X unless chosen (a column outside
  // the grid was chosen, and stays none).
  if (c.x > 0 && options.column(kYColumnOption) == 0 && c.x + 1 < g.colCount()) c.y = c.x + 1;
  if (c.y > 0 && options.column(kZColumnOption) == 0 && c.y + 1 < g.colCount()) c.z = c.y + 1;
  return c;
}

// Both spans view the static tables, so they stay valid for the whole program.
std::span<const CommandEntry> DatumCommands() { return kDatumCommands; }
std::span<const CommandEntry> GeocentricCommands() { return kGeocentricCommands; }

}  // namespace velmora::commands
