// The steering of one player's remote, held sideways: tilting it moves gravity into or out of its z axis.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_component.h"

class cMGComponentSteerInput : public cMiniGameComponent {
public:
    using cMiniGameComponent::Init;
    void Init(std::uint32_t playerIndex);
    void PreUpdate(const cTime* time) override;

    float m_SteeringAmount = 0.0f;  // -1 left .. 1 right
    std::int32_t m_InputIndex = -1;
};
