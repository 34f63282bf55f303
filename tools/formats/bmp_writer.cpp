/*
 * Builds 24-bit BMP files in memory, and draws one fixed icon through the same writer. BanIconBmp
 * fills a pixel array top row first, and WriteBmp24 adds the header and reverses the rows.
 */
#include "tools/formats/bmp_writer.h"

#include <cstddef>

#include "tools/formats/byte_put.h"

namespace Tools {

std::vector<std::uint8_t> WriteBmp24(const int width, const int height, const std::vector<Rgb>& pixels) {
    // Negative sizes count as 0, which yields just the 54-byte header.
    const auto w = static_cast<std::uint32_t>(width > 0 ? width : 0);
    const auto h = static_cast<std::uint32_t>(height > 0 ? height : 0);
    // Rounds a row up to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
    const std::uint32_t stride = (w * 3u + 3u) & ~3u;
    const std::uint32_t imageSize = stride * h;
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    AppendLe(out, 54 + imageSize, 4);
    AppendLe(out, 0, 4);
    AppendLe(out, 54, 4);
    AppendLe(out, 40, 4);  // info header
    AppendLe(out, w, 4);
    AppendLe(out, h, 4);
    AppendLe(out, 1, 2);   // planes
    AppendLe(out, 24, 2);  // bits a pixel
    AppendLe(out, 0, 4);   // no compression
    AppendLe(out, imageSize, 4);
    AppendLe(out, 2835, 4);  // 72 dots an inch
    AppendLe(out, 2835, 4);
    AppendLe(out, 0, 4);
    AppendLe(out, 0, 4);
    for (std::uint32_t row = h; row-- > 0;) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(row) * w + x;
            // Pixels past the end of a short array come out black.
            const Rgb p = at < pixels.size() ? pixels[at] : Rgb{};
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (std::uint32_t pad = w * 3u; pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

std::vector<std::uint8_t> BanIconBmp() {
    constexpr int kSide = 56;
    std::vector<Rgb> pixels(static_cast<std::size_t>(kSide * kSide));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Doubled coordinates put the centre between pixels 27 and 28 without fractions, so dx
            // runs over the odd numbers from -55 to 55. All limits below are doubled as well: the
            // disc's 52 is a radius of 26 pixels.
            const int dx = 2 * x - (kSide - 1);
            const int dy = 2 * y - (kSide - 1);
            const int d2 = dx * dx + dy * dy;
            Rgb& p = pixels[static_cast<std::size_t>(y * kSide + x)];
            if (d2 <= 52 * 52) {
                // Covers columns 10 to 45 and rows 23 to 32, a bar of 36 by 10 pixels.
                const bool bar = dy > -10 && dy < 10 && dx > -36 && dx < 36;
                p = bar ? Rgb{40, 40, 40} : Rgb{235, 235, 235};
            }
        }
    }
    return WriteBmp24(kSide, kSide, pixels);
}

}  // namespace Tools
