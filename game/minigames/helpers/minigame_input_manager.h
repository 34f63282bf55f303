// A per-player snapshot of the sticks and the two buttons, refreshed each frame a mini-game runs.
#pragma once
#include "frontend/engine/feng/fe_maths.h"

class cTime;

class cMiniGameInputManager {
public:
    void Create() {}
    void Init();
    void Deinit() {}
    void Destroy() {}
    // From each mapped player's game input; an unmapped player's snapshot is left as it was.
    void Update(const cTime* time);

    FEVector2 mav2ActualLeftStickVector[4];
    FEVector2 mav2ActualRightStickVector[4];
    FEVector2 mav2ModifiedStickVector[4];
    float marSecondsHoldingAtMax[4] = {};
    bool mabPrimaryButtonPressed[4] = {};
    bool mabSecondaryButtonPressed[4] = {};
};

extern cMiniGameInputManager gMiniGameInputManager;
