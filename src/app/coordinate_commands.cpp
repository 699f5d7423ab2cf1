/*
 * Runs the coordinate-format commands against the shared ConfigForm. Each conversion first asks
 * PrepareLatLonFormatCommand for a sample pair and stops if the start is not ok. It creates its
 * dialog on first use, parented to the window, and reuses it after that, and it stops if the
 * dialog returns no options. The action then gets a copy of the form's display formats, and the
 * copy is written back, so format changes the action makes reach the form and its preview.
 */
#include "app/coordinate_commands.h"

#include "app/config_form.h"
#include "app/decimal_point_dialog.h"
#include "app/sexagesimal_type_dialog.h"
#include "coords/latlon_format_command.h"

namespace velmora::app {

CoordinateCommands::CoordinateCommands(grid::CommandEnvironment env, ConfigForm& config, QWidget* window)
    : QObject(window), env_(env), config_(config), window_(window) {}

void CoordinateCommands::showSettings(const QString& latSample, const QString& lonSample) {
  // offerSample drops an invalid pair without a message, so the window then opens with its
  // previous sample; exec blocks until the window is closed.
  config_.offerSample(latSample, lonSample);
  config_.exec();
}

void CoordinateCommands::convertToDecimal() {
  const LatLonFormatStart start = PrepareLatLonFormatCommand(env_.document, env_.context);
  if (!start.ok) return;
  if (!decimal_dialog_) decimal_dialog_ = new DecimalPointDialog(window_);
  const auto options =
      AskDecimalPointOptions(*decimal_dialog_, config_, QString::fromStdString(start.sampleLatitude),
                             QString::fromStdString(start.sampleLongitude));
  if (!options) return;
  DisplayFormatSettings settings = config_.displayFormat();
  ActionLatLonFormatConv10(env_, *options, settings);
  config_.setDisplayFormat(settings);
}

void CoordinateCommands::convertToSexagesimal() {
  const LatLonFormatStart start = PrepareLatLonFormatCommand(env_.document, env_.context);
  if (!start.ok) return;
  if (!sexagesimal_dialog_) sexagesimal_dialog_ = new SexagesimalTypeDialog(window_);
  const auto options =
      AskSexagesimalTypeOptions(*sexagesimal_dialog_, config_, QString::fromStdString(start.sampleLatitude),
                                QString::fromStdString(start.sampleLongitude));
  if (!options) return;
  DisplayFormatSettings settings = config_.displayFormat();
  ActionLatLonFormatConv60(env_, *options, settings);
  config_.setDisplayFormat(settings);
}

}  // namespace velmora::app
