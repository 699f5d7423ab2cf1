/*
 * Geocodes one composed address per data row. Each address is the designated place-name cells
 * joined after a prefix, with the replacement list applied. The U_Tokyo (CSIS) or Yahoo geocoder
 * answers through a cached lookup, and the latitude, longitude and adopted place name go into
 * three new columns. ActionAddToLatLon checks the place-name columns, readies the lookup, loads
 * the replacements, optionally prefetches every address in one batch, and then lets
 * RunColumnCommand call computeRow for each row. After a run it designates the new columns as
 * latitude and longitude when none were designated. RunGeocode first writes the command-line
 * overrides into the document.
 */
#include "commands/geocode_commands.h"

#include <array>

#include "commands/command_families.h"
#include "commands/web_command_support.h"
#include "commands/web_wait.h"
#include "common/ascii_case.h"
#include "grid/column_letters.h"

namespace velmora::commands {

// Any index of 0 or below gives U_Tokyo; any other, including out-of-range values, gives Yahoo.
Geocoder GeocoderOfIndex(int index) { return index <= 0 ? Geocoder::UTokyo : Geocoder::Yahoo; }

std::vector<std::string> GeocodeTitles(Geocoder service) {
  if (service == Geocoder::UTokyo) return {"緯度(U_Tokyo)", "経度(U_Tokyo)", "採用した地名(U_Tokyo)"};
  return {"緯度(Yahoo)", "経度(Yahoo)", "採用した地名(Yahoo)"};
}

std::string UnknownPlaceNameColumnMessage(std::string_view letter) {
  return "地名の列 " + std::string(letter) + " はありません";
}

std::string ReplacementListUnreadableMessage(std::string_view reason) {
  return std::string(kReplacementListUnreadableMessage) + "\n" + std::string(reason);
}

// A read error is passed through unchanged with its reason in `error`.
store::StoreResult<std::vector<Replacement>> LoadReplacements(store::HistoryStore& store) {
  store::StoreResult<std::vector<Replacement>> read = store.replacementsInApplyOrder();
  // An empty name would match between every two characters.
  std::erase_if(read.value, [](const Replacement& r) { return r.popularName.empty(); });
  return read;
}

// Replacements are applied one after another, each on the text the previous one produced. For "AB"
// with A→B and then B→C, the first gives "BB" and the second gives "CC". Within one entry, hits
// are found left to right without overlap, and inserted text is never rescanned.
std::string ApplyReplacements(std::string text, const std::vector<Replacement>& replacements) {
  for (const Replacement& r : replacements) {
    if (r.popularName.empty()) continue;
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(r.popularName, pos)) != std::string::npos;
         pos = hit + r.popularName.size())
      out.append(text, pos, hit - pos).append(r.replacementName);
    // With a non-empty name, a hit moves pos past 0, so pos of 0 means no hit and the text is kept
    // as is.
    if (pos == 0) continue;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
  }
  return text;
}

// Drops commas, spaces and tabs and upper-cases the rest; "b, c,d" becomes "BCD".
std::string NormalizeColumnList(std::string_view letters) {
  std::string out;
  for (char c : letters) {
    if (c == ',' || c == ' ' || c == '\t') continue;
    out += AsciiUpper(c);
  }
  return out;
}

std::string ReqPosAddStr(const grid::Grid& grid, std::string_view colList, int row, std::string_view prefix,
                         const std::vector<Replacement>& replacements) {
  std::string text(prefix);
  // Cells are joined after the prefix without separators, and the replacements then run over the
  // whole string, prefix included.
  for (int col : grid::ColumnsOfList(NormalizeColumnList(colList))) text += grid.cell(col, row);
  return ApplyReplacements(std::move(text), replacements);
}

std::string ReqPosAddStr(const grid::TableDocument& doc, int row,
                         const std::vector<Replacement>& replacements) {
  const grid::Designations& d = doc.designations();
  return ReqPosAddStr(doc.grid(), d.posAddCols, row, d.chimeiHokan, replacements);
}

bool PlaceNameColumnsUsable(const grid::TableDocument& doc) {
  const std::string letters = NormalizeColumnList(doc.designations().posAddCols);
  const std::vector<int> cols = grid::ColumnsOfList(letters);
  // Every letter must name a column (the list reader skips the others).
  if (cols.empty() || cols.size() != grid::SplitCharacters(letters).size()) return false;
  for (int col : cols)
    if (col >= doc.grid().colCount()) return false;
  return true;
}

namespace {

// The place-name letters pass when each names an existing column; otherwise
// the message and false.
bool PlaceNameColumnsPass(const grid::TableDocument& doc, grid::CommandContext& ctx) {
  const std::string letters = NormalizeColumnList(doc.designations().posAddCols);
  if (letters.empty()) {
    ctx.message(grid::MessageKind::Warning, kNoPlaceNameColumnsMessage, grid::MessageButtons::Ok);
    return false;
  }
  for (const std::string& letter : grid::SplitCharacters(letters)) {
    const int col = grid::LetterPosition(letter);
    // A position of 0 or below, or one past the last column, fails, and the message names the
    // first failing letter.
    if (col <= 0 || col >= doc.grid().colCount()) {
      ctx.message(grid::MessageKind::Warning, UnknownPlaceNameColumnMessage(letter),
                  grid::MessageButtons::Ok);
      return false;
    }
  }
  return true;
}

}  // namespace

