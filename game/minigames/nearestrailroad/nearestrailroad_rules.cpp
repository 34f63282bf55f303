/*
 * Turns the timing of lever strokes into pumping power, power into travel, and the results into
 * places. Step compares the power with what the wheels can take at the current speed: an excess
 * builds spin-out, otherwise it drains, and spin-out above three quarters slows the car. Strain
 * reads that same spin-out without changing it, so a caller who wants the picture before a step
 * must ask before calling Step.
 */
#include "game/minigames/nearestrailroad/nearestrailroad_rules.h"

#include <algorithm>
#include <cmath>

namespace NearestRailroad {

namespace {

// Subtracts in ticks before going to float, so a short gap keeps its precision however large the
// two times are.
[[nodiscard]] float Seconds(const cTime& later, const cTime& earlier) {
    return static_cast<float>((later - earlier).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

// A wealth outside 0 to 3 falls to the last class, so it can't index past the four-entry tuning
// tables.
[[nodiscard]] std::int32_t Class(const std::int32_t wealth) {
    return IsWealth(wealth) ? wealth : 3;
}

// Moves value towards target by at most step.
[[nodiscard]] float Approach(const float value, const float target, const float step) {
    // The clamp prevents overshoot: with a step of 6.67, 745 goes to 750, not 751.67.
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

}  // namespace

float PlayablePower(const float power) {
    return std::isfinite(power) && power > 0.0f ? power : 0.0f;
}

bool IsWealth(const std::int32_t wealth) {
    return wealth >= 0 && wealth <= 3;
}

float cStrokeTimes::PumpingPower(const cTime& now) const {
    if (Seconds(now, mTimes[2]) > kStillSeconds) {
        return 0.0f;
    }
    // Oldest to newest change is one cycle of two strokes; the floor avoids dividing by zero and
    // caps the power at 10. Changes at 0, 0.5 and 1 second give power 1 at once and 0.5 a second
    // later.
    const float cycle = std::max(Seconds(mTimes[0], mTimes[2]), 0.1f);
    const float fade = std::max((kFadeSeconds - Seconds(now, mTimes[0])) / kFadeSeconds, 0.0f);
    return fade / cycle;
}

float cStrokeTimes::BarHeight(const bool headingUp, const cTime& now) const {
    const float stroke = std::max(Seconds(mTimes[0], mTimes[1]), 0.05f);
    const float sinceLast = Seconds(now, mTimes[0]);
    float h = std::min(2.0f * sinceLast / stroke, 2.0f);
    if (Seconds(now, mTimes[2]) > kStillSeconds) {
        h = 0.0f;
    }
    // Must follow the check on the oldest change, since it wins when both hold: h of 1 gives 0 for
    // either direction.
    if (sinceLast > kFadeSeconds) {
        h = 1.0f;
    }
    return headingUp ? 1.0f - h : h - 1.0f;
}

float cRailCar::SafePower(const std::int32_t wealth) const {
    const std::int32_t w = Class(wealth);
    // Rises in a straight line with speed: 0.6 at rest, 1.15 at 375, 1.7 at 750.
    return kMaxSafePowerSlow[w] + (kMaxSafePowerFast[w] - kMaxSafePowerSlow[w]) * m_Speed / kTopSpeeds[w];
}

cStrain cRailCar::Strain(const float power, const std::int32_t wealth) const {
    const float frac = m_SpinOut / kMaxSpinOut[Class(wealth)];
    cStrain strain;
    if (frac <= 0.0f && power <= 0.75f * SafePower(wealth)) {
        strain.mStrain = 0;
        strain.mSweatScale = -1.0f;
    } else if (frac <= 0.25f) {
        strain.mStrain = 1;
        // Climbs from -1 with no spin-out to 0 at a quarter.
        strain.mSweatScale = 4.0f * (frac - 0.25f);
    } else {
        strain.mStrain = 2;
        strain.mSweatScale = 1.0f;
    }
    strain.mSparks = frac <= 0.5f ? 0 : (frac <= 0.75f ? 1 : 2);
    strain.mShowWarning = frac > 0.75f;
    strain.mRumble = m_CarState == eCS_Driving && frac > 0.5f;
    strain.mRumbleStrength = strain.mRumble ? 0.9f * (frac - 0.5f) : 0.0f;
    return strain;
}

float cRailCar::Step(const float power, const std::int32_t wealth) {
    const std::int32_t w = Class(wealth);
    float factor = 1.0f;
    switch (m_CarState) {
        case eCS_Driving: {
            const float safe = SafePower(w);
            const bool over = power > safe;
            if (over) {
                m_SpinOut += (power - safe) / kStepsPerSpeedUnit;
            }
            if (m_SpinOut > kMaxSpinOut[w]) {
                m_SpinOut = kMaxSpinOut[w];
                // Stays set until spin-out has drained to 0, not just below the limit: at 0.06 a
                // step, a full 2.0 takes 34 steps.
                m_WheelState = eWS_SpinningOut;
            } else if (!over) {
                m_SpinOut -= kSpinOutDecay[w] / kStepsPerSpeedUnit;
                if (m_SpinOut <= 0.0f) {
                    m_SpinOut = 0.0f;
                    m_WheelState = eWS_Normal;
                }
            }
            const float target = std::min(kTopSpeeds[w] * power / safe, kTopSpeeds[w]);
            const float frac = m_SpinOut / kMaxSpinOut[w];
            if (frac > 0.75f) {
                const float p = kSpinOutPenalty[w];
                // Is 1 at three quarters, so the slowdown starts without a jump, and p at full:
                // with p of 0.15, a frac of 0.875 gives 0.575. It scales the distance covered, not
                // m_Speed.
                factor = p + (1.0f - frac) * (1.0f - p) / 0.25f;
            }
            m_Speed = Approach(m_Speed, target, kAccelerations[w] / kStepsPerSpeedUnit);
            break;
        }
        case eCS_SpeedingAway:
            m_Speed = Approach(m_Speed, kSpeedingAwaySpeed, kSpeedingAwayAcceleration);
            break;
        case eCS_Offscreen:
            m_Speed = 0.0f;
            break;
    }
    const float effective = factor * m_Speed;
    m_DistanceTravelled += effective / kStepsPerSpeedUnit;
    if (m_CarState == eCS_Driving && m_DistanceTravelled >= kStation) {
        m_TimeCrossedLine = m_TimeBonus;
        m_CarState = eCS_SpeedingAway;
    } else if (m_CarState == eCS_SpeedingAway && m_DistanceTravelled >= kOffscreen) {
        m_IsCompleted = true;
        m_DistanceTravelled = kOffscreen;
        m_Speed = 0.0f;
        m_CarState = eCS_Offscreen;
    }
    // Judged by the state after the change above: in the step that reaches the station the camera
    // already stops there and 0 is returned.
    m_CameraDistance = m_CarState == eCS_Driving ? m_DistanceTravelled : kStation;
    return m_CarState == eCS_Driving ? effective : 0.0f;
}

bool CompareNearestRailroadResults(const cRailResult& a, const cRailResult& b) {
    const auto key = [](const cRailResult& r) {
        return r.mTimeCrossedLine > 0.0f ? r.mTimeCrossedLine : -r.mDistanceTravelled;
    };
    const float ka = key(a);
    const float kb = key(b);
    if (ka != kb) {
        return ka > kb;
    }
    // Keeps different players from comparing equal, so std::sort has one possible order.
    return a.mPlayer > b.mPlayer;
}

std::uint32_t RankOf(const std::uint32_t player, const cRailResult* results, const std::uint32_t count) {
    cRailResult sorted[4];
    const std::uint32_t n = std::min<std::uint32_t>(count, 4);
    // Sorting a copy leaves the caller's array in its own order.
    std::copy(results, results + n, sorted);
    std::sort(sorted, sorted + n, &CompareNearestRailroadResults);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (sorted[i].mPlayer == player) {
            return i;
        }
    }
    // A player not among the results gets the count, one past the last place.
    return n;
}

}  // namespace NearestRailroad
