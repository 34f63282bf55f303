/*
 * Gives each obstacle of a street its own kind and shows what a crash does to it. Init claims a
 * free kind in a table kept per player, and Deinit hands it back, so the two must be paired with
 * the same player. DidHitPlayer tests the overlap and calls OnCollision, which swaps the standing
 * image for the hit one and may start its flight; PostUpdate then carries that flight on.
 */
#include "game/minigames/gotojail/gotojail_obstacle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/gotojail/gotojail_rules.h"

namespace {

constexpr float kFlyOffSeconds = 1.0f;
constexpr float kFlyOffDistance = -100.0f;
// Negative, so it spins backwards: 3.5 pi radians is 630 degrees, one and three quarter turns.
constexpr float kFlyOffTurns = -3.5f * std::numbers::pi_v<float>;

constexpr std::uint32_t ObjectHash(const char* name) {
    return FEHashUpper(name);
}

}  // namespace

// The row number is the kind, and maObstacleFEngImages is read with the same number, so both
// tables must keep the same order. Kinds 2, 4, 6 and 9 fall where they stand; the other six fly
// off.
const cObstacleFEngObject cMGComponentGoToJailObstacle::maObstacleFEngGroups[kKinds] = {
    {ObjectHash("Obstacle0"), 30.0f, 130.0f, 1}, {ObjectHash("Obstacle1"), 30.0f, 130.0f, 1},
    {ObjectHash("Obstacle2"), 30.0f, 130.0f, 2}, {ObjectHash("Obstacle3"), 30.0f, 130.0f, 1},
    {ObjectHash("Obstacle4"), 30.0f, 130.0f, 2}, {ObjectHash("Obstacle5"), 30.0f, 130.0f, 1},
    {ObjectHash("Obstacle6"), 30.0f, 130.0f, 2}, {ObjectHash("Obstacle7"), 30.0f, 130.0f, 1},
    {ObjectHash("Obstacle8"), 30.0f, 130.0f, 1}, {ObjectHash("Obstacle9"), 30.0f, 130.0f, 2},
};

const std::uint32_t cMGComponentGoToJailObstacle::maObstacleFEngImages[kKinds][2] = {
    {ObjectHash("ObstacleStanding0"), ObjectHash("ObstacleHit0")},
    {ObjectHash("ObstacleStanding1"), ObjectHash("ObstacleHit1")},
    {ObjectHash("ObstacleStanding2"), ObjectHash("ObstacleHit2")},
    {ObjectHash("ObstacleStanding3"), ObjectHash("ObstacleHit3")},
    {ObjectHash("ObstacleStanding4"), ObjectHash("ObstacleHit4")},
    {ObjectHash("ObstacleStanding5"), ObjectHash("ObstacleHit5")},
    {ObjectHash("ObstacleStanding6"), ObjectHash("ObstacleHit6")},
    {ObjectHash("ObstacleStanding7"), ObjectHash("ObstacleHit7")},
    {ObjectHash("ObstacleStanding8"), ObjectHash("ObstacleHit8")},
    {ObjectHash("ObstacleStanding9"), ObjectHash("ObstacleHit9")},
};

bool cMGComponentGoToJailObstacle::mgabFEngObjectUsed[4][kKinds] = {};

void cMGComponentGoToJailObstacle::Init(const std::uint32_t player, const FEVector3& routePosition,
                                        cMiniGameComponentFEPackage* package) {
    bool* used = mgabFEngObjectUsed[player & 3];
    // A strip holds ten obstacles of ten kinds; one initialised again without being released would find
    // no free kind and draw for ever, so a full strip starts afresh.
    if (std::all_of(used, used + kKinds, [](const bool taken) { return taken; })) {
        std::fill(used, used + kKinds, false);
    }
    do {
        // Just under ten, so the cut to a whole number stays within 0 to 9 even for a draw of 1.0;
        // a draw of 0.35 gives 3. Taken kinds are drawn again.
        muObstacleIndex = static_cast<std::uint32_t>(9.9999f * NextRand01());
    } while (used[muObstacleIndex]);
    used[muObstacleIndex] = true;

    const cObstacleFEngObject& group = maObstacleFEngGroups[muObstacleIndex];
    // The height comes from the kind's row; the y of routePosition is ignored.
    cMGComponentSideScrollingObject::Init(FEVector3{routePosition.x, group.mrY, routePosition.z},
                                          package->GetFEngObject(group.muHash), 1.0f);
    mState1.Init(package->GetFEngObject(maObstacleFEngImages[muObstacleIndex][0]));
    mState2.Init(package->GetFEngObject(maObstacleFEngImages[muObstacleIndex][1]));
    mState1.Show();
    mState2.mFEngObject.Hide();
}

void cMGComponentGoToJailObstacle::Deinit(const std::uint32_t player) {
    // With another player's number this would free a kind still standing in that player's street.
    mgabFEngObjectUsed[player & 3][muObstacleIndex] = false;
    mState2.Deinit();
    mState1.Deinit();
    cMGComponentSideScrollingObject::Deinit();
}

void cMGComponentGoToJailObstacle::PostUpdate(const cTime* time) {
    cMGComponentSideScrollingObject::PostUpdate(time);
    if (time != nullptr) {
        mState2.Update(time);
    }
}

// The x is measured against the obstacle's own position, the y against the fixed kObstacleY, so a
// high enough jump clears it. Both distances must be strictly smaller than their limits: edges
// that just touch are no hit.
bool cMGComponentGoToJailObstacle::DidHitPlayer(const FEVector3& position) {
    if (std::fabs(position.x - mvPosition.x) >= GoToJail::kObstacleHalfWidth ||
        std::fabs(position.y - GoToJail::kObstacleY) >= GoToJail::kObstacleHalfWidth + GoToJail::kPlayerHalfHeight) {
        return false;
    }
    OnCollision();
    return true;
}

void cMGComponentGoToJailObstacle::OnCollision() {
    const std::uint32_t flags = maObstacleFEngGroups[muObstacleIndex].mxFlags;
    if (flags != 1 && flags != 2) {
        return;
    }
    mState1.Hide();
    mState2.mFEngObject.Show();
    if (flags != 1) {
        return;
    }
    // The flight lasts one second: the image moves 100 along negative x, spins and fades from full
    // alpha to none. The end points and the flags that select them are set before Animate starts
    // it.
    mState2.mStartPosition = FEVector3{0.0f, 0.0f, 0.0f};
    mState2.mEndPosition = FEVector3{kFlyOffDistance, 0.0f, 0.0f};
    mState2.mStartColour = cVector(1.0f, 1.0f, 1.0f, 1.0f);
    mState2.mEndColour = cVector(1.0f, 1.0f, 1.0f, 0.0f);
    mState2.mrStartRotation = 0.0f;
    mState2.mrEndRotation = kFlyOffTurns;
    mState2.mx8Flags = cFEngDynamicObject::kPosition | cFEngDynamicObject::kColour | cFEngDynamicObject::kRotation;
    mState2.Animate(kFlyOffSeconds, nullptr);
}
