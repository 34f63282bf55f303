// Our VP6 key frames decoded by the video library: the picture that comes back is the one we coded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/vp6/vp6.h"
#include "tools/formats/vp6_encoder.h"

namespace vp6_encoder_test {

using Tools::YuvPicture;

// The decoded planes, top row first (the decoder's picture is bottom row first).
struct Decoded {
    // Stays false when any step of the decoding fails, and the planes are then left empty.
    bool ok = false;
    std::vector<std::uint8_t> y, u, v;
};

// Runs one key frame through a decoder of its own and copies the planes out, turned the right way
// up.
Decoded Decode(const std::vector<std::uint8_t>& frame, int width, int height) {
    Decoded out;
    if (VP6_VPInitLibrary() != 0) {
        return out;
    }
    VP6_INSTANCE instance = nullptr;
    if (VP6_StartDecoder(&instance, width, height) != 0) {
        return out;
    }
    YUV_BUFFER_CONFIG c;
    if (VP6_DecodeFrameToYUV(instance, frame.data(), static_cast<std::uint32_t>(frame.size()), width, height) == 0 &&
        VP6_GetYUVConfig(instance, &c) == 0) {
        const auto take = [](std::vector<std::uint8_t>& plane, const std::uint8_t* top, int stride, int w, int h) {
            for (int row = 0; row < h; ++row) {
                // Output row 0 is read from the last row in memory. The stride may exceed the
                // width, so the rows are copied one at a time and any padding is left out.
                const std::uint8_t* line = top + static_cast<std::ptrdiff_t>(h - 1 - row) * stride;
                plane.insert(plane.end(), line, line + w);
            }
        };
        take(out.y, c.YBuffer, c.YStride, c.YWidth, c.YHeight);
        take(out.u, c.UBuffer, c.UVStride, c.UVWidth, c.UVHeight);
        take(out.v, c.VBuffer, c.UVStride, c.UVWidth, c.UVHeight);
        out.ok = true;
    }
    // Reached whether or not the frame decoded, so a started decoder is always stopped. The planes
    // have been copied by now, as c points into the decoder's own buffers.
    VP6_StopDecoder(&instance);
    return out;
}

// Builds a picture with luma worked out for each pixel, top row first, and one flat value for each
// chroma plane.
YuvPicture Paint(int width, int height, const std::function<int(int, int)>& luma, int u, int v) {
    YuvPicture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.y.push_back(static_cast<std::uint8_t>(luma(x, y)));
        }
    }
    p.u.assign(static_cast<std::size_t>(p.ChromaWidth()) * p.ChromaHeight(), static_cast<std::uint8_t>(u));
    p.v.assign(p.u.size(), static_cast<std::uint8_t>(v));
    return p;
}

// Mean and largest difference of a plane's samples inside w x h (the decoded plane may be narrower).
struct Error {
    double mean = 0;
    int largest = 0;
};
// The decoded plane is indexed with w as its row length, so w must be its exact width, while the
// wanted plane has a stride of its own. Both sides must be above 0, as the mean divides by their
// product.
Error Compare(const std::vector<std::uint8_t>& want, int wantStride, const std::vector<std::uint8_t>& got, int w,
              int h) {
    Error e;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int d =
                std::abs(want[static_cast<std::size_t>(y) * wantStride + x] - got[static_cast<std::size_t>(y) * w + x]);
            e.mean += d;
            e.largest = std::max(e.largest, d);
        }
    }
    e.mean /= static_cast<double>(w) * h;
    return e;
}

