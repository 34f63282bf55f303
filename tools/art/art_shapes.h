// The shapes of our art sources, as coverage tests in their own coordinates.
#pragma once
#include <array>
#include <vector>

#include "tools/art/art_canvas.h"

namespace Art {

// A rectangle with rounded corners of radius r (0: square corners).
[[nodiscard]] bool InRoundRect(float u, float v, float x, float y, float w, float h, float r);
// Even-odd inside test of a closed polygon.
[[nodiscard]] bool InPolygon(float u, float v, const std::vector<std::array<float, 2>>& points);
// Within half the width of a segment (round ends).
[[nodiscard]] bool NearSegment(float u, float v, float x0, float y0, float x1, float y1, float width);

// Flat-coloured fills of the common shapes through a placement.
void FillRoundRect(Canvas& canvas, const Placement& place, float x, float y, float w, float h, float r, Colour c);
void FillFrame(Canvas& canvas, const Placement& place, float x, float y, float w, float h, float thickness, float r,
               Colour c);
void FillCircle(Canvas& canvas, const Placement& place, float cx, float cy, float radius, Colour c);
void FillRing(Canvas& canvas, const Placement& place, float cx, float cy, float radius, float thickness, Colour c);
void FillPolygon(Canvas& canvas, const Placement& place, const std::vector<std::array<float, 2>>& points, Colour c);
void FillLine(Canvas& canvas, const Placement& place, float x0, float y0, float x1, float y1, float width, Colour c);

}  // namespace Art
