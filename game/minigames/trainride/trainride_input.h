// A driver's remote: the direction of its recent motion, which tells how far it is tilted.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "game/minigames/base/minigame_component.h"

class cMGComponentTrainRideInput : public cMiniGameComponent {
public:
    static constexpr std::uint32_t kSamples = 20;
    static constexpr float kMinLength = 0.4f;  // shorter sums give no direction

    using cMiniGameComponent::Init;
    void Init(std::uint32_t player);
    void PreUpdate(const cTime* time) override;

    cVector mvDirection{0.0f, 0.0f, 0.0f};
    std::int32_t muInputIndex = -1;  // the player's controller; none for a computer player
};