grid::ColumnCommandResult ActionAddToLatLon(CommandEnv& env, Geocoder service) {
  if (env.frame.gate.busy()) return {};
  grid::TableDocument& doc = env.document();
  grid::CommandContext& ctx = env.context();
  if (!PlaceNameColumnsPass(doc, ctx)) return {};
  const bool yahoo = service == Geocoder::Yahoo;
  services::CachedLookup* lookup = ReadyLookup(env, yahoo);
  if (lookup == nullptr) return {};

  // An unreadable replacement list ends the command before any request is sent.
  const store::StoreResult<std::vector<Replacement>> read = LoadReplacements(lookup->history());
  if (!read.ok()) {
    ctx.message(grid::MessageKind::Error, ReplacementListUnreadableMessage(read.error),
                grid::MessageButtons::Ok);
    return {};
  }
  const std::vector<Replacement>& replacements = read.value;
  // A copy of the designations is held, so the addresses in the lambda use the values read at this
  // point.
  const grid::Designations designations = doc.designations();
  const services::LookupService descriptor =
      yahoo ? services::lookup_services::YahooGeocode() : services::lookup_services::UTokyoGeocode();

  // When the lookup prefers batches, every data row's address, empty ones included, is handed over
  // in one prefetch before the per-row calls.
  if (lookup->prefersBatches()) {
    const grid::Grid& grid = doc.grid();
    std::vector<services::LookupInputs> addresses;
    for (int row = doc.firstDataRow(); row < grid.rowCount(); ++row)
      addresses.push_back(
          {ReqPosAddStr(grid, designations.posAddCols, row, designations.chimeiHokan, replacements)});
    lookup->prefetch(descriptor, addresses);
  }

  grid::ColumnCommand command;
  command.titles = GeocodeTitles(service);
  command.stoppable = true;
  command.removeColumnsWhenNoDataRows = true;
  command.stepOnlyPassedRows = true;
  // Captures by reference; lookup, replacements, designations and ctx all outlive
  // RunColumnCommand. A row is written only when both latitude and longitude came back; false
  // leaves it empty.
  command.computeRow = [&](const grid::Grid& grid, int row, grid::RowCells& out) {
    const std::string address =
        ReqPosAddStr(grid, designations.posAddCols, row, designations.chimeiHokan, replacements);
    const services::LookupResult r = lookup->run(descriptor, {address}, WaitWhileRunning(ctx));
    if (r.answered()) {
      if (r.values.lat.empty() || r.values.lon.empty()) return false;
      out.set(0, r.values.lat);
      out.set(1, r.values.lon);
      out.set(2, r.values.candidatePlaceName);
      return true;
    }
    // The Yahoo geocoder was tried twice; a failed CSIS request leaves the
    // row empty and the command goes on.
    if (yahoo &&
        (r.source == services::LookupSource::NoAnswer || r.source == services::LookupSource::HttpError ||
         r.source == services::LookupSource::LocalFailure))
      out.stopHere(NoAnswerReason(r));
    return false;
  };
  const grid::ColumnCommandResult result = grid::RunColumnCommand(env.frame, command);
  // Only a run that produced all three columns, on a document with no latitude column designated,
  // designates the first two result columns; an existing designation is left alone.
  if (result.ran && result.resultColCount == 3 && doc.designations().latCol <= 0) {
    doc.setLatLon(result.firstResultCol, result.firstResultCol + 1);
  }
  return result;
}

namespace {

constexpr OptionSpec kGeocodeOptions[] = {
    {kServiceOption, OptionKind::Choice, "csis|yahoo", "geocoder (default: yahoo)", 0, 1, "csis,yahoo"},
    {kColumnsOption, OptionKind::ColumnList, "B,C,D", "place-name columns (default: as designated)"},
    {kPrefixOption, OptionKind::Text, "TEXT", "text put in front of every address (default: as designated)"},
};

grid::ColumnCommandResult RunGeocode(CommandEnv& env, const CommandOptions& o) {
  grid::TableDocument& doc = env.document();
  // An override is stored in the document's designations, so it stays after the run. An empty
  // option keeps the current designation.
  if (!o.text(kColumnsOption).empty()) doc.setPosAddCols(NormalizeColumnList(o.text(kColumnsOption)));
  if (!o.text(kPrefixOption).empty()) doc.setChimeiHokan(o.text(kPrefixOption));
  return ActionAddToLatLon(env, GeocoderOfIndex(o.integer(kServiceOption)));
}

constexpr std::array kGeocodeCommands = {
    CommandEntry{
        .action = "ActionAddToLatLon",
        .cliName = "geocode",
        .summary = "地名⇒緯度経度: coordinates for the composed address of every row",
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .menuPlace = MenuPlace::Hidden,
        .panelButton = PanelButton::ToLatLon,
        .dialog = CommandDialog::GeocodingService,
        .options = kGeocodeOptions,
        .defaults =
            [](const DisplayFormatSettings&, CommandOptions& o) {
              o.setInteger(kServiceOption, kGeocoderDefaultIndex);
              o.set(kColumnsOption, "");
              o.set(kPrefixOption, "");
            },
        .run = RunGeocode,
    },
    // The menu's per-service entries (the program selects the service first).
    CommandEntry{
        .action = "ActionAddressU_Tokyo2",
        .summary = "地名→緯度経度(東京大学)",
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .selects = {ServiceSelection::Choice::Geocoder, 0},
        .run = [](CommandEnv& env,
                  const CommandOptions&) { return ActionAddToLatLon(env, Geocoder::UTokyo); },
    },
    CommandEntry{
        .action = "ActionAddressYahoo",
        .summary = "地名→緯度経度（Yahoo）",
        .webService = true,
        .usesDatabase = true,
        .stoppable = true,
        .selects = {ServiceSelection::Choice::Geocoder, 1},
        .run = [](CommandEnv& env, const CommandOptions&) { return ActionAddToLatLon(env, Geocoder::Yahoo); },
    },
};

}  // namespace

std::span<const CommandEntry> GeocodeCommands() { return kGeocodeCommands; }

}  // namespace velmora::commands
