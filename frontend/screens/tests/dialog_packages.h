// The objects of test dialog packages, with the sizes the layout tests reckon with: text lines 20 high
// (the fixed-pitch measure at scale 1), button bodies 40 high, the OK body 30, arrows 20 square, frame
// edges 8 thick and corners 16 square; the small dialog's sides 10, player flashes 30 high, title bars
// 377 x 95, the card background 300 x 250 and card pictures 80 x 100 at x -90.
#pragma once
#include <vector>

#include "frontend/screens/tests/screen_fixture.h"

namespace ScreenTest {

inline constexpr float kButtonHeight = 40.0f;
inline constexpr float kOkHeight = 30.0f;
inline constexpr float kArrowSize = 20.0f;
inline constexpr float kEdge = 8.0f;
inline constexpr float kCorner = 16.0f;
inline constexpr float kSmallSide = 10.0f;
inline constexpr float kFlashHeight = 30.0f;

[[nodiscard]] std::vector<Object> ScalableDialogObjects();
[[nodiscard]] std::vector<Object> SmallDialogObjects();

}  // namespace ScreenTest
