#pragma once
// The database maintenance commands of the main window: "DB最適化" and
// "マスターSqliteDBの検索履歴削除".

#include <QObject>
#include <string_view>

namespace velmora::store {
class VelmoraDb;
}

class QWidget;

namespace velmora::app {

inline constexpr std::string_view kMasterResetFailedMessage = "マスターの検索履歴を削除できませんでした";

class DatabaseCommands : public QObject {
  Q_OBJECT

 public:
  DatabaseCommands(store::VelmoraDb& db, QWidget* window);

  /// VACUUM of the working copy; "最適化に失敗しました．" on failure.
  void compact();
  /// Clears the history of the database file after the confirmation that
  /// names the row count (OK / 中止); a file that cannot be counted or
  /// cleared is told with kMasterResetFailedMessage and the reason.
  void resetMasterHistory();

 private:
  store::VelmoraDb& db_;
  QWidget* window_;
};

}  // namespace velmora::app
