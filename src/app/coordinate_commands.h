#pragma once
// The coordinate-format commands of the main window: "書式" (the settings
// window), "緯度経度変換(⇒10進)" and "緯度経度変換(⇒60進)". Keeps their dialogs
// for the whole run, so that their choices persist.

#include <QObject>
#include <QString>
#include <functional>

#include "grid/command_frame.h"

namespace velmora::app {

class ConfigForm;
class DecimalPointDialog;
class SexagesimalTypeDialog;

class CoordinateCommands : public QObject {
  Q_OBJECT

 public:
  CoordinateCommands(grid::CommandEnvironment env, ConfigForm& config, QWidget* window);

  /// "書式": offers the main window's samples, then shows the settings window.
  void showSettings(const QString& latSample, const QString& lonSample);
  /// The two format commands; the grid, its history and the settings change
  /// only when the user confirms the dialog.
  void convertToDecimal();
  void convertToSexagesimal();

 private:
  grid::CommandEnvironment env_;
  ConfigForm& config_;
  QWidget* window_;
  DecimalPointDialog* decimal_dialog_ = nullptr;
  SexagesimalTypeDialog* sexagesimal_dialog_ = nullptr;
};

}  // namespace velmora::app
