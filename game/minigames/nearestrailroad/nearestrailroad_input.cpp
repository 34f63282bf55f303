/*
 * Turns the shaking of a remote into changes of stroke direction and keeps the times of those
 * changes. For a human, PreUpdate works out the direction from the motion history; for a computer
 * player the strip calls PushbackIsHeadingUp itself. Both ways end in m_LastSwitchTimes, from
 * which pumping power and bar height are computed on request.
 */
#include "game/minigames/nearestrailroad/nearestrailroad_input.h"

#include <cmath>

#include "game/minigames/base/minigame_base.h"
#include "input/input_manager.h"
#include "input/motion/motion.h"

namespace {

// A missing time counts as tick 0.
[[nodiscard]] cTime TimeOf(const cTime* time) {
    return time != nullptr ? *time : cTime(0);
}

[[nodiscard]] float Seconds(const cTime& later, const cTime& earlier) {
    return static_cast<float>((later - earlier).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

}  // namespace

void cMGComponentNearestRailroadInput::Init(const std::uint32_t playerIndex) {
    cMiniGameComponent::Init();
    m_LastSwitchTimes = NearestRailroad::cStrokeTimes{};
    m_VerticalSpeed = 0.0f;
    // Starting as heading up means that a first upward stroke is no change, while a first downward
    // one is.
    m_IsHeadingUp = true;
    m_PlayerIndex = playerIndex;
    m_InputIndex = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(playerIndex));
}

void cMGComponentNearestRailroadInput::PreUpdate(const cTime* time) {
    // The controller index is checked here because it picks the entry of the motion data, which is
    // read for indices 0 to 3.
    if (_mpGameBase == nullptr || !_mpGameBase->IsPlayerHuman(m_PlayerIndex) || m_InputIndex < 0 || m_InputIndex >= 4) {
        return;
    }
    const cVector* history = Wii::gMotion.mData[m_InputIndex].remoteHistory;
    float gx = 0.0f;
    float gy = 0.0f;
    float gz = 0.0f;
    // The mean of 60 samples stands for gravity, since quick strokes up and down largely cancel
    // out over that span.
    for (int i = 0; i < kGravitySamples; ++i) {
        gx += history[i].x;
        gy += history[i].y;
        gz += history[i].z;
    }
    gx /= kGravitySamples;
    gy /= kGravitySamples;
    gz /= kGravitySamples;
    const float length = std::sqrt(gx * gx + gy * gy + gz * gz);
    // An all-zero history has no direction; skipping the division avoids dividing by zero and
    // leaves the speed at zero.
    if (length > 0.0f) {
        gx /= length;
        gy /= length;
        gz /= length;
    }
    // Takes gravity's unit vector from the newest sample and projects the rest on it, negated.
    // With gravity (0, -1, 0), a sample of (0, -0.4, 0) gives 0.6, an upward stroke, and (0, -1.5,
    // 0) gives -0.5, a downward one.
    m_VerticalSpeed = -((history[0].x - gx) * gx + (history[0].y - gy) * gy + (history[0].z - gz) * gz);

    const cTime now = TimeOf(time);
    // Weak readings, and those too soon after the last noted switch, are dropped, so that jitter
    // is not taken for a new stroke.
    if (Seconds(now, m_LastSwitchTimes.mTimes[0]) > NearestRailroad::kIgnoreSwitchSeconds &&
        std::fabs(m_VerticalSpeed) > NearestRailroad::kMinVerticalSpeed) {
        PushbackIsHeadingUp(m_VerticalSpeed >= 0.0f, time);
    }
}

// Only a change of direction stores a time, so the same direction can be pushed every step without
// disturbing the stroke timing.
void cMGComponentNearestRailroadInput::PushbackIsHeadingUp(const bool up, const cTime* time) {
    if (up != m_IsHeadingUp) {
        m_LastSwitchTimes.Push(TimeOf(time));
    }
    m_IsHeadingUp = up;
}

float cMGComponentNearestRailroadInput::GetPumpingPower(const cTime* time) const {
    return m_LastSwitchTimes.PumpingPower(TimeOf(time));
}

float cMGComponentNearestRailroadInput::GetBarHeight(const cTime* time) const {
    return m_LastSwitchTimes.BarHeight(m_IsHeadingUp, TimeOf(time));
}
