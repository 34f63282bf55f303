/*
 * Works out the truck race on plain rows of obstacles and truck state, drawing and playing
 * nothing. A layout comes from CreateObstacleLayout or is checked by IsValidLayout; cTruck::Step
 * then moves a truck through it and asks HitObstacleKind about collisions. The warning functions
 * and cImagePool read the same rows by distance, and NextRow needs them in ascending order. RankOf
 * sorts trucks with either comparator, for the running order or for the results.
 */
#include "game/minigames/advancetogo/advancetogo_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "foundation/maths/rand_table.h"
#include "game/minigames/advancetogo/advancetogo_sounds.h"

namespace AdvanceToGo {

namespace {

// In radians: 4π a second is two full turns, so a spin of kSpinSeconds ends facing the way it
// began.
constexpr float kSpinTurnsPerSecond = 4.0f * 3.14159265f;

// Keeps the index inside the four-entry wealth tables; a value outside the range takes the last
// entry, the one with the fewest obstacles.
[[nodiscard]] std::int32_t WealthIndex(const std::int32_t wealth) {
    return wealth >= eMiniGameWealth_Richest && wealth <= eMiniGameWealth_Poor ? wealth : eMiniGameWealth_Poor;
}

// Stops exactly on target instead of overshooting, so a speed doesn't jitter around its limit.
[[nodiscard]] float Towards(const float value, const float target, const float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

[[nodiscard]] float Seconds(const cTime& from, const cTime& now) {
    return static_cast<float>((now - from).mTicks) / 3000.0f;
}

}  // namespace

void ResetRows(cObstacleRow* rows) {
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        rows[n] = cObstacleRow{};
        // Spreads the rows evenly between start and finish: row 0 at about 952, row 19 at about
        // 19048.
        rows[n].m_ObstacleDist = DefaultRowDistance(n);
    }
}

void CreateObstacleLayout(const std::int32_t wealth, cObstacleRow* rows) {
    ResetRows(rows);
    std::int32_t list[2 * kNumRows];
    for (std::int32_t i = 0; i < 2 * kNumRows; ++i) {
        // Both halves of the list name every row once, so a row can come up twice at most.
        list[i] = i % kNumRows;
    }
    for (std::int32_t i = 0; i < kNumRows - 1; ++i) {
        const float fi = static_cast<float>(i);
        // Shuffles each half within itself. With a draw in 0..1 the index runs from i to 19, since
        // 19.99 truncates to 19; at i = 18 it picks 18 or 19.
        std::swap(list[i], list[static_cast<std::int32_t>((19.99f - fi) * NextRand01() + fi)]);
        std::int32_t* second = list + kNumRows;
        std::swap(second[i], second[static_cast<std::int32_t>((19.99f - fi) * NextRand01() + fi)]);
    }
    // The first 20 entries give every row one obstacle and the rest add a second. With 36
    // obstacles, 16 rows hold two and 4 hold one; no row loses its last open lane.
    const std::int32_t count = std::min(kNumObstacles[WealthIndex(wealth)], 2 * kNumRows);
    for (std::int32_t k = 0; k < count; ++k) {
        cObstacleRow& row = rows[list[k]];
        // The kind is drawn before the lane. Both come from the shared table, so swapping the
        // draws would change the layout that a given table position produces.
        const auto kind = static_cast<std::int32_t>(2.99f * NextRand01());
        std::int32_t empty = 0;
        for (const std::int32_t type : row.m_ObstacleType) {
            empty += type == -1 ? 1 : 0;
        }
        if (empty == 0) {
            continue;
        }
        // Picks the s-th empty lane: with two empty, 1.99 times the draw gives 0 or 1. The loop
        // below counts s down on empty lanes only, because && skips the decrement on taken ones.
        auto s = static_cast<std::int32_t>((static_cast<float>(empty) - 0.01f) * NextRand01());
        for (std::int32_t& type : row.m_ObstacleType) {
            if (type == -1 && s-- == 0) {
                type = kind;
                break;
            }
        }
    }
}

// Stricter than WealthIndex: a wealth outside the range is refused here, not replaced.
bool IsValidLayout(const std::int32_t wealth, const cObstacleRow* rows) {
    if (wealth < eMiniGameWealth_Richest || wealth > eMiniGameWealth_Poor) {
        return false;
    }
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        if (!std::isfinite(rows[n].m_ObstacleDist)) {
            return false;
        }
        for (const std::int32_t type : rows[n].m_ObstacleType) {
            if (type < -1 || type >= kNumKinds) {
                return false;
            }
        }
    }
    return true;
}

