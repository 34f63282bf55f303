// The driving and stopping of the railway ride, apart from what is drawn: the throttle read from the
// remote's tilt, one step per tick of a train, and the stations where a stop counts.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "game/minigames/base/minigame_base.h"

namespace TrainRide {

inline constexpr float karPlayerSlowDown[4] = {0.90f, 0.91f, 0.92f, 0.93f};   // by wealth, richest first
inline constexpr float karStationSize[4] = {153.0f, 178.0f, 178.0f, 203.0f};  // the stopping zone's half-width
inline constexpr float kSectionLength = 6000.0f;
inline constexpr float kStationOffset = 4000.0f;  // a station's distance into its section
inline constexpr float kMaxSpeed = 100.0f;
inline constexpr std::uint8_t kNumStops = 4;
inline constexpr std::uint16_t kNoStation = 0xFFFF;

// A remote tilted beyond this brakes.
inline constexpr float kBrakeTilt = 0.7f;

struct cControls {
    float mrThrottle = 1.0f;
    bool mbBraking = false;
};
// The remote's direction: held level it drives at full throttle, tilted down less, and past the brake
// tilt it brakes.
[[nodiscard]] cControls ReadTilt(const cVector& direction);

// What a tick of a train did.
struct cTrainEvents {
    bool mbStopped = false;      // came to rest this tick
    bool mbStopCounted = false;  // at a station not stopped at before
    bool mbFinished = false;     // that was the last stop
    bool mbSectionPassed = false;
};

// One train: its distance, its scroll position (the distance one step behind) and its speed.
struct cTrain {
    float mrWorldX = 0.0f;
    float mrPlayerX = 0.0f;
    float mrVelocity = 0.0f;
    std::uint16_t mu16NumStationsPassed = 0;
    std::uint16_t mu16LastStationStoppedAt = kNoStation;
    std::uint8_t mu8NumStationsStoppedAt = 0;

    // Whether the scroll position lies in the stopping zone of the current section's station.
    [[nodiscard]] bool InStation(eMiniGameWealth wealth) const;
    cTrainEvents Step(const cControls& controls, eMiniGameWealth wealth);
};

// The station's and the mile signs' places along the route once sections have been passed.
[[nodiscard]] float StationX(std::uint32_t sectionsPassed);
[[nodiscard]] float MileSignX(std::uint32_t sign, std::uint32_t sectionsPassed);

// A recorded wealth serves only when it names a class.
[[nodiscard]] bool IsWealth(std::int32_t wealth);

}  // namespace TrainRide
