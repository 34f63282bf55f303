#include <gtest/gtest.h>

#include "framework/clocks/clocks.h"
#include "render/framework/camera_man.h"
#include "render/framework/render_framework.h"
#include "render/framework/tests/scubi_fixture.h"

namespace {

class FrameViewsTest : public ScubiTest {
protected:
    void SetUp() override {
        ScubiTest::SetUp();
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
    second->mWorldIndex = 1;
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME_RENDER] = cTime{0};
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER] = cTime{600};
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
    EXPECT_EQ(first.mCam.mFar, 10000.0f);
    EXPECT_FLOAT_EQ(first.mCam.mPos.z, 3.0f);
    EXPECT_FLOAT_EQ(other.mCam.mPos.x, -5.0f);
    EXPECT_FLOAT_EQ(other.mCam.mHfov, 3.14159265f / 4.0f);
    EXPECT_EQ(other.mCam.mAspect, frame->GetRenderAspect());
}

TEST(FrameCopyColour, EachComponentTimes128ClampedToAByte) {
    struct Case {
        cVector scale;
        std::uint32_t word;
    };
    for (const Case& c : {Case{cVector(1, 1, 1, 1), 0x80808080u}, Case{cVector(2, 0, -1, 0.5f), 0x400000FFu},
                          Case{cVector(1e30f, 0.999f, 0, 0), 0x00007FFFu}}) {
        EXPECT_EQ(cRenderFrameWork::CopyColour(c.scale), c.word) << std::hex << c.word;
    }
}

}  // namespace
