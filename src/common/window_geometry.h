#pragma once
// Keeping the main window on the screen, at start and before its geometry is
// written at exit. Pure functions over the window's bounds and the size of the
// screen, both in pixels with the origin at the screen's top-left corner.

namespace velmora {

struct WindowBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

/// The rule applied when the window is created from the saved bounds: a
/// bottom edge below the screen height minus 50 shrinks the height to the
/// screen height minus 50 (the top stays); a right edge beyond the screen
/// width minus 10 shrinks the width to the screen width minus 10; a negative
/// top or left becomes 5.
WindowBounds KeepOnScreenAtStart(WindowBounds bounds, ScreenSize screen);

/// The rule applied before the bounds are written at exit: a bottom edge
/// below the screen height minus 10 moves the top to 5; a right edge beyond
/// the screen width minus 10 moves the left to 5. The size stays.
WindowBounds KeepOnScreenAtExit(WindowBounds bounds, ScreenSize screen);

}  // namespace velmora
