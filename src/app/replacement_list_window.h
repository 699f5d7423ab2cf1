#pragma once
// TAddReplacementForm "地名の読替え": the replacement list of the working
// database (`AddReplacement`), edited in place: a row is added, changed or
// deleted in the database as soon as the edit is done. Modal; created on
// first use and kept. A list that cannot be read, or an edit the database
// refuses, is told in a message box with the database's reason.

#include <QDialog>
#include <string>
#include <string_view>

class QTableWidget;

namespace velmora::store {
class HistoryStore;
}

namespace velmora::app {

/// The messages of the window (the database's reason on the next line).
inline constexpr std::string_view kReplacementListUnreadable = "地名の読替えリストを読めません";
inline constexpr std::string_view kReplacementNotSaved = "地名の読替えを保存できません";
inline constexpr std::string_view kReplacementNotDeleted = "地名の読替えを削除できません";

class ReplacementListWindow : public QDialog {
  Q_OBJECT

 public:
  ReplacementListWindow(store::HistoryStore& db, QWidget* parent = nullptr);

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
  void tell(std::string_view what, const std::string& reason);

  store::HistoryStore& db_;
  QTableWidget* table_;
  bool loading_ = false;
};

}  // namespace velmora::app
