/*
 * Turns tilt into throttle or brake and moves a train one tick at a time. Step changes the speed,
 * counts a halt inside the current station's zone, then advances distance and section and reports
 * all this as events. Speed is distance per tick; elapsed time plays no part.
 */
#include "game/minigames/trainride/trainride_rules.h"

#include <algorithm>
#include <cmath>

namespace TrainRide {

namespace {

constexpr float kTiltGain = 1.4285714f;  // 1 / 0.7: the throttle is gone where braking begins
constexpr float kGain = 2.0f;
constexpr float kBrakeLoss = 0.1f;
constexpr float kAtRest = 0.1f;
constexpr float kMileSignSpacing = 593.333f;
constexpr float kMileSignStart = 440.0f;

}  // namespace

cControls ReadTilt(const cVector& direction) {
    // Only a negative z counts as tilt: -0.35 leaves half throttle, zero or above leaves it full.
    const float b = std::max(0.0f, -direction.z);
    return {1.0f - kTiltGain * b, b > kBrakeTilt};
}

bool cTrain::InStation(const eMiniGameWealth wealth) const {
    const float offset = mrWorldX - kSectionLength * static_cast<float>(mu16NumStationsPassed) - kStationOffset;
    return std::fabs(offset) < karStationSize[wealth];
}

cTrainEvents cTrain::Step(const cControls& controls, const eMiniGameWealth wealth) {
    cTrainEvents events;
    if (!controls.mbBraking) {
        mrVelocity = std::min(mrVelocity + kGain * controls.mrThrottle, kMaxSpeed);
    } else {
        // From speed 100 the richest class drops to (100 - 0.1) * 0.90 = 89.91.
        mrVelocity = (mrVelocity - kBrakeLoss) * karPlayerSlowDown[wealth];
        if (mrVelocity <= kAtRest) {
            events.mbStopped = true;
            // Remembering the section makes a station count once, however long the brake is held.
            if (InStation(wealth) && mu16LastStationStoppedAt != mu16NumStationsPassed) {
                mu16LastStationStoppedAt = mu16NumStationsPassed;
                ++mu8NumStationsStoppedAt;
                events.mbStopCounted = true;
                events.mbFinished = mu8NumStationsStoppedAt == kNumStops;
            }
            mrVelocity = 0.0f;
        }
    }
    mrPlayerX += mrVelocity;
    mrWorldX = mrPlayerX - mrVelocity;
    // A step is at most 100, so one tick cannot pass two sections.
    if (mrWorldX - kSectionLength * static_cast<float>(mu16NumStationsPassed) > kSectionLength) {
        ++mu16NumStationsPassed;
        events.mbSectionPassed = true;
    }
    return events;
}

float StationX(const std::uint32_t sectionsPassed) {
    return -kStationOffset - kSectionLength * static_cast<float>(sectionsPassed);
}

float MileSignX(const std::uint32_t sign, const std::uint32_t sectionsPassed) {
    return -(kMileSignSpacing * static_cast<float>(sign) + kMileSignStart) -
           kSectionLength * static_cast<float>(sectionsPassed);
}

bool IsWealth(const std::int32_t wealth) {
    return wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor;
}

}  // namespace TrainRide
