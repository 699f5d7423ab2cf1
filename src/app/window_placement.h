#pragma once
// Where a tool window first appears: over the main window (search, duplicate
// list, TKY2JGD) or beside it (the map editor, whose map should not hide the
// grid), and wholly on the main window's screen.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velmora::app {

/// Room kept above a window for the title bar the window manager adds.
inline constexpr int kTitleBarAllowance = 40;

/// Before a tool window's first show: centres it over `owner`, then moves it
/// (and shrinks it when it is larger than the screen) so that it and its
/// title bar lie within the available area of the owner's screen. A window
/// placed once (by this or by the user) keeps its place.
void PlaceToolWindow(QWidget& window, const QWidget& owner);

/// Where a window of `size` (its title bar included) goes beside an owner
/// whose frame is `owner`, within `area`: right of the owner when it fits
/// there, else left of it, else against the side of the area with more room
/// (overlapping the owner as little as the area allows); its top level with
/// the owner's top, moved up when it would reach below the area. `size` is
/// expected to fit in `area`.
QPoint BesidePosition(const QRect& owner, const QSize& size, const QRect& area);

/// Before a window's first show: shrinks it to the available area of the
/// owner's screen and moves it beside the owner (BesidePosition). A window
/// placed before (by the user, or from stored bounds) keeps its place, only
/// moved back so that it and its title bar lie on that screen.
void PlaceBesideOwner(QWidget& window, const QWidget& owner);

}  // namespace velmora::app
