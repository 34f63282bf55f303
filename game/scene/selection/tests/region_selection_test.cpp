/*
 * Tests the region pick from its geometry up to its feedback. The static functions turn a pointer
 * position into a ray, test the ray against a face and choose a box from a list. The shared
 * selection object then runs the whole path: Init, AddRegion for each box, Render to find the box
 * under the pointer, Update to start the rumble, Deinit to release the pointer. Most boxes are
 * built on the ray of a chosen pixel, so a test knows beforehand which pointer position hits them.
 */
#include <gtest/gtest.h>

#include "framework/modules/camera.h"
#include "game/scene/selection/region_selection.h"
#include "game/scene/selection/tests/selection_fixture.h"

namespace selection_test {
namespace {

using Regions = cVNGameSceneRegionSelection;

// The plane passes through q with normal n, and e gives the reach from q to each side, so x = 1
// still hits and x = 1.01 misses. The distance t along the ray must exceed a minimum: starting at
// z = 4.85 gives t = 0.15 and a hit, while 4.9 gives just under 0.1 and a miss.
TEST(RegionFaceTest, HitsBeyondTheMinimumDistanceWithinTheRectangle) {
    const cVector q(0.0f, 0.0f, 5.0f);
    const cVector n(0.0f, 0.0f, 1.0f);
    const cVector e(1.0f, 1.0f, 0.1f);
    struct Case {
        cVector origin;
        cVector dir;
        bool hit;
    };
    const Case cases[] = {
        {cVector(0.0f, 0.0f, 0.0f), cVector(0.0f, 0.0f, 1.0f), true},
        {cVector(1.0f, -1.0f, 0.0f), cVector(0.0f, 0.0f, 1.0f), true},  // the rectangle's corner counts
        {cVector(1.01f, 0.0f, 0.0f), cVector(0.0f, 0.0f, 1.0f), false},
        {cVector(0.0f, 0.0f, 0.0f), cVector(1.0f, 0.0f, 0.0f), false},   // parallel
        {cVector(0.0f, 0.0f, 10.0f), cVector(0.0f, 0.0f, 1.0f), false},  // behind the start
        {cVector(0.0f, 0.0f, 4.9f), cVector(0.0f, 0.0f, 1.0f), false},   // t = 0.1: too near
        {cVector(0.0f, 0.0f, 4.85f), cVector(0.0f, 0.0f, 1.0f), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Regions::RayPlaneIntersection(c.origin, c.dir, q, n, e), c.hit)
            << c.origin.x << " " << c.origin.z << " " << c.dir.x;
    }
}

TEST_F(SelectionTest, TheFirstBoxAddedWinsOverANearerOne) {
    const std::vector<SelectRegion> boxes = {BoxOnRay(320.0f, 224.0f, 20.0f), BoxOnRay(320.0f, 224.0f, 5.0f)};
    cVector start;
    cVector dir;
    Regions::PointerRay(mScene.mViews[0].mCam, 320.0f, 224.0f, kWidth, kHeight, start, dir);
    // The far box at 20 is listed first and wins over the one at 5; with the order swapped the
    // near one wins, again as index 0. The order of AddRegion calls therefore decides between
    // overlapping boxes.
    EXPECT_EQ(Regions::PickRegion(start, dir, boxes), 0);
    EXPECT_EQ(Regions::PickRegion(start, dir, {boxes[1], boxes[0]}), 0);
}

TEST_F(SelectionTest, BoxesBehindOrWithinTheMinimumDistanceAreMissed) {
    cVector start;
    cVector dir;
    Regions::PointerRay(mScene.mViews[0].mCam, 320.0f, 224.0f, kWidth, kHeight, start, dir);
    EXPECT_EQ(Regions::PickRegion(start, dir, {BoxOnRay(320.0f, 224.0f, -5.0f)}), -1);
    // The box is 0.05 deep and centred at 0.05, so its front and back faces are at about 0.025 and
    // 0.075, both too near. The next box has its faces at about 0.2 and 0.4, which is far enough.
    EXPECT_EQ(Regions::PickRegion(start, dir, {BoxOnRay(320.0f, 224.0f, 0.05f, 0.05f)}), -1);
    EXPECT_EQ(Regions::PickRegion(start, dir, {BoxOnRay(320.0f, 224.0f, 0.3f, 0.2f)}), 0);
    EXPECT_EQ(Regions::PickRegion(start, dir, {BoxOnRay(600.0f, 40.0f, 5.0f)}), -1);  // elsewhere on screen
}

TEST_F(SelectionTest, ThePointerPicksThroughTheScreenAsTheCameraSeesIt) {
    // The left half of the screen sees the camera's left; the top half its top.
    Regions& regions = gVNGameSceneRegionSelection;
    regions.Init(&mPlayer, DCMT_SCREEN_SPACE, false, false);
    regions.AddRegion(BoxOnRay(40.0f, 40.0f, 10.0f));
    regions.AddRegion(BoxOnRay(600.0f, 400.0f, 10.0f));
    Point(40.0f, 40.0f);
    regions.Render(mScene);
    EXPECT_EQ(regions.GetSelectedIndex(), 0);
    Point(600.0f, 400.0f);
    regions.Render(mScene);
    EXPECT_EQ(regions.GetSelectedIndex(), 1);
    cVector start;
    cVector dir;
    Regions::PointerRay(mScene.mViews[0].mCam, 0.0f, 0.0f, kWidth, kHeight, start, dir);
    // Pixel y grows downwards but world y grows upwards, so the ray through the top left pixel
    // must rise.
    EXPECT_GT(dir.y, 0.0f);
}

TEST_F(SelectionTest, ThePointerPicksWhatTheDrawnViewShowsUnderIt) {
    // A point the camera's own view and projection draw at a screen position is on the ray through a
    // pointer there: the pick is not the mirror of the picture. (The cone's width and the projection's
    // differ by a few pixels at the edges, hence the tolerance.)
    cCamera& camera = mScene.mViews[0].mCam;
    // The projection must use the screen's own shape, 640 / 448, or the drawn x would not match
    // the pointer's.
    camera.mAspect = kWidth / kHeight;
    camera.Update();
    const cMatrix viewProj = camera.mView * camera.BuildProjMat(1.0f, 1.0f);
    const struct {
        float x, y;  // the pointer, pixels
    } cases[] = {{40.0f, 40.0f}, {600.0f, 40.0f}, {320.0f, 224.0f}, {560.0f, 400.0f}, {100.0f, 380.0f}};
    for (const auto& c : cases) {
        cVector start;
        cVector dir;
        Regions::PointerRay(camera, c.x, c.y, kWidth, kHeight, start, dir);
        const cVector p = start + dir * 20.0f;
        const cVector& ax = viewProj.GetAxisX();
        const cVector& ay = viewProj.GetAxisY();
        const cVector& az = viewProj.GetAxisZ();
        const cVector& aw = viewProj.GetAxisW();
        // The point is a row vector: each axis row is scaled by one coordinate and the W row adds
        // the translation. That is why the view matrix comes first in the product above.
        const float w = p.x * ax.w + p.y * ay.w + p.z * az.w + aw.w;
        const float ndcX = (p.x * ax.x + p.y * ay.x + p.z * az.x + aw.x) / w;
        const float ndcY = (p.x * ax.y + p.y * ay.y + p.z * az.y + aw.y) / w;
        // Maps -1..1 to 0..640 pixels. The tolerance is 32 pixels across but only 2 down in the
        // next check, where y is flipped because 1 is the top of the screen.
        EXPECT_NEAR((ndcX + 1.0f) * 0.5f * kWidth, c.x, 0.05f * kWidth) << c.x << ", " << c.y;
        EXPECT_NEAR((1.0f - ndcY) * 0.5f * kHeight, c.y, 2.0f) << c.x << ", " << c.y;
    }
}

TEST_F(SelectionTest, EnteringAndLeavingBoxesChangesTheRegionAndRumblesOncePerNewBox) {
    Regions& regions = gVNGameSceneRegionSelection;
    regions.Init(&mPlayer, DCMT_SCREEN_SPACE, true, false);
    EXPECT_TRUE(mInterface->GetPointerEnabled(kPlayer));  // switched on for the pick
    SelectRegion quiet = BoxOnRay(40.0f, 40.0f, 10.0f);
    // This box can be selected like the others but must not rumble when the pointer enters it.
    quiet.rumbleOver = false;
    regions.AddRegion(BoxOnRay(320.0f, 224.0f, 10.0f));
    regions.AddRegion(BoxOnRay(600.0f, 400.0f, 10.0f));
    regions.AddRegion(quiet);

    struct Step {
        float x, y;
        std::int32_t index;
        bool changed;
        bool rumbles;
    };
    // Staying in box 0 is no change. Leaving all boxes is a change without a rumble. Box 0 rumbles
    // again in the last step because the pointer had left it.
    const Step steps[] = {
        {320.0f, 224.0f, 0, true, true},   {320.0f, 224.0f, 0, false, false}, {600.0f, 400.0f, 1, true, true},
        {150.0f, 300.0f, -1, true, false}, {40.0f, 40.0f, 2, true, false},    {320.0f, 224.0f, 0, true, true},
    };
    for (const Step& s : steps) {
        Point(s.x, s.y);
        regions.Render(mScene);
        EXPECT_EQ(regions.GetSelectedIndex(), s.index) << s.x;
        EXPECT_EQ(regions.HasValidRegionChanged(), s.changed) << s.x;
        // The change is checked after Render and before Update, which starts the rumble for it.
        regions.Update();
        EXPECT_EQ(regions.IsRumbling(), s.rumbles) << s.x;
        if (s.rumbles) {
            EXPECT_GT(InputManager::mRumbleTime[kPlayer], 0.0f);
        }
        // Ends this step's feedback and clears the timer, so that a rumble seen in the next step
        // was started there.
        regions.FinishSelectFeedback();
        InputManager::mRumbleTime[kPlayer] = -1.0f;
    }

    regions.Deinit();
    EXPECT_FALSE(mInterface->GetPointerEnabled(kPlayer));
    EXPECT_FALSE(regions.IsAcquired());
    EXPECT_EQ(regions.GetSelectedIndex(), -1);
}

TEST_F(SelectionTest, AnOverlayOrAMissingPointerSuspendsThePick) {
    Regions& regions = gVNGameSceneRegionSelection;
    regions.Init(&mPlayer, DCMT_SCREEN_SPACE, true, false);
    regions.AddRegion(BoxOnRay(320.0f, 224.0f, 10.0f));
    // Each overlay drops the selection at the next Render, and once it is gone another Render
    // finds the box again without a new Init.
    cFeAccounts2::msbPopupUp = true;
    regions.Render(mScene);
    EXPECT_FALSE(regions.HasValidSelectedRegion());
    cFeAccounts2::msbPopupUp = false;
    cFeCalculator::smbActive = true;
    regions.Render(mScene);
    EXPECT_FALSE(regions.HasValidSelectedRegion());
    cFeCalculator::smbActive = false;
    regions.Render(mScene);
    EXPECT_TRUE(regions.HasValidSelectedRegion());
    regions.Update();
    EXPECT_TRUE(regions.IsRumbling());

    gFEngManager.mpFEInterface = nullptr;
    regions.Render(mScene);
    EXPECT_FALSE(regions.HasValidSelectedRegion());
    // TearDown calls Deinit before it restores the saved interface, so the test's own interface
    // has to be back by then.
    gFEngManager.mpFEInterface = mInterface.get();
}

TEST_F(SelectionTest, APlayerWithoutAControllerNeitherRumblesNorLosesThePick) {
    // The pick reads the pointer position that SetUp placed at the screen's centre, so only the
    // rumble depends on the controller.
    InputManager::SetPlayerControllerIndex(kPlayer, -1);
    Regions& regions = gVNGameSceneRegionSelection;
    regions.Init(&mPlayer, DCMT_SCREEN_SPACE, true, false);
    regions.AddRegion(BoxOnRay(320.0f, 224.0f, 10.0f));
    regions.Render(mScene);
    regions.Update();
    EXPECT_TRUE(regions.HasValidSelectedRegion());
    EXPECT_FALSE(regions.IsRumbling());
}

TEST_F(SelectionTest, MoreThanEightyBoxesAreAllPickable) {
    Regions& regions = gVNGameSceneRegionSelection;
    regions.Init(&mPlayer, DCMT_SCREEN_SPACE, false, false);
    for (int i = 0; i < 90; ++i) {
        // These 90 boxes lie near the top left corner and miss the centred pointer, so the search
        // has to run through all of them to reach index 90.
        regions.AddRegion(BoxOnRay(5.0f, 5.0f, 10.0f));
    }
    regions.AddRegion(BoxOnRay(320.0f, 224.0f, 10.0f));
    regions.Render(mScene);
    EXPECT_EQ(regions.GetSelectedIndex(), 90);
}

}  // namespace
}  // namespace selection_test
