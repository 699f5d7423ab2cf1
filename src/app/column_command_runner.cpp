#include "app/column_command_runner.h"

#include "app/column_pair_dialog.h"
#include "app/config_form.h"
#include "app/decimal_point_dialog.h"
#include "app/select_one_column_dialog.h"
#include "app/select_xyz_digits_dialog.h"
#include "app/sexagesimal_type_dialog.h"
#include "app/xyz_columns_dialog.h"
#include "commands/datum_commands.h"
#include "commands/distance_mapcode_commands.h"
#include "commands/geodesic_commands.h"
#include "commands/latlon_format_commands.h"
#include "commands/web_command_support.h"
#include "grid/column_letters.h"

namespace velmora::app {
namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The dialog of each command that has options, by menu action.
struct ColumnCommandDialogs {
  using AskOptions =
      std::optional<commands::CommandOptions> (ColumnCommandRunner::*)(const commands::CommandStart&);
  struct Line {
    std::string_view action;
    AskOptions ask;
  };
  static constexpr Line kLines[] = {
      {"ActionLatLonFormatConv10", &ColumnCommandRunner::askDecimalPoint},
      {"ActionLatLonFormatConv60", &ColumnCommandRunner::askSexagesimalType},
      {"ActionAddToPlaceName", &ColumnCommandRunner::askReverseService},
      {"ActionAddToLatLon", &ColumnCommandRunner::askForwardService},
      {"ActionElevationGsiGo", &ColumnCommandRunner::askMenuService},
      {"ActionDistanceYahoo", &ColumnCommandRunner::askDistancePairs},
      {"ActionMapcodeToLatLon", &ColumnCommandRunner::askMapcodeColumn},
      {"ActionGetChisin_xyz", &ColumnCommandRunner::askXyzDigits},
      {"ActionXYZToLatLonH", &ColumnCommandRunner::askXyzColumns},
      {"ActionDistanceGeographicLib", &ColumnCommandRunner::askDistancePairs},
  };
};

ColumnCommandRunner::ColumnCommandRunner(grid::CommandEnvironment frame, ConfigForm& config, QWidget* window)
    : QObject(window), frame_(frame), config_(config), window_(window) {}

bool ColumnCommandRunner::HasDialog(std::string_view action) {
  for (const ColumnCommandDialogs::Line& line : ColumnCommandDialogs::kLines)
    if (line.action == action) return true;
  return false;
}

commands::CommandOutcome ColumnCommandRunner::run(const commands::CommandEntry& entry) {
  DisplayFormatSettings settings = config_.displayFormat();
  commands::CommandEnv env{frame_, settings, services_};
  const commands::CommandStart start = commands::PrepareCommand(entry, env);
  if (!start.ok) return {};
  const std::optional<commands::CommandOptions> options = askOptions(entry, start);
  if (!options) return {};
  // A dialog may have changed the settings window while it was open.
  settings = config_.displayFormat();
  const commands::CommandOutcome outcome = commands::RunCommand(entry, env, *options);
  if (outcome.result.ran) config_.setDisplayFormat(settings);
  return outcome;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askOptions(const commands::CommandEntry& entry,
                                                                        const commands::CommandStart& start) {
  for (const ColumnCommandDialogs::Line& line : ColumnCommandDialogs::kLines)
    if (line.action == entry.action) return (this->*line.ask)(start);
  return commands::DefaultOptions(entry, config_.displayFormat());
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askDecimalPoint(
    const commands::CommandStart& start) {
  if (!decimal_dialog_) decimal_dialog_ = new DecimalPointDialog(window_);
  const auto options = AskDecimalPointOptions(*decimal_dialog_, config_, FromUtf8(start.sampleLatitude),
                                              FromUtf8(start.sampleLongitude));
  if (!options) return std::nullopt;
  return commands::ToCommandOptions(*options);
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askSexagesimalType(
    const commands::CommandStart& start) {
  if (!sexagesimal_dialog_) sexagesimal_dialog_ = new SexagesimalTypeDialog(window_);
  const auto options = AskSexagesimalTypeOptions(
      *sexagesimal_dialog_, config_, FromUtf8(start.sampleLatitude), FromUtf8(start.sampleLongitude));
  if (!options) return std::nullopt;
  return commands::ToCommandOptions(*options);
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askReverseService(
    const commands::CommandStart&) {
  commands::CommandOptions options;
  options.setInteger(commands::kServiceOption, reverse_service_ ? reverse_service_() : 1);
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askForwardService(
    const commands::CommandStart&) {
  // The place-name columns and the prefix are the document's designations.
  commands::CommandOptions options;
  options.setInteger(commands::kServiceOption, forward_service_ ? forward_service_() : 1);
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askMenuService(const commands::CommandStart&) {
  // "標高(国土地理院)": the menu entry names the service.
  commands::CommandOptions options;
  options.setInteger(commands::kServiceOption, 0);
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askDistancePairs(const commands::CommandStart&) {
  if (!column_pair_dialog_) column_pair_dialog_ = new ColumnPairDialog(window_);
  const auto answer = AskColumnPair(
      *column_pair_dialog_, FromUtf8(std::string(commands::kDistancePairCaption)),
      FromUtf8(std::string(commands::kColumnPairPrompt)), QString(),
      FromUtf8(std::string(commands::kDistanceUnitChoices)), FromUtf8(std::string(commands::kUnitLabel)));
  if (!answer) return std::nullopt;
  commands::CommandOptions options;
  options.set(commands::kPairsOption, answer->letters.toStdString());
  options.setInteger(commands::kUnitOption, answer->unitIndex);
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askMapcodeColumn(const commands::CommandStart&) {
  if (!source_column_dialog_) source_column_dialog_ = new SelectOneColumnDialog({}, window_);
  const SourceColumnChoice choice = source_column_dialog_->ask(QStringLiteral("MapCode"), frame_.document);
  if (!choice.chosen()) return std::nullopt;
  commands::CommandOptions options;
  options.set(commands::kMapcodeColumnOption, grid::ColumnName(choice.column));
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askXyzDigits(const commands::CommandStart&) {
  if (!xyz_digits_dialog_) xyz_digits_dialog_ = new SelectXyzDigitsDialog(window_);
  const auto options = AskXyzDigitsOptions(*xyz_digits_dialog_, config_.displayFormat());
  if (!options) return std::nullopt;
  commands::CommandOptions result;
  result.setInteger(commands::kXyzDigitsOption, options->xyzDigits);
  return result;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askXyzColumns(const commands::CommandStart&) {
  if (!xyz_columns_dialog_) {
    xyz_columns_dialog_ = new XyzColumnsDialog(window_);
    connect(xyz_columns_dialog_, &XyzColumnsDialog::settingsRequested, this, [this] {
      config_.exec();  // over the modal dialog, the settings window must be modal too
    });
  }
  QStringList letters;
  const grid::Grid& g = frame_.document.grid();
  for (int col = 1; col < g.colCount(); ++col) letters << FromUtf8(grid::ColumnName(col));
  const auto columns = AskXyzColumns(*xyz_columns_dialog_, letters);
  if (!columns) return std::nullopt;
  return commands::ToCommandOptions(*columns);
}

}  // namespace velmora::app
