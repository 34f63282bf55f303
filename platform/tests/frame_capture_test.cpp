#include "platform/gx/frame_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/png_image.h"
#include "platform/tests/console_bytes.h"

namespace frame_capture_test {

class FrameCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        std::filesystem::remove_all(directory);
        static_cast<void>(GXInit(memory.data(), static_cast<std::uint32_t>(memory.size())));
    }
    void TearDown() override {
        Host::StopFrameCapture();
        Host::ResetGX();
        std::filesystem::remove_all(directory);
    }
    // One display copy of an 8 x 8 picture, cleared afterwards to the next colour.
    static void Frame(GXColor next) {
        GXSetCopyClear(next, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, 8, 8);
        GXCopyDisp(nullptr, true);
    }
    [[nodiscard]] std::string File(int n) const { return directory + "/frame_00000" + std::to_string(n) + ".png"; }
    // A fresh start that writes every second frame, and frame 0 shown cleared to blue.
    [[nodiscard]] bool StartOnABlueFrame() {
        Host::ResetGX();
        static_cast<void>(GXInit(memory.data(), static_cast<std::uint32_t>(memory.size())));
        if (!Host::StartFrameCapture(directory, 2)) {
            return false;
        }
        GXSetCopyClear({0, 0, 255, 255}, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, 8, 8);
        GXCopyDisp(nullptr, true);
        return true;
    }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 16);
    // Each test gets its own directory: test runners start the cases of this file side by side.
    std::string directory = testing::TempDir() + "vantor_frames_" +
                            testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                            std::to_string(::getpid());
};

TEST_F(FrameCaptureTest, EveryNthDisplayCopyIsWrittenAsAPicture) {
    ASSERT_TRUE(Host::StartFrameCapture(directory + "/", 2));
    Frame({255, 0, 0, 255});  // frame 0 shows the cleared start (black), then red
    Frame({0, 255, 0, 255});  // frame 1 shows red
    Frame({0, 0, 255, 255});  // frame 2 shows green
    GXFlush();
    Host::GXRunGpu();
    EXPECT_EQ(Host::CapturedFrames(), 3u);
    EXPECT_EQ(Host::WrittenFrames(), 2u);
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng(File(0), picture));
    EXPECT_EQ(picture.width, 8u);
    EXPECT_EQ(picture.At(3, 3), (Host::GXRgba{0, 0, 0, 255}));  // the video picture is opaque
    EXPECT_FALSE(std::filesystem::exists(File(1)));
    ASSERT_TRUE(Host::ReadPng(File(2), picture));
    EXPECT_EQ(picture.At(3, 3), (Host::GXRgba{0, 255, 0, 255}));

    // Stopped: the GPU runs on and nothing more is written.
    Host::StopFrameCapture();
    Frame({0, 0, 0, 255});
    GXFlush();
    Host::GXRunGpu();
    EXPECT_FALSE(std::filesystem::exists(File(3)));
}

// Drawing without writing draws what the same count would write, and no picture can be asked for.
TEST_F(FrameCaptureTest, DrawingWithoutWritingDrawsTheCountedFramesAndWritesNone) {
    Host::StartFrameDrawing(2);
    EXPECT_FALSE(Host::WriteNextFrameAs("asked"));
    Frame({255, 0, 0, 255});
    Frame({0, 255, 0, 255});
    Frame({0, 0, 255, 255});
    GXFlush();
    Host::GXRunGpu();
    EXPECT_EQ(Host::CapturedFrames(), 3u);
    EXPECT_EQ(Host::DrawnFrames(), 2u);
    EXPECT_EQ(Host::WrittenFrames(), 0u);
    EXPECT_FALSE(std::filesystem::exists(directory));
}

