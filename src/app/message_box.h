#pragma once
// Message boxes with the program's fixed Japanese texts and Japanese button
// captions.

#include <QString>

#include "grid/command_context.h"

class QWidget;

namespace velmora::app {

grid::MessageAnswer ShowMessage(QWidget* parent, grid::MessageKind kind, const QString& text,
                                grid::MessageButtons buttons);

}  // namespace velmora::app
