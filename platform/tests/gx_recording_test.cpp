/*
 * Draws small frames through the GX calls, records them to a file and checks that replaying the
 * file gives the same pixels. The fixture supplies the FIFO, a scratch directory and one quad
 * filling an 8 x 8 picture, while a frame capture writes the PNGs to compare with. A loaded replay
 * is a list of steps, fills that rewrite its memory and commands for the rasteriser, applied in
 * order because the commands point into that memory. Further tests cover malformed recordings,
 * texture sizes, and recorded scenes drawn with and without the frames that can be skipped.
 */
#include "platform/gx/gx_recording.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gx/frame_capture.h"
#include "platform/gx/frame_skip.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_recording_format.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/tests/console_bytes.h"

namespace gx_recording_test {

// The GX calls are given the addresses of these buffers and the GPU runs later, in Frame, so the
// buffers must stay alive and in place until then.
class GXRecordingTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        std::filesystem::create_directories(directory);
        static_cast<void>(GXInit(fifo.data(), static_cast<std::uint32_t>(fifo.size())));
    }
    void TearDown() override {
        Host::StopGXRecording();
        Host::StopFrameCapture();
        Host::ResetGX();
        std::filesystem::remove_all(directory);
    }

    // A texture of one colour in RGBA8 tiles (8 x 8: four tiles of 64 bytes).
    void Paint(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (std::size_t tile = 0; tile < 4; ++tile) {
            for (std::size_t i = 0; i < 16; ++i) {
                // The first 32 bytes of a tile hold alpha and red pairs, the last 32 green and
                // blue. Pixel 5 of tile 1 has alpha at byte 74, red at 75, green at 106 and blue
                // at 107.
                std::uint8_t* t = &texture[tile * 64];
                t[2 * i] = 255, t[2 * i + 1] = r, t[32 + 2 * i] = g, t[32 + 2 * i + 1] = b;
            }
        }
    }

    // The state the frames share, set before the recording starts.
    void SetUpState() {
        // Maps x from 0..8 to -1..1 and y from 0..8 to 1..-1, so y runs downwards and one unit is
        // one pixel of the 8 x 8 viewport.
        const float ortho[4][4] = {{2.0f / 8, 0, 0, -1}, {0, -2.0f / 8, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        GXSetViewport(0, 0, 8, 8, 0, 1);
        // With no depth test, GX_REPLACE and no blending, a pixel is exactly its texel, which lets
        // the test compare against the painted colours.
        GXSetZMode(false, GX_ALWAYS, false);
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(0, GX_REPLACE);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
        GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
        GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
        // Three fraction bits make a stored 8 read as 8 / 2^3 = 1.0, the far edge of the texture.
        // Positions have none, so their 8 means eight pixels.
        GXSetVtxAttrFmt(0, GX_VA_TEX0, GX_TEX_ST, GX_U8, 3);
        // Strides are three 16-bit values and two bytes: index 3 reads position bytes 18 to 23,
        // (8, 8, 0), and coordinate bytes 6 and 7, (8, 8).
        GXSetArray(GX_VA_POS, positions.data(), 6);
        GXSetArray(GX_VA_TEX0, coords.data(), 2);
        GXTexObj object;
        GXInitTexObj(&object, texture.data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
        GXLoadTexObj(&object, GX_TEXMAP0);
        GXSetDispCopySrc(0, 0, 8, 8);
    }

    // The texture copy must precede the display copy, whose true argument clears the frame buffer.
    // The GPU has run the frame by the time this returns, so a test may repaint the texture
    // straight afterwards.
    void Frame(bool copyToTexture) {
        GXCallDisplayList(list.data(), static_cast<std::uint32_t>(list.size()));
        if (copyToTexture) {
            GXSetTexCopySrc(0, 0, 8, 8);
            GXSetTexCopyDst(8, 8, GX_TF_RGBA8, false);
            GXCopyTex(copy.data(), false);
        }
        GXCopyDisp(nullptr, true);
        GXFlush();
        Host::GXRunGpu();
    }

    std::vector<std::uint8_t> fifo = std::vector<std::uint8_t>(1 << 16);
    std::span<std::uint8_t, 256> texture = console_bytes::ConsoleArray<256>();
    std::span<std::uint8_t, 256> copy = console_bytes::ConsoleArray<256>();
    // Big-endian 16-bit corners (x, y, z), the unused first one leaving index 0 out of the lists.
    std::span<std::uint8_t, 30> positions = console_bytes::ConsoleArray<30>(
        {0, 9, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0});
    std::span<std::uint8_t, 10> coords = console_bytes::ConsoleArray<10>({0, 0, 0, 0, 8, 0, 8, 8, 0, 8});
    // One quad of vertices 1 to 4, position and coordinate indices alike, then padding.
    std::span<std::uint8_t, 32> list = console_bytes::ConsoleArray<32>({0x80, 0, 4, 1, 1, 2, 2, 3, 3, 4, 4});
    // The test's name and the process id keep test processes running at once apart, so that one's
    // TearDown does not delete another's files.
    std::string directory = testing::TempDir() + "vantor_gxr_" +
                            testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                            std::to_string(::getpid());
    // Must stay declared after directory, as members are initialised in declaration order.
    std::string path = directory + "/frames.gxr.gz";
};

// The state is set and frame 0 drawn before the three frames are asked for, so matching pixels
// mean that the file also carries the projection, vertex setup and texture binding made earlier.
TEST_F(GXRecordingTest, ARecordingReplaysTheFramesTheGpuDrewFromTheStateSetBeforeIt) {
    Paint(255, 0, 0);
    Host::StartGXRecording();
    ASSERT_TRUE(Host::StartFrameCapture(directory, 1));
    SetUpState();
    Frame(false);  // frame 0: red, not recorded
    ASSERT_TRUE(Host::RecordGXFrames(path, 3));
    Frame(true);  // frame 1: red again, copied to a texture
    Paint(0, 255, 0);
    Frame(false);  // frame 2: the texture's memory changed under it
    GXTexObj copied;
    GXInitTexObj(&copied, copy.data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    // Map 0 now reads what frame 1 copied out, so frame 3 is red although the painted texture is
    // green by now.
    GXLoadTexObj(&copied, GX_TEXMAP0);
    Frame(false);  // frame 3: the copy of frame 1
    ASSERT_TRUE(Host::GXRecordingWritten());
    std::fill(copy.begin(), copy.end(), std::uint8_t{0});  // the replay draws the copy itself

    Host::GXReplay replay;
    std::string error;
    ASSERT_TRUE(Host::LoadGXReplay(path, replay, &error)) << error;
    EXPECT_EQ(replay.displayCopies, 3u);
    Host::GXRasteriser rasteriser;
    // The capture also numbered the unrecorded frame 0, so the first display copy in the replay
    // matches picture 1.
    std::uint32_t frame = 1;
    for (Host::GXReplay::Step& step : replay.steps) {
        if (step.fill) {
            // Applied before the commands that follow it: this is how the repaint between frames 1
            // and 2 reaches a texture whose address stayed the same.
            std::memcpy(replay.Memory() + step.offset, step.bytes.data(), step.bytes.size());
            continue;
        }
        static_cast<void>(rasteriser.Run(step.call));
        if (step.call.op == Host::GXOp::CopyDisp) {
            Host::GXPicture expected;
            ASSERT_TRUE(Host::ReadPng(directory + "/frame_00000" + std::to_string(frame) + ".png", expected));
            SCOPED_TRACE(frame);
            EXPECT_EQ(rasteriser.Display().rgba, expected.rgba);
            ++frame;
        }
    }
    // Fixed colours catch a capture and a replay that agree on the same wrong picture.
    const Host::GXRgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    for (std::uint32_t f = 1; f <= 3; ++f) {
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng(directory + "/frame_00000" + std::to_string(f) + ".png", picture));
        EXPECT_EQ(picture.At(4, 4), colours[f - 1]) << "frame " << f;
    }
}

// The words of a recording with one fill and one command pointing at it, for the malformed cases.
std::vector<std::uint32_t> SmallRecording() {
    // Words 2 and 3 are the memory size, low half first. The fill at word 5 has its operation in
    // the high 16 bits and its argument count, 3, in the low ones, then an offset in two halves, a
    // length and one word of data. The command at word 10 has the same shape and points at the 4
    // bytes filled.
    return {Host::kGXReplayMagic,
            Host::kGXReplayVersion,
            64,
            0,
            0,
            Host::kGXReplayFillOp << 16 | 3,
            32,
            0,
            4,
            0x01020304,
            static_cast<std::uint32_t>(Host::GXOp::CallDisplayList) << 16 | 3,
            32,
            0,
            4};
}

TEST_F(GXRecordingTest, AMalformedRecordingIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::size_t word;  // the word changed, or the length cut to
        std::uint32_t value;
        bool cut;
        const char* reason;
    };
    // Indices count SmallRecording's words, so a change of its layout must be followed here. A 1
    // in word 3 asks for 2^32 + 64 bytes, and 40 in word 13 ends the list at 32 + 40 = 72, past
    // the 64 bytes of memory.
    const Case cases[] = {
        {"a sound recording", 0, 0, false, nullptr},
        {"another magic", 0, 7, false, "not a GPU recording"},
        {"another version", 1, 9, false, "another version"},
        {"memory beyond the limit", 3, 1, false, "too large"},
        {"a fill past the memory", 6, 64, false, "fill lies outside"},
        {"a fill over the null bytes", 6, 0, false, "fill lies outside"},
        {"a fill longer than its words", 8, 400, false, "outside"},
        {"a list past the memory", 13, 40, false, "points outside"},
        {"a fill with other than three words", 5, Host::kGXReplayFillOp << 16 | 2, false, "malformed fill"},
        {"cut inside the fill", 9, 0, true, "cut short"},
        {"cut inside the command", 12, 0, true, "cut short"},
        {"cut inside the header", 3, 0, true, "not a GPU recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> words = SmallRecording();
        if (c.cut) {
            // Keeping 9 words leaves the fill its three arguments but no data; keeping 12 leaves
            // the command one argument of three.
            words.resize(c.word);
        } else if (c.reason != nullptr) {
            words[c.word] = c.value;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
        Host::GXReplay replay;
        std::string error;
        const bool read = Host::DecodeGXReplay(bytes, bytes + words.size() * 4, replay, &error);
        if (c.reason == nullptr) {
            ASSERT_TRUE(read) << error;
            ASSERT_EQ(replay.steps.size(), 2u);
            EXPECT_EQ(replay.steps[0].bytes.size(), 4u);
            const std::vector<std::uint32_t>& a = replay.steps[1].call.args;
            // Decoding turns the offset 32 into an address inside the replay's own memory, stored
            // low half first in the first two arguments.
            EXPECT_EQ((static_cast<std::uint64_t>(a[1]) << 32 | a[0]),
                      reinterpret_cast<std::uintptr_t>(replay.Memory() + 32));
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    std::string error;
    Host::GXReplay replay;
    EXPECT_FALSE(Host::LoadGXReplay(directory + "/missing.gxr.gz", replay, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(GXRecordingTest, TextureSizesFollowTheTilesOfEachFormatAndTheirMipMaps) {
    EXPECT_EQ(Host::GXTextureBytes(GX_TF_RGBA8, 8, 8, 1), 256u);
    EXPECT_EQ(Host::GXTextureBytes(GX_TF_RGBA8, 5, 3, 1), 128u);  // two whole 4 x 4 tiles
    EXPECT_EQ(Host::GXTextureBytes(GX_TF_I4, 8, 8, 1), 32u);
    EXPECT_EQ(Host::GXTextureBytes(GX_TF_CMPR, 16, 16, 1), 128u);
    EXPECT_EQ(Host::GXTextureBytes(GX_TF_I8, 8, 4, 1), 32u);
    EXPECT_EQ(Host::GXTextureBytes(GX_TF_RGB565, 8, 8, 2), 128u + 32u);  // 8 x 8, then one 4 x 4 tile
    // The sides go 8, 4, 2, 1 and stop there, so nine levels asked for count as four.
    EXPECT_EQ(Host::GXTextureBytes(GX_TF_I4, 8, 8, 9), 32u * 4);         // every level is at least one tile
}

// The program's frames (bench/frames, read from the repository's root) with only the last one looked at:
// every frame the capture's rules leave undrawn changes nothing in it, and the anti-aliased frames, which
// copy their tiles to a texture and leave the frame buffer uncleared, are among those left undrawn.
TEST(GXRecordedFramesTest, FramesLeftUndrawnChangeNothingInTheFrameShown) {
    for (const std::string scene : {"board", "game_select", "minigame"}) {
        SCOPED_TRACE(scene);
        const std::string path = "bench/frames/" + scene + ".gxr.gz";
        Host::GXReplay replay;
        std::string error;
        ASSERT_TRUE(Host::LoadGXReplay(path, replay, &error)) << error;
        // Where each display copy's steps end and its reach, followed with the memory as the GPU saw it.
        std::vector<std::size_t> ends;
        std::vector<Host::GXFrameReach::Frame> reach;
        Host::GXFrameReach follow;
        for (std::size_t i = 0; i < replay.steps.size(); ++i) {
            const Host::GXReplay::Step& step = replay.steps[i];
            if (step.fill) {
                std::memcpy(replay.Memory() + step.offset, step.bytes.data(), step.bytes.size());
                continue;
            }
            follow.See(step.call.op, step.call.args);
            if (step.call.op == Host::GXOp::CopyDisp) {
                reach.push_back(follow.EndFrame());
                // One past the copy, so that the copy belongs to the frame it ends; steps after
                // the last copy are not replayed.
                ends.push_back(i + 1);
            }
        }
        const std::size_t shown = ends.size();
        ASSERT_GE(shown, 2u);
        // The last display copy's picture, and how many frames were left undrawn.
        const auto run = [&](bool skipping) {
            Host::GXReplay fresh;  // the memory as the recording starts
            EXPECT_TRUE(Host::LoadGXReplay(path, fresh, &error)) << error;
            std::size_t left = 0;
            Host::GXRasteriser rasteriser;
            for (std::size_t f = 0, at = 0; f < shown; ++f) {
                // A frame is judged against the one after it. The last has none and is therefore
                // drawn, and the bound also keeps reach[f + 1] in range.
                const bool skip = skipping && f + 1 < shown && Host::DrawingUnread(reach[f], reach[f + 1]);
                left += skip ? 1 : 0;
                for (; at < ends[f]; ++at) {
                    const Host::GXReplay::Step& step = fresh.steps[at];
                    if (step.fill) {
                        std::memcpy(fresh.Memory() + step.offset, step.bytes.data(), step.bytes.size());
                    } else if (!skip || !Host::IsDrawingCommand(step.call.op)) {
                        static_cast<void>(rasteriser.Run(step.call));
                    }
                }
            }
            return std::make_pair(rasteriser.Display().rgba, left);
        };
        const auto drawn = run(false);
        const auto skipped = run(true);
        EXPECT_TRUE(skipped.first == drawn.first);
        // Without this count, a run that skipped nothing would pass the comparison above
        // trivially.
        EXPECT_EQ(skipped.second, shown - 1) << "every frame before the last left undrawn";
    }
}
}  // namespace gx_recording_test
