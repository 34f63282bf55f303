/*
 * Turns a remote's recent acceleration into steering by averaging three samples and normalising
 * the result.
 */
#include "game/minigames/advancetogo/advancetogo_steer_input.h"

#include <cmath>

#include "input/input_manager.h"
#include "input/motion/motion.h"

void cMGComponentSteerInput::Init(const std::uint32_t playerIndex) {
    cMiniGameComponent::Init();
    m_SteeringAmount = 0.0f;
    m_InputIndex = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(playerIndex));
}

void cMGComponentSteerInput::PreUpdate(const cTime* /*time*/) {
    // Without a valid controller the steering keeps the zero set by Init.
    if (m_InputIndex < 0 || m_InputIndex >= 4) {
        return;
    }
    const cVector* history = Wii::gMotion.mData[m_InputIndex].remoteHistory;
    const float x = (history[0].x + history[1].x + history[2].x) / 3.0f;
    const float y = (history[0].y + history[1].y + history[2].y) / 3.0f;
    const float z = (history[0].z + history[1].z + history[2].z) / 3.0f;
    const float length = std::sqrt(x * x + y * y + z * z);
    // Dividing by the length leaves direction only: an average of z = -0.5 with length 1 steers
    // 0.5 right.
    m_SteeringAmount = length > 0.0f ? -z / length : 0.0f;
}
