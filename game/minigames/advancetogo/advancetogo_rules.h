// The truck race apart from what is drawn: the road's rows of obstacles, one step of a truck, collisions,
// warnings, the pooling of obstacle images, and the order of the race and of the results.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/base/minigame_base.h"

namespace AdvanceToGo {

inline constexpr float kTopSpeeds[4] = {750.0f, 750.0f, 750.0f, 750.0f};  // by wealth, richest first
inline constexpr float kTurningSpeeds[4] = {3.0f, 3.0f, 3.0f, 3.0f};
inline constexpr float kTurningSpeedPenalties[4] = {45.0f, 45.0f, 45.0f, 45.0f};
inline constexpr float kAccelerations[4] = {200.0f, 200.0f, 200.0f, 200.0f};
inline constexpr std::int32_t kNumObstacles[4] = {36, 32, 28, 24};

inline constexpr float kFinishLine = 20000.0f;
inline constexpr float kCompletionDistance = 21000.0f;
inline constexpr std::int32_t kNumRows = 20;
inline constexpr std::int32_t kNumLanes = 3;
inline constexpr std::int32_t kNumKinds = 3;  // 0 skid, 1 barrel, 2 drain
inline constexpr std::int32_t kImagesPerKind = 5;
inline constexpr std::int32_t kNumImages = kNumKinds * kImagesPerKind;
inline constexpr float kCollisionHalfWidth = 50.0f;
inline constexpr float kTruckScale = 89.0f;  // screen x of the road's edge
inline constexpr float kSpinSpeed = 150.0f;
inline constexpr float kSpinSeconds = 1.0f;
inline constexpr float kSpeedingAwaySpeed = 2000.0f;
inline constexpr float kSpeedingAwayStep = 50.0f / 3.0f;
inline constexpr float kFullSteeringSpeed = 480.0f;
inline constexpr float kSparksEdge = 0.9f;
inline constexpr float kVisibleBand = 720.0f;
inline constexpr float kWarningNear = 600.0f;
inline constexpr float kWarningFar = 1000.0f;
inline constexpr float kWarningSpeed = 200.0f;
inline constexpr float kWarningBlink = 0.3f;
inline constexpr float kWarningLit = 0.15f;

[[nodiscard]] constexpr float LaneCentre(const std::int32_t lane) {
    return 240.0f * static_cast<float>(lane - 1) / 3.0f;
}
[[nodiscard]] constexpr float DefaultRowDistance(const std::int32_t row) {
    return kFinishLine * static_cast<float>(row + 1) / 21.0f;
}

// One row of the road, as a recording's header holds it (the tracker copies into these fields).
struct cObstacleRow {
    float m_ObstacleDist = 0.0f;
    std::int32_t m_ObstacleType[kNumLanes] = {-1, -1, -1};  // kind, or -1 for an empty lane
    bool m_ObstacleHasImage[kNumLanes] = {};
};

void ResetRows(cObstacleRow* rows);
// A fresh layout of the wealth's obstacles, drawing from the shared random table: no row holds more
// than two.
void CreateObstacleLayout(std::int32_t wealth, cObstacleRow* rows);
// Whether a layout (a recorded one) can be driven: every kind a known one or empty, every distance finite.
[[nodiscard]] bool IsValidLayout(std::int32_t wealth, const cObstacleRow* rows);
// The kind of the first obstacle a truck at distance d and lateral position x runs into; -1 for none.
[[nodiscard]] std::int32_t HitObstacleKind(const cObstacleRow* rows, float d, float x);

enum CarState : std::int32_t {
    eCS_Driving = 0,
    eCS_SpinningOutClockwise = 1,
    eCS_SpinningOutAnticlockwise = 2,
    eCS_SpeedingAway = 3,
    eCS_Offscreen = 4,
    eCS_GameOver = 5,
};
enum SparksState : std::int32_t { eSS_NoSparks = 0, eSS_Left = 1, eSS_Right = 2 };

[[nodiscard]] inline bool HasCrossed(const CarState state) {
    return state == eCS_SpeedingAway || state == eCS_Offscreen;
}

// What a step of a truck did.
struct cTruckStep {
    std::int32_t mHitKind = -1;  // the obstacle it ran into
    bool mSpinEnded = false;
};

// One player's truck.
struct cTruck {
    CarState m_CarState = eCS_Driving;
    float m_DistanceTravelled = 0.0f;
    float m_CameraDistance = 0.0f;
    float m_Speed = 0.0f;  // road units per 30 steps
    float m_XPos = 0.0f;
    float m_XVel = 0.0f;
    float mRotation = 0.0f;
    cTime m_SpinOutTime{0};
    cTime m_TimeCrossedLine{0};
    bool m_IsCompleted = false;

    // One step at game time now (the framework's clock) with steering in -1..1 (anything else from a
    // recording is held to that range).
    cTruckStep Step(const cObstacleRow* rows, std::int32_t wealth, float steering, const cTime& now);
    [[nodiscard]] SparksState Sparks() const;
};

// The horn sample of a race position (0 leading); out-of-range positions sound the smallest.
[[nodiscard]] const char* HornSampleFor(std::int32_t racePosition);

// The next row ahead of distance d and whether its warning is due; -1 for no row.
[[nodiscard]] std::int32_t NextRow(const cObstacleRow* rows, float d);
[[nodiscard]] bool IsWarningDue(const cObstacleRow* rows, const cTruck& truck);
// Signs blink from their arrival: lit for the first 0.15 s of every 0.3 s.
[[nodiscard]] bool IsWarningLit(float secondsSinceArrival);

// The fifteen obstacle images (kind × 5 + instance) and the row and lane each shows, -1 when free.
struct cImagePool {
    std::int32_t m_ObstacleBlueprintRow[kNumImages];
    std::int32_t m_ObstacleBlueprintLane[kNumImages];

    void Reset(cObstacleRow* rows);
    // Frees the images of rows behind the band around view, then gives images to obstacles within it.
    void Update(cObstacleRow* rows, float view);
};

// sort order of the race: further first, then the higher player.
struct cRaceEntry {
    std::uint32_t muPlayer = 0;
    const cTruck* mpTruck = nullptr;
};
[[nodiscard]] int ComparePlayerPositions(const void* a, const void* b);
// sort order of the results: crossed first (earlier first), then further, then the higher player.
[[nodiscard]] int CompareAdvanceToGoResults(const void* a, const void* b);
// The index of player's entry once entries are sorted with compare; count when he is not among them.
[[nodiscard]] std::uint32_t RankOf(std::uint32_t player, cRaceEntry* entries, std::uint32_t count,
                                   int (*compare)(const void*, const void*));

}  // namespace AdvanceToGo