TEST(Vp6Encoder, PicturesComeBackFromTheDecoderAsTheyWereCoded) {
    struct Case {
        const char* name;
        int width, height;
        std::function<int(int, int)> luma;
        int u, v;
        double meanError;
        int largestError;
    };
    // The allowed error grows with the difficulty of the picture. The squares in "edges" are 12 by
    // 20, so their borders cut through the codec's 8 x 8 blocks, and the ramp in "odd size" also
    // jumps from 255 back to 0.
    const Case cases[] = {
        {"flat", 64, 32, [](int, int) { return 77; }, 90, 200, 0.5, 1},
        {"across", 160, 96, [](int x, int) { return 20 + x; }, 128, 128, 1.0, 4},
        {"down", 96, 160, [](int, int y) { return 230 - y; }, 60, 140, 1.0, 4},
        {"edges", 128, 64, [](int x, int y) { return ((x / 12 + y / 20) % 2) != 0 ? 235 : 16; }, 128, 128, 2.0, 30},
        {"odd size", 101, 37, [](int x, int y) { return (x * 2 + y * 3) % 256; }, 110, 150, 2.5, 40},
        {"one pixel", 1, 1, [](int, int) { return 200; }, 128, 128, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const YuvPicture picture = Paint(c.width, c.height, c.luma, c.u, c.v);
        const std::vector<std::uint8_t> frame = Tools::Vp6KeyFrame(picture);
        ASSERT_FALSE(frame.empty());
        const Decoded back = Decode(frame, c.width, c.height);
        ASSERT_TRUE(back.ok) << "the decoder refused the frame";
        const Error y = Compare(picture.y, c.width, back.y, c.width, c.height);
        EXPECT_LE(y.mean, c.meanError);
        EXPECT_LE(y.largest, c.largestError);
        // The decoded chroma sides are rounded down: 101 x 37 gives 50 x 18. The one-pixel picture
        // gives 0 x 0, which leaves no chroma to compare.
        const int cw = c.width / 2;
        const int ch = c.height / 2;
        if (cw > 0 && ch > 0) {
            EXPECT_LE(Compare(picture.u, picture.ChromaWidth(), back.u, cw, ch).largest, 2);
            EXPECT_LE(Compare(picture.v, picture.ChromaWidth(), back.v, cw, ch).largest, 2);
        }
    }
}

TEST(Vp6Encoder, ColoursKeepTheirPlaceThroughTheFullRangeConversion) {
    // Left half red, right half blue, on a 64 x 32 picture.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool left = x < 32;
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(left ? 220 : 20), 30,
                                     static_cast<std::uint8_t>(left ? 40 : 230), 255});
        }
    }
    // The picture comes from RGBA here, so the conversion to YUV is tested together with the
    // encoder.
    const YuvPicture picture = Tools::YuvFromRgba(rgba.data(), 64, 32);
    const Decoded back = Decode(Tools::Vp6KeyFrame(picture), 64, 32);
    ASSERT_TRUE(back.ok);
    // Red is high V and low U; blue the other way round.
    EXPECT_GT(back.v[8 * 32 + 4], 190);
    // The chroma planes are 32 wide, so 8 * 32 + 4 is row 8, column 4, or pixel (8, 16) in the red
    // half. Column 28 is pixel x = 56 in the blue half, and both are well away from the border at
    // 32.
    EXPECT_LT(back.u[8 * 32 + 4], 110);
    EXPECT_LT(back.v[8 * 32 + 28], 110);
    EXPECT_GT(back.u[8 * 32 + 28], 190);
}

TEST(Vp6Encoder, PicturesTheFormatCannotHoldAreRefused) {
    YuvPicture none;
    EXPECT_TRUE(Tools::Vp6KeyFrame(none).empty());
    // One pixel over the largest side; the height of 1 keeps the picture small.
    YuvPicture wide = Paint(
        Tools::kVp6MaxPictureSide + 1, 1, [](int, int) { return 0; }, 128, 128);
    EXPECT_TRUE(Tools::Vp6KeyFrame(wide).empty());
    YuvPicture shortPlane = Paint(
        16, 16, [](int, int) { return 0; }, 128, 128);
    // One sample short, the plane no longer matches the picture's size, and reading it in full
    // would run past its end.
    shortPlane.u.pop_back();
    EXPECT_TRUE(Tools::Vp6KeyFrame(shortPlane).empty());
    const YuvPicture fine = Paint(
        16, 16, [](int, int) { return 0; }, 128, 128);
    // The picture itself is well formed, so these two refusals rest on the second argument: 64 is
    // too high and -1 too low.
    EXPECT_TRUE(Tools::Vp6KeyFrame(fine, 64).empty());
    EXPECT_TRUE(Tools::Vp6KeyFrame(fine, -1).empty());
}

}  // namespace vp6_encoder_test
