#include "platform/vi/live_video.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/display_tap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_display.h"
#include "platform/os/os_reset.h"
#include "platform/vi/live_timing.h"
#include "platform/vi/vi.h"

namespace live_video_test {

using Host::LiveVideo::Rect;

TEST(LiveTiming, ThePictureKeepsItsAspectRatioCentredInTheWindow) {
    struct Case {
        int w, h;
        bool wide;
        Rect expected;
    };
    const Case cases[] = {
        {640, 480, false, {0, 0, 640, 480}},   // the window's own shape
        {800, 480, false, {80, 0, 640, 480}},  // wider: bars left and right
        {640, 600, false, {0, 60, 640, 480}},  // taller: bars above and below
        {853, 480, true, {0, 0, 853, 480}},    // 16:9, rounded to the nearest pixel
        {640, 480, true, {0, 60, 640, 360}},   // 16:9 in a 4:3 window
        {641, 481, false, {0, 0, 641, 481}},   // odd sizes round, never overflow the window
        {1, 1000, false, {0, 499, 1, 1}},     {0, 480, false, {0, 0, 0, 0}},  // a window with no area shows nothing
        {-5, 480, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Rect r = Host::LiveVideo::FitPicture(c.w, c.h, c.wide);
        EXPECT_EQ(r, c.expected) << c.w << "x" << c.h << (c.wide ? " wide" : "");
        EXPECT_LE(r.x + r.w, std::max(c.w, 0));
        EXPECT_LE(r.y + r.h, std::max(c.h, 0));
    }
}

TEST(LiveTiming, RetracesFollowTheTelevisionsRateAndRestartAfterAStall) {
    using namespace std::chrono;
    EXPECT_EQ(Host::LiveVideo::RetracePeriod(VI_PAL), milliseconds(20));
    for (const std::uint32_t format : {VI_NTSC, VI_MPAL, VI_EURGB60}) {
        EXPECT_NEAR(duration<double>(Host::LiveVideo::RetracePeriod(format)).count(), 1001.0 / 60000.0, 1e-9);
    }

    const nanoseconds period = milliseconds(20);
    const steady_clock::time_point t0{seconds(100)};
    Host::LiveVideo::RetracePacer pacer;
    EXPECT_EQ(pacer.Next(t0, period), t0);                                  // the first is due at once
    EXPECT_EQ(pacer.Next(t0 + milliseconds(1), period), t0 + period);       // early: wait for it
    EXPECT_EQ(pacer.Next(t0 + milliseconds(45), period), t0 + 2 * period);  // a little late: keep the beat
    // Far behind: start again from now instead of running the missed retraces back to back.
    EXPECT_EQ(pacer.Next(t0 + milliseconds(200), period), t0 + milliseconds(200));
    EXPECT_EQ(pacer.Next(t0 + milliseconds(201), period), t0 + milliseconds(220));
    // The refreshes at 60 to 180 ms went by unshown; a little late is not missed.
    EXPECT_EQ(pacer.Missed(), 7u);
    EXPECT_EQ(pacer.Retraces(), 5u);
}

class LiveVideoTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL's dummy driver: a window with no display, so the test runs anywhere.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Host::ResetGX();
        Host::ResetVideo();
        static_cast<void>(GXInit(memory.data(), static_cast<std::uint32_t>(memory.size())));
    }
    void TearDown() override {
        Host::LiveVideo::Close();
        Host::ResetGX();
        Host::ResetVideo();
        unsetenv("SDL_VIDEODRIVER");
    }
    // One display copy of a 4 x 3 picture: red on the left, blue on the right.
    static void Frame() {
        GXSetCopyClear({255, 0, 0, 255}, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, 4, 3);
        GXCopyDisp(nullptr, true);  // clears the buffer to red
        GXSetCopyClear({0, 0, 255, 255}, 0xFFFFFF);
        GXSetDispCopySrc(2, 0, 2, 3);
        GXCopyDisp(nullptr, true);  // the right half to blue
        GXSetDispCopySrc(0, 0, 4, 3);
        GXCopyDisp(nullptr, false);
        GXFlush();
        Host::GXRunGpu();
    }
    static SDL_Color WindowPixel(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(Host::LiveVideo::WindowId()));
        if (surface == nullptr || x >= surface->w || y >= surface->h) {
            return {1, 2, 3, 4};
        }
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        std::uint32_t value = 0;
        std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        SDL_Color c{};
        SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 16);
};

bool Same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::vector<int> gOrder;

TEST_F(LiveVideoTest, EachDisplayCopyIsShownScaledAtTheNextRetraceAndTheCallbacksKeepTheirOrder) {
    std::string error;
    ASSERT_TRUE(Host::LiveVideo::Open(&error)) << error;
    EXPECT_TRUE(Host::HasDisplaySink());
    EXPECT_EQ(Host::LiveVideo::WindowArea(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(Host::LiveVideo::PictureArea(), (Rect{0, 0, 640, 480}));

    Frame();
    EXPECT_EQ(Host::LiveVideo::ReceivedPictures(), 3u);
    const std::uint32_t presented = Host::LiveVideo::PresentedFrames();

    gOrder.clear();
    VISetPreRetraceCallback([](std::uint32_t count) { gOrder.push_back(static_cast<int>(count) * 2); });
    VISetPostRetraceCallback([](std::uint32_t count) { gOrder.push_back(static_cast<int>(count) * 2 + 1); });
    VIWaitForRetrace();
    EXPECT_EQ(gOrder, (std::vector<int>{0, 3}));  // pre with the old count, post with the new
    EXPECT_EQ(Host::LiveVideo::PresentedFrames(), presented + 1);

    // The 4 x 3 picture fills the 640 x 480 window: each picture pixel is 160 window pixels wide.
    EXPECT_TRUE(Same(WindowPixel(10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(Same(WindowPixel(319, 470), {255, 0, 0, 255}));
    EXPECT_TRUE(Same(WindowPixel(320, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(Same(WindowPixel(639, 479), {0, 0, 255, 255}));

    // Nothing new: the window is not drawn again.
    VIWaitForRetrace();
    EXPECT_EQ(Host::LiveVideo::PresentedFrames(), presented + 1);

    Host::LiveVideo::Close();
    EXPECT_FALSE(Host::HasDisplaySink());
    EXPECT_EQ(Host::LiveVideo::WindowId(), 0u);
    VIWaitForRetrace();  // headless again
    EXPECT_EQ(VIGetRetraceCount(), 3u);
}

int gPowerPresses = 0;

TEST_F(LiveVideoTest, ClosingTheWindowPressesThePowerButtonOnce) {
    std::string error;
    ASSERT_TRUE(Host::LiveVideo::Open(&error)) << error;
    gPowerPresses = 0;
    const OSPowerCallback old = OSSetPowerCallback([] { ++gPowerPresses; });
    // A window manager's close sends both.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = Host::LiveVideo::WindowId();
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    Host::LiveVideo::Pump();
    EXPECT_EQ(gPowerPresses, 1);
    OSSetPowerCallback(old);
}

TEST_F(LiveVideoTest, WithoutADisplayTheWindowIsRefusedWithTheReasonAndNothingIsHooked) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(Host::LiveVideo::Open(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Host::LiveVideo::IsOpen());
    EXPECT_FALSE(Host::HasDisplaySink());
    EXPECT_EQ(Host::LiveVideo::PictureArea(), Rect{});
    VIWaitForRetrace();
    EXPECT_EQ(VIGetRetraceCount(), 1u);
}

}  // namespace live_video_test
