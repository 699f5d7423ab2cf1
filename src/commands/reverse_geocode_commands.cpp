/*
 * Adds a place-name column for each coordinate pair, asking either the GSI or the Yahoo! JAPAN
 * reverse geocoder through the shared lookup and its history. For GSI, the municipality names are
 * read from the database once into a map that the service's callback captures, so each
 * municipality code in an answer becomes a name; a table that is too small is rebuilt first. The
 * rebuild downloads the GSI municipality list, parses the lines that follow its marker, and
 * replaces the table, reporting every outcome in a message. The registry entries all end in
 * ActionAddToPlaceName, differing only in how the service is chosen.
 */
#include "commands/reverse_geocode_commands.h"

#include <array>
#include <fstream>
#include <memory>
#include <sstream>

#include "commands/command_families.h"
#include "commands/web_command_support.h"
#include "services/service_urls.h"
#include "services/web_request.h"
#include "store/municipality_table.h"
#include "store/velmora_db.h"

namespace velmora::commands {

// Zero or less selects GSI and anything else Yahoo: −1 gives GSI, while 1 and 2 both give Yahoo.
ReverseGeocoder ReverseGeocoderOfIndex(int index) {
  return index <= 0 ? ReverseGeocoder::Gsi : ReverseGeocoder::Yahoo;
}

namespace {

// Tells the user why the municipality table cannot be used; always false.
bool MuniTableUnreadable(grid::CommandContext& ctx, std::string_view reason) {
  // The reason goes on a line of its own after the fixed text.
  ctx.message(grid::MessageKind::Error, std::string(kMuniTableUnreadableMessage) + "\n" + std::string(reason),
              grid::MessageButtons::Ok);
  return false;
}

// The GSI descriptor, its municipality names read once for the whole run;
// false (after the message) when the table cannot be read.
bool PrepareGsiService(services::CachedLookup& lookup, grid::CommandContext& ctx,
                       CoordinateLookupCommand& command) {
  store::VelmoraDb& db = lookup.db();
  const store::StoreResult<std::int64_t> count = store::MunicipalityCount(db);
  // The row count is read first, so an unreadable table stops the command before any rebuild is
  // offered.
  if (!count.ok()) return MuniTableUnreadable(ctx, count.error);
  // The rebuild's result is not checked: if the user declines it or it fails, the names are still
  // read from the table as it stands.
  if (count.value < kMuniTableMinimumRows) ActionMakeMuniTable(lookup, ctx);
  store::StoreResult<store::MunicipalityNames> read = store::MunicipalityNamesByCode(db);
  if (!read.ok()) return MuniTableUnreadable(ctx, read.error);
  // A shared pointer to const keeps the one map alive for every copy of the callback during the
  // run.
  auto names = std::make_shared<const store::MunicipalityNames>(std::move(read.value));
  command.service = services::lookup_services::GsiReverseGeocode([names](std::string_view muniCd) {
    const auto it = names->find(std::string(muniCd));
    // A code missing from the table gives an empty name.
    return it == names->end() ? std::string() : it->second;
  });
  return true;
}

}  // namespace

grid::ColumnCommandResult ActionAddToPlaceName(CommandEnv& env, ReverseGeocoder service) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  const bool gsi = service == ReverseGeocoder::Gsi;
  services::CachedLookup* lookup = ReadyLookup(env, !gsi);
  // Without a ready lookup the command ends with nothing changed.
  if (lookup == nullptr) return {};

  CoordinateLookupCommand command;
  // Both services deliver their result in `placeName`.
  command.valueOf = [](const services::LookupValues& v) { return v.placeName; };
  if (gsi) {
    // The GSI table is prepared before the title is set, so a failure leaves the command
    // unchanged.
    if (!PrepareGsiService(*lookup, env.context(), command)) return {};
    command.title = std::string(kGsiPlaceNameTitle);
  } else {
    command.title = std::string(kYahooPlaceNameTitle);
    command.service = services::lookup_services::YahooReverseGeocode();
  }
  return RunCoordinateLookup(env, *lookup, columns, command);
}

std::optional<std::vector<services::MuniListEntry>> ReadMuniList(std::string_view text,
                                                                 std::string& problem) {
  std::vector<services::MuniListEntry> entries;
  bool afterMarker = false;
  int lineNo = 0;
  std::size_t pos = 0;
  // Splits on '\n'; a last line with no newline ends at the text's end, and pos then passes the
  // size, which ends the loop.
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Dropping a trailing '\r' lets CRLF text parse like LF text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!afterMarker) {
      // Every line up to and including the first one that contains the marker anywhere is skipped.
      afterMarker = line.find(services::kMuniListMarker) != std::string_view::npos;
      continue;
    }
    // Empty lines and lines of only spaces or tabs are skipped.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    std::optional<services::MuniListEntry> entry = services::CutMuniListLine(line);
    if (!entry) {
      problem = "市区町村リストの " + std::to_string(lineNo) + " 行目が読めません";
      return std::nullopt;
    }
    entries.push_back(std::move(*entry));
  }
  // A text without a marker line is an error; a marker with no entries after it gives an empty
  // list.
  if (!afterMarker) {
    problem = "市区町村リストに \"" + std::string(services::kMuniListMarker) + "\" の行がありません";
    return std::nullopt;
  }
  return entries;
}

