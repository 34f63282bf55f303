// A pulsing rumble of one player's remote: the motor is switched on and off every pulse. A computer
// player has no remote to shake, so its rumble never runs.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_component.h"

class cMGComponentRumble : public cMiniGameComponent {
public:
    static constexpr float kStrength = 0.45f;

    void Create() override;
    using cMiniGameComponent::Init;
    void Init(std::uint32_t player);
    void Deinit() override;
    void Enable(float pulseSeconds);
    void Disable();
    void Update(const cTime* time) override;

    std::int32_t mInputIdx = -1;
    bool mEnabled = false;
    bool mAvailable = false;
    float mRumblePulseTime = 0.0f;
    float mCurrentPulseTime = 0.0f;
    bool mNextPulseTurnsRumbleOn = false;
};
