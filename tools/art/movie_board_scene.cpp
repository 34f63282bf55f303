/*
 * Paints the board by working backwards: for each output pixel PaintTurnedBoard finds the board
 * point that lands there and asks SampleBoard for its colour. A miss means the table shows, so the
 * board's outline, soft edges and shadow all come from hits and misses. The board is read while
 * the output is written, so the two must be separate canvases.
 */
#include "tools/art/movie_board_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Art {

namespace {

// The board picture at a point of its own pixels, blended between its four nearest; nothing outside.
bool SampleBoard(const Canvas& board, float x, float y, float rgb[3]) {
    // After a false return `rgb` is left unset, so it may be read only after a hit.
    const float w = static_cast<float>(board.Width());
    const float h = static_cast<float>(board.Height());
    if (x < 0 || y < 0 || x >= w || y >= h) {
        return false;
    }
    // Pixel centres lie half a pixel in: x 10.5 gives pixel 10 alone, x 11 gives 10 and 11 in
    // equal parts. The clamp lets the outermost half pixel repeat the edge.
    const float fx = std::clamp(x - 0.5f, 0.0f, w - 1.0f);
    const float fy = std::clamp(y - 0.5f, 0.0f, h - 1.0f);
    const auto x0 = static_cast<std::uint32_t>(fx);
    const auto y0 = static_cast<std::uint32_t>(fy);
    const std::uint32_t x1 = std::min(x0 + 1, board.Width() - 1);
    const std::uint32_t y1 = std::min(y0 + 1, board.Height() - 1);
    const float ax = fx - static_cast<float>(x0);
    const float ay = fy - static_cast<float>(y0);
    const Colour c00 = board.At(x0, y0), c10 = board.At(x1, y0), c01 = board.At(x0, y1), c11 = board.At(x1, y1);
    const auto mix = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        const float top = static_cast<float>(a) * (1 - ax) + static_cast<float>(b) * ax;
        const float bottom = static_cast<float>(c) * (1 - ax) + static_cast<float>(d) * ax;
        return top * (1 - ay) + bottom * ay;
    };
    rgb[0] = mix(c00.r, c10.r, c01.r, c11.r);
    rgb[1] = mix(c00.g, c10.g, c01.g, c11.g);
    rgb[2] = mix(c00.b, c10.b, c01.b, c11.b);
    return true;
}

}  // namespace

void PaintTurnedBoard(const Canvas& board, float side, float degrees, Canvas& out) {
    const float cx = static_cast<float>(out.Width()) / 2;
    const float cy = static_cast<float>(out.Height()) / 2;
    const float turn = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    // Board pixels per output pixel, used for both axes: a board 800 wide drawn 400 across steps
    // by 2. `side` must not be 0.
    const float perPixel = static_cast<float>(board.Width()) / side;
    const float shadow = side * 0.035f;  // the board's shadow falls down and right
    const float radius = std::hypot(cx, cy);
    for (std::uint32_t y = 0; y < out.Height(); ++y) {
        for (std::uint32_t x = 0; x < out.Width(); ++x) {
            // The table: dark green felt, darker towards the corners.
            const float px = static_cast<float>(x) + 0.5f - cx;
            const float py = static_cast<float>(y) + 0.5f - cy;
            // Full light at the centre, 0.45 in the corners.
            const float light = 1.0f - 0.55f * std::min(1.0f, std::hypot(px, py) / radius);
            float rgb[3] = {22 * light + 8, 70 * light + 10, 58 * light + 10};
            // The board's own pixel under this one, turned back.
            const auto local = [&](float dx, float dy, float& bx, float& by) {
                // At 90 degrees a point 10 below the centre gives ux 10 and uy 0, so the board's
                // right side hangs down: clockwise, as y grows downwards.
                const float ux = c * dx + s * dy;
                const float uy = -s * dx + c * dy;
                bx = ux * perPixel + static_cast<float>(board.Width()) / 2;
                by = uy * perPixel + static_cast<float>(board.Height()) / 2;
            };
            float bx = 0, by = 0;
            // The offset comes off before turning back, so the shadow falls the same way on screen
            // at every angle. Only the hit counts here, not the colour.
            local(px - shadow, py - shadow, bx, by);
            float under[3];
            if (SampleBoard(board, bx, by, under)) {
                for (float& v : rgb) {
                    v *= 0.45f;
                }
            }
            local(px, py, bx, by);
            // Four samples a pixel keep the turning edges and the squares' names smooth.
            float sum[3] = {0, 0, 0};
            int hits = 0;
            for (const float o : {-0.25f, 0.25f}) {
                for (const float p : {-0.25f, 0.25f}) {
                    float bxs = 0, bys = 0;
                    local(px + o, py + p, bxs, bys);
                    float sample[3];
                    if (SampleBoard(board, bxs, bys, sample)) {
                        for (int i = 0; i < 3; ++i) {
                            sum[i] += sample[i];
                        }
                        ++hits;
                    }
                }
            }
            // With 2 hits of 4 the pixel is half table and half the mean of those two hits; `sum`
            // is divided by the hits because `cover` already weighs the misses.
            const float cover = static_cast<float>(hits) / 4;
            Colour pixel{0, 0, 0, 255};
            std::uint8_t* channels[3] = {&pixel.r, &pixel.g, &pixel.b};
            for (int i = 0; i < 3; ++i) {
                const float value =
                    hits > 0 ? rgb[i] * (1 - cover) + sum[i] / static_cast<float>(hits) * cover : rgb[i];
                *channels[i] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
            }
            out.Set(x, y, pixel);
        }
    }
}

}  // namespace Art
