/*
 * Runs the two maintenance commands on the VelmoraDb it is given and turns their outcomes into
 * message boxes on the window. The database does the work; this class only adds the wait cursor,
 * the confirmation question and the failure reports.
 */
#include "app/database_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/message_box.h"
#include "store/velmora_db.h"

namespace velmora::app {
namespace {

// Passes the length explicitly, so a view that is not null-terminated still converts correctly.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

DatabaseCommands::DatabaseCommands(store::VelmoraDb& db, QWidget* window)
    : QObject(window), db_(db), window_(window) {}

void DatabaseCommands::compact() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = db_.compact();
  // The cursor is restored before any warning, so the message box does not appear under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (!ok)
    ShowMessage(window_, grid::MessageKind::Warning, FromUtf8(store::kCompactFailedMessage),
                grid::MessageButtons::Ok);
}

void DatabaseCommands::resetMasterHistory() {
  // The database supplies the question; the callback returns true only when the user answers OK.
  const store::MasterResetResult reset = db_.masterReset([this](std::string_view question) {
    return ShowMessage(window_, grid::MessageKind::Confirmation, FromUtf8(question),
                       grid::MessageButtons::OkAbort) == grid::MessageAnswer::Ok;
  });
  // Only a non-empty error string is reported, with the reason on a second line.
  if (!reset.error.empty())
    ShowMessage(window_, grid::MessageKind::Error,
                FromUtf8(kMasterResetFailedMessage) + "\n" + FromUtf8(reset.error), grid::MessageButtons::Ok);
}

}  // namespace velmora::app
