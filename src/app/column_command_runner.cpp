/*
 * Turns a registry entry into a finished command: PrepareCommand checks the grid, the entry's
 * dialog value picks one ask method that builds CommandOptions, RunCommand applies them, and the
 * display settings go back to the settings window only when the command ran. Each dialog is
 * created on first use with the window as parent, so Qt owns it and it reopens with its last
 * answer. The service and plane-system hooks are optional std::function values, and every use
 * tests them before calling.
 */
#include "app/column_command_runner.h"

#include "app/column_pair_dialog.h"
#include "app/config_form.h"
#include "app/coordinate_dialogs.h"
#include "app/decimal_point_dialog.h"
#include "app/select_one_column_dialog.h"
#include "app/select_xyz_digits_dialog.h"
#include "app/sexagesimal_type_dialog.h"
#include "app/xyz_columns_dialog.h"
#include "commands/datum_commands.h"
#include "commands/distance_mapcode_commands.h"
#include "commands/geodesic_commands.h"
#include "commands/latlon_format_commands.h"
#include "commands/mesh_commands.h"
#include "commands/plane_commands.h"
#include "commands/polygon_commands.h"
#include "commands/utm_commands.h"
#include "commands/web_command_support.h"
#include "common/shell_open.h"
#include "grid/column_letters.h"

