#include "render/shader/rom_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/os/os_font.h"
#include "platform/os/os_heap.h"
#include "platform/vi/vi.h"
#include "render/shader/screen.h"
#include "render/shader/tests/draw_loop_fixture.h"

namespace rom_font_test {

namespace R = GCROMFONT;

// An operating system heap over our own memory for the font, the band and the frame buffer.
class RomFontTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetOSHeaps();
        Host::ResetVideo();
        void* start = OSInitAlloc(arena.data(), arena.data() + arena.size(), 2);
        heap = OSCreateHeap(start, arena.data() + arena.size());
        ASSERT_NE(heap, kOSNoHeap);
        static_cast<void>(OSSetCurrentHeap(heap));
    }
    void TearDown() override {
        R::Restore();
        R::RestoreFrameBuffer();
        Host::SetTvFormat(VI_NTSC);
        Host::ResetVideo();
        Host::ResetOSHeaps();
    }
    static std::uint8_t Y(int x, int y) { return R::m_xfb[(static_cast<std::size_t>(y) * R::XfbWidth + x) * 2]; }
    static std::uint8_t C(int x, int y) { return R::m_xfb[(static_cast<std::size_t>(y) * R::XfbWidth + x) * 2 + 1]; }
    // Lit pixels in [x0, x1) x [y0, y1).
    static int Lit(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += Y(x, y) != 0 ? 1 : 0;
            }
        }
        return n;
    }

    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(2 << 20);
    OSHeapHandle heap = kOSNoHeap;
};

TEST_F(RomFontTest, AMessageBoxOverABlackScreenThenTheBandPutBack) {
    Host::SetTvFormat(VI_PAL);
    R::Store();
    EXPECT_EQ(R::m_fbSize, 640u * 2 * 574);  // the 50 Hz system before the scene starts
    ASSERT_NE(R::m_xfb, nullptr);
    EXPECT_EQ(Host::GetVideoState().frameBuffer, R::m_xfb);
    // The box: a two-row frame on top and bottom, one column on each side, black inside.
    EXPECT_EQ(Y(14, 240), 0xFF);
    EXPECT_EQ(Y(100, 241), 0xFF);
    EXPECT_EQ(Y(100, 250), 0x00);
    EXPECT_EQ(Y(625, 250), 0xFF);
    EXPECT_EQ(Y(626, 250), 0x00);
    EXPECT_EQ(Y(100, 314), 0xFF);
    EXPECT_EQ(Y(100, 316), 0x00);
    EXPECT_EQ(C(100, 250), 0x80);

    // Six glyphs of 24 x 32 at 0.6: 84 x 19 centred on (320, 278).
    R::Printf(320, 278, "%s %d", "Disc", 7);
    EXPECT_GT(Lit(278, 269, 362, 288), 60);
    EXPECT_EQ(Lit(260, 260, 278, 300), 0);
    EXPECT_EQ(Lit(362, 260, 380, 300), 0);
    EXPECT_EQ(Lit(278, 250, 362, 269), 0);
    EXPECT_EQ(C(300, 278), 0x80);

    R::Restore();
    EXPECT_EQ(Lit(14, 238, 626, 318), 0);  // the saved band was black
    EXPECT_EQ(R::g_fontData, nullptr);
    EXPECT_EQ(R::m_ScreenStore, nullptr);
    R::Restore();  // nothing stored: nothing happens
    R::putString(320, 278, "X");
    EXPECT_EQ(Lit(14, 238, 626, 318), 0);  // no font: nothing drawn
}

TEST_F(RomFontTest, StringsAreClippedToTheFrameBuffer) {
    R::Store();
    const std::uint32_t size = R::m_fbSize;
    R::putString(0, 478, "WIDE TEXT AT THE EDGE");
    R::putString(639, 0, "MM");
    R::DrawBMPToXFB(nullptr, 630, 470, 40, 40, 120, 1.0f);
    EXPECT_EQ(size, 640u * 2 * 480);
    EXPECT_GT(Lit(0, 470, 100, 480), 0);
}

TEST_F(RomFontTest, PicturesBecomeLuminanceAndAlternatingChroma) {
    R::Store();
    // Bottom-up: the first row in memory is red, the second blue; 2 pixels a row, 8 bytes a row.
    const std::uint8_t bmp[16] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
    R::DrawBMPToXFB(bmp, 100, 250, 2, 2, 8, 1.0f);
    EXPECT_EQ(Y(100, 250), 40);   // blue: 16 + 0.098 x 255, truncated
    EXPECT_EQ(C(100, 250), 239);  // Cb
    EXPECT_EQ(Y(100, 251), 81);   // red: 16 + 0.257 x 255
    EXPECT_EQ(C(100, 251), 90);   // Cb
    EXPECT_EQ(C(101, 251), 239);  // Cr
    R::DrawBMPToXFB(bmp, 100, 250, 2, 2, 8, 0.5f);
    EXPECT_EQ(Y(100, 251), 48);  // 127 of red
    R::DrawBMPToXFB(nullptr, 100, 250, 2, 2, 8, 1.0f);
    EXPECT_EQ(Y(100, 251), 16);
    EXPECT_EQ(C(100, 251), 128);
}

using draw_loop_fixture::DrawLoopTest;

TEST_F(DrawLoopTest, WithTheSceneRunningTheFontLivesAtTheTopOfThePrimitiveBuffer) {
    std::vector<std::uint8_t> arena(1 << 20);
    Host::ResetOSHeaps();
    void* start = OSInitAlloc(arena.data(), arena.data() + arena.size(), 2);
    static_cast<void>(OSSetCurrentHeap(OSCreateHeap(start, arena.data() + arena.size())));
    std::vector<std::uint8_t> screen(640 * 2 * 480);
    void* const savedBuffer = Screen::FrameBuffer1;
    const unsigned long savedSize = Screen::current_fbSize;
    Screen::FrameBuffer1 = screen.data();
    Screen::current_fbSize = screen.size();
    Scene::End(true);
    const std::uint32_t before = R::m_FontAlloc_Offset;

    R::Store();
    EXPECT_TRUE(R::bSceneInit);
    EXPECT_EQ(R::m_xfb, screen.data());
    EXPECT_EQ(R::m_FontAlloc_Offset, before + 65856);  // the temporary block came back already
    const std::uint8_t* top =
        Scene::PrimDmaData[Scene::scenes_submitted % Scene::PrimNumDmaBuffers] + Scene::PrimBufferSize;
    EXPECT_EQ(static_cast<const std::uint8_t*>(R::g_fontData_ua), top - 65856);
    R::Printf(320, 278, "OK");
    R::Restore();
    EXPECT_EQ(R::m_FontAlloc_Offset, before);

    Screen::FrameBuffer1 = savedBuffer;
    Screen::current_fbSize = savedSize;
    Host::ResetOSHeaps();
}

}  // namespace rom_font_test
