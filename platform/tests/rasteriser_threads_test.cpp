// The frame buffer drawn on several threads: every thread count gives the same pixels, on frames the
// program drew (bench/frames, read from the repository's root): anti-aliased tiles copied to textures and
// drawn again, blending, depth and many triangles crossing the bands.
#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gx/gx_recording.h"
#include "platform/gx/rasteriser.h"
#include "platform/gx/rasteriser_draw.h"
#include "tests/support/golden.h"

namespace rasteriser_threads_test {

using Host::GXOp;
using Host::GXRasteriser;

// Replays a recording, calling seen(call, rasteriser) after each of its calls until it returns false.
void Replay(const std::string& scene, GXRasteriser& rasteriser,
            const std::function<bool(const Host::GXCall&, GXRasteriser&)>& seen) {
    Host::GXReplay replay;
    std::string error;
    ASSERT_TRUE(Host::LoadGXReplay("bench/frames/" + scene + ".gxr.gz", replay, &error)) << error;
    for (const Host::GXReplay::Step& step : replay.steps) {
        if (step.fill) {
            std::memcpy(replay.Memory() + step.offset, step.bytes.data(), step.bytes.size());
            continue;
        }
        static_cast<void>(rasteriser.Run(step.call));
        if (!seen(step.call, rasteriser)) {
            break;
        }
    }
}

// What a replay shows: every display copy's picture and the frame buffer after it.
std::vector<std::vector<std::uint8_t>> Replay(const std::string& scene, std::uint32_t threads,
                                              std::uint32_t displayCopies, bool portable = false) {
    GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    EXPECT_EQ(rasteriser.Threads(), threads);
    rasteriser.SetPortableShading(portable);
    std::vector<std::vector<std::uint8_t>> shown;
    Replay(scene, rasteriser, [&](const Host::GXCall& call, GXRasteriser& r) {
        if (call.op == GXOp::CopyDisp) {
            shown.push_back(r.Display().rgba);
            shown.push_back(r.FrameBuffer().rgba);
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

// FNV-1a, 64 bits.
std::uint64_t Hash(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t h = 0xCBF29CE484222325u;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ bytes[i]) * 0x100000001B3u;
    }
    return h;
}

// A line for every copy of a replay: a hash of what it writes (a texture copy's bytes, a display copy's
// picture) and of the frame buffer after it.
std::string CopyHashes(const char* scene, std::uint32_t threads, bool portable) {
    std::string lines;
    std::array<std::uint32_t, 3> destination{};  // the texture copy's width, height and format
    GXRasteriser rasteriser;
    rasteriser.SetThreads(threads);
    rasteriser.SetPortableShading(portable);
    Replay(scene, rasteriser, [&](const Host::GXCall& call, GXRasteriser& r) {
        const auto& a = call.args;
        std::uint64_t written = 0;
        if (call.op == GXOp::TexCopyDst) {
            destination = {a[0], a[1], a[2]};
            return true;
        }
        if (call.op == GXOp::CopyTex) {
            const auto* at =
                reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(std::uint64_t{a[1]} << 32 | a[0]));
            written = Hash(at, Host::GXTextureBytes(destination[2], destination[0], destination[1], 1));
        } else if (call.op == GXOp::CopyDisp) {
            written = Hash(r.Display().rgba.data(), r.Display().rgba.size());
        } else {
            return true;
        }
        const std::vector<std::uint8_t>& frame = r.FrameBuffer().rgba;
        char line[96];
        std::snprintf(line, sizeof line, "%s %s %016" PRIx64 " frame buffer %016" PRIx64 "\n", scene,
                      call.op == GXOp::CopyTex ? "texture" : "display", written, Hash(frame.data(), frame.size()));
        lines += line;
        return true;
    });
    return lines;
}

// The pixels of the recordings stay as they are, on one thread with this processor's path and on four with
// the portable one. A change of the pictures made on purpose is rewritten with VANTOR_UPDATE_GOLDEN=1.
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
