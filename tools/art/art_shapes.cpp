/*
 * Describes shapes as yes-or-no tests of a point and hands them to Canvas::Fill with an enclosing
 * box and a flat colour. The tests return no partial coverage; smooth edges come from Fill's
 * sampling. They work in the shape's own coordinates, so turns are left to the placement. The box
 * must enclose the shape, because pixels beyond it are not visited.
 */
#include "tools/art/art_shapes.h"

#include <algorithm>
#include <cmath>

namespace Art {

namespace {

std::function<Colour(float, float)> Flat(Colour c) {
    return [c](float, float) { return c; };
}

}  // namespace

// The right and bottom edges are excluded, so two rectangles that share an edge do not both claim
// its points.
bool InRoundRect(float u, float v, float x, float y, float w, float h, float r) {
    if (u < x || v < y || u >= x + w || v >= y + h) {
        return false;
    }
    // Half the shorter side is the limit, or the clamps below would get a low end above the high
    // one: a 10 x 4 rectangle with r 5 uses 2.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) {
        return true;
    }
    // Finds the nearest point of the inner rectangle that holds the corner centres. In a 10 x 10
    // square at 0 with r 3, point (1, 1) is measured from (3, 3): 4 + 4 = 8 is within 9, but (0.5,
    // 0.5) gives 12.5 and is outside.
    const float cx = std::clamp(u, x + r, x + w - r);
    const float cy = std::clamp(v, y + r, y + h - r);
    return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r;
}

// Counts the edges crossed by a ray towards larger u; j trails i and starts at the last point,
// which closes the outline. Level edges fail the first test, so the division never meets a zero.
bool InPolygon(float u, float v, const std::vector<std::array<float, 2>>& points) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto& a = points[i];
        const auto& b = points[j];
        if ((a[1] > v) != (b[1] > v) && u < (b[0] - a[0]) * (v - a[1]) / (b[1] - a[1]) + a[0]) {
            inside = !inside;
        }
    }
    return inside;
}

// Measures to the nearest point of the segment. Clamping t makes the round ends, and a segment of
// no length becomes a dot.
bool NearSegment(float u, float v, float x0, float y0, float x1, float y1, float width) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? std::clamp(((u - x0) * dx + (v - y0) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    const float px = x0 + t * dx - u;
    const float py = y0 + t * dy - v;
    return px * px + py * py <= width * width / 4;
}

void FillRoundRect(Canvas& canvas, const Placement& place, float x, float y, float w, float h, float r, Colour c) {
    canvas.Fill(
        place, x, y, x + w, y + h, [=](float u, float v) { return InRoundRect(u, v, x, y, w, h, r) ? 1.0f : 0.0f; },
        Flat(c));
}

// The hole's radius shrinks by the thickness so that the band keeps its width round the corners.
// When the thickness reaches half a side, no point passes the hole's test and the frame is solid.
void FillFrame(Canvas& canvas, const Placement& place, float x, float y, float w, float h, float thickness, float r,
               Colour c) {
    const float t = thickness;
    canvas.Fill(
        place, x, y, x + w, y + h,
        [=](float u, float v) {
            return InRoundRect(u, v, x, y, w, h, r) &&
                           !InRoundRect(u, v, x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0f, r - t))
                       ? 1.0f
                       : 0.0f;
        },
        Flat(c));
}

void FillCircle(Canvas& canvas, const Placement& place, float cx, float cy, float radius, Colour c) {
    canvas.Fill(
        place, cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float u, float v) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= radius * radius ? 1.0f : 0.0f; },
        Flat(c));
}

void FillRing(Canvas& canvas, const Placement& place, float cx, float cy, float radius, float thickness, Colour c) {
    const float inner = std::max(0.0f, radius - thickness);
    canvas.Fill(
        place, cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float u, float v) {
            const float d = (u - cx) * (u - cx) + (v - cy) * (v - cy);
            return d <= radius * radius && d >= inner * inner ? 1.0f : 0.0f;
        },
        Flat(c));
}

// Needs at least one point, since the box starts from the first.
void FillPolygon(Canvas& canvas, const Placement& place, const std::vector<std::array<float, 2>>& points, Colour c) {
    float u0 = points[0][0], v0 = points[0][1], u1 = u0, v1 = v0;
    for (const auto& p : points) {
        u0 = std::min(u0, p[0]);
        v0 = std::min(v0, p[1]);
        u1 = std::max(u1, p[0]);
        v1 = std::max(v1, p[1]);
    }
    canvas.Fill(
        place, u0, v0, u1, v1, [&points](float u, float v) { return InPolygon(u, v, points) ? 1.0f : 0.0f; }, Flat(c));
}

// Half the width is added on each side to hold the round ends; without it a level line's box would
// have no height.
void FillLine(Canvas& canvas, const Placement& place, float x0, float y0, float x1, float y1, float width, Colour c) {
    const float h = width / 2;
    canvas.Fill(
        place, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
        [=](float u, float v) { return NearSegment(u, v, x0, y0, x1, y1, width) ? 1.0f : 0.0f; }, Flat(c));
}

}  // namespace Art
