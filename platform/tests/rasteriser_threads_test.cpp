// The frame buffer drawn on several threads: every thread count gives the same pixels, on frames the
// program drew (bench/frames, read from the repository's root): anti-aliased tiles copied to textures and
// drawn again, blending, depth and many triangles crossing the bands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/gx_recording.h"
#include "platform/gx/rasteriser.h"

namespace rasteriser_threads_test {

using Host::GXOp;
using Host::GXRasteriser;

// What a replay shows: every display copy's picture and the frame buffer after it.
std::vector<std::vector<std::uint8_t>> Replay(const std::string& scene, std::uint32_t threads,
                                              std::uint32_t displayCopies, bool portable = false) {
    Host::GXReplay replay;
    std::string error;
    EXPECT_TRUE(Host::LoadGXReplay("bench/frames/" + scene + ".gxr.gz", replay, &error)) << error;
    GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    EXPECT_EQ(rasteriser.Threads(), threads);
    rasteriser.SetPortableShading(portable);
    std::vector<std::vector<std::uint8_t>> shown;
    for (const Host::GXReplay::Step& step : replay.steps) {
        if (step.fill) {
            std::memcpy(replay.Memory() + step.offset, step.bytes.data(), step.bytes.size());
            continue;
        }
        static_cast<void>(rasteriser.Run(step.call));
        if (step.call.op == GXOp::CopyDisp) {
            shown.push_back(rasteriser.Display().rgba);
            shown.push_back(rasteriser.FrameBuffer().rgba);
            if (shown.size() == 2 * displayCopies) {
                break;
            }
        }
    }
    return shown;
}

TEST(RasteriserThreadsTest, RecordedFramesAreTheSameOnOneTwoAndFourThreads) {
    for (const char* scene : {"board", "minigame"}) {
        SCOPED_TRACE(scene);
        const auto one = Replay(scene, 1, 1);
        ASSERT_EQ(one.size(), 2u);
        bool varied = false;
        for (std::size_t i = 4; i < one[0].size() && !varied; i += 4) {
            varied = std::memcmp(&one[0][i], one[0].data(), 4) != 0;
        }
        EXPECT_TRUE(varied) << "the frame draws something";
        for (const std::uint32_t threads : {2u, 4u}) {
            EXPECT_TRUE(Replay(scene, threads, 1) == one) << threads << " threads";
        }
    }
}

// The shading built for any x86-64 and the one chosen for this processor (where it has AVX2) draw alike,
// on every recording: blending, logic operations, bilinear sampling, depth tests and the copies.
TEST(RasteriserThreadsTest, RecordedFramesAreTheSameWithThePortableShading) {
    for (const char* scene : {"game_select", "board", "minigame", "board_single_sampled"}) {
        SCOPED_TRACE(scene);
        const auto fast = Replay(scene, 1, 2);
        ASSERT_EQ(fast.size(), 4u);
        EXPECT_TRUE(Replay(scene, 1, 2, true) == fast);
    }
}

}  // namespace rasteriser_threads_test
