#pragma once
// The "OK" / "キャンセル" row of the program's dialogs.

class QDialog;
class QDialogButtonBox;

namespace velmora::app {

/// Buttons "OK" (accepts) and "キャンセル" (rejects) for `dialog`.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

}  // namespace velmora::app
