/*
 * Turns a player's recent remote motion into the speed and stroke that drive the saw, refreshed on
 * each PreUpdate once Init has picked the controller.
 */
#include "game/minigames/getoutofjail/getoutofjail_saw_input.h"

#include <cmath>

#include "input/input_manager.h"
#include "input/motion/motion.h"

void cMGComponentWiiSawInput::Init(const std::uint32_t player) {
    cMiniGameComponent::Init();
    m_Speed = 0.0f;
    m_Magnitude = 0.0f;
    m_InputIndex = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(player));
}

void cMGComponentWiiSawInput::PreUpdate(const cTime* /*time*/) {
    if (m_InputIndex < 0 || m_InputIndex >= 4) {
        return;
    }
    const cVector* history = Wii::gMotion.mData[m_InputIndex].remoteHistory;  // newest first
    float sumZ = 0.0f;
    for (std::uint32_t i = 0; i < kSamples; ++i) {
        sumZ += history[i].z;
    }
    // Subtracting the average cancels a steady offset: newest 0.30, previous 0.24 and average 0.10
    // give speed 1 and magnitude 0.20.
    const float averageZ = sumZ / static_cast<float>(kSamples);
    m_Speed = std::fabs(history[0].z - history[1].z) >= kMovingChange ? 1.0f : 0.0f;
    m_Magnitude = history[0].z - averageZ;
}
