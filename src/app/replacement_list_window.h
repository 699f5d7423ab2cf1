#pragma once
// TAddReplacementForm "地名の読替え": the replacement list of the working
// database (`AddReplacement`), edited in place: a row is added, changed or
// deleted in the database as soon as the edit is done. Modal; created on
// first use and kept.

#include <QDialog>

class QTableWidget;

namespace velmora::store {
class VelmoraDb;
}

namespace velmora::app {

class ReplacementListWindow : public QDialog {
  Q_OBJECT

 public:
  ReplacementListWindow(store::VelmoraDb& db, QWidget* parent = nullptr);

  /// Reads the table afresh (done each time the window is shown).
  void reload();
  /// Adds an empty row and starts editing its first cell.
  void addRow();
  /// Deletes the current row.
  void deleteCurrentRow();

  QTableWidget* table() const { return table_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void cellEdited(int row, int column);

  store::VelmoraDb& db_;
  QTableWidget* table_;
  bool loading_ = false;
};

}  // namespace velmora::app