std::int32_t HitObstacleKind(const cObstacleRow* rows, const float d, const float x) {
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        // Written as a negated "less than" so that a NaN distance counts as a miss.
        if (!(std::fabs(rows[n].m_ObstacleDist - d) < kCollisionHalfWidth)) {
            continue;
        }
        for (std::int32_t lane = 0; lane < kNumLanes; ++lane) {
            const std::int32_t kind = rows[n].m_ObstacleType[lane];
            // Lane centres lie at -80, 0 and 80 and the truck spans -89 to 89, so hit zones
            // overlap. At x = 0.5 the truck is at 44.5, within 50 of both the middle and right
            // lanes, and the lower lane is reported. Passing right of a middle obstacle takes x of
            // about 0.56 or more.
            if (kind != -1 && std::fabs(kTruckScale * x - LaneCentre(lane)) < kCollisionHalfWidth) {
                return kind;
            }
        }
    }
    return -1;
}

// Tests for a hit first, then moves by state, then checks the lines. Movement is a fixed amount
// per call, while spin length and crossing time come from now.
cTruckStep cTruck::Step(const cObstacleRow* rows, const std::int32_t wealth, const float steering, const cTime& now) {
    const std::int32_t w = WealthIndex(wealth);
    const float input = std::isfinite(steering) ? std::clamp(steering, -1.0f, 1.0f) : 0.0f;
    cTruckStep step;
    // Only a driving truck is tested. Stepped thirty times a second, a spin carries it 150 units,
    // past the 100-unit hit zone, before it can be hit again.
    if (m_CarState == eCS_Driving) {
        step.mHitKind = HitObstacleKind(rows, m_DistanceTravelled, m_XPos);
        if (step.mHitKind >= 0) {
            // The sideways velocity from the previous step picks the direction; zero counts as
            // clockwise. The switch below then runs the spin case in this same step.
            m_CarState = m_XVel >= 0.0f ? eCS_SpinningOutClockwise : eCS_SpinningOutAnticlockwise;
            m_Speed = 0.0f;
            m_SpinOutTime = now;
        }
    }
    switch (m_CarState) {
        case eCS_SpinningOutClockwise:
        case eCS_SpinningOutAnticlockwise: {
            m_Speed = kSpinSpeed;
            const float t = Seconds(m_SpinOutTime, now);
            if (t > kSpinSeconds) {
                m_CarState = eCS_Driving;
                mRotation = 0.0f;
                step.mSpinEnded = true;
            } else {
                mRotation = (m_CarState == eCS_SpinningOutClockwise ? 1.0f : -1.0f) * kSpinTurnsPerSecond * t;
            }
            break;
        }
        case eCS_Driving: {
            // Steering fades in with speed: at 240, half of kFullSteeringSpeed, full input gives
            // 0.5, and a standing truck can't slide sideways.
            m_XVel = m_Speed < kFullSteeringSpeed ? input * m_Speed / kFullSteeringSpeed : input;
            m_XPos += m_XVel * kTurningSpeeds[w] / 30.0f;
            if (m_XPos <= -1.0f) {
                m_XPos = -1.0f;
                // Dropping the outward velocity at the edge spares the truck the turning penalty
                // below and points it straight ahead.
                m_XVel = std::max(m_XVel, 0.0f);
            }
            if (m_XPos >= 1.0f) {
                m_XPos = 1.0f;
                m_XVel = std::min(m_XVel, 0.0f);
            }
            // Full steering lowers the limit from 750 to 705. Speed climbs by 200 / 30, about 6.7
            // a step, so reaching 750 from rest takes 113 steps.
            const float target = kTopSpeeds[w] - kTurningSpeedPenalties[w] * std::fabs(m_XVel);
            m_Speed = Towards(m_Speed, target, kAccelerations[w] / 30.0f);
            const float across = kTruckScale * m_XVel;
            const float length = std::sqrt(across * across + m_Speed * m_Speed);
            // The angle between the road and the actual motion, about 0.13 radians at full
            // steering and speed 705. The length test avoids dividing by zero at rest, and the
            // clamp keeps rounding from pushing acos out of its domain.
            const float angle = length > 0.0f ? std::acos(std::clamp(m_Speed / length, -1.0f, 1.0f)) : 0.0f;
            mRotation = m_XVel > 0.0f ? angle : -angle;
            break;
        }
        case eCS_SpeedingAway:
            m_Speed = Towards(m_Speed, kSpeedingAwaySpeed, kSpeedingAwayStep);
            mRotation = 0.0f;
            break;
        case eCS_Offscreen:
            m_Speed = 0.0f;
            mRotation = 0.0f;
            break;
        case eCS_GameOver:
            break;
    }
    m_DistanceTravelled += m_Speed / 30.0f;
    const bool racing = m_CarState == eCS_Driving || m_CarState == eCS_SpinningOutClockwise ||
                        m_CarState == eCS_SpinningOutAnticlockwise;
    // A spinning truck can cross too, and then reports no mSpinEnded. Leaving the racing states
    // here means the crossing time is written once.
    if (racing && m_DistanceTravelled >= kFinishLine) {
        m_TimeCrossedLine = now;
        m_CarState = eCS_SpeedingAway;
    } else if (m_CarState == eCS_SpeedingAway && m_DistanceTravelled >= kCompletionDistance) {
        m_IsCompleted = true;
        // Pinning the distance makes completed trucks level in ComparePlayerPositions; the results
        // separate them by crossing time.
        m_DistanceTravelled = kCompletionDistance;
        m_Speed = 0.0f;
        m_CarState = eCS_Offscreen;
    }
    const bool stopped = m_CarState == eCS_SpeedingAway || m_CarState == eCS_Offscreen || m_CarState == eCS_GameOver;
    // Holding the camera at the line lets the truck drive away from it up the road.
    m_CameraDistance = stopped ? kFinishLine : m_DistanceTravelled;
    return step;
}

