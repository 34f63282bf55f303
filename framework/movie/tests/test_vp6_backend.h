// A VP6 backend of our own for the movie tests (no VP6 encoder exists here): a frame's payload is
// three seed bytes, and the picture it decodes to is a pattern of them, in the real decoder's bordered
// layout and memory. A payload of fewer than three bytes or beginning with 0xEE is refused.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/vp6/vp6.h"

namespace movie_test {

// It is compared with the first payload byte, so this value cannot serve as a Y seed.
inline constexpr std::uint8_t kRefusedFrame = 0xEE;

// The three patterns weigh x and y differently, so swapped planes or axes show up. The cast keeps
// the low 8 bits: seed 250 at (10, 0) gives 260, stored as 4.
[[nodiscard]] inline std::uint8_t PatternY(std::uint8_t seed, int x, int y) {
    return static_cast<std::uint8_t>(seed + x + 3 * y);
}
[[nodiscard]] inline std::uint8_t PatternU(std::uint8_t seed, int x, int y) {
    return static_cast<std::uint8_t>(seed + 2 * x + 5 * y);
}
[[nodiscard]] inline std::uint8_t PatternV(std::uint8_t seed, int x, int y) {
    return static_cast<std::uint8_t>(seed + 7 * x + y);
}

// What the opaque VP6_INSTANCE handle points to here. It owns picture, which comes from
// duck_malloc and has to go back through duck_free.
struct TestVp6Instance {
    std::uint8_t* picture = nullptr;
    int width = 0;
    int height = 0;
};

// Installs itself as the VP6 backend for its lifetime and puts the previous one back afterwards,
// so nested backends must end in reverse order. Copying is off because a copy would restore the
// previous backend a second time. The counters and lists let a test check which calls arrived.
class TestVp6Backend final : public iVp6Backend {
public:
    TestVp6Backend() : mPrevious(VP6_SetBackend(this)) {}
    ~TestVp6Backend() override { VP6_SetBackend(mPrevious); }
    TestVp6Backend(const TestVp6Backend&) = delete;
    TestVp6Backend& operator=(const TestVp6Backend&) = delete;

    int InitLibrary() override { return ++inits, 0; }
    void DeInitLibrary() override { ++deinits; }
    int StartDecoder(VP6_INSTANCE* instance, int width, int height) override {
        *instance = nullptr;
        // The handle is already null at this point, so a refused start leaves something
        // StopDecoder can take.
        if (width < 1 || height < 1 || width > kVp6MaxSide || height > kVp6MaxSide) {
            return -1;
        }
        auto* in =
            new TestVp6Instance{static_cast<std::uint8_t*>(duck_malloc(Vp6PictureBytes(width, height))), width, height};
        // Decoding writes only the visible picture, so the borders keep these zeros.
        std::memset(in->picture, 0, Vp6PictureBytes(width, height));
        *instance = reinterpret_cast<VP6_INSTANCE>(in);
        ++started;
        return 0;
    }
    void StopDecoder(VP6_INSTANCE* instance) override {
        // A null handle is ignored and a stopped one is cleared, so a second stop neither frees
        // twice nor adds to the count.
        if (*instance != nullptr) {
            auto* in = reinterpret_cast<TestVp6Instance*>(*instance);
            duck_free(in->picture);
            delete in;
            *instance = nullptr;
            ++stopped;
        }
    }
    // Packs both values into one number, so 2 and 3 become 35. This is unambiguous while b stays
    // within 0 to 15.
    void SetPbParam(VP6_INSTANCE, int a, int b) override { pbParams.push_back(a * 16 + b); }
    int DecodeFrameToYUV(VP6_INSTANCE instance, const std::uint8_t* data, std::uint32_t size, int width,
                         int height) override {
        auto* in = reinterpret_cast<TestVp6Instance*>(instance);
        // The order matters: the size is checked before data[0] is read, and the handle before its
        // fields. The dimensions must be those given to StartDecoder.
        if (in == nullptr || size < 3 || data[0] == kRefusedFrame || width != in->width || height != in->height) {
            decoded.push_back(-1);
            return -1;
        }
        decoded.push_back(data[0]);
        const YUV_BUFFER_CONFIG c = Layout(*in);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                c.YBuffer[y * c.YStride + x] = PatternY(data[0], x, y);
            }
        }
        for (int y = 0; y < height / 2; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                c.UBuffer[y * c.UVStride + x] = PatternU(data[1], x, y);
                c.VBuffer[y * c.UVStride + x] = PatternV(data[2], x, y);
            }
        }
        return 0;
    }
    int GetYUVConfig(VP6_INSTANCE instance, YUV_BUFFER_CONFIG* config) override {
        *config = Layout(*reinterpret_cast<TestVp6Instance*>(instance));
        return 0;
    }

    // Derives all pointers from one block with a border of 48 around Y and 24 around U and V. At
    // 640 x 480 the Y stride is 736 and its plane takes 736 * 576 = 423936 bytes. The first
    // visible Y texel is at 48 * 736 + 48 = 35376, and U's is at 423936 + 24 * 368 + 24 = 432792.
    static YUV_BUFFER_CONFIG Layout(const TestVp6Instance& in) {
        YUV_BUFFER_CONFIG c;
        c.YWidth = in.width;
        c.YHeight = in.height;
        c.YStride = in.width + 96;
        c.UVWidth = in.width / 2;
        c.UVHeight = in.height / 2;
        c.UVStride = c.YStride / 2;
        const int yPlane = c.YStride * (in.height + 96);
        const int uvPlane = c.UVStride * ((in.height + 96) / 2);
        c.YBufferStart = in.picture;
        c.YBuffer = in.picture + 48 * c.YStride + 48;
        c.UBuffer = in.picture + yPlane + 24 * c.UVStride + 24;
        c.VBuffer = in.picture + yPlane + uvPlane + 24 * c.UVStride + 24;
        return c;
    }

    int inits = 0;
    int deinits = 0;
    int started = 0;
    int stopped = 0;
    std::vector<int> pbParams;
    std::vector<int> decoded;  // the seed of each decode, -1 for a refusal

private:
    // Declared last, so the counters and lists are ready before the constructor registers this
    // object.
    iVp6Backend* mPrevious;
};

}  // namespace movie_test
