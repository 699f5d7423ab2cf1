#pragma once
// Message boxes with the program's fixed Japanese texts and Japanese button
// captions.

#include <QString>
#include <QStringList>

#include "grid/command_context.h"

class QWidget;

namespace velmora::app {

grid::MessageAnswer ShowMessage(QWidget* parent, grid::MessageKind kind, const QString& text,
                                grid::MessageButtons buttons);

/// A box whose only button is "閉じる" (Close), for a failure that ends the
/// program.
void ShowCloseMessage(QWidget* parent, grid::MessageKind kind, const QString& text);

/// A box with buttons of the given captions (the first the default): the
/// index of the button pressed, -1 when the box was closed without one.
int ShowChoice(QWidget* parent, grid::MessageKind kind, const QString& text, const QStringList& captions);

}  // namespace velmora::app
