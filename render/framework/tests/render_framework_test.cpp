/*
 * Drives the frame work through whole frames and checks what comes out: views built from ports and
 * cameras, their clocks and drawing order, the bridge's camera slot, screen dumps and the copy
 * colour. The frame work is one shared object reached through GetMe, and the camera slots are
 * static too, so the fixtures strip both before or after each test. Ports are created first, then
 * cameras and clocks are set, and ViewPortsUpdate or Update turns them into views. Fakes for the
 * gropers and the console record what the frame asks of them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/clocks/clocks.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/png_image.h"
#include "render/framework/camera_man.h"
#include "render/framework/debug_console.h"
#include "render/framework/gropers.h"
#include "render/framework/render_framework.h"
#include "render/framework/tests/scubi_fixture.h"
#include "render/shader/scene.h"

namespace {

class FrameViewsTest : public ScubiTest {
protected:
    void SetUp() override {
        ScubiTest::SetUp();
        // The shared frame work may still own ports, and one left over would take a view and shift
        // the indices the tests rely on.
        for (cRenderViewPort& p : frame->mViewPorts) {
            frame->ViewPortDestroy(&p);
        }
    }
    void TearDown() override {
        for (cRenderViewPort& p : frame->mViewPorts) {
            frame->ViewPortDestroy(&p);
        }
        CameraMan::Reset();
        ScubiTest::TearDown();
    }
    // A camera written into its own slot and shown by a selection.
    static void Camera(std::uint16_t selection, const sCameraUpdate& update) {
        // The slot is where the camera's data lives; the selection is the number a view looks it
        // up by. Both steps are needed before a view can show the camera.
        const std::uint16_t slot = CameraMan::CameraCreate();
        CameraMan::CameraUpdate(slot, &update, cTime{0}, true);
        CameraMan::CameraSelect(slot, selection, cTime{0});
    }

    cRenderFrameWork* frame = cRenderFrameWork::GetMe();
};

TEST_F(FrameViewsTest, EnabledPortsMakeOneViewEachFromTheirCameras) {
    sCameraUpdate near;
    near.Near = -1.0f;  // out of order: the view keeps its near plane
    near.Far = 20000.0f;
    near.Pos = cVector(1, 2, 3, 0);
    sCameraUpdate far;
    far.Pos = cVector(-5, 0, 0, 0);
    far.FovV = 90.0f;
    Camera(0, near);
    Camera(1, far);

    cRenderViewPort* main = frame->ViewPortCreate();
    main->mViewID = 7;
    cRenderViewPort* suspended = frame->ViewPortCreate();
    suspended->mFlags |= cRenderViewPort::SUSPENDED;
    cRenderViewPort* second = frame->ViewPortCreate();
    second->mViewID = 9;
    // World index 1 leads this port to the camera under selection 1, which is why its view is
    // expected at x = -5.
    second->mWorldIndex = 1;
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME_RENDER] = cTime{0};
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = cTime{600};
    // Read before the update, because the rejected near plane of -1 has to leave whatever value
    // the view already held.
    const float nearBefore = frame->mRenderScene.mViews[0].mCam.mNear;

    frame->ViewPortsUpdate();
    const sRenderScene& scene = frame->GetRenderScene();
    ASSERT_EQ(scene.mViewCount, 2u) << "the suspended port takes no view";
    const sRenderView& first = scene.mViews[0];
    const sRenderView& other = scene.mViews[1];
    EXPECT_EQ(first.mViewID, 7);
    EXPECT_EQ(other.mViewID, 9);
    EXPECT_EQ(first.mTime, cTime{0}) << "port 0 carries the game time";
    EXPECT_EQ(other.mTime, cTime{600}) << "other ports the render time";
    EXPECT_EQ(first.mCam.mNear, nearBefore);
    // The far plane asked for was 20000 and is held to 10000.
    EXPECT_EQ(first.mCam.mFar, 10000.0f);
    EXPECT_FLOAT_EQ(first.mCam.mPos.z, 3.0f);
    EXPECT_FLOAT_EQ(other.mCam.mPos.x, -5.0f);
    // A FovV of 90 degrees ends up as pi / 4, so the camera stores half the angle, in radians.
    EXPECT_FLOAT_EQ(other.mCam.mHfov, 3.14159265f / 4.0f);
    EXPECT_EQ(other.mCam.mAspect, frame->GetRenderAspect());
}

// The animated materials' clock as the frame sets it, view by view.
class ClockGropers final : public iGropers {
public:
    std::uint16_t TextureRegister(const char*, const char*, std::int32_t, std::int32_t, std::uint32_t, const void*,
                                  float, bool) override {
        return kNone;
    }
    void TexturePostRegister(std::uint16_t) override {}
    void TextureUnRegister(std::uint16_t) override {}
    [[nodiscard]] std::int16_t BaseMaterial(std::uint16_t) const override { return 0; }
    void Draw(eGroperEntry, const GroperDraw&) override {}
    void SetTime(const cTime& time) override { mTimes.push_back(time.mTicks); }
    void SetCamera(const cCamera&) override {}

    std::vector<std::int32_t> mTimes;
};

TEST_F(FrameViewsTest, ViewsAreRenderedLastFirstEachWithItsOwnClock) {
    ClockGropers gropers;
    // Declared after gropers, so it is destroyed first and the installed pointer does not outlast
    // the object.
    const ScopedService<iGropers> installed(&gropers);
    static_cast<void>(frame->ViewPortCreate());
    static_cast<void>(frame->ViewPortCreate());
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME_RENDER] = cTime{4500};
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = cTime{6000};
    frame->Update();
    EXPECT_EQ(gropers.mTimes, (std::vector<std::int32_t>{6000, 4500})) << "port 1 (render time) goes first";
    // The shader time left behind belongs to the view rendered last, port 0: 4500 ticks give 1.5,
    // or 3000 ticks to the unit. Port 1's 6000 would have given 2.
    EXPECT_FLOAT_EQ(Scene::shaderTime, 1.5f);

    gropers.mTimes.clear();
    // The flag sits on the shared frame work, so it is put back before the check and cannot stop
    // drawing in later tests.
    frame->mbLoading = true;
    frame->Update();
    frame->mbLoading = false;
    EXPECT_TRUE(gropers.mTimes.empty()) << "nothing is drawn while loading";
}

TEST_F(FrameViewsTest, TheBridgeTakesTheFirstFreeCameraSlotAndGivesItBack) {
    const std::uint16_t taken = CameraMan::CameraCreate();
    frame->GameInit();
    ASSERT_NE(frame->mZTS_RenderFrameWorkBridge, nullptr);
    // Copied out now, since GameDeInit clears the bridge pointer and the slot has to be inspected
    // afterwards.
    const std::uint16_t own = frame->mZTS_RenderFrameWorkBridge->mDirectorsCam;
    EXPECT_EQ(own, taken + 1);
    EXPECT_NE(CameraMan::mCameras[own].mActiveFlag, 0);
    frame->GameDeInit();
    EXPECT_EQ(frame->mZTS_RenderFrameWorkBridge, nullptr);
    EXPECT_EQ(CameraMan::mCameras[own].mActiveFlag, 0);
    EXPECT_NE(CameraMan::mCameras[taken].mActiveFlag, 0) << "only its own slot is given back";

    // Uses up every remaining slot, so the next bridge gets kNone. Its GameDeInit must then leave
    // the table alone, which the loop over all cameras checks. TearDown's reset frees the slots
    // again.
    while (CameraMan::CameraCreate() != CameraMan::kNone) {
    }
    frame->GameInit();
    EXPECT_EQ(frame->mZTS_RenderFrameWorkBridge->mDirectorsCam, CameraMan::kNone);
    frame->GameDeInit();
    for (const CameraMan::sCam& cam : CameraMan::mCameras) {
        EXPECT_NE(cam.mActiveFlag, 0) << "no slot is freed for a bridge without one";
    }
}

class FakeConsole final : public iDebugConsole {
public:
    [[nodiscard]] bool GetActiveFlag() const override { return mActive; }
    void SetActiveFlag(bool active) override { mActive = active; }
    void Print(const char* line) override { mLines.emplace_back(line); }

    bool mActive = true;
    std::vector<std::string> mLines;
};

// Screen dumps with the host showing one 8 x 8 picture of a known colour.
class ScreenDumpTest : public FrameViewsTest {
protected:
    void SetUp() override {
        FrameViewsTest::SetUp();
        // The host graphics state is reset before GXInit, so no picture from an earlier test
        // counts as shown. The dump slots and their index live on the shared frame work and need
        // the same treatment.
        Host::ResetGX();
        static_cast<void>(GXInit(mFifo.data(), static_cast<std::uint32_t>(mFifo.size())));
        frame->mScreenDumpBuffer = 0;
        frame->mScreenDump[0] = cScreenDump{};
        frame->mScreenDump[1] = cScreenDump{};
    }
    void TearDown() override {
        Host::ResetGX();
        std::filesystem::remove(mPath);
        FrameViewsTest::TearDown();
    }
    // A copy with the clear flag first sends out the current frame buffer and only then fills it
    // with the clear colour. The colour therefore reaches the display with the second copy. The
    // commands are only queued until the flush and GXRunGpu carry them out.
    static void Show(GXColor colour) {
        for (int i = 0; i < 2; ++i) {  // the first copy shows what the second then clears
            GXSetCopyClear(colour, 0xFFFFFF);
            GXSetDispCopySrc(0, 0, 8, 8);
            GXCopyDisp(nullptr, true);
        }
        GXFlush();
        Host::GXRunGpu();
    }
    void Request(const std::string& path) {
        // Requests go into the slot mScreenDumpBuffer points at. Update moves that index on, so a
        // request made later lands in the other slot.
        cScreenDump& slot = frame->mScreenDump[frame->mScreenDumpBuffer];
        slot.mActive = true;
        std::strncpy(slot.mPath, path.c_str(), sizeof slot.mPath - 1);
    }

    std::vector<std::uint8_t> mFifo = std::vector<std::uint8_t>(1 << 16);
    std::string mPath = testing::TempDir() + "vantor_dump_" + std::to_string(::getpid()) + ".png";
};

TEST_F(ScreenDumpTest, ARequestIsWrittenTheFrameAfterTheConsoleWasHidden) {
    FakeConsole console;
    const ScopedService<iDebugConsole> installed(&console);
    Show({0, 0, 255, 255});
    Request(mPath);
    frame->Update();
    EXPECT_FALSE(console.mActive) << "the console is hidden for the frame";
    EXPECT_EQ(frame->mScreenDumpBuffer, 1);
    EXPECT_FALSE(std::filesystem::exists(mPath)) << "not written before the frame without the console";

    // The dump depends on the console being inactive when the frame comes round, not on a count of
    // frames. The request in slot 0 survives this frame and is written in the next one.
    console.mActive = true;  // shown again before the dump: the request waits
    frame->Update();
    EXPECT_FALSE(std::filesystem::exists(mPath));
    console.mActive = false;
    frame->Update();
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng(mPath, picture));
    EXPECT_EQ(picture.At(4, 4), (Host::GXRgba{0, 0, 255, 255}));
    EXPECT_EQ(frame->mScreenDump[0].mPath[0], '\0') << "done once";
    EXPECT_TRUE(console.mLines.empty());
}

TEST_F(ScreenDumpTest, AFailedDumpIsReportedOnTheConsoleAndDropped) {
    FakeConsole console;
    console.mActive = false;
    const ScopedService<iDebugConsole> installed(&console);
    // SetUp has reset the display and Show is not called, so the dump has no picture to read and
    // must fail.
    Request(mPath);  // nothing has been shown
    testing::internal::CaptureStderr();
    frame->Update();
    frame->Update();
    // Fetching the captured text also ends the capture, so it has to happen exactly once for the
    // CaptureStderr above.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing has been shown"), std::string::npos);
    ASSERT_EQ(console.mLines.size(), 1u);
    EXPECT_EQ(console.mLines[0], "Error dumping screen to " + mPath + "\n");
    frame->Update();
    EXPECT_EQ(console.mLines.size(), 1u) << "the request is dropped";
}

// Kept at namespace scope so that the callbacks below can be lambdas without captures.
std::vector<char> gWritten;
int gFinished = 0;

TEST_F(ScreenDumpTest, ACallbackDumpIsHandedToTheWriterOnce) {
    Show({255, 255, 0, 255});
    gWritten.clear();
    gFinished = 0;
    frame->mScreenDumpCB.mWriteCB = [](const char* bytes, int count) { gWritten.assign(bytes, bytes + count); };
    frame->mScreenDumpCB.mFinishCB = [] { ++gFinished; };
    frame->Update();
    frame->Update();
    EXPECT_EQ(gFinished, 1);
    ASSERT_GT(gWritten.size(), 8u);
    // A PNG starts with an eight-byte signature whose first byte is not a letter; the name follows
    // in bytes 1 to 3.
    EXPECT_EQ(std::string(gWritten.begin() + 1, gWritten.begin() + 4), "PNG");
    EXPECT_EQ(frame->mScreenDumpCB.mWriteCB, nullptr);
}

TEST(FrameCopyColour, EachComponentTimes128ClampedToAByte) {
    struct Case {
        cVector scale;
        std::uint32_t word;
    };
    // x goes into the lowest byte and w into the highest. For (2, 0, -1, 0.5) that is 256 held to
    // FF, 00, -128 held to 00, and 64 as 40, giving 400000FF. Fractions are cut off: 0.999 * 128 =
    // 127.87 becomes 7F. The 1e30 case needs the clamp before any conversion to an integer.
    for (const Case& c : {Case{cVector(1, 1, 1, 1), 0x80808080u}, Case{cVector(2, 0, -1, 0.5f), 0x400000FFu},
                          Case{cVector(1e30f, 0.999f, 0, 0), 0x00007FFFu}}) {
        EXPECT_EQ(cRenderFrameWork::CopyColour(c.scale), c.word) << std::hex << c.word;
    }
}

}  // namespace
