// The records the input manager builds for each controller every simulation step. Each button is a
// State and Changed pair: Changed is set on the step the State differs from the step before, on press
// and release alike, whatever the second flag's name says.
#pragma once
#include <cstdint>

struct sLocalGameInput {
    float MoveUpDown = 0.0f;
    float MoveLeftRight = 0.0f;
    float MoveUpDownGesture = 0.0f;
    float MoveLeftRightGesture = 0.0f;
    float FlightPitchUpDown = 0.0f;
    float FlightYawLeftRight = 0.0f;
    float WandUpDown = 0.0f;
    float WandLeftRight = 0.0f;
    float WandForwardBack = 0.0f;
    float FreestyleX = 0.0f;
    float FreestyleY = 0.0f;
    float FreestyleZ = 0.0f;
    float MGInputUpDown = 0.0f;
    float MGInputLeftRight = 0.0f;
    float MGInputRightStickLeftRight = 0.0f;
    float MGInputRightStickUpDown = 0.0f;
    // The one control of the first flag word that anything reads (the conversation's skip); like the rest
    // of that word and the whole second word, which belong to other games' controls, it is never written.
    bool CombatState = false, CombatChanged = false;
    std::uint32_t UnusedFlags[2] = {};
    bool BidUp = false, BidUpPressed = false;
    bool BidDown = false, BidDownPressed = false;
    bool Accept = false, AcceptPressed = false;
    bool Decline = false, DeclinePressed = false;
    bool Finish = false, FinishPressed = false;
    bool PauseState = false, PauseStateChanged = false;
    bool Zoom = false, ZoomPressed = false;
    bool PanLeft = false, PanLeftPressed = false;
    bool PanUp = false, PanUpPressed = false;
    bool PanRight = false, PanRightPressed = false;
    bool PanDown = false, PanDownPressed = false;
    bool Left = false, LeftPressed = false;
    bool Right = false, RightPressed = false;
    bool ChangeCamera = false, ChangeCameraPressed = false;
    bool Skip = false, SkipPressed = false;
};

struct sLocalMenuInput {
    float PointerX = 0.0f;
    float PointerY = 0.0f;
    bool UpState = false, UpChanged = false;
    bool DownState = false, DownChanged = false;
    bool LeftState = false, LeftChanged = false;
    bool RightState = false, RightChanged = false;
    bool SelectState = false, SelectChanged = false;
    bool MouseSelectState = false, MouseSelectChanged = false;
    bool BackState = false, BackChanged = false;
    bool DebugL2State = false, DebugL2Changed = false;
    bool DebugR2State = false, DebugR2Changed = false;
    bool StartState = false, StartChanged = false;
    bool HomeState = false, HomeChanged = false;
    bool ToggleNavLocationsState = false, ToggleNavLocationsChanged = false;
    bool ToggleNavCharactersState = false, ToggleNavCharactersChanged = false;
    bool NavItemUpState = false, NavItemUpChanged = false;
    bool NavItemDownState = false, NavItemDownChanged = false;
    bool NavItemSelectState = false, NavItemSelectChanged = false;
};

// The menu input as one word of state and changed bits, from the most significant bit down in the
// order of the fields above (up state 0x80000000, up changed 0x40000000, ...).
[[nodiscard]] inline std::uint32_t MenuInputBits(const sLocalMenuInput& m) {
    const bool bits[] = {m.UpState,
                         m.UpChanged,
                         m.DownState,
                         m.DownChanged,
                         m.LeftState,
                         m.LeftChanged,
                         m.RightState,
                         m.RightChanged,
                         m.SelectState,
                         m.SelectChanged,
                         m.MouseSelectState,
                         m.MouseSelectChanged,
                         m.BackState,
                         m.BackChanged,
                         m.DebugL2State,
                         m.DebugL2Changed,
                         m.DebugR2State,
                         m.DebugR2Changed,
                         m.StartState,
                         m.StartChanged,
                         m.HomeState,
                         m.HomeChanged,
                         m.ToggleNavLocationsState,
                         m.ToggleNavLocationsChanged,
                         m.ToggleNavCharactersState,
                         m.ToggleNavCharactersChanged,
                         m.NavItemUpState,
                         m.NavItemUpChanged,
                         m.NavItemDownState,
                         m.NavItemDownChanged,
                         m.NavItemSelectState,
                         m.NavItemSelectChanged};
    std::uint32_t word = 0;
    for (const bool bit : bits) {
        word = word << 1 | (bit ? 1u : 0u);
    }
    return word;
}

struct sStateChange {
    bool State = false;
    bool Changed = false;
};

struct sLocalDebugInput {
    enum Button : int {
        Toggle1,
        Toggle2,
        Teleport,
        Signpost,
        ToggleRender,
        XZOffset,
        Pointer,  // never written
        NextObj,
        PrevObj,
        Amplify,
        Attenuate,
        ZoomIn,
        ZoomOut,
        Screenshot,
        SingleStep,
        LeftButtonsUp,
        LeftButtonsDown,
        LeftButtonsLeft,
        LeftButtonsRight,
        RightButtonsUp,
        RightButtonsDown,
        RightButtonsLeft,
        RightButtonsRight,
        ShoulderButtonsTopLeft,
        ShoulderButtonsTopRight,
        ShoulderButtonsBottomLeft,
        ShoulderButtonsBottomRight,
        SelectButton,
        StartButton,
        LeftStickButton,
        RightStickButton,
        ButtonCount,
    };
    sStateChange Buttons[ButtonCount];
    float ForwardsBackwards = 0.0f;
    float LeftRight = 0.0f;
    float UpDown = 0.0f;
    float RotLeftRight = 0.0f;
    float RotUpDown = 0.0f;
};
