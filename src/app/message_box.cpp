/*
 * Shows the program's modal message boxes, with Japanese button captions taken from fixed button
 * sets. ShowMessage turns a MessageButtons value into an ordered list of (role, caption, answer)
 * choices. Ask passes the roles and captions to AskIndex, which builds and runs the QMessageBox
 * and reports the pressed button's index, and Ask then maps that index back to the choice's
 * answer. ShowChoice skips the answer mapping and returns the raw index.
 */
#include "app/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace velmora::app {

namespace {

using grid::MessageAnswer;
using grid::MessageButtons;

// One button of a fixed set: its Qt role, its UTF-8 caption, and the answer returned when it is
// pressed.
struct Choice {
  QMessageBox::ButtonRole role;
  const char* caption;
  MessageAnswer answer;
};

// Shows a modal box with buttons of the given captions and roles, the first
// one the default; the index of the button pressed, -1 when the box was
// closed without one.
int AskIndex(QWidget* parent, grid::MessageKind kind, const QString& text,
             const std::vector<std::pair<QMessageBox::ButtonRole, QString>>& buttons) {
  // The box is local and exec() blocks, so the box and its buttons are destroyed when the function
  // returns.
  QMessageBox box(parent);
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setText(text);
  // Every MessageKind maps to one of Qt's standard icons; the title is always the application's
  // display name.
  switch (kind) {
    case grid::MessageKind::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case grid::MessageKind::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case grid::MessageKind::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case grid::MessageKind::Confirmation:
      box.setIcon(QMessageBox::Question);
      break;
  }
  std::vector<QPushButton*> pushed;
  // Buttons are added in list order, and `pushed` keeps the same order, so a button's index here
  // equals its index in `buttons`.
  for (const auto& [role, caption] : buttons) pushed.push_back(box.addButton(caption, role));
  // Expects at least one button: the first in the list becomes the default, the one Enter presses.
  box.setDefaultButton(pushed.front());
  box.exec();
  // The pressed button is found by comparing pointers against the pushed list. For example, with
  // "OK" and "キャンセル", a press of "キャンセル" returns 1.
  for (std::size_t i = 0; i < pushed.size(); ++i)
    if (box.clickedButton() == pushed[i]) return static_cast<int>(i);
  return -1;
}

// The same with the program's answers; Escape answers with the last
// (cancelling) button.
MessageAnswer Ask(QWidget* parent, grid::MessageKind kind, const QString& text,
                  const std::vector<Choice>& choices) {
  std::vector<std::pair<QMessageBox::ButtonRole, QString>> buttons;
  for (const auto& c : choices) buttons.emplace_back(c.role, QString::fromUtf8(c.caption));
  const int pressed = AskIndex(parent, kind, text, buttons);
  // An index of -1 maps to the last choice's answer. For example, a YesNo box closed without a
  // press returns No, and a single-button box returns that button's answer either way.
  return pressed >= 0 ? choices[static_cast<std::size_t>(pressed)].answer : choices.back().answer;
}

}  // namespace

grid::MessageAnswer ShowMessage(QWidget* parent, grid::MessageKind kind, const QString& text,
                                grid::MessageButtons buttons) {
  // In each set the list order is the button order: the first entry is the default, and the last
  // is the answer when no button is pressed.
  std::vector<Choice> choices;
  switch (buttons) {
    case MessageButtons::Ok:
      choices = {{QMessageBox::AcceptRole, "OK", MessageAnswer::Ok}};
      break;
    case MessageButtons::Cancel:
      // The single-button sets give Cancel and Abort the reject role; OK gets the accept role.
      choices = {{QMessageBox::RejectRole, "キャンセル", MessageAnswer::Cancel}};
      break;
    case MessageButtons::Abort:
      choices = {{QMessageBox::RejectRole, "中止", MessageAnswer::Abort}};
      break;
    case MessageButtons::YesCancel:
      choices = {{QMessageBox::YesRole, "はい", MessageAnswer::Yes},
                 {QMessageBox::RejectRole, "キャンセル", MessageAnswer::Cancel}};
      break;
    case MessageButtons::YesNo:
      choices = {{QMessageBox::YesRole, "はい", MessageAnswer::Yes},
                 {QMessageBox::NoRole, "いいえ", MessageAnswer::No}};
      break;
    case MessageButtons::OkAbort:
      choices = {{QMessageBox::AcceptRole, "OK", MessageAnswer::Ok},
                 {QMessageBox::RejectRole, "中止", MessageAnswer::Abort}};
      break;
    case MessageButtons::AbortIgnore:
      choices = {{QMessageBox::RejectRole, "中止", MessageAnswer::Abort},
                 {QMessageBox::AcceptRole, "無視", MessageAnswer::Ignore}};
      break;
    case MessageButtons::YesAbort:
      choices = {{QMessageBox::YesRole, "はい", MessageAnswer::Yes},
                 {QMessageBox::RejectRole, "中止", MessageAnswer::Abort}};
      break;
    case MessageButtons::OkCancel:
      choices = {{QMessageBox::AcceptRole, "OK", MessageAnswer::Ok},
                 {QMessageBox::RejectRole, "キャンセル", MessageAnswer::Cancel}};
      break;
  }
  return Ask(parent, kind, text, choices);
}

// Any index collapses to Cancel, and the return value is discarded.
void ShowCloseMessage(QWidget* parent, grid::MessageKind kind, const QString& text) {
  // The answer carries nothing: closing the box is all the user can do.
  Ask(parent, kind, text, {{QMessageBox::RejectRole, "閉じる", MessageAnswer::Cancel}});
}

int ShowChoice(QWidget* parent, grid::MessageKind kind, const QString& text, const QStringList& captions) {
  std::vector<std::pair<QMessageBox::ButtonRole, QString>> buttons;
  // Every caption gets the neutral action role, and the index is returned unchanged, so -1 still
  // means the box was closed without a press.
  for (const QString& caption : captions) buttons.emplace_back(QMessageBox::ActionRole, caption);
  return AskIndex(parent, kind, text, buttons);
}

}  // namespace velmora::app
