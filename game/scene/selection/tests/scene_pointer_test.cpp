/*
 * Tests a single scene pointer: how a reading becomes a position, what happens when readings stop,
 * and when its button counts as pressed. A pointer needs Init and Enable first; RenderUpdate then
 * takes in the latest reading. The button comes from the input manager's menu and game input,
 * which is shared, so the tests that set it also clear it.
 */
#include <gtest/gtest.h>

#include "frontend/engine/interfaces/scene_pointer.h"
#include "game/scene/selection/tests/selection_fixture.h"
#include "input/input_manager.h"

namespace selection_test {
namespace {

TEST_F(SelectionTest, PointerReadingsAreClampedToTheRegion) {
    cVNGameScenePointer& pointer = *mInterface->GetPointer(kPlayer);
    pointer.Init(kPlayer, nullptr, nullptr);
    pointer.Enable(true);
    // Both coordinates lie outside the 640 x 448 region: -5 is raised to 0 and 800 is lowered to
    // 448.
    pointer.SetState(cVector(-5.0f, 800.0f, 0.0f), false, false);
    pointer.RenderUpdate();
    EXPECT_FLOAT_EQ(pointer.GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(pointer.GetPosition().y, kHeight);
    pointer.Deinit();
}

TEST_F(SelectionTest, PointerWithoutReadingsGoesOffScreenAndHidesFromTheThirdPass) {
    // A pointer of its own, because SetUp has already given the interface's pointer a reading.
    cVNGameScenePointer pointer;
    pointer.Init(kPlayer, nullptr, nullptr);
    pointer.Enable(true);
    for (std::int32_t pass = 1; pass <= 3; ++pass) {
        pointer.RenderUpdate();  // the remote has no cursor
        EXPECT_EQ(pointer.GetOffScreenTime(), pass);
    }
    EXPECT_TRUE(pointer.IsOffScreen());
    EXPECT_GE(pointer.GetOffScreenTime(), cVNGameScenePointer::kHiddenAfterPasses);
    pointer.Deinit();
}

TEST_F(SelectionTest, PointerWithoutAControllerKeepsItsPositionAndHasNoButton) {
    InputManager::SetPlayerControllerIndex(kPlayer, -1);
    cVNGameScenePointer pointer;
    pointer.Init(kPlayer, nullptr, nullptr);
    pointer.Enable(true);
    sLocalMenuInput& menu = InputManager::GetPlayerMenuInput(kPlayer);
    menu.StartState = menu.StartChanged = true;
    pointer.RenderUpdate();
    pointer.RenderUpdate();
    // With no controller the off-screen count stays at 0, unlike the case above, where each pass
    // adds one.
    EXPECT_EQ(pointer.GetOffScreenTime(), 0);
    EXPECT_FLOAT_EQ(pointer.GetPosition().x, 0.0f);
    EXPECT_FALSE(pointer.GetButtonPressed());
    menu = sLocalMenuInput{};
    pointer.Deinit();
}

TEST_F(SelectionTest, PointerButtonIsStartOrSelectPressedInThisStep) {
    cVNGameScenePointer pointer;
    pointer.Init(kPlayer, nullptr, nullptr);
    sLocalMenuInput& menu = InputManager::GetControllerMenuInput(kPlayer);
    sLocalGameInput& game = InputManager::GetControllerGameInput(kPlayer);
    menu.StartState = menu.StartChanged = true;
    EXPECT_FALSE(pointer.GetButtonPressed());  // disabled
    pointer.Enable(true);
    EXPECT_TRUE(pointer.GetButtonPressed());
    // A button needs both its state and its change flag, so one that is merely held does not
    // count; the fresh Accept below does, even with Start still held.
    menu.StartChanged = false;  // held from before
    EXPECT_FALSE(pointer.GetButtonPressed());
    game.Accept = game.AcceptPressed = true;
    EXPECT_TRUE(pointer.GetButtonPressed());
    menu = sLocalMenuInput{};
    game = sLocalGameInput{};
    pointer.Deinit();
}

}  // namespace
}  // namespace selection_test
