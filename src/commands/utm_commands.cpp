/*
 * Builds two column commands over coordinate grids: one writes UTM or MGRS text for each row's
 * latitude and longitude, the other reads such texts back into latitude and longitude columns.
 * Both hand a per-row lambda to grid::RunColumnCommand, which applies it to each row and gathers a
 * ColumnCommandResult. Encoding first stores the chosen style in the display settings, then runs
 * one style, or runs the five styles in turn and adds their results together. Decoding sorts each
 * cell with ClassifyUtmText and passes it to the MGRS or UTM parser. The command table at the end
 * links option numbers, defaults and dialogs to the two actions.
 */
#include "commands/utm_commands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "commands/command_families.h"
#include "commands/coordinate_command_support.h"
#include "coords/utm_mgrs.h"
#include "grid/column_letters.h"
#include "grid/designations.h"

namespace velmora::commands {
namespace {

// Indexed by the numeric value of MgrsStyle, so its order has to follow that enum; UtmStyleTitle
// gives an empty view for any value past the end.
constexpr std::string_view kUtmStyleTitles[] = {"UTM(1m精度)", "MGRS(1m精度)", "MGRS(10m精度)",
                                                "MGRS(100m精度)", "MGRS(1000m精度)"};

// Compares one character as grid::SplitCharacters splits it, so the ideographic space U+3000,
// which is three UTF-8 bytes, counts as a single blank, like space and tab.
bool IsBlank(std::string_view c) { return c == " " || c == "\t" || c == "\u3000"; }

// The order in which All runs the styles; the first entry also decides whether a failed run's own
// result is returned.
constexpr MgrsStyle kTextStyles[] = {MgrsStyle::kUtm1m, MgrsStyle::kMgrs1m, MgrsStyle::kMgrs10m,
                                     MgrsStyle::kMgrs100m, MgrsStyle::kMgrs1km};

grid::ColumnCommandResult RunOneStyle(CommandEnv& env, grid::LatLonColumns columns, MgrsStyle style) {
  // The lambda captures this copy together with the columns and the style, so it keeps no
  // reference into env.
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {std::string(UtmStyleTitle(style))};
  // Only rows whose computeRow returns true take a progress step; unreadable rows are skipped
  // silently.
  command.stepOnlyPassedRows = true;
  command.computeRow = [columns, style, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    const std::optional<LatLon> p = ReadCellLatLon(grid, columns, row, settings);
    if (!p) return false;
    const std::string text = MgrsTextOf(style, *p);
    // An empty text is handled like an unreadable pair: the row returns false and its cell is not
    // set, rather than set to an empty string.
    if (text.empty()) return false;
    out.set(0, text);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

}  // namespace

std::string_view UtmStyleTitle(MgrsStyle style) {
  // A value cast from outside the enum's range gives an empty title and never reads past the
  // array.
  const int index = static_cast<int>(style);
  return index >= 0 && index < static_cast<int>(std::size(kUtmStyleTitles)) ? kUtmStyleTitles[index]
                                                                            : std::string_view{};
}

MgrsStyle MgrsStyleOf(UtmStyle style) {
  switch (style) {
    case UtmStyle::Utm1m:
      return MgrsStyle::kUtm1m;
    case UtmStyle::Mgrs1m:
      return MgrsStyle::kMgrs1m;
    case UtmStyle::Mgrs10m:
      return MgrsStyle::kMgrs10m;
    case UtmStyle::Mgrs100m:
      return MgrsStyle::kMgrs100m;
    case UtmStyle::Mgrs1km:
    // Mgrs1km and All both fall through to the 1000 m style, as does any value outside the
    // enumerators; ActionUtmPointCalculation expands All itself and never passes it here.
    case UtmStyle::All:
      break;
  }
  return MgrsStyle::kMgrs1km;
}

// "zone band easting northing" with any number of blanks or commas between
// the parts: four parts, the first a number of one or two digits and the
// second one letter.
bool LooksLikeUtm(const std::vector<std::string>& chars) {
  // Starts with one empty part. A separator opens a new part only when the current one holds
  // something, so leading separators are skipped and runs of blanks or commas collapse: "54 S
  // 392420 3952437" gives "54", "S", "392420", "3952437".
  std::vector<std::string> parts(1);
  for (const std::string& c : chars) {
    if (IsBlank(c) || c == ",") {
      if (!parts.back().empty()) parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  // A trailing separator leaves an empty last part, which is dropped here before the count is
  // checked.
  if (parts.back().empty()) parts.pop_back();
  // Only the zone and the band are tested; easting and northing may be anything here and are
  // judged by the parser.
  if (parts.size() != 4 || parts[0].size() > 2 || parts[1].size() != 1) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // The digit test works on bytes, so a multibyte character in the zone part fails it.
  return std::all_of(parts[0].begin(), parts[0].end(), digit) && letter(parts[1][0]);
}

UtmTextKind ClassifyUtmText(std::string_view cell) {
  if (cell.empty()) return UtmTextKind::Empty;
  const std::vector<std::string> chars = grid::SplitCharacters(cell);
  if (LooksLikeUtm(chars)) return UtmTextKind::Utm;
  // Positions count characters, not bytes. "54SUE1234567890" is one part and has no blank at index
  // 2, so it is Mgrs; "54 S" has a blank at index 2 but only four characters, so it is
  // Unclassified.
  if (chars.size() < 3 || !IsBlank(chars[2])) return UtmTextKind::Mgrs;
  if (chars.size() <= 4) return UtmTextKind::Unclassified;
  // With a blank at index 2, the character at index 4 decides: "54 S 39…" gives Utm, "54 SUE 1…"
  // gives Mgrs.
  return IsBlank(chars[4]) ? UtmTextKind::Utm : UtmTextKind::Mgrs;
}

grid::ColumnCommandResult ActionUtmPointCalculation(CommandEnv& env, UtmStyle style) {
  // While another command holds the gate, the default result is returned and nothing changes.
  if (env.frame.gate.busy()) return {};
  grid::LatLonColumns columns;
  if (!grid::TryLatLonCol(env.document(), env.context(), columns)) return {};
  // The style is stored before any run, so it is kept even when the run below fails or stops.
  env.displayFormat.utmStyle = style;
  if (style != UtmStyle::All) return RunOneStyle(env, columns, MgrsStyleOf(style));
  grid::ColumnCommandResult all;
  for (const MgrsStyle s : kTextStyles) {
    const bool first = s == kTextStyles[0];
    const grid::ColumnCommandResult one = RunOneStyle(env, columns, s);
    // If the first style did not run, its own result is returned. If a later one did not run, the
    // sum of the earlier runs is returned without it.
    if (!one.ran) return first ? one : all;
    // The first result is copied whole, flags included; later runs only add their counts to it.
    if (first)
      all = one;
    else {
      all.resultColCount += one.resultColCount;
      all.rowsPassed += one.rowsPassed;
      all.rowsFailed += one.rowsFailed;
      all.rowsWithError += one.rowsWithError;
    }
    // A discontinued run ends the loop, so the remaining styles are not run and the closing state
    // of that run is passed on.
    if (one.discontinued) {
      all.discontinued = true;
      all.closing = one.closing;
      break;
    }
  }
  return all;
}

grid::ColumnCommandResult ActionUTMToLatLon(CommandEnv& env, int column) {
  if (env.frame.gate.busy()) return {};
  const DisplayFormatSettings settings = env.displayFormat;
  grid::ColumnCommand command;
  command.titles = {std::string(kUtmLatTitle), std::string(kUtmLonTitle)};
  command.computeRow = [column, settings](const grid::Grid& grid, int row, grid::RowCells& out) {
    // A column this row does not have leaves both cells empty.
    if (!grid.contains(column, row)) return false;
    const std::string_view cell = grid.cell(column, row);
    UtmReading reading;
    switch (ClassifyUtmText(cell)) {
      case UtmTextKind::Empty:
        return false;
      case UtmTextKind::Unclassified:
        // stopHere ends the command at this row with the quoted cell as its reason; returning
        // false leaves the row itself unfilled.
        out.stopHere(QuotedReason(cell, " は MGRS とも UTM とも読めません"));
        return false;
      case UtmTextKind::Mgrs:
        reading = MgrsTextToLatLon(cell);
        break;
      case UtmTextKind::Utm:
        reading = UtmTextToLatLon(cell);
        break;
    }
    // Text that cannot be parsed leaves the row empty and the command goes on.
    if (!reading.ok) return false;
    // Written in the latitude and longitude style of the settings snapshot, into the two columns
    // named by the titles.
    const LatLonTextPair texts = DecodedLatLonTexts(reading.point, settings.latLonStyle, settings);
    if (!texts.ok) return false;
    out.set(0, texts.latitude);
    out.set(1, texts.longitude);
    return true;
  };
  return grid::RunColumnCommand(env.frame, command);
}

namespace {

// The integer accepts 0 to kUtmStyleMax; the top value 5 stands for All.
constexpr OptionSpec kUtmStyleOptions[] = {
    {kUtmStyleOption, OptionKind::Integer, "N",
     "0 UTM 1m, 1 MGRS 1m, 2 MGRS 10m, 3 MGRS 100m, 4 MGRS 1000m, 5 all five (default: the display setting)",
     0, DisplayFormatRanges::kUtmStyleMax},
};

constexpr OptionSpec kUtmDecodeOptions[] = {
    {kUtmColumnOption, OptionKind::Column, "C", "the column holding the MGRS or UTM texts"},
};

constexpr std::array kUtmCommands = {
    CommandEntry{
        .action = "ActionUtmPointCalculation",
        .cliName = "mgrs",
        .summary = "緯度経度→MGRS(UTM ): UTM or MGRS texts in a chosen style",
        .needs = Needs::LatLonColumns,
        .dialog = CommandDialog::UtmStyle,
        .options = kUtmStyleOptions,
        .defaults = [](const DisplayFormatSettings& s,
                       CommandOptions& o) { o.setInteger(kUtmStyleOption, IndexOf(s.utmStyle)); },
        .run =
            [](CommandEnv& env, const CommandOptions& o) {
              // UtmStyleFromIndex clamps any number outside 0..5 before the action sees it.
              return ActionUtmPointCalculation(env, UtmStyleFromIndex(o.integer(kUtmStyleOption)));
            },
    },
    CommandEntry{
        .action = "ActionUTMToLatLon",
        .cliName = "mgrs-decode",
        .summary = "MGRS(UTM)→緯度経度: latitude and longitude of the MGRS/UTM texts of a column",
        .dialog = CommandDialog::SourceColumn,
        .columnSubject = kUtmSubject,
        .options = kUtmDecodeOptions,
        .defaults = [](const DisplayFormatSettings&, CommandOptions& o) { o.setColumn(kUtmColumnOption, 0); },
        .run = [](CommandEnv& env, const CommandOptions& o) -> grid::ColumnCommandResult {
          const std::optional<int> col = SourceColumnOf(env, o.column(kUtmColumnOption), kUtmSubject);
          // When SourceColumnOf gives no column, an empty result is returned and nothing runs.
          if (!col) return {};
          return ActionUTMToLatLon(env, *col);
        },
    },
};

}  // namespace

std::span<const CommandEntry> UtmCommands() { return kUtmCommands; }

}  // namespace velmora::commands