// Frames of 8 x 8 pixels: a frame not written fills the frame buffer red, may copy it to a texture, then
// copies to the display; the next frame, written, may copy the (cleared, blue) frame buffer to the texture
// itself, and shows the texture.
struct SkipCase {
    const char* what;
    bool copyInSkipped;     // the frame not written copies its red square to the texture
    bool clearInSkipped;    // its display copy clears the frame buffer
    bool rewriteInWritten;  // the written frame copies to the texture before it samples it
    std::uint32_t drawn;    // frames drawn of the three
    Host::GXRgba shown;     // the written frame's centre
    int paintFirst = 0;     // the written frame first paints green over: 0 nothing, 1 all, 2 all but a row
};

void FlatState() {
    const float ortho[4][4] = {{2.0f / 8, 0, 0, -1}, {0, -2.0f / 8, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, 8, 8, 0, 1);
    GXSetScissor(0, 0, 8, 8);
    GXSetZMode(false, GX_ALWAYS, false);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 0);
}

// The whole 8 x 8 frame in one colour (down to row `bottom`), with texture coordinates over it.
void FullQuad(std::uint8_t r, std::uint8_t g, std::uint8_t b, float bottom = 8) {
    GXBegin(GX_QUADS, 0, 4);
    const float corners[4][2] = {{0, 0}, {8, 0}, {8, bottom}, {0, bottom}};
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], -0.5f);
        GXColor4u8(r, g, b, 255);
        GXTexCoord2f32(c[0] / 8, c[1] / 8);
    }
    GXEnd();
}

void CopyToTexture(void* texture) {
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, false);
    GXCopyTex(texture, false);
}

TEST_F(FrameCaptureTest, AFrameNotWrittenIsDrawnOnlyWhenALaterFrameReadsWhatItDrew) {
    const SkipCase cases[] = {
        {"the next frame samples its texture copy", true, true, false, 3, {255, 0, 0, 255}},
        {"the next frame copies the texture anew first", true, true, true, 2, {0, 0, 255, 255}},
        {"no texture copy", false, true, false, 2, {0, 0, 255, 255}},
        {"its display copy leaves the frame buffer uncleared", false, false, false, 3, {255, 0, 0, 255}},
        {"the next frame first paints over all it drew", true, false, true, 2, {0, 255, 0, 255}, 1},
        {"the next frame first paints over all it drew but a row", true, false, true, 3, {0, 255, 0, 255}, 2},
        {"it clears, and the next frame paints over all but a row", true, true, true, 2, {0, 255, 0, 255}, 2},
    };
    const std::span<std::uint8_t, 8 * 8 * 4> texture = console_bytes::ConsoleArray<8 * 8 * 4>();
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(texture.begin(), texture.end(), std::uint8_t{0});
        ASSERT_TRUE(StartOnABlueFrame());  // frame 0
        FlatState();                // frame 1, not written: red
        FullQuad(255, 0, 0);
        if (c.copyInSkipped) {
            CopyToTexture(texture.data());
        }
        GXCopyDisp(nullptr, c.clearInSkipped);
        if (c.paintFirst != 0) {  // frame 2, written: depth and colour replaced, whatever was there
            GXSetZMode(true, GX_ALWAYS, true);
            FullQuad(0, 255, 0, c.paintFirst == 1 ? 8.0f : 7.0f);
        }
        if (c.rewriteInWritten) {  // the frame buffer (blue, or green) copied first
            CopyToTexture(texture.data());
        }
        if (c.copyInSkipped) {  // the texture shown over the whole frame
            GXTexObj object;
            GXInitTexObj(&object, texture.data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
            GXLoadTexObj(&object, GX_TEXMAP0);
            FlatState();
            GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            GXSetTevOp(0, GX_REPLACE);
            FullQuad(255, 255, 255);
        }
        GXCopyDisp(nullptr, true);
        GXFlush();
        Host::GXRunGpu();
        EXPECT_EQ(Host::WrittenFrames(), 2u);
        EXPECT_EQ(Host::DrawnFrames(), c.drawn);
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng(File(2), picture));
        EXPECT_EQ(picture.At(4, 4), c.shown);
        if (c.paintFirst == 2) {  // the row left unpainted shows the frame not written, or its clear
            const Host::GXRgba left = c.clearInSkipped ? Host::GXRgba{0, 0, 255, 255} : Host::GXRgba{255, 0, 0, 255};
            EXPECT_EQ(picture.At(4, 7), left);
        }
        Host::StopFrameCapture();
        std::filesystem::remove_all(directory);
    }
}

