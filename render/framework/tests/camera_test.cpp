/*
 * Checks the camera's projection, tiles and planes, then the camera manager's slots, selections,
 * blending and shake. The first group builds its cameras with LookingDownZ and pushes points
 * through the matrices with Project, so expected values follow from simple trigonometry. The
 * second group works on CameraMan's static state, which the fixture resets after each test.
 */
#include <cmath>

#include "framework/clocks/clocks.h"
#include "framework/modules/render_scene.h"
#include "render/framework/camera_man.h"
#include "render/framework/tests/scubi_fixture.h"

namespace {

// p x M for a point (w = 1), divided by the result's w.
cVector Project(const cMatrix& m, const cVector& p) {
    // The axes are the matrix's rows, so each result component sums one column. The point's own w
    // is ignored, and a result w of 0 is not guarded against.
    const cVector& x = m.GetAxisX();
    const cVector& y = m.GetAxisY();
    const cVector& z = m.GetAxisZ();
    const cVector& w = m.GetAxisW();
    const float ox = p.x * x.x + p.y * y.x + p.z * z.x + w.x;
    const float oy = p.x * x.y + p.y * y.y + p.z * z.y + w.y;
    const float oz = p.x * x.z + p.y * y.z + p.z * z.z + w.z;
    const float ow = p.x * x.w + p.y * y.w + p.z * z.w + w.w;
    return cVector(ox / ow, oy / ow, oz / ow, 1.0f);
}

// Looks along +z from the origin with x to the side and y up. Update has to come after the fields
// are set, since it works from them.
cCamera LookingDownZ() {
    cCamera cam;
    cam.mPos = cVector(0, 0, 0, 0);
    cam.mDir = cVector(0, 0, 2, 0);  // normalised by Update
    cam.mUp = cVector(0, 1, 0, 0);
    cam.mSide = cVector(1, 0, 0, 0);
    cam.mNear = 1.0f;
    cam.mFar = 100.0f;
    cam.Update();
    return cam;
}

TEST(Camera, ConstructedDefaults) {
    const cCamera cam;
    // The field-of-view values are half angles: 0.785398 is 45 degrees, with tangent 1, against
    // 0.75 vertically, which makes a 4:3 view.
    EXPECT_NEAR(cCamera::default_hfov, 0.785398f, 1e-5f);
    EXPECT_NEAR(std::tan(cCamera::default_vfov), 0.75f, 1e-4f);  // the game's own arc tangent
    EXPECT_EQ(cam.mNear, 0.25f);
    EXPECT_EQ(cam.mFar, 16383.0f);
    EXPECT_EQ(cam.mLodScale, 1.0f);
}

TEST(Camera, ProjectionMapsNearToMinusOneAndFarToPlusOne) {
    const cCamera cam = LookingDownZ();
    const cMatrix proj = cam.BuildProjMat(1.0f, 1.0f);
    EXPECT_NEAR(Project(proj, cVector(0, 0, 1.0f)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(Project(proj, cVector(0, 0, 100.0f)).z, 1.0f, 1e-5f);
    // The vertical edge of the view at distance d is at d tan(mVfov).
    EXPECT_NEAR(Project(proj, cVector(0, 10.0f * std::tan(cam.mVfov), 10.0f)).y, 1.0f, 1e-4f);
}

TEST(Camera, TilesSplitTheViewWithRowsReversed) {
    const cCamera cam = LookingDownZ();
    cMatrix tiles[4];
    cam.BuildTiledProjMat(1.0f, 1.0f, 2, 2, tiles);
    const auto inside = [](const cVector& p) { return std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 1.0f; };
    const float t = std::tan(cam.mVfov);
    // Halfway from the centre to the upper right corner at distance 1, so it lies in the middle of
    // one of the 2 by 2 tiles and rounding cannot carry it over a border.
    const cVector upRight(0.5f * t * cam.mAspect, 0.5f * t, 1.0f);
    EXPECT_TRUE(inside(Project(tiles[1], upRight))) << "i = 1, j = 0: positive view x and y";
    for (int k : {0, 2, 3}) {
        EXPECT_FALSE(inside(Project(tiles[k], upRight))) << k;
    }
    EXPECT_NEAR(Project(tiles[1], cVector(0, 0, 1.0f)).z, -1.0f, 1e-5f);
}

TEST(Camera, PlanesEncloseTheView) {
    const cCamera cam = LookingDownZ();
    const cPlane* planes[] = {&cam.mLeft, &cam.mRight, &cam.mTop, &cam.mBottom, &cam.mFront};
    const float tanH = std::tan(cam.mHfov);
    const float tanV = std::tan(cam.mVfov);
    for (const cPlane* p : planes) {
        EXPECT_TRUE(p->Inside(cVector(0, 0, 10))) << "straight ahead";
        EXPECT_NEAR(p->normal.Length(), 1.0f, 1e-5f);
    }
    EXPECT_FALSE(cam.mFront.Inside(cVector(0, 0, 0.5f)));
    int outside = 0;
    // Each point lies 10 percent beyond one side of the view at distance 10. Exactly one plane may
    // reject it, which also catches a plane that cuts into a neighbouring side.
    for (const cVector& q : {cVector(10 * tanH * 1.1f, 0, 10), cVector(-10 * tanH * 1.1f, 0, 10),
                             cVector(0, 10 * tanV * 1.1f, 10), cVector(0, -10 * tanV * 1.1f, 10)}) {
        int rejected = 0;
        for (const cPlane* p : planes) {
            rejected += p->Inside(q) ? 0 : 1;
        }
        EXPECT_EQ(rejected, 1) << q.x << " " << q.y;
        outside += rejected;
    }
    EXPECT_EQ(outside, 4);
    cVector eye, a, b, c, d;
    cam.GetViewcone(eye, a, b, c, d);
    EXPECT_NEAR(a.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(a.z), std::fabs(c.z), 1e-5f);
    // GetZoom takes the full angle, hence twice mHfov; the camera's own angle means a zoom of 1.
    EXPECT_FLOAT_EQ(cam.GetZoom(2.0f * cam.mHfov), 1.0f);
}

class CameraManTest : public ScubiTest {
protected:
    // The slots are static, and one test fills them all, so without the reset the next test could
    // not create a camera.
    void TearDown() override {
        CameraMan::Reset();
        ScubiTest::TearDown();
    }
};

TEST_F(CameraManTest, SlotsWriteThroughTheChannelsAndSelectionsRememberTheLastCamera) {
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime{0};
    std::uint16_t slots[CameraMan::kSlots];
    // Slots are handed out in order until none is left; destroying one makes its number available
    // to the next create.
    for (std::uint16_t& s : slots) {
        s = CameraMan::CameraCreate();
    }
    EXPECT_EQ(slots[3], 3);
    EXPECT_EQ(CameraMan::CameraCreate(), CameraMan::kNone);
    CameraMan::CameraDestroy(5);
    EXPECT_EQ(CameraMan::CameraCreate(), 5);

    CameraMan::CameraSelect(3, 0, cTime{10});
    EXPECT_EQ(CameraMan::mSelections[0].mpCamOld, &CameraMan::mCameras[3]);
    CameraMan::CameraSelect(4, 0, cTime{20});
    EXPECT_EQ(CameraMan::mSelections[0].mpCamOld, &CameraMan::mCameras[3]);
    // Selecting camera 3 twice in a row leaves it as both the old and the new camera.
    CameraMan::CameraSelect(3, 0, cTime{30});
    CameraMan::CameraSelect(3, 0, cTime{40});
    EXPECT_EQ(CameraMan::mSelections[0].mpCamOld, &CameraMan::mCameras[3]);
    EXPECT_EQ(CameraMan::mSelections[0].mpCamNew, &CameraMan::mCameras[3]);
    // Camera 16 is refused, so the selection time stays at 40.
    CameraMan::CameraSelect(16, 0, cTime{50});
    EXPECT_EQ(CameraMan::mSelections[0].mSelectionTime, cTime{40});

    sCameraUpdate a, b;
    a.Pos = cVector(0, 0, 0, 0);
    b.Pos = cVector(10, 0, 0, 0);
    a.FovV = 40.0f;
    b.FovV = 80.0f;
    CameraMan::CameraUpdate(3, &a, cTime{100}, false);
    CameraMan::CameraUpdate(3, &b, cTime{200}, false);
    sCameraUpdate out;
    // Time 150 is halfway between the updates at 100 and 200, so 0 and 10 blend to 5, and 40 and
    // 80 to 60.
    CameraMan::CameraBuild(&out, 0, cTime{150});
    EXPECT_FLOAT_EQ(out.Pos.x, 5.0f);
    EXPECT_FLOAT_EQ(out.FovV, 60.0f);
    // Time 250 lies midway between positions 10 and 0, so blending would give 5; the last argument
    // marks a teleport and the new position holds at once.
    CameraMan::CameraUpdate(3, &a, cTime{300}, true);
    CameraMan::CameraBuild(&out, 0, cTime{250});
    EXPECT_FLOAT_EQ(out.Pos.x, 0.0f) << "a teleport is not blended";

    sCameraUpdate untouched;
    untouched.Far = 123.0f;
    CameraMan::CameraBuild(&untouched, 9, cTime{0});  // a selection without a camera
    EXPECT_EQ(untouched.Far, 123.0f);
}

TEST_F(CameraManTest, AShakeLastsOneBuild) {
    const std::uint16_t cam = CameraMan::CameraCreate();
    CameraMan::CameraSelect(cam, 1, cTime{0});
    sCameraUpdate u;
    u.Pos = cVector(1, 2, 3, 0);
    CameraMan::CameraUpdate(cam, &u, cTime{0}, true);
    CameraMan::mCameraShakePos = cVector(0.5f, 0, 0, 0);  // along the camera's Right (+x here)
    CameraMan::mCameraShakeRot = cVector(0, 0, 0, 0);
    sCameraUpdate out;
    CameraMan::CameraBuild(&out, 1, cTime{0});
    EXPECT_FLOAT_EQ(out.Pos.x, 1.5f);
    EXPECT_FLOAT_EQ(out.Dir.z, 1.0f);
    // Only the rotation is set again. The position returning to 1 shows that the build before used
    // up the 0.5 offset, and the third build shows the same for the rotation.
    CameraMan::mCameraShakeRot = cVector(0, 0.3f, 0, 0);
    CameraMan::CameraBuild(&out, 1, cTime{0});
    EXPECT_FLOAT_EQ(out.Pos.x, 1.0f);
    EXPECT_NE(out.Dir.x, 0.0f) << "turned by the shake";
    CameraMan::CameraBuild(&out, 1, cTime{0});
    EXPECT_NEAR(out.Dir.x, 0.0f, 1e-6f) << "and back the build after";
    EXPECT_FLOAT_EQ(out.Dir.z, 1.0f);
}

}  // namespace
