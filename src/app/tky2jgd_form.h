#pragma once
// TTKY2JGDForm "地理院測地系変換TKY2JGD": shows the TKY2JGD input text built
// from the grid, saves it as an ".in" file, opens the GSI web version, shows
// a result file and merges it into the grid. Created once, shown without
// blocking the main window. The files and the merge are the core's.

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace velmora::app {

class Tky2jgdForm : public QWidget {
  Q_OBJECT

 public:
  /// What the buttons call back into: rebuilding the text, opening the web
  /// page, merging a result file.
  struct Hooks {
    std::function<void()> rebuild;
    std::function<void()> openWeb;
    std::function<void(const QString& file)> merge;
  };
  Tky2jgdForm(Hooks hooks, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const;
  /// "入力ファイルを名前を付けて保存" without the dialog.
  bool saveTo(const QString& file);
  /// "コンバート結果ファイルの確認" without the dialog: shows the file and
  /// keeps its name for the merge.
  bool showResultFile(const QString& file);
  const QString& resultFile() const { return result_file_; }

  QPushButton* button(int k) const { return buttons_[k - 1]; }

 private:
  void saveWithDialog();
  void openResultWithDialog();

  Hooks hooks_;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* buttons_[5] = {};
  QString result_file_;
};

}  // namespace velmora::app
