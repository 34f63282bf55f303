// The frame buffer drawn on several threads: every thread count gives the same pixels, on frames the
// program drew (bench/frames, read from the repository's root): anti-aliased tiles copied to textures and
// drawn again, blending, depth and many triangles crossing the bands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/gx_recording.h"
#include "platform/gx/rasteriser.h"
#include "platform/gx/rasteriser_draw.h"
#include "platform/gx/replay_hashes.h"
#include "tests/support/golden.h"

namespace rasteriser_threads_test {

using Host::GXOp;
using Host::GXRasteriser;

// A recording of bench/frames (empty, the test failed, where it does not load).
Host::GXReplay Recording(const std::string& scene) {
    Host::GXReplay replay;
    std::string error;
    EXPECT_TRUE(Host::LoadGXReplay("bench/frames/" + scene + ".gxr.gz", replay, &error)) << error;
    return replay;
}

// What a replay shows: every display copy's picture and the frame buffer after it.
std::vector<std::vector<std::uint8_t>> Replay(const std::string& scene, std::uint32_t threads,
                                              std::uint32_t displayCopies, bool portable = false) {
    GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    EXPECT_EQ(rasteriser.Threads(), threads);
    rasteriser.SetPortableShading(portable);
    std::vector<std::vector<std::uint8_t>> shown;
    Host::GXReplay replay = Recording(scene);
    Host::ReplayGX(replay, rasteriser, [&](const Host::GXCall& call) {
        if (call.op == GXOp::CopyDisp) {
            shown.push_back(rasteriser.Display().rgba);
            shown.push_back(rasteriser.FrameBuffer().rgba);
        }
        return shown.size() < 2 * displayCopies;
    });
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

// A band steps from row to row over exactly the rows it holds, from any row on.
TEST(RasteriserThreadsTest, ABandStepsOverTheRowsItHolds) {
    for (std::uint32_t count = 1; count <= 4; ++count) {
        for (std::uint32_t index = 0; index < count; ++index) {
            const Host::GXBand band{index, count};
            for (const std::uint32_t from : {0u, 1u, 15u, 16u, 17u, 40u}) {
                std::vector<std::uint32_t> stepped, held;
                for (std::uint32_t y = band.From(from); y < 200; y = band.After(y)) {
                    stepped.push_back(y);
                }
                for (std::uint32_t y = from; y < 200; ++y) {
                    if (band.Holds(y)) {
                        held.push_back(y);
                    }
                }
                EXPECT_EQ(stepped, held) << index << " of " << count << " from " << from;
            }
        }
    }
}

// The line of every copy of a replay (Host::GXCopyHashes).
std::string CopyHashes(const char* scene, std::uint32_t threads, bool portable) {
    Host::GXReplay replay = Recording(scene);
    GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    rasteriser.SetPortableShading(portable);
    return Host::GXCopyHashes(replay, rasteriser, scene);
}

// The pixels of the recordings stay as they are, on one thread with this processor's path and on four with
// the portable one. A change of the pictures made on purpose is rewritten with VANTOR_UPDATE_GOLDEN=1.
// Under AddressSanitizer everything else draws on the portable path: here and in the tests above, which ask
// for this processor's path, the eight-lane walk's loads and stores are checked over the program's frames.
TEST(RasteriserThreadsTest, RecordedFramesKeepTheirPixels) {
    std::string hashes;
    for (const char* scene : {"game_select", "board", "minigame", "board_single_sampled"}) {
        SCOPED_TRACE(scene);
        const std::string first = CopyHashes(scene, 1, false);
        EXPECT_EQ(CopyHashes(scene, 4, true), first);
        hashes += first;
    }
    EXPECT_TRUE(golden::Matches("platform/tests/golden/recorded_frames.txt", hashes));
}

}  // namespace rasteriser_threads_test