namespace velmora::app {
namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Parented to the window, so Qt deletes the runner with it; the environment is copied, the
// settings window is held by reference.
ColumnCommandRunner::ColumnCommandRunner(grid::CommandEnvironment frame, ConfigForm& config, QWidget* window)
    : QObject(window), frame_(frame), config_(config), window_(window) {}

commands::CommandOutcome ColumnCommandRunner::run(const commands::CommandEntry& entry) {
  DisplayFormatSettings settings = config_.displayFormat();
  // The environment is built from this run's copy of the settings and the services set since
  // construction.
  commands::CommandEnv env{frame_, settings, services_};
  const commands::CommandStart start = commands::PrepareCommand(entry, env);
  // A failed preparation returns an empty outcome before any dialog shows, so nothing runs.
  if (!start.ok) return {};
  const std::optional<commands::CommandOptions> options = askOptions(entry, start);
  // Cancel in the dialog also returns an empty outcome.
  if (!options) return {};
  // A dialog may have changed the settings window while it was open.
  settings = config_.displayFormat();
  const commands::CommandOutcome outcome = commands::RunCommand(entry, env, *options);
  // Written back only when the command ran, so a refused or failed run leaves the settings window
  // as it is.
  if (outcome.result.ran) config_.setDisplayFormat(settings);
  return outcome;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askOptions(const commands::CommandEntry& entry,
                                                                        const commands::CommandStart& start) {
  using commands::CommandDialog;
  // Each CommandDialog value has its own case; the nullopt after the switch is reached only by a
  // value outside them and is treated like Cancel.
  switch (entry.dialog) {
    case CommandDialog::None:
      // No dialog: the entry's defaults, taken from the current display format.
      return commands::DefaultOptions(entry, config_.displayFormat());
    case CommandDialog::DecimalPoint:
      return askDecimalPoint(start);
    case CommandDialog::SexagesimalType:
      return askSexagesimalType(start);
    case CommandDialog::ReverseGeocodingService:
      return askReverseService(start);
    case CommandDialog::GeocodingService:
      return askForwardService(start);
    case CommandDialog::DistancePairs:
      return askDistancePairs(start);
    case CommandDialog::DifferencePairs:
      return askDifferencePairs(start);
    case CommandDialog::SourceColumn:
      return askSourceColumn(entry);
    case CommandDialog::PlaneSystem:
      return askPlaneSystem(start);
    case CommandDialog::PlaneXYColumns:
      return askPlaneXYColumns(start);
    case CommandDialog::MeshCode:
      return askMeshCode(start);
    case CommandDialog::MeshLayout:
      return askMeshLayout(start);
    case CommandDialog::UtmStyle:
      return askUtmStyle(start);
    case CommandDialog::PolygonColumns:
      return askPolygonColumns(start);
    case CommandDialog::XyzDigits:
      return askXyzDigits(start);
    case CommandDialog::XyzColumns:
      return askXyzColumns(start);
  }
  return std::nullopt;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askDecimalPoint(
    const commands::CommandStart& start) {
  // Created once and reused, so the dialog reopens with the user's last choice; the first row's
  // pair is passed as its sample.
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
  // The upper panel's choice when its hook is set, else service 1.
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

std::optional<commands::CommandOptions> ColumnCommandRunner::askDistancePairs(const commands::CommandStart&) {
  if (!column_pair_dialog_) column_pair_dialog_ = new ColumnPairDialog(window_);
  // Shared with askDifferencePairs: caption and unit choices are passed on each call, while the
  // typed letters stay in the one dialog.
  const auto answer = AskColumnPair(
      *column_pair_dialog_, FromUtf8(std::string(commands::kDistancePairCaption)),
      FromUtf8(std::string(commands::kColumnPairPrompt)), QString(),
      FromUtf8(std::string(commands::kDistanceUnitChoices)), FromUtf8(std::string(commands::kUnitLabel)));
  if (!answer) return std::nullopt;
  commands::CommandOptions options;
  options.set(commands::kPairsOption, answer->letters.toStdString());
  // The unit is stored as the index into the choices shown.
  options.setInteger(commands::kUnitOption, answer->unitIndex);
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askXyzDigits(const commands::CommandStart&) {
  if (!xyz_digits_dialog_) xyz_digits_dialog_ = new SelectXyzDigitsDialog(window_);
  // Starts from the digits of the current display format.
  const auto options = AskXyzDigitsOptions(*xyz_digits_dialog_, config_.displayFormat());
  if (!options) return std::nullopt;
  commands::CommandOptions result;
  result.setInteger(commands::kXyzDigitsOption, options->xyzDigits);
  return result;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askXyzColumns(const commands::CommandStart&) {
  if (!xyz_columns_dialog_) {
    // Created and connected once, so the settings request has a single connection.
    xyz_columns_dialog_ = new XyzColumnsDialog(window_);
    // The dialog's settings request opens the settings window with exec, which blocks until it
    // closes.
    connect(xyz_columns_dialog_, &XyzColumnsDialog::settingsRequested, this, [this] {
      config_.exec();  // over the modal dialog, the settings window must be modal too
    });
  }
  QStringList letters;
  const grid::Grid& g = frame_.document.grid();
  // Column 0 is not offered; a grid with colCount 4 lists the names of columns 1, 2 and 3.
  for (int col = 1; col < g.colCount(); ++col) letters << FromUtf8(grid::ColumnName(col));
  const auto columns = AskXyzColumns(*xyz_columns_dialog_, letters);
  if (!columns) return std::nullopt;
  return commands::ToCommandOptions(*columns);
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askSourceColumn(
    const commands::CommandEntry& entry) {
  if (!source_column_dialog_) source_column_dialog_ = new SelectOneColumnDialog({}, window_);
  const SourceColumnChoice choice =
      source_column_dialog_->ask(FromUtf8(std::string(entry.columnSubject)), frame_.document);
  // A column that was not chosen is treated like Cancel.
  if (!choice.chosen()) return std::nullopt;
  commands::CommandOptions options;
  // The one chosen column goes into every Column-kind option of the entry; an entry with none gets
  // empty options.
  for (const commands::OptionSpec& spec : entry.options)
    if (spec.kind == commands::OptionKind::Column) options.setColumn(spec.key, choice.column);
  return options;
}

bool ColumnCommandRunner::execPlaneSystemDialog(PlaneSystemDialog& dialog) {
  // Each hook is optional: the system rows, the grid's header texts and the stored system are
  // loaded before the modal run.
  if (plane_rows_) dialog.setSystemRows(plane_rows_());
  dialog.setColumns(ColumnHeaderTexts(frame_.document));
  if (load_plane_system_) dialog.setSystem(load_plane_system_());
  const bool ok = dialog.exec() == QDialog::Accepted;
  // The system is saved whether the user accepted or cancelled; only the returned flag tells the
  // two apart.
  if (save_plane_system_) save_plane_system_(dialog.system());
  return ok;
}

namespace {

// The system choice of a system dialog as command options.
void SetSystemOptions(const PlaneSystemDialog& dialog, commands::CommandOptions& options) {
  // A system number of 0 or below becomes 1.
  options.setInteger(commands::kSystemOption, dialog.system() > 0 ? dialog.system() : 1);
  options.setColumn(commands::kSystemColumnOption, dialog.systemColumn());
}

}  // namespace

std::optional<commands::CommandOptions> ColumnCommandRunner::askPlaneSystem(const commands::CommandStart&) {
  if (!plane_system_dialog_) {
    // Built with false here and with true for the XY dialog, two separate instances that keep
    // their own state.
    plane_system_dialog_ = new PlaneSystemDialog(false, window_);
    // Links the dialog opens are handed to ShellOpen.
    plane_system_dialog_->openUrl = [](const std::string& url) { ShellOpen(url); };
  }
  // The digits are refreshed from the display format on every run, replacing the dialog's last
  // value.
  plane_system_dialog_->setXyzDigits(config_.displayFormat().xyzDigits);
  if (!execPlaneSystemDialog(*plane_system_dialog_)) return std::nullopt;
  commands::CommandOptions options;
  SetSystemOptions(*plane_system_dialog_, options);
  // The digits set in the dialog are passed on, not those of the display format.
  options.setInteger(commands::kXyzDigitsOption, plane_system_dialog_->xyzDigits());
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askPlaneXYColumns(
    const commands::CommandStart&) {
  if (!plane_xy_dialog_) {
    plane_xy_dialog_ = new PlaneSystemDialog(true, window_);
    plane_xy_dialog_->openUrl = [](const std::string& url) { ShellOpen(url); };
  }
  if (!execPlaneSystemDialog(*plane_xy_dialog_)) return std::nullopt;
  commands::CommandOptions options;
  SetSystemOptions(*plane_xy_dialog_, options);
  options.setColumn(commands::kXColumnOption, plane_xy_dialog_->xColumn());
  options.setColumn(commands::kYColumnOption, plane_xy_dialog_->yColumn());
  // The latitude/longitude style is not asked for; it comes from the display format.
  options.setInteger(commands::kLatLonStyleOption, IndexOf(config_.displayFormat().latLonStyle));
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askMeshCode(
    const commands::CommandStart& start) {
  if (!mesh_code_dialog_) {
    mesh_code_dialog_ = new MeshCodeDialog(window_);
    // Seeded only at creation, one above the format's mesh type index (index 0 gives type 1);
    // later runs keep the dialog's own choice.
    mesh_code_dialog_->setType(IndexOf(config_.displayFormat().meshType) + 1);
  }
  // The dialog shows the first row's pair as it is (a pair that is no
  // coordinate leaves its items alone); the settings window takes it only
  // when it is valid, so neither says "緯度経度が不適当".
  config_.offerSample(FromUtf8(start.sampleLatitude), FromUtf8(start.sampleLongitude));
  mesh_code_dialog_->setSample(FromUtf8(start.sampleLatitude), FromUtf8(start.sampleLongitude));
  if (mesh_code_dialog_->exec() != QDialog::Accepted) return std::nullopt;
  commands::CommandOptions options;
  // The type as the dialog holds it, on the same one-based scale it was seeded with.
  options.setInteger(commands::kMeshTypeOption, mesh_code_dialog_->type());
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askMeshLayout(
    const commands::CommandStart& start) {
  if (!mesh_layout_dialog_) mesh_layout_dialog_ = new MeshLayoutDialog(window_);
  config_.offerSample(FromUtf8(start.sampleLatitude), FromUtf8(start.sampleLongitude));
  // Items and current index are reloaded on each run, after offerSample, so they follow the
  // settings window.
  mesh_layout_dialog_->setItems(config_.meshTypeItems(), IndexOf(config_.displayFormat().meshType));
  if (mesh_layout_dialog_->exec() != QDialog::Accepted) return std::nullopt;
  commands::CommandOptions options;
  options.setInteger(commands::kMeshLayoutOption, mesh_layout_dialog_->layout());
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askUtmStyle(
    const commands::CommandStart& start) {
  if (!utm_style_dialog_) utm_style_dialog_ = new UtmStyleDialog(window_);
  config_.offerSample(FromUtf8(start.sampleLatitude), FromUtf8(start.sampleLongitude));
  // The captions are read after offerSample, so the preview shows the first row's pair when the
  // settings window took it.
  utm_style_dialog_->setSample(config_.previewLatitudeCaption(), config_.previewLongitudeCaption());
  utm_style_dialog_->setItems(config_.utmStyleItems(), IndexOf(config_.displayFormat().utmStyle));
  if (utm_style_dialog_->exec() != QDialog::Accepted) return std::nullopt;
  commands::CommandOptions options;
  options.setInteger(commands::kUtmStyleOption, utm_style_dialog_->style());
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askPolygonColumns(
    const commands::CommandStart&) {
  if (!polygon_dialog_) polygon_dialog_ = new PolygonColumnsDialog(window_);
  // Header texts are reread on each run, since the grid may have changed between runs.
  polygon_dialog_->setColumns(ColumnHeaderTexts(frame_.document));
  if (polygon_dialog_->exec() != QDialog::Accepted) return std::nullopt;
  commands::CommandOptions options;
  options.setColumn(commands::kPolygonXOption, polygon_dialog_->xColumn());
  options.setColumn(commands::kPolygonYOption, polygon_dialog_->yColumn());
  options.setInteger(commands::kPolygonDecimalsOption, polygon_dialog_->decimals());
  return options;
}

std::optional<commands::CommandOptions> ColumnCommandRunner::askDifferencePairs(
    const commands::CommandStart&) {
  if (!column_pair_dialog_) column_pair_dialog_ = new ColumnPairDialog(window_);
  const auto answer = AskColumnPair(*column_pair_dialog_, FromUtf8(std::string(commands::kDifferenceCaption)),
                                    FromUtf8(std::string(commands::kColumnPairPrompt)), QString(),
                                    FromUtf8(std::string(commands::kDifferenceUnitChoices)),
                                    FromUtf8(std::string(commands::kUnitLabel)));
  // Besides Cancel, letters that are blank after trimming end the command here.
  if (!answer || answer->letters.trimmed().isEmpty()) return std::nullopt;
  commands::CommandOptions options;
  options.set(commands::kDifferencePairsOption, answer->letters.toStdString());
  options.setInteger(commands::kDifferenceUnitOption, answer->unitIndex);
  return options;
}

}  // namespace velmora::app