SparksState cTruck::Sparks() const {
    if (m_CarState != eCS_Driving) {
        return eSS_NoSparks;
    }
    if (m_XPos < -kSparksEdge) {
        return eSS_Left;
    }
    return m_XPos > kSparksEdge ? eSS_Right : eSS_NoSparks;
}

const char* HornSampleFor(const std::int32_t racePosition) {
    return Sounds::Wiimote::Minigame::g_CarHorns[std::clamp(racePosition, 0, 3)].mName;
}

// A row exactly at d counts as passed. The first match is the nearest only while rows ascend by
// distance.
std::int32_t NextRow(const cObstacleRow* rows, const float d) {
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        if (rows[n].m_ObstacleDist > d) {
            return n;
        }
    }
    return -1;
}

bool IsWarningDue(const cObstacleRow* rows, const cTruck& truck) {
    const std::int32_t next = NextRow(rows, truck.m_DistanceTravelled);
    if (next < 0 || truck.m_CarState != eCS_Driving || truck.m_Speed < kWarningSpeed) {
        return false;
    }
    // Default rows lie about 952 apart, so a passed row puts the next one straight inside the 600
    // to 1000 band.
    const float ahead = rows[next].m_ObstacleDist - truck.m_CameraDistance;
    return ahead >= kWarningNear && ahead <= kWarningFar;
}

// Takes off whole blink periods: 0.7 becomes 0.4, then 0.1, which is lit.
bool IsWarningLit(float secondsSinceArrival) {
    while (secondsSinceArrival > kWarningBlink) {
        secondsSinceArrival -= kWarningBlink;
    }
    return secondsSinceArrival <= kWarningLit;
}

// Clears both sides of the link between images and lanes. The arrays have no initial values, so
// this has to run before the first Update.
void cImagePool::Reset(cObstacleRow* rows) {
    for (std::int32_t i = 0; i < kNumImages; ++i) {
        m_ObstacleBlueprintRow[i] = -1;
        m_ObstacleBlueprintLane[i] = -1;
    }
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        for (bool& has : rows[n].m_ObstacleHasImage) {
            has = false;
        }
    }
}