// A frame not written is drawn only once the next frame is in, after the engine has written that frame's
// display lists and matrices, perhaps where this one's were: it draws what its memory held in its own frame.
TEST_F(FrameCaptureTest, AFrameDrawnLateReadsItsMemoryAsItWasInItsFrame) {
    struct LateCase {
        const char* what;
        bool matrixByIndex;  // the quad's place comes from a matrix loaded by index, else the list is rewritten
    };
    const LateCase cases[] = {{"its display list is written over", false}, {"its matrix is written over", true}};
    // A quad over the whole 8 x 8 frame: positions as big-endian floats, colour RGBA8.
    const auto quad = [](std::span<std::uint8_t> list, std::uint8_t command, std::uint8_t g) {
        std::fill(list.begin(), list.end(), std::uint8_t{0});
        std::size_t at = 0;
        const auto put = [&](std::uint32_t v, int bytes) {
            for (int i = bytes - 1; i >= 0; --i) {
                list[at++] = static_cast<std::uint8_t>(v >> (8 * i));
            }
        };
        put(command, 1);
        put(4, 2);
        const float corners[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        for (const auto& c : corners) {
            put(std::bit_cast<std::uint32_t>(c[0]), 4);
            put(std::bit_cast<std::uint32_t>(c[1]), 4);
            put(std::bit_cast<std::uint32_t>(-0.5f), 4);
            put(static_cast<std::uint32_t>(255 - g) << 24 | std::uint32_t{g} << 16 | 255, 4);
        }
    };
    const std::span<std::uint8_t, 96> list = console_bytes::ConsoleArray<96>();
    const std::span<std::uint8_t, 48> matrix = console_bytes::ConsoleArray<48>();
    const auto place = [&matrix](float dx) {
        const float rows[12] = {1, 0, 0, dx, 0, 1, 0, 0, 0, 0, 1, 0};  // host floats
        std::memcpy(matrix.data(), rows, sizeof rows);
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartOnABlueFrame());  // frame 0
        FlatState();                // frame 1, not written: red through the list, left as it is for frame 2
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxAttrFmt(0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxAttrFmt(0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        place(0);
        GXSetArray(GX_POS_MTX_ARRAY, matrix.data(), 48);
        GXLoadPosMtxIndx(0, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        quad(list, 0x80, 0);
        GXCallDisplayList(list.data(), static_cast<std::uint32_t>(list.size()));
        GXCopyDisp(nullptr, false);
        GXFlush();
        Host::GXRunGpu();
        // The engine goes on: its next frame's data where frame 1's was.
        if (c.matrixByIndex) {
            place(100);
        } else {
            quad(list, 0x00, 255);  // a green quad behind a no-operation: the red one's command byte is a point's
            list[1] = 0xB8;
        }
        GXCopyDisp(nullptr, true);  // frame 2, written: shows what frame 1 left
        GXFlush();
        Host::GXRunGpu();
        EXPECT_EQ(Host::DrawnFrames(), 3u);
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng(File(2), picture));
        EXPECT_EQ(picture.At(4, 4), (Host::GXRgba{255, 0, 0, 255}));
        Host::StopFrameCapture();
        std::filesystem::remove_all(directory);
    }
}

TEST_F(FrameCaptureTest, ADirectoryThatCannotBeMadeIsRefused) {
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/file") << "x";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Host::StartFrameCapture(directory + "/file/frames", 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write frames"), std::string::npos);
    GXFlush();
    EXPECT_EQ(Host::CapturedFrames(), 0u);
}

}  // namespace frame_capture_test
