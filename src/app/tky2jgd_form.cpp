/*
 * Builds the TKY2JGD tool window, with a toolbar holding a close action, a row of five buttons and
 * an unwrapped fixed-pitch text area. Buttons 1, 3 and 5 call back through hooks_ to rebuild the
 * text, open the web page and merge a result. Buttons 2 and 4 save the text or load a result file
 * within the form itself. showResultFile records result_file_ only after a successful read, and
 * the merge button uses that name, so a result file must be shown before any merge.
 */
#include "app/tky2jgd_form.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/message_box.h"
#include "tools/tky2jgd_files.h"

namespace velmora::app {

Tky2jgdForm::Tky2jgdForm(Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), hooks_(std::move(hooks)) {
  setObjectName("TTKY2JGDForm");
  setWindowTitle("地理院測地系変換TKY2JGD");
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  // Without wrapping, each line of the file stays one line on screen, and the fixed font keeps its
  // columns aligned.
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const char* captions[5] = {"入力ファイル確認", "入力ファイルを名前を付けて保存", "Web TKY2JGDを表示",
                             "コンバート結果ファイルの確認", "コンバート結果ファイルのを取り込み"};
  auto* row = new QHBoxLayout;
  for (int k = 0; k < 5; ++k) {
    buttons_[k] = new QPushButton(captions[k], this);
    // Object names run Button1 to Button5, matching button(k)'s 1-based numbering.
    buttons_[k]->setObjectName(QString("Button%1").arg(k + 1));
    row->addWidget(buttons_[k]);
  }
  connect(buttons_[0], &QPushButton::clicked, this, [this] {
    // A hook that is not set makes the button do nothing.
    if (hooks_.rebuild) hooks_.rebuild();
  });
  connect(buttons_[1], &QPushButton::clicked, this, &Tky2jgdForm::saveWithDialog);
  connect(buttons_[2], &QPushButton::clicked, this, [this] {
    if (hooks_.openWeb) hooks_.openWeb();
  });
  connect(buttons_[3], &QPushButton::clicked, this, &Tky2jgdForm::openResultWithDialog);
  connect(buttons_[4], &QPushButton::clicked, this, [this] {
    // No file chosen yet: the merge ends without a message.
    if (!result_file_.isEmpty() && hooks_.merge) hooks_.merge(result_file_);
  });
  auto* tools = new QToolBar(this);
  QAction* close = tools->addAction("閉じる");
  close->setObjectName("Action6");
  // Closing hides the form, which stays for the next showing.
  connect(close, &QAction::triggered, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tools);
  layout->addLayout(row);
  layout->addWidget(memo_, 1);
  resize(760, 520);
}

void Tky2jgdForm::setText(const QString& text) { memo_->setPlainText(text); }

QString Tky2jgdForm::text() const { return memo_->toPlainText(); }

bool Tky2jgdForm::saveTo(const QString& file) {
  QString text = memo_->toPlainText();
  // Line ends are first turned into line feeds and then into CRLF, so mixed input comes out
  // uniform. For example, "a\r\nb\nc" becomes "a\r\nb\r\nc".
  text.replace("\r\n", "\n").replace('\n', "\r\n");
  // A final CRLF is added unless the text is empty: "a" becomes "a\r\n", and "" stays empty.
  if (!text.isEmpty() && !text.endsWith("\r\n")) text += "\r\n";
  try {
    tools::WriteTky2jgdInputFile(text.toStdString(), file.toStdString());
    return true;
  } catch (const std::exception& e) {
    ShowMessage(this, grid::MessageKind::Error, QString::fromUtf8(e.what()), grid::MessageButtons::Ok);
    return false;
  }
}

bool Tky2jgdForm::showResultFile(const QString& file) {
  try {
    memo_->setPlainText(QString::fromStdString(tools::ReadTky2jgdResultFile(file.toStdString())));
  } catch (const std::exception&) {
    // On a read failure, both the shown text and the remembered result file stay as they were.
    return false;
  }
  result_file_ = file;
  return true;
}

void Tky2jgdForm::saveWithDialog() {
  QFileDialog dialog(this, QString(), QString(), "TKY2JDG入力用ファイル (*.in)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("in");
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    saveTo(dialog.selectedFiles().front());
}

void Tky2jgdForm::openResultWithDialog() {
  QFileDialog dialog(this, QString(), QString(),
                     "TKY2JDG出力ファイル (*.Out *.out);;TKY2JDG入力用ファイル (*.in)");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The default suffix applies only when the typed name has no suffix.
  dialog.setDefaultSuffix("in");
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    showResultFile(dialog.selectedFiles().front());
}

}  // namespace velmora::app
