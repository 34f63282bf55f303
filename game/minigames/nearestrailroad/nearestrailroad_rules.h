// The hand-pumped rail car apart from what is drawn: the pumping read from the strokes' timing, the
// wheel-spin model that turns pumping into speed, and the order of the finishers.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"

namespace NearestRailroad {

// Tuning, by wealth (richest first).
inline constexpr float kTopSpeeds[4] = {750.0f, 750.0f, 750.0f, 750.0f};
inline constexpr float kMaxSpinOut[4] = {2.0f, 2.0f, 2.0f, 2.0f};
inline constexpr float kSpinOutDecay[4] = {1.8f, 1.8f, 1.8f, 1.8f};
inline constexpr float kAccelerations[4] = {200.0f, 200.0f, 200.0f, 200.0f};
inline constexpr float kMaxSafePowerSlow[4] = {0.6f, 0.6f, 0.6f, 0.6f};
inline constexpr float kMaxSafePowerFast[4] = {1.7f, 1.7f, 1.7f, 1.7f};
inline constexpr float kSpinOutPenalty[4] = {0.15f, 0.2f, 0.25f, 0.3f};

inline constexpr float kStation = 10000.0f;
inline constexpr float kOffscreen = 11000.0f;
inline constexpr float kSpeedingAwaySpeed = 2000.0f;
inline constexpr float kSpeedingAwayAcceleration = 50.0f / 3.0f;
inline constexpr float kStepsPerSpeedUnit = 30.0f;  // speed is track units per 30 steps

// Pumping read from the last three changes of stroke direction.
inline constexpr float kIgnoreSwitchSeconds = 0.15f;
inline constexpr float kMinVerticalSpeed = 0.5f;
inline constexpr float kStillSeconds = 4.0f;
inline constexpr float kFadeSeconds = 2.0f;

// The times of the last three changes of stroke direction, newest first.
struct cStrokeTimes {
    cTime mTimes[3] = {cTime(0), cTime(0), cTime(0)};

    void Push(const cTime& now) {
        mTimes[2] = mTimes[1];
        mTimes[1] = mTimes[0];
        mTimes[0] = now;
    }
    // Zero once four seconds have passed since the oldest change; highest right after a quick change.
    [[nodiscard]] float PumpingPower(const cTime& now) const;
    // The lever, -1 (down) to 1 (up), swinging over one stroke; middle two seconds after the last change.
    [[nodiscard]] float BarHeight(bool headingUp, const cTime& now) const;
};

enum CarState : std::int32_t { eCS_Driving = 0, eCS_SpeedingAway = 1, eCS_Offscreen = 2 };
enum WheelState : std::int32_t { eWS_Normal = 0, eWS_SpinningOut = 1 };

// What the presenter and the effects show for a step, judged from the spin-out before it.
struct cStrain {
    std::int32_t mStrain = 0;   // 0 calm, 1 straining, 2 spinning out
    std::int32_t mSparks = 0;   // 0 none .. 2 most
    float mSweatScale = -1.0f;  // the sweat effect's scaler
    bool mShowWarning = false;
    bool mRumble = false;  // the wheels are about to spin: brakes squeal and the remote rumbles
    float mRumbleStrength = 0.0f;
};

// One rail car along its track.
struct cRailCar {
    CarState m_CarState = eCS_Driving;
    WheelState m_WheelState = eWS_Normal;
    float m_DistanceTravelled = 0.0f;
    float m_CameraDistance = 0.0f;
    float m_Speed = 0.0f;  // track units per 30 steps
    float m_SpinOut = 0.0f;
    float m_TimeBonus = 0.0f;        // seconds left on the clock, written each step until arrival
    float m_TimeCrossedLine = 0.0f;  // the seconds left at the station, 0 until then
    bool m_IsCompleted = false;

    [[nodiscard]] float SafePower(std::int32_t wealth) const;
    [[nodiscard]] cStrain Strain(float power, std::int32_t wealth) const;
    // One step at the given pumping power; the effective speed (speed factor times speed) it moved at.
    float Step(float power, std::int32_t wealth);
};

// A recorded pumping power as the car takes it: one that is not a number, negative or endless is none.
[[nodiscard]] float PlayablePower(float power);

// Whether a recorded wealth names a class.
[[nodiscard]] bool IsWealth(std::int32_t wealth);

// A finisher's place: arrivals by seconds left, then the rest by the distance they did not travel.
struct cRailResult {
    std::uint32_t mPlayer = 0;
    float mTimeCrossedLine = 0.0f;
    float mDistanceTravelled = 0.0f;
};
// First = best; equal keys put the higher player index first.
[[nodiscard]] bool CompareNearestRailroadResults(const cRailResult& a, const cRailResult& b);
// The place of player among count results.
[[nodiscard]] std::uint32_t RankOf(std::uint32_t player, const cRailResult* results, std::uint32_t count);

}  // namespace NearestRailroad
