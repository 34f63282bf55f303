/*
 * Checks the start screen's row of dots: how many are shown for a running count, where they are
 * drawn, and which frames add to the count. The screen is a single shared object and its clock and
 * front end are plain function hooks, so the fixture swaps them for test versions and puts the old
 * ones back. One test opens a real scene to see that an active frame reaches the front end; the
 * others work without drawing.
 */
#include <gtest/gtest.h>

#include "render/framework/layer_manager.h"
#include "render/framework/start_screen.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/tests/texture_test_memory.h"

namespace {

// The clock hook is a lambda that captures nothing, so the time it returns has to live outside the
// tests. The frame counter below is global for the same reason.
cTime gNow{0};
int gFrontEndFrames = 0;

class StartScreenTest : public ::testing::Test {
protected:
    // Saves the shared screen and resets it to defaults, so each test starts from a count of 0.
    // TearDown restores it, since the object outlives the test.
    void SetUp() override {
        saved = *cStartScreen::GetMe();
        *cStartScreen::GetMe() = cStartScreen{};
        cStartScreenModule::SetClock([] { return gNow; });
        savedFrontEnd = gpStartScreenFrontEnd;
        gpStartScreenFrontEnd = [](sRenderView&) { ++gFrontEndFrames; };
        gFrontEndFrames = 0;
    }
    void TearDown() override {
        gpStartScreenFrontEnd = savedFrontEnd;
        cStartScreenModule::SetClock(nullptr);
        *cStartScreen::GetMe() = saved;
    }
    cStartScreen saved;
    StartScreenFrontEnd savedFrontEnd = nullptr;
};

TEST(StartScreenDots, CountCyclesThroughOneToFiveAndDotsSitAboveTheBottom) {
    // Counts up to 5 show as they are. From 6 on the row follows count % 5 + 1, so 5 is followed
    // by 2, and 1 comes back only at 10.
    const std::uint32_t shown[] = {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 1, 2};
    for (std::uint32_t count = 0; count < std::size(shown); ++count) {
        EXPECT_EQ(cStartScreen::DotsShown(count), shown[count]) << count;
    }
    for (long i = 0; i < 5; ++i) {
        const cStartScreen::Rect r =
            cStartScreen::QuadRect(gStartScreenDotX + i * gStartScreenDotSpacing, gStartScreenDotY,
                                   gStartScreenDotWidth, gStartScreenDotHeight, 800, 450);
        EXPECT_FLOAT_EQ(r.left, 64.0f + 20.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(r.right - r.left, 2.0f);
        EXPECT_FLOAT_EQ(r.top, 450.0f - 64.0f);
        EXPECT_FLOAT_EQ(r.bottom - r.top, 2.0f);
    }
    // A negative x counts from the right edge, 800 - 100 = 700, and a width or height of 0
    // stretches the quad to the edge of the screen.
    const cStartScreen::Rect whole = cStartScreen::QuadRect(-100, 10, 0, 0, 800, 450);
    EXPECT_FLOAT_EQ(whole.left, 700.0f);
    EXPECT_FLOAT_EQ(whole.right, 800.0f);
    EXPECT_FLOAT_EQ(whole.bottom, 450.0f);
    // The top byte moves to the bottom and is doubled, 0x40 to 0x80, but stops at 0xFF as the next
    // case shows. The other three bytes come out in reverse order.
    EXPECT_EQ(cStartScreen::VertexColour(0x40112233u), 0x33221180u);
    EXPECT_EQ(cStartScreen::VertexColour(0xFF000000u), 0x000000FFu);
}

TEST_F(StartScreenTest, InactiveOrBusyFramesOnlyCount) {
    cStartScreen& screen = *cStartScreen::GetMe();
    screen.Next();
    EXPECT_EQ(screen.mDotCount, 1u);
    EXPECT_EQ(gpStartScreenModule, nullptr);
    screen.mActiveFlag = 1;
    // Pretends that a frame is still being rendered. The flag is shared, so it is set back right
    // after the call and before the checks.
    Scene::renderdone = false;
    screen.Next();
    Scene::renderdone = true;
    EXPECT_EQ(screen.mDotCount, 2u);
    EXPECT_EQ(gFrontEndFrames, 0);  // no frame began: the front end is not drawn either
}

// An active standalone frame draws the front end (and its screen layer) into its view after the dots.
TEST_F(StartScreenTest, AnActiveFrameDrawsTheFrontEndIntoItsView) {
    texture_test::TextureTestMemory memory;
    ASSERT_TRUE(scene_test::OpenScene(memory));
    LayerManager::Init();
    cStartScreen& screen = *cStartScreen::GetMe();
    screen.mActiveFlag = 1;
    screen.Next();
    EXPECT_EQ(gFrontEndFrames, 1);
    // Frames under way are finished first, because closing the scene takes away what they draw
    // with.
    scene_test::FinishFrames();
    scene_test::CloseScene();
}

TEST_F(StartScreenTest, ModuleCountsADotASecondFromItsFirstMainViewRender) {
    cStartScreen& screen = *cStartScreen::GetMe();
    // The module adds whole seconds to the count it found at its first main view. From 3 dots at
    // 5.0 s, 7.9 s gives 3 + 2 = 5 and 8.0 s gives 3 + 3 = 6, which shows as 2 dots.
    screen.mDotCount = 3;
    cStartScreenModule module;
    sRenderView side;
    side.mWorldIndex = 1;
    gNow.SetTimeSeconds(5.0f);
    EXPECT_EQ(module.Render(side, gNow), eCALL_SUCCESS);
    EXPECT_EQ(screen.mTimeFirst.mTicks, 0);  // other views never count
    sRenderView main;
    (void)module.Render(main, gNow);
    EXPECT_EQ(screen.mDotFirst, 3u);
    gNow.SetTimeSeconds(7.9f);
    (void)module.Render(main, gNow);
    EXPECT_EQ(screen.mDotCount, 5u);
    gNow.SetTimeSeconds(8.0f);
    (void)module.Render(main, gNow);
    EXPECT_EQ(screen.mDotCount, 6u);
    EXPECT_EQ(cStartScreen::DotsShown(screen.mDotCount), 2u);
}

}  // namespace
