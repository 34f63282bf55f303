// The sawing motion of one player's remote: whether it is moving along its length this update, and how
// far from its recent average the stroke is.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_component.h"

class cMGComponentWiiSawInput : public cMiniGameComponent {
public:
    static constexpr std::uint32_t kSamples = 60;
    static constexpr float kMovingChange = 0.05f;

    using cMiniGameComponent::Init;
    void Init(std::uint32_t player);
    void PreUpdate(const cTime* time) override;

    float m_Speed = 0.0f;  // 0 or 1
    float m_Magnitude = 0.0f;
    std::int32_t m_InputIndex = -1;
};
