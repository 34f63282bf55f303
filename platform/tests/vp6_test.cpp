// The VP6 calls over libavcodec's decoder: the bordered picture, its memory and the frames it must
// refuse. (The movie tests decode a key frame of our own through the same calls.)
#include "platform/vp6/vp6.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace vp6_test {

struct HookCounts {
    int allocs = 0;
    int frees = 0;
    std::size_t bytes = 0;
};
// Global because the hooks are plain functions with no context argument; SetUp clears it, so each
// fixture test counts from zero.
HookCounts g_counts;

void* CountingAlloc(std::size_t size) {
    ++g_counts.allocs;
    g_counts.bytes += size;
    return std::malloc(size);
}
void CountingFree(void* block) {
    ++g_counts.frees;
    std::free(block);
}

class Vp6Libav : public ::testing::Test {
protected:
    // The hooks go in before the library starts and TearDown takes them out only after it stops,
    // so the library's whole life runs under the counters.
    void SetUp() override {
        g_counts = {};
        VP6_SetMemoryHooks(CountingAlloc, CountingFree);
        ASSERT_EQ(VP6_VPInitLibrary(), 0);
    }
    void TearDown() override {
        VP6_VPDeInitLibrary();
        VP6_SetMemoryHooks(nullptr, nullptr);
    }
};

TEST_F(Vp6Libav, StartsWithABlackBorderedPictureFromTheMemoryHooks) {
    VP6_INSTANCE instance = nullptr;
    ASSERT_EQ(VP6_StartDecoder(&instance, 64, 32), 0);
    ASSERT_NE(instance, nullptr);
    VP6_SetPbParam(instance, 0, 0);
    // One block holds all three planes with their borders: (64 + 2 * 48) * (32 + 2 * 48) = 20480
    // luma bytes and half as many for chroma, 30720 in all.
    EXPECT_EQ(g_counts.allocs, 1);
    EXPECT_EQ(g_counts.bytes, Vp6PictureBytes(64, 32));
    EXPECT_EQ(Vp6PictureBytes(64, 32), 160u * 128u * 3u / 2u);

    YUV_BUFFER_CONFIG c;
    ASSERT_EQ(VP6_GetYUVConfig(instance, &c), 0);
    EXPECT_EQ(c.YWidth, 64);
    EXPECT_EQ(c.YHeight, 32);
    EXPECT_EQ(c.YStride, 160);
    EXPECT_EQ(c.UVStride, 80);
    EXPECT_EQ(c.UVWidth, 32);
    EXPECT_EQ(c.UVHeight, 16);
    // The visible luma begins 48 rows down and 48 samples in. U's plane follows the 20480 luma
    // bytes and V's comes 80 * 64 = 5120 bytes later, each with a border of 24.
    EXPECT_EQ(c.YBuffer - c.YBufferStart, 48 * 160 + 48);
    EXPECT_EQ(c.UBuffer - c.YBufferStart, 160 * 128 + 24 * 80 + 24);
    EXPECT_EQ(c.VBuffer - c.YBufferStart, 160 * 128 + 80 * 64 + 24 * 80 + 24);
    // Black is luma 16 with neutral chroma 128; the V sample checked is the last visible one,
    // column 31 of row 15.
    EXPECT_EQ(c.YBuffer[0], 16);
    EXPECT_EQ(c.VBuffer[31 + 15 * 80], 128);

    VP6_StopDecoder(&instance);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(g_counts.frees, 1);
}

TEST_F(Vp6Libav, RefusesSizesOutsideItsRange) {
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{0, 32}, {32, 0}, {-2, 8}, {kVp6MaxSide + 1, 8}, {8, 65535}}) {
        // Starts as a non-null junk pointer, so the null check below proves that a refused start
        // clears the caller's handle.
        VP6_INSTANCE instance = reinterpret_cast<VP6_INSTANCE>(this);
        EXPECT_NE(VP6_StartDecoder(&instance, w, h), 0) << w << "x" << h;
        EXPECT_EQ(instance, nullptr);
    }
    // A size must be refused before any picture memory is requested.
    EXPECT_EQ(g_counts.allocs, 0);
}

// Frames the real decoder must refuse leave the picture as it was.
TEST_F(Vp6Libav, RejectedFramesKeepThePreviousPicture) {
    VP6_INSTANCE instance = nullptr;
    ASSERT_EQ(VP6_StartDecoder(&instance, 32, 16), 0);
    YUV_BUFFER_CONFIG c;
    ASSERT_EQ(VP6_GetYUVConfig(instance, &c), 0);
    // Copies the whole block, borders included: 128 * 112 * 3 / 2 = 21504 bytes, so a stray write
    // outside the visible area shows up too.
    const std::vector<std::uint8_t> before(c.YBufferStart, c.YBufferStart + Vp6PictureBytes(32, 16));

    const std::vector<std::vector<std::uint8_t>> frames = {
        {},                                    // empty
        {0x00},                                // a key frame header cut short
        {0x00, 0x00, 0x00},                    // still short of its size fields
        {0x80, 0x01, 0x02, 0x03, 0x04, 0x05},  // an inter frame with no key frame before it
        std::vector<std::uint8_t>(64, 0xFF),
    };
    for (const auto& frame : frames) {
        // For the empty frame data() may be null, with a size of 0.
        EXPECT_NE(VP6_DecodeFrameToYUV(instance, frame.data(), static_cast<std::uint32_t>(frame.size()), 32, 16), 0)
            << frame.size();
    }
    const std::uint8_t one = 0;
    EXPECT_NE(VP6_DecodeFrameToYUV(instance, &one, 1, 64, 16), 0);  // not the decoder's size
    EXPECT_NE(VP6_DecodeFrameToYUV(nullptr, &one, 1, 32, 16), 0);
    // c points into the decoder's own memory, so the comparison has to come before VP6_StopDecoder
    // releases it.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), c.YBufferStart));
    VP6_StopDecoder(&instance);
}

// Another backend answers the same calls.
class OneShotBackend final : public iVp6Backend {
public:
    // The odd results, 7 here and 3 from StartDecoder, show the caller which backend answered.
    int InitLibrary() override { return 7; }
    void DeInitLibrary() override {}
    int StartDecoder(VP6_INSTANCE* instance, int, int) override {
        *instance = nullptr;
        return 3;
    }
    void StopDecoder(VP6_INSTANCE*) override {}
    void SetPbParam(VP6_INSTANCE, int, int) override {}
    int DecodeFrameToYUV(VP6_INSTANCE, const std::uint8_t*, std::uint32_t, int, int) override { return 0; }
    int GetYUVConfig(VP6_INSTANCE, YUV_BUFFER_CONFIG*) override { return 0; }
};

TEST(Vp6Backend, AnInstalledBackendTakesTheCallsUntilRemoved) {
    OneShotBackend backend;
    EXPECT_EQ(VP6_SetBackend(&backend), nullptr);
    EXPECT_EQ(VP6_VPInitLibrary(), 7);
    VP6_INSTANCE instance = nullptr;
    EXPECT_EQ(VP6_StartDecoder(&instance, 8, 8), 3);
    // Installing returns the backend it replaces, null at first. This one is a local held by
    // pointer, so it must be removed before the test returns.
    EXPECT_EQ(VP6_SetBackend(nullptr), &backend);
    EXPECT_EQ(VP6_VPInitLibrary(), 0);
}

}  // namespace vp6_test
