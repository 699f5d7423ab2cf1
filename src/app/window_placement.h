#pragma once
// Where a tool window (search, duplicate list, TKY2JGD) first appears: over
// the main window and wholly on its screen.

class QWidget;

namespace velmora::app {

/// Room kept above a window for the title bar the window manager adds.
inline constexpr int kTitleBarAllowance = 40;

/// Before a tool window's first show: centres it over `owner`, then moves it
/// (and shrinks it when it is larger than the screen) so that it and its
/// title bar lie within the available area of the owner's screen. A window
/// placed once (by this or by the user) keeps its place.
void PlaceToolWindow(QWidget& window, const QWidget& owner);

}  // namespace velmora::app
