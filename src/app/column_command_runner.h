#pragma once
// Runs the column commands of the registry in the desktop program: the
// command's checks, the dialog its entry names (kept for the whole run, so
// that its choices persist), the command itself, and the dialog's choices
// into the settings window's live display settings.

#include <QObject>
#include <functional>
#include <optional>

#include "commands/run_command.h"
#include "store/velmora_db.h"

class QWidget;

namespace velmora::app {

class ColumnPairDialog;
class MeshCodeDialog;
class MeshLayoutDialog;
class PlaneSystemDialog;
class PolygonColumnsDialog;
class UtmStyleDialog;
class ConfigForm;
class DecimalPointDialog;
class SelectOneColumnDialog;
class SelectXyzDigitsDialog;
class SexagesimalTypeDialog;
class XyzColumnsDialog;

class ColumnCommandRunner : public QObject {
  Q_OBJECT

 public:
  ColumnCommandRunner(grid::CommandEnvironment frame, ConfigForm& config, QWidget* window);

  /// Runs `entry`: nothing changes when an input is missing (after the
  /// warning) or the user cancels its dialog.
  commands::CommandOutcome run(const commands::CommandEntry& entry);

  /// What commands reach beyond the grid (set once the database has started).
  void setServices(commands::CommandServices services) { services_ = services; }

  /// The service choices of the upper panel ("逆ジオコーデングサービスの選択",
  /// "ジオコーデングサービスの選択"), read when those commands start.
  void setServiceChoices(std::function<int()> reverse, std::function<int()> forward) {
    reverse_service_ = std::move(reverse);
    forward_service_ = std::move(forward);
  }

  /// The plane rectangular systems of the database (`Zahyoukei`), and the
  /// system chosen last (INI "平面直角座標系", "選択系"): read when the system
  /// dialog shows, written when it closes.
  void setPlaneSystemSources(std::function<std::vector<store::VelmoraDb::PlaneSystemRow>()> rows,
                             std::function<int()> loadChosen, std::function<void(int)> saveChosen) {
    plane_rows_ = std::move(rows);
    load_plane_system_ = std::move(loadChosen);
    save_plane_system_ = std::move(saveChosen);
  }

 private:
  /// The options the user chose in the command's dialog, starting from the
  /// settings; nullopt on Cancel. Commands without options run with their
  /// defaults.
  std::optional<commands::CommandOptions> askOptions(const commands::CommandEntry& entry,
                                                     const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askDecimalPoint(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askSexagesimalType(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askReverseService(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askForwardService(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askDistancePairs(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askXyzDigits(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askXyzColumns(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askPlaneSystem(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askPlaneXYColumns(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askMeshCode(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askMeshLayout(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askUtmStyle(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askPolygonColumns(const commands::CommandStart& start);
  std::optional<commands::CommandOptions> askDifferencePairs(const commands::CommandStart& start);

  /// The one-column dialog for the entry's column subject; the chosen
  /// column as the entry's column option, or nullopt.
  std::optional<commands::CommandOptions> askSourceColumn(const commands::CommandEntry& entry);
  /// Shows a system dialog with the stored system and the grid's columns.
  bool execPlaneSystemDialog(PlaneSystemDialog& dialog);

  grid::CommandEnvironment frame_;
  commands::CommandServices services_;
  ConfigForm& config_;
  QWidget* window_;
  DecimalPointDialog* decimal_dialog_ = nullptr;
  SexagesimalTypeDialog* sexagesimal_dialog_ = nullptr;
  ColumnPairDialog* column_pair_dialog_ = nullptr;
  SelectOneColumnDialog* source_column_dialog_ = nullptr;
  PlaneSystemDialog* plane_system_dialog_ = nullptr;
  PlaneSystemDialog* plane_xy_dialog_ = nullptr;
  MeshCodeDialog* mesh_code_dialog_ = nullptr;
  MeshLayoutDialog* mesh_layout_dialog_ = nullptr;
  UtmStyleDialog* utm_style_dialog_ = nullptr;
  PolygonColumnsDialog* polygon_dialog_ = nullptr;
  std::function<std::vector<store::VelmoraDb::PlaneSystemRow>()> plane_rows_;
  std::function<int()> load_plane_system_;
  std::function<void(int)> save_plane_system_;
  std::function<int()> reverse_service_;
  std::function<int()> forward_service_;
  SelectXyzDigitsDialog* xyz_digits_dialog_ = nullptr;
  XyzColumnsDialog* xyz_columns_dialog_ = nullptr;
};

}  // namespace velmora::app
