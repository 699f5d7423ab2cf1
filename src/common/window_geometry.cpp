/*
 * Applies fixed pixel margins from the screen edges to the main window's bounds, once when it
 * opens and once before the bounds are saved.
 */
#include "common/window_geometry.h"

namespace velmora {

WindowBounds KeepOnScreenAtStart(WindowBounds bounds, ScreenSize screen) {
  // The size checks use the original top and left: top -20 and height 800 on a 768-high screen
  // give 780 > 718, so the height becomes 718 and then the top becomes 5.
  if (bounds.top + bounds.height > screen.height - 50) bounds.height = screen.height - 50;
  if (bounds.left + bounds.width > screen.width - 10) bounds.width = screen.width - 10;
  if (bounds.top < 0) bounds.top = 5;
  if (bounds.left < 0) bounds.left = 5;
  return bounds;
}

WindowBounds KeepOnScreenAtExit(WindowBounds bounds, ScreenSize screen) {
  if (bounds.top + bounds.height > screen.height - 10) bounds.top = 5;
  if (bounds.left + bounds.width > screen.width - 10) bounds.left = 5;
  return bounds;
}

}  // namespace velmora
