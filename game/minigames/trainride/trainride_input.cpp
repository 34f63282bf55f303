/*
 * Sums twenty samples of the remote's motion history and keeps the direction of the sum, which
 * ReadTilt later turns into throttle and brake. Summing evens out single jerks of the hand.
 */
#include "game/minigames/trainride/trainride_input.h"

#include <cmath>

#include "input/input_manager.h"
#include "input/motion/motion.h"

void cMGComponentTrainRideInput::Init(const std::uint32_t player) {
    cMiniGameComponent::Init();
    muInputIndex = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(player));
    mvDirection = cVector(0.0f, 0.0f, 0.0f);
}

void cMGComponentTrainRideInput::PreUpdate(const cTime* /*time*/) {
    mvDirection = cVector(0.0f, 0.0f, 0.0f);
    if (muInputIndex < 0 || muInputIndex >= 4) {
        return;
    }
    const cVector* history = Wii::gMotion.mData[muInputIndex].remoteHistory;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        x += history[i].x;
        y += history[i].y;
        z += history[i].z;
    }
    const float length = std::sqrt(x * x + y * y + z * z);
    // With no controller or too short a sum, the direction stays zero, which ReadTilt takes as
    // full throttle.
    if (length > kMinLength) {
        mvDirection = cVector(x / length, y / length, z / length);
    }
}
