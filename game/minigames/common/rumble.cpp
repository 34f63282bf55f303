/*
 * Pulses a controller's motor by counting simulation time and flipping between start and stop.
 * Init decides once whether the player has a motor to drive, and Enable and Disable do nothing
 * without one. Enable only arms the state; the motor itself is first started from Update.
 */
#include "game/minigames/common/rumble.h"

#include "framework/clocks/dispatcher.h"
#include "game/minigames/base/minigame_base.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"

void cMGComponentRumble::Create() {
    cMiniGameComponent::Create();
    mInputIdx = -1;
    mEnabled = false;
    mAvailable = false;
    mRumblePulseTime = 0.0f;
    mCurrentPulseTime = 0.0f;
    mNextPulseTurnsRumbleOn = false;
}

void cMGComponentRumble::Init(const std::uint32_t player) {
    cMiniGameComponent::Init();
    mInputIdx = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(player));
    // A player without a controller has no motor either.
    mAvailable = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(player) && mInputIdx >= 0;
    if (mAvailable) {
        PlatformPadManager::SetPointerActive(mInputIdx, true);
    }
}

void cMGComponentRumble::Enable(const float pulseSeconds) {
    // A second Enable while running is ignored, so the first pulse length stays until Disable.
    if (!mAvailable || mEnabled) {
        return;
    }
    mRumblePulseTime = pulseSeconds;
    mCurrentPulseTime = 0.0f;
    // The motor starts after one full silent pulse, not at once.
    mNextPulseTurnsRumbleOn = true;
    mEnabled = true;
}

void cMGComponentRumble::Disable() {
    if (!mAvailable || !mEnabled) {
        return;
    }
    InputManager::StopRumble(static_cast<std::uint8_t>(mInputIdx));
    mEnabled = false;
}

void cMGComponentRumble::Update(const cTime* /*time*/) {
    if (!mEnabled) {
        return;
    }
    mCurrentPulseTime += KRELL::Clocks::Dispatcher::GetSimRate();
    // Time beyond the pulse is dropped, not carried over. With a pulse of 0.1 and steps of 0.04,
    // the third update reaches 0.12, flips the motor and counts again from 0.
    if (mCurrentPulseTime <= mRumblePulseTime) {
        return;
    }
    mCurrentPulseTime = 0.0f;
    if (mNextPulseTurnsRumbleOn) {
        InputManager::StartRumble(static_cast<std::uint8_t>(mInputIdx), kStrength, false);
    } else {
        InputManager::StopRumble(static_cast<std::uint8_t>(mInputIdx));
    }
    mNextPulseTurnsRumbleOn = !mNextPulseTurnsRumbleOn;
}

void cMGComponentRumble::Deinit() {
    cMiniGameComponent::Deinit();
    if (mAvailable) {
        // Stops a motor that may be in the middle of an on pulse.
        Disable();
        PlatformPadManager::SetPointerActive(mInputIdx, false);
    }
}
