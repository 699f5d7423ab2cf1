#pragma once
// TLatLonDuplicateCheckForm "緯度・経度重複一覧": the rows of the table whose
// latitude and longitude texts are shared with another row, grouped and
// shaded by pair, with their composed address. Modeless; rebuilt each time
// it is shown and by "重複リストの再作成"; closing only hides it. Clicking an
// entry selects its row in the main grid and hands its point, when it is a
// valid coordinate pair, to the map editor hook.

#include <QMainWindow>
#include <functional>
#include <vector>

#include "commands/duplicate_list.h"
#include "common/display_format_settings.h"
#include "grid/command_context.h"

class QLabel;
class QProgressBar;
class QTableWidget;

namespace velmora::app {

/// Shading of the group markers: 'A' the tool-tip background, 'B' RGB(255, 240, 245).
QColor DuplicateGroupColour(char group);

class DuplicateListWindow : public QMainWindow {
  Q_OBJECT

 public:
  struct Hooks {
    /// The document, designations and replacements the list is built from.
    std::function<const grid::TableDocument&()> document;
    /// A list that cannot be read is told through `context` and no list is built.
    std::function<store::StoreResult<std::vector<commands::Replacement>>()> replacements;
    std::function<DisplayFormatSettings()> settings;
    grid::CommandContext* context = nullptr;  ///< the designation warning
    /// Selects grid row `row` (first data column) in the main window.
    std::function<void(int row)> selectRow;
    /// The map editor, when open: centre on the point and put the marker
    /// there (filled by the map editor; empty while there is none).
    std::function<void(const commands::MapPoint& point, int row)> showOnMap;
  };

  explicit DuplicateListWindow(Hooks hooks, QWidget* parent = nullptr);

  /// `ActionShowList`: empties the list and builds it again.
  void showList();
  void setMapHook(std::function<void(const commands::MapPoint&, int)> hook) {
    hooks_.showOnMap = std::move(hook);
  }

  QTableWidget* list() const { return table_; }
  const std::vector<commands::DuplicateEntry>& entries() const { return entries_; }
  QLabel* countPanel() const { return count_panel_; }
  /// Clicking entry `index` (also for tests).
  void entryClicked(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Hooks hooks_;
  QTableWidget* table_;
  QLabel* message_panel_;
  QLabel* count_panel_;
  QProgressBar* progress_;
  std::vector<commands::DuplicateEntry> entries_;
};

}  // namespace velmora::app