void cImagePool::Update(cObstacleRow* rows, const float view) {
    const float low = view - kVisibleBand;
    const float high = view + kVisibleBand;
    // Freeing comes first so that an image left behind can be reused within the same call.
    for (std::int32_t i = 0; i < kNumImages; ++i) {
        const std::int32_t row = m_ObstacleBlueprintRow[i];
        if (row >= 0 && rows[row].m_ObstacleDist < low) {
            rows[row].m_ObstacleHasImage[m_ObstacleBlueprintLane[i]] = false;
            m_ObstacleBlueprintRow[i] = -1;
            m_ObstacleBlueprintLane[i] = -1;
        }
    }
    for (std::int32_t n = 0; n < kNumRows; ++n) {
        cObstacleRow& row = rows[n];
        if (row.m_ObstacleDist < low || row.m_ObstacleDist > high) {
            continue;
        }
        for (std::int32_t lane = 0; lane < kNumLanes; ++lane) {
            const std::int32_t kind = row.m_ObstacleType[lane];
            if (kind < 0 || kind >= kNumKinds || row.m_ObstacleHasImage[lane]) {
                continue;
            }
            for (std::int32_t instance = 0; instance < kImagesPerKind; ++instance) {
                // Each kind owns a block of five: kind 1 uses images 5 to 9. If the block is full,
                // the lane's flag stays false and a later Update tries again.
                const std::int32_t i = kind * kImagesPerKind + instance;
                if (m_ObstacleBlueprintRow[i] == -1) {
                    m_ObstacleBlueprintRow[i] = n;
                    m_ObstacleBlueprintLane[i] = lane;
                    row.m_ObstacleHasImage[lane] = true;
                    break;
                }
            }
        }
    }
}

int ComparePlayerPositions(const void* a, const void* b) {
    const auto* l = static_cast<const cRaceEntry*>(a);
    const auto* r = static_cast<const cRaceEntry*>(b);
    if (l->mpTruck->m_DistanceTravelled != r->mpTruck->m_DistanceTravelled) {
        return l->mpTruck->m_DistanceTravelled > r->mpTruck->m_DistanceTravelled ? -1 : 1;
    }
    if (l->muPlayer == r->muPlayer) {
        return 0;
    }
    // The player number settles ties because qsort isn't stable and could otherwise order equal
    // trucks either way.
    return l->muPlayer > r->muPlayer ? -1 : 1;
}

int CompareAdvanceToGoResults(const void* a, const void* b) {
    const auto* l = static_cast<const cRaceEntry*>(a);
    const auto* r = static_cast<const cRaceEntry*>(b);
    const bool lCrossed = HasCrossed(l->mpTruck->m_CarState);
    const bool rCrossed = HasCrossed(r->mpTruck->m_CarState);
    // Trucks that crossed come before the others, however far each has travelled; eCS_GameOver
    // counts as not crossed.
    if (lCrossed != rCrossed) {
        return lCrossed ? -1 : 1;
    }
    if (lCrossed) {
        if (l->mpTruck->m_TimeCrossedLine.mTicks != r->mpTruck->m_TimeCrossedLine.mTicks) {
            return l->mpTruck->m_TimeCrossedLine.mTicks < r->mpTruck->m_TimeCrossedLine.mTicks ? -1 : 1;
        }
    } else if (l->mpTruck->m_DistanceTravelled != r->mpTruck->m_DistanceTravelled) {
        return l->mpTruck->m_DistanceTravelled > r->mpTruck->m_DistanceTravelled ? -1 : 1;
    }
    if (l->muPlayer == r->muPlayer) {
        return 0;
    }
    return l->muPlayer > r->muPlayer ? -1 : 1;
}

// Reorders the caller's array in place. A return equal to count means the player wasn't found, so
// it mustn't be used as an index.
std::uint32_t RankOf(const std::uint32_t player, cRaceEntry* entries, const std::uint32_t count,
                     int (*compare)(const void*, const void*)) {
    std::qsort(entries, count, sizeof(cRaceEntry), compare);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].muPlayer == player) {
            return i;
        }
    }
    return count;
}

}  // namespace AdvanceToGo