MuniTableResult ActionMakeMuniTable(services::CachedLookup& lookup, grid::CommandContext& ctx) {
  MuniTableResult result;
  // Any answer other than Ok returns a result with every flag false.
  if (ctx.message(grid::MessageKind::Information, kMuniRebuildQuestion, grid::MessageButtons::OkCancel) !=
      grid::MessageAnswer::Ok)
    return result;
  result.confirmed = true;
  const std::filesystem::path file = lookup.folders().userFilePath(kMuniListFileName);
  if (!services::DownloadToFile(lookup.http(), services::GsiMuniListUrl(lookup.hosts()), file)) {
    ctx.message(grid::MessageKind::Warning, "市区町村リストをダウンロードできませんでした",
                grid::MessageButtons::Ok);
    return result;
  }
  result.downloaded = true;
  std::string bytes;
  {
    // The whole file is read as raw bytes and passed through ReadAnswerText before it is parsed.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
  }
  std::string problem;
  const auto entries = ReadMuniList(services::ReadAnswerText(bytes), problem);
  if (!entries) {
    ctx.message(grid::MessageKind::Warning, problem, grid::MessageButtons::Ok);
    return result;
  }
  std::vector<store::MunicipalityRow> rows;
  rows.reserve(entries->size());
  // Each entry becomes one table row of code, prefecture and city.
  for (const services::MuniListEntry& e : *entries) rows.push_back({e.muniCd, e.prefecture, e.city});
  ctx.startProgress(static_cast<int>(rows.size()));
  const store::StoreStatus replaced =
      store::ReplaceMunicipalities(lookup.db(), rows, [&ctx] { ctx.stepProgress(); });
  // The bar is finished before the status is checked, so it closes whether or not the replace
  // succeeded.
  ctx.finishProgress();
  if (!replaced.ok()) {
    // The store's error goes only to the trace; the user sees the fixed failure message.
    ctx.trace("ActionMakeMuniTable: " + replaced.error);
    ctx.message(grid::MessageKind::Error, kMuniRebuildFailed, grid::MessageButtons::Ok);
    return result;
  }
  result.rebuilt = true;
  result.rows = static_cast<int>(entries->size());
  ctx.message(grid::MessageKind::Information, std::to_string(result.rows) + "件のデータを作成しました",
              grid::MessageButtons::Ok);
  return result;
}

namespace {

constexpr OptionSpec kReverseGeocodeOptions[] = {
    {kServiceOption, OptionKind::Choice, "gsi|yahoo", "reverse geocoder (default: yahoo)", 0, 1, "gsi,yahoo"},
};

// The option's index goes through ReverseGeocoderOfIndex, so the default index 1 selects Yahoo.
grid::ColumnCommandResult RunSelected(CommandEnv& env, const CommandOptions& o) {
  return ActionAddToPlaceName(env, ReverseGeocoderOfIndex(o.integer(kServiceOption)));
}

// The menu entries select choice items 0, 2 and 1; by ReverseGeocoderOfIndex, only item 0 runs
// GSI.
constexpr std::array kReverseGeocodeCommands = {
    CommandEntry{
        .action = "ActionAddToPlaceName",
        .cliName = "reverse-geocode",
        .summary = "緯度経度→地名: place names from the GSI or Yahoo! JAPAN reverse geocoder",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .menuPlace = MenuPlace::Hidden,
        .panelButton = PanelButton::ToPlaceName,
        .dialog = CommandDialog::ReverseGeocodingService,
        .options = kReverseGeocodeOptions,
        .defaults = [](const DisplayFormatSettings&,
                       CommandOptions& o) { o.setInteger(kServiceOption, kReverseGeocoderDefaultIndex); },
        .run = RunSelected,
    },
    // The menu's per-service entries: the program selects the service in the
    // choice first, then runs the command with it.
    CommandEntry{
        .action = "ActionAddPlaceNameGsiGo",
        .summary = "緯度経度→地名(地理院)",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .selects = {ServiceSelection::Choice::ReverseGeocoder, 0},
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return ActionAddToPlaceName(env, ReverseGeocoder::Gsi); },
    },
    CommandEntry{
        .action = "ActionAddPlaceNameYahoo",
        .summary = "緯度経度→地名(Yahoo)",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .selects = {ServiceSelection::Choice::ReverseGeocoder, 2},
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return ActionAddToPlaceName(env, ReverseGeocoderOfIndex(2)); },
    },
    // The old 農技研 entry: no service of its own, it asks Yahoo! JAPAN.
    CommandEntry{
        .action = "ActionAddPlaceNameNaro",
        .summary = "緯度経度→地名(農技研): the Yahoo! JAPAN reverse geocoder",
        .needs = Needs::LatLonColumns,
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .menuPlace = MenuPlace::Hidden,
        .selects = {ServiceSelection::Choice::ReverseGeocoder, 1},
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return ActionAddToPlaceName(env, ReverseGeocoderOfIndex(1)); },
    },
};

}  // namespace

std::span<const CommandEntry> ReverseGeocodeCommands() { return kReverseGeocodeCommands; }

}  // namespace velmora::commands
