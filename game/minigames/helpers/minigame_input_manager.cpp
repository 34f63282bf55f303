#include "game/minigames/helpers/minigame_input_manager.h"

#include "input/input_manager.h"

cMiniGameInputManager gMiniGameInputManager;

void cMiniGameInputManager::Init() {
    for (float& seconds : marSecondsHoldingAtMax) {
        seconds = 0.0f;
    }
}

void cMiniGameInputManager::Update(const cTime*) {
    for (std::int32_t p = 0; p < 4; ++p) {
        if (InputManager::GetControllerIndexFromPlayerIndex(p) < 0) {
            continue;
        }
        const sLocalGameInput& input = InputManager::GetPlayerGameInput(p);
        mav2ActualLeftStickVector[p] = {input.MGInputLeftRight, input.MGInputUpDown};
        mav2ActualRightStickVector[p] = {input.MGInputRightStickLeftRight, input.MGInputRightStickUpDown};
        mav2ModifiedStickVector[p] = mav2ActualLeftStickVector[p];
        mabPrimaryButtonPressed[p] = input.AcceptPressed;
        mabSecondaryButtonPressed[p] = input.DeclinePressed;
    }
}
