/*
 * Table tests for the two corrections applied to saved window bounds on a 1920×1080 screen:
 * KeepOnScreenAtStart and KeepOnScreenAtExit. Rows placed exactly at a limit fix which comparisons
 * are inclusive.
 */
#include <gtest/gtest.h>

#include "common/window_geometry.h"

namespace velmora {
namespace {

// Defined here so EXPECT_TRUE can compare bounds; the members follow the brace order left, top,
// width, height.
bool operator==(const WindowBounds& a, const WindowBounds& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST(WindowGeometry, KeepOnScreenAtStart) {
  const ScreenSize screen{1920, 1080};
  struct Row {
    const char* name;
    WindowBounds in;
    WindowBounds out;
  } rows[] = {
      {"fits", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"bottom exactly at the limit", {0, 30, 800, 1000}, {0, 30, 800, 1000}},
      {"bottom below height-50: height shrinks, top stays", {0, 300, 800, 900}, {0, 300, 800, 1030}},
      {"right edge exactly at the limit", {10, 0, 1900, 600}, {10, 0, 1900, 600}},
      {"right edge beyond width-10: width shrinks", {500, 0, 1800, 600}, {500, 0, 1910, 600}},
      {"negative top and left become 5", {-40, -3, 800, 600}, {5, 5, 800, 600}},
  };
  // At start, the bottom limit is 1080−50 = 1030 and the right limit is 1920−10 = 1910. Past a
  // limit, height or width is set to that limit: 300+900 = 1200 gives height 1030, and 500+1800 =
  // 2300 gives width 1910. Negative left and top become 5.
  for (const auto& r : rows) EXPECT_TRUE(KeepOnScreenAtStart(r.in, screen) == r.out) << r.name;
}

TEST(WindowGeometry, KeepOnScreenAtExit) {
  const ScreenSize screen{1920, 1080};
  struct Row {
    const char* name;
    WindowBounds in;
    WindowBounds out;
  } rows[] = {
      {"fits", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"bottom exactly at height-10", {0, 470, 800, 600}, {0, 470, 800, 600}},
      {"bottom lower: top 5", {0, 471, 800, 600}, {0, 5, 800, 600}},
      {"right edge beyond width-10: left 5", {1200, 0, 800, 600}, {5, 0, 800, 600}},
  };
  // At exit, the bottom limit is 1080−10 = 1070: 470+600 = 1070 is kept, 471+600 moves top to 5. A
  // right edge of 1200+800 = 2000, past 1910, moves left to 5.
  for (const auto& r : rows) EXPECT_TRUE(KeepOnScreenAtExit(r.in, screen) == r.out) << r.name;
}

}  // namespace
}  // namespace velmora
