#include "commands/reverse_geocode_commands.h"

#include <array>
#include <fstream>
#include <sstream>

#include "commands/command_families.h"
#include "commands/web_command_support.h"
#include "services/service_urls.h"
#include "services/web_request.h"
#include "store/velmora_db.h"

namespace velmora::commands {

ReverseGeocoder ReverseGeocoderOfIndex(int index) {
  return index <= 0 ? ReverseGeocoder::Gsi : ReverseGeocoder::Yahoo;
}

std::string PrefCityOf(store::VelmoraDb& db, std::string_view muniCd) {
  try {
    store::SqliteStatement query =
        db.connection().prepare("Select Prefecture || City From Muni Where MuniCD = ?1 Limit 1");
    query.bind(1, muniCd);
    return query.step() ? query.text(0) : std::string();
  } catch (const store::SqliteError&) {
    return {};
  }
}

std::int64_t MuniRowCount(store::VelmoraDb& db) {
  try {
    return db.connection().scalar("Select Count(*) From Muni");
  } catch (const store::SqliteError&) {
    return 0;
  }
}

grid::ColumnCommandResult ActionAddToPlaceName(CommandEnv& env, ReverseGeocoder service) {
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  const bool gsi = service == ReverseGeocoder::Gsi;
  services::CachedLookup* lookup = ReadyLookup(env, !gsi);
  if (lookup == nullptr) return {};

  CoordinateLookupCommand command;
  command.valueOf = [](const services::LookupValues& v) { return v.placeName; };
  if (gsi) {
    if (MuniRowCount(lookup->db()) < kMuniTableMinimumRows) ActionMakeMuniTable(*lookup, env.context());
    store::VelmoraDb& db = lookup->db();
    command.title = std::string(kGsiPlaceNameTitle);
    command.service = services::lookup_services::GsiReverseGeocode(
        [&db](std::string_view muniCd) { return PrefCityOf(db, muniCd); });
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
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!afterMarker) {
      afterMarker = line.find(services::kMuniListMarker) != std::string_view::npos;
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    std::optional<services::MuniListEntry> entry = services::CutMuniListLine(line);
    if (!entry) {
      problem = "市区町村リストの " + std::to_string(lineNo) + " 行目が読めません";
      return std::nullopt;
    }
    entries.push_back(std::move(*entry));
  }
  if (!afterMarker) {
    problem = "市区町村リストに \"" + std::string(services::kMuniListMarker) + "\" の行がありません";
    return std::nullopt;
  }
  return entries;
}

MuniTableResult ActionMakeMuniTable(services::CachedLookup& lookup, grid::CommandContext& ctx) {
  MuniTableResult result;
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
  ctx.startProgress(static_cast<int>(entries->size()));
  try {
    store::SqliteConnection& db = lookup.db().connection();
    store::SqliteTransaction transaction(db);
    db.execute("Delete  From Muni");
    store::SqliteStatement insert =
        db.prepare("Insert Into Muni (MuniCD, Prefecture, City) Values (?1, ?2, ?3)");
    for (const services::MuniListEntry& e : *entries) {
      insert.bind(1, e.muniCd).bind(2, e.prefecture).bind(3, e.city);
      insert.run();
      insert.reset();
      ctx.stepProgress();
    }
    transaction.commit();
  } catch (const store::SqliteError& e) {
    ctx.finishProgress();
    ctx.trace(std::string("ActionMakeMuniTable: ") + e.what());
    ctx.message(grid::MessageKind::Error, kMuniRebuildFailed, grid::MessageButtons::Ok);
    return result;
  }
  ctx.finishProgress();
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

grid::ColumnCommandResult RunSelected(CommandEnv& env, const CommandOptions& o) {
  return ActionAddToPlaceName(
      env, ReverseGeocoderOfIndex(o.integer(kServiceOption, kReverseGeocoderDefaultIndex)));
}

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
