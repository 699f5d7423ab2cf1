/*
 * Works out the first position of a tool window on its owner's screen. Both placers first shrink
 * the window through ShrinkToOwnersScreen, then keep it within that screen's available area,
 * counting kTitleBarAllowance above it. PlaceToolWindow centres it on the owner, while
 * PlaceBesideOwner hands the choice to BesidePosition unless the window was already moved.
 */
#include "app/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace velmora::app {

namespace {

// The available area of the owner's screen, with `window` shrunk to fit in
// it below a title bar; nullopt without a screen.
std::optional<QRect> ShrinkToOwnersScreen(QWidget& window, const QWidget& owner) {
  const QScreen* screen = owner.screen();
  if (screen == nullptr) return std::nullopt;
  const QRect area = screen->availableGeometry();
  // The width is capped at the area's width and the height at the area's height less the title bar
  // allowance, e.g. an area 1080 high allows at most 1040.
  window.resize(std::min(window.width(), area.width()),
                std::min(window.height(), area.height() - kTitleBarAllowance));
  return area;
}

}  // namespace

void PlaceToolWindow(QWidget& window, const QWidget& owner) {
  if (window.testAttribute(Qt::WA_Moved)) return;
  const std::optional<QRect> placed = ShrinkToOwnersScreen(window, owner);
  if (!placed) return;
  const QRect& area = *placed;
  const int width = window.width();
  const int height = window.height();
  const QPoint centre = owner.frameGeometry().center();
  // Worked case: area 1920×1080 at 0,0, window 800×600, owner centre 960,540, giving left 560
  // within 0..1120 and top 240 within 0..440.
  const int left = std::clamp(centre.x() - width / 2, area.left(), area.right() + 1 - width);
  const int top =
      std::clamp(centre.y() - height / 2, area.top(), area.bottom() + 1 - height - kTitleBarAllowance);
  window.move(left, top);
}

QPoint BesidePosition(const QRect& owner, const QSize& size, const QRect& area) {
  const int areaRight = area.left() + area.width();
  int left = 0;
  // With area 0..1919 and width 800, an owner spanning 100..999 gives left 1000; one spanning
  // 100..1299 fits on neither side and, with 620 free on the right against 100 on the left, gets
  // left 1120.
  if (owner.right() + 1 + size.width() <= areaRight)
    left = owner.right() + 1;
  else if (owner.left() - size.width() >= area.left())
    left = owner.left() - size.width();
  else if (areaRight - (owner.right() + 1) >= owner.left() - area.left())
    left = areaRight - size.width();
  else
    left = area.left();
  // std::max keeps the clamp range valid when the width exceeds the area, pinning the window to
  // the area's left edge.
  left = std::clamp(left, area.left(), std::max(area.left(), areaRight - size.width()));
  const int top =
      std::clamp(owner.top(), area.top(), std::max(area.top(), area.top() + area.height() - size.height()));
  return {left, top};
}

void PlaceBesideOwner(QWidget& window, const QWidget& owner) {
  const std::optional<QRect> placed = ShrinkToOwnersScreen(window, owner);
  if (!placed) return;
  const QRect& area = *placed;
  const QSize framed(window.width(), window.height() + kTitleBarAllowance);
  // A window with WA_Moved keeps its position, only clamped so that the frame and its title bar
  // stay on the screen.
  if (window.testAttribute(Qt::WA_Moved)) {
    const int left = std::clamp(window.x(), area.left(), area.right() + 1 - framed.width());
    const int top = std::clamp(window.y(), area.top(), area.bottom() + 1 - framed.height());
    window.move(left, top);
    return;
  }
  window.move(BesidePosition(owner.frameGeometry(), framed, area));
}

}  // namespace velmora::app
