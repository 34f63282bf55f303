// A player's pumping: the remote's strokes up and down, told apart by its acceleration along gravity, and
// read as a pumping power and a lever position from the timing of the last three changes of direction.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_component.h"
#include "game/minigames/nearestrailroad/nearestrailroad_rules.h"

class cMGComponentNearestRailroadInput : public cMiniGameComponent {
public:
    static constexpr int kGravitySamples = 60;

    using cMiniGameComponent::Init;
    void Init(std::uint32_t playerIndex);
    // A human's remote only: a computer's direction comes through PushbackIsHeadingUp.
    void PreUpdate(const cTime* time) override;

    void PushbackIsHeadingUp(bool up, const cTime* time);
    [[nodiscard]] float GetPumpingPower(const cTime* time) const;
    [[nodiscard]] float GetBarHeight(const cTime* time) const;

    NearestRailroad::cStrokeTimes m_LastSwitchTimes;
    float m_VerticalSpeed = 0.0f;  // in g, upwards positive, gravity removed
    bool m_IsHeadingUp = true;
    std::uint32_t m_PlayerIndex = 0;
    std::int32_t m_InputIndex = -1;
};
