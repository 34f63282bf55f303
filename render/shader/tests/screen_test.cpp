/*
 * Opens the screen under four sets of console settings and checks the video mode, sizes, retrace
 * count and first display copies that result. Each row goes into the Host layer before
 * Screen::Open runs, and the outcome is read back from Screen's static fields and Host's state
 * snapshots. Because that state outlives a test, the fixture resets it before and after each run.
 * An allocator that tracks its blocks shows whether Open gives back what it takes.
 */
#include "render/shader/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/gx/gx_display.h"
#include "platform/sc/sc.h"
#include "platform/vi/vi.h"

namespace screen_test {

// Remembers the address of each block not yet freed, so an empty live set after a call means
// nothing leaked. The reference counts are constants because the test's own scope decides the
// object's lifetime.
class MallocAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        // A null list leaves lastName as it was, and if several name tags are chained the last one
        // wins.
        for (const QV::TagValuePair* t = tags; t != nullptr; t = t->mNext) {
            if (t->mTag == QV::TagValuePair::kName) {
                lastName = reinterpret_cast<const char*>(t->mValue);
            }
        }
        return Take(size);
    }
    void Free(void* block, std::size_t) override {
        live.erase(block);
        std::free(block);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    std::set<void*> live;
    std::string lastName;

private:
    void* Take(std::size_t size) {
        void* block = std::malloc(size);
        live.insert(block);
        return block;
    }
};

// The first four fields are inputs, the rest expected results. Rows are filled by position, so
// moving a field means changing the rows too.
struct Settings {
    std::uint32_t tvFormat;
    std::uint8_t euRgb60, progressive;
    std::uint32_t cable;
    std::uint32_t tvMode, xfbMode;
    eTvSystemType system;
    std::uint16_t height;
    float refresh;
    unsigned long fbSize;
    std::uint32_t retraces;
};

class ScreenTest : public testing::TestWithParam<Settings> {
protected:
    void SetUp() override {
        // Earlier tests may have waited on retraces, changed the scan mode or copied frames out.
        Host::ResetVideo();
        Host::ResetDisplayCopy();
    }
    // Puts back NTSC, zeroed settings and the attached flag, which are global and would otherwise
    // carry over into the next test.
    void TearDown() override {
        Host::SetTvFormat(VI_NTSC);
        Host::SystemConfig::SetEuRgb60Mode(0);
        Host::SystemConfig::SetProgressiveMode(0);
        Host::SystemConfig::SetAspectRatio(0);
        Host::ResetVideo();
        Host::ResetGX();
        Host::ResetDisplayCopy();
        Screen::bDefaultAttached = true;
    }
};

TEST_P(ScreenTest, TheModeFollowsTheConsoleSettings) {
    const Settings& s = GetParam();
    Host::SetTvFormat(s.tvFormat);
    Host::SystemConfig::SetEuRgb60Mode(s.euRgb60);
    Host::SystemConfig::SetProgressiveMode(s.progressive);
    Host::SystemConfig::SetAspectRatio(1);
    Host::SetDTVStatus(s.cable);
    MallocAllocator mem;
    // The settings must be in place by now. The eTVSYSTEM_NTSC argument does not decide the
    // outcome: the PAL rows pass it too and expect other systems.
    Screen::Open(0, 0, 0, 0, eTVSYSTEM_NTSC, false, false, 0, false, &mem);

    EXPECT_EQ(Screen::rmodeobj.viTVmode, s.tvMode);
    EXPECT_EQ(Screen::rmodeobj.xFBmode, s.xfbMode);
    EXPECT_EQ(Screen::m_TVSystemType, s.system);
    EXPECT_EQ(Screen::m_TVAspectType, eTVASPECT_16_9);
    EXPECT_EQ(Screen::m_TVSystemRefreshRate, s.refresh);
    EXPECT_EQ(Screen::current_ScreenWidth, 640);
    EXPECT_EQ(Screen::current_ScreenHeight, s.height);
    // The size is 640 pixels x height x 2 bytes: 448 lines give 573440 and 528 lines give 675840.
    EXPECT_EQ(Screen::current_fbSize, s.fbSize);

    const Host::VideoState video = Host::GetVideoState();
    // The rows expect 3 retraces, plus 100 when progressive and cable are both set, whichever mode
    // comes out.
    EXPECT_EQ(video.retraces, s.retraces);
    EXPECT_EQ(video.mode.xfbHeight, s.height);
    EXPECT_TRUE(video.dimming);
    EXPECT_EQ(video.frameBuffer, Screen::CurrentBuffer);
    const Host::DisplayCopyState copy = Host::GetDisplayCopyState();
    EXPECT_EQ(copy.copies, 2u);  // the shown buffer starts black
    EXPECT_EQ(copy.lastCopy, Screen::FrameBuffer1);
    EXPECT_EQ(copy.copyDst[1], s.height);
    EXPECT_EQ(copy.viewport[3], 456.0f);
    // The start-up FIFO is gone and the library is left without one.
    EXPECT_TRUE(mem.live.empty());
    EXPECT_EQ(mem.lastName, "ShaderCore::Screen::Open");
    EXPECT_EQ(GXGetCPUFifo(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ScreenTest,
    testing::Values(
        // NTSC with progressive scan and a cable for it: 100 retraces of settling.
        Settings{VI_NTSC, 0, 1, 1, VI_TVMODE_NTSC_PROG, VI_XFBMODE_SF, eTVSYSTEM_NTSC, 448, 59.94f, 573440, 103},
        // Progressive switched on without the cable is interlaced.
        Settings{VI_NTSC, 0, 1, 0, VI_TVMODE_NTSC_INT, VI_XFBMODE_DF, eTVSYSTEM_NTSC, 448, 59.94f, 573440, 3},
        // PAL at 50 Hz is double-field even with progressive on (the settling still runs).
        Settings{VI_PAL, 0, 1, 1, VI_TVMODE_PAL_INT, VI_XFBMODE_DF, eTVSYSTEM_PAL, 528, 50.0f, 675840, 103},
        Settings{VI_EURGB60, 1, 0, 0, VI_TVMODE_EURGB60_INT, VI_XFBMODE_DF, eTVSYSTEM_PAL60, 448, 59.94f, 573440, 3}));

}  // namespace screen_test
