#include <gtest/gtest.h>

#include "input/tests/input_test_support.h"

namespace {

using Host::Wpad::Sample;

using InputManagerTest = InputTest;

TEST_F(InputManagerTest, ButtonsGiveStateAndChangedOverSteps) {
    Plug(0, WPAD_DEV_CORE);
    struct Case {
        std::uint16_t buttons;
        bool state, changed;
    };
    const Case steps[] = {{0, false, false},
                          {WPAD_BUTTON_A, true, true},
                          {WPAD_BUTTON_A, true, false},
                          {0, false, true},
                          {0, false, false}};
    for (const Case& step : steps) {
        Step(0, Buttons(step.buttons));
        const sLocalGameInput& g = InputManager::GetPlayerGameInput(0);
        EXPECT_EQ(g.Accept, step.state);
        EXPECT_EQ(g.AcceptPressed, step.changed);
        const sLocalMenuInput& m = InputManager::GetPlayerMenuInput(0);
        EXPECT_EQ(m.StartState, step.state);  // A starts in menus
        EXPECT_EQ(m.StartChanged, step.changed);
    }
}

TEST_F(InputManagerTest, GamePresetsFeedDifferentItems) {
    Plug(0, WPAD_DEV_CORE);
    Step(0, Buttons(WPAD_BUTTON_A | WPAD_BUTTON_1 | WPAD_BUTTON_B));
    const sLocalGameInput& g = InputManager::GetPlayerGameInput(0);
    EXPECT_TRUE(g.Accept);
    EXPECT_TRUE(g.Finish);  // button 1 under the board preset
    EXPECT_TRUE(g.Zoom);
    EXPECT_TRUE(g.Skip);  // B
    EXPECT_TRUE(g.Decline);

    InputManager::SetGamePresetIndex(0, 1);  // mini-games: A finishes, 1 does nothing
    Step(0, Buttons(WPAD_BUTTON_1));
    EXPECT_FALSE(g.Finish);
    EXPECT_FALSE(g.Zoom);
    Step(0, Buttons(WPAD_BUTTON_A));
    EXPECT_TRUE(g.Finish);
    EXPECT_TRUE(g.Accept);
    EXPECT_FALSE(g.Skip);
    EXPECT_EQ(InputManager::GetGamePresetIndex(0), 1);

    // No preset feeds the combat button, whatever is pressed.
    for (const std::uint8_t preset : {0, 1}) {
        InputManager::SetGamePresetIndex(0, preset);
        Step(0, Buttons(0xFFFF));
        EXPECT_FALSE(g.CombatState || g.CombatChanged);
    }

    // Axes no preset feeds sit at their full negative end under both presets.
    for (const std::uint8_t preset : {0, 1}) {
        InputManager::SetGamePresetIndex(0, preset);
        Step(0, Buttons(0));
        EXPECT_EQ(g.MoveUpDown, -1.0f);
        EXPECT_EQ(g.MoveLeftRight, -1.0f);
        EXPECT_EQ(g.MGInputUpDown, -1.0f);
        EXPECT_EQ(g.MGInputRightStickLeftRight, -1.0f);
        EXPECT_EQ(g.MGInputRightStickUpDown, -1.0f);
    }
}

TEST_F(InputManagerTest, MenuDirectionsRefuseDiagonalsAndTheStickCompetesWithTheDpad) {
    Plug(0, WPAD_DEV_FREESTYLE);
    const sLocalMenuInput& m = InputManager::GetControllerMenuInput(0);
    Step(0, Buttons(WPAD_BUTTON_UP));
    EXPECT_TRUE(m.UpState);
    EXPECT_TRUE(m.NavItemUpState);
    Step(0, Buttons(WPAD_BUTTON_UP | WPAD_BUTTON_LEFT));
    EXPECT_FALSE(m.UpState || m.LeftState || m.DownState || m.RightState);
    EXPECT_FALSE(m.NavItemUpState || m.ToggleNavLocationsState);
    EXPECT_TRUE(m.UpChanged);  // released by the diagonal

    // The stick held down alone steers; against D-pad up the larger deflection wins, and a fully
    // pressed button is larger than the stick ever reads.
    Sample s = Buttons(0);
    s.stick[1] = -1.0f;
    Step(0, s);
    EXPECT_TRUE(m.DownState);
    s.buttons = WPAD_BUTTON_UP;
    Step(0, s);
    EXPECT_TRUE(m.UpState);
    EXPECT_FALSE(m.DownState);
    EXPECT_TRUE(m.NavItemUpState);

    // The pointer items read the sensor coordinates, which are always 0.
    EXPECT_FLOAT_EQ(m.PointerX, 1.0f / 32767.0f);
    Host::Wpad::Disconnect(0);
    Step(0, Buttons(0));
    EXPECT_EQ(m.PointerX, 0.0f);
}

TEST_F(InputManagerTest, MenuPressDetectionIgnoresHome) {
    Plug(1, WPAD_DEV_CORE);
    Step(1, Buttons(WPAD_BUTTON_HOME));
    EXPECT_TRUE(InputManager::GetControllerMenuInput(1).HomeState);
    EXPECT_FALSE(InputManager::DetectMenuInputButtonPress(1));
    EXPECT_FALSE(InputManager::DetectMenuInputButtonPressAnyValidController());
    Step(1, Buttons(WPAD_BUTTON_HOME | WPAD_BUTTON_B));
    EXPECT_TRUE(InputManager::DetectMenuInputButtonPress(1));
    EXPECT_TRUE(InputManager::DetectMenuInputButtonPressAnyValidController());
    Step(1, Buttons(WPAD_BUTTON_HOME | WPAD_BUTTON_B));
    EXPECT_FALSE(InputManager::DetectMenuInputButtonPress(1));  // held, not newly pressed
}

TEST_F(InputManagerTest, PlayersReceiveControllersOwnOrShared) {
    using IM = InputManager;
    Plug(1, WPAD_DEV_CORE);
    Plug(3, WPAD_DEV_CORE);
    IM::SetActiveControllerIndex(3);
    EXPECT_TRUE(IM::AssignControllerToPlayer(1, IM::eOwnController));
    EXPECT_EQ(IM::GetControllerIndexFromPlayerIndex(1), 1);
    EXPECT_FALSE(IM::AssignControllerToPlayer(2, IM::eOwnController));  // none left
    EXPECT_EQ(IM::GetControllerIndexFromPlayerIndex(2), -1);
    EXPECT_EQ(IM::GetNumberMappedPlayers(), 2);

    // A player without a controller reads controller 3's records.
    Step(3, Buttons(WPAD_BUTTON_A));
    EXPECT_TRUE(IM::GetPlayerGameInput(2).Accept);

    IM::ClearPlayerToControllerInputMapping(0);  // never cleared
    EXPECT_EQ(IM::GetControllerIndexFromPlayerIndex(0), 3);
    IM::DisconnectNonmappedControllers();
    EXPECT_EQ(Host::Wpad::DisconnectLog(), (std::vector<std::int32_t>{0, 2}));

    // Shared: everyone plays on player 0's remote.
    for (int p = 1; p < 4; ++p) {
        IM::ClearPlayerToControllerInputMapping(p);
        EXPECT_TRUE(IM::AssignControllerToPlayer(p, IM::eSharePlayer0));
    }
    std::int32_t players[4] = {};
    EXPECT_EQ(IM::GetPlayerIndicesFromControllerIndex(3, players), 4);
    EXPECT_EQ(players[3], 3);
    EXPECT_TRUE(IM::IsControllerInputMappingValidForPlayers());

    // With player 0 unmapped, sharing hands player 0 the present remotes in turn and still fails
    // when the last device was the only one there.
    Host::Wpad::Disconnect(1);
    IM::SetActiveControllerIndex(-1);
    EXPECT_FALSE(IM::AssignControllerToPlayer(2, IM::eSharePlayer0));
    EXPECT_EQ(IM::GetControllerIndexFromPlayerIndex(0), 3);

    Host::Wpad::Disconnect(3);
    EXPECT_FALSE(IM::IsControllerInputMappingValidForPlayer(0));
    EXPECT_EQ(IM::GetControllerIndexFromPlayerIndex(7), -1);
}

}  // namespace
