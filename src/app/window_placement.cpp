#include "app/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace velmora::app {

void PlaceToolWindow(QWidget& window, const QWidget& owner) {
  if (window.testAttribute(Qt::WA_Moved)) return;
  const QScreen* screen = owner.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const int width = std::min(window.width(), area.width());
  const int height = std::min(window.height(), area.height() - kTitleBarAllowance);
  window.resize(width, height);
  const QPoint centre = owner.frameGeometry().center();
  const int left = std::clamp(centre.x() - width / 2, area.left(), area.right() + 1 - width);
  const int top =
      std::clamp(centre.y() - height / 2, area.top(), area.bottom() + 1 - height - kTitleBarAllowance);
  window.move(left, top);
}

}  // namespace velmora::app
