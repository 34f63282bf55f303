// One obstacle of a runner's street: a standing image and a hit image that, for the light kinds, flies
// off spinning and fading when the runner crashes into it. A strip uses each kind once.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/common/side_scrolling.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"

class cMiniGameComponentFEPackage;

struct cObstacleFEngObject {
    std::uint32_t muHash;  // the kind's group object
    float mrRadius;
    float mrY;
    std::uint32_t mxFlags;  // 1: knocked away; 2: knocked over where it stands
};

class cMGComponentGoToJailObstacle : public cMGComponentSideScrollingObject {
public:
    static constexpr std::uint32_t kKinds = 10;
    static const cObstacleFEngObject maObstacleFEngGroups[kKinds];
    // Per kind: the standing image and the hit image.
    static const std::uint32_t maObstacleFEngImages[kKinds][2];
    // Per player and kind: the kind stands in that player's street already.
    static bool mgabFEngObjectUsed[4][kKinds];

    using cMGComponentSideScrollingObject::Init;
    // Draws a kind this player's street does not have yet, and places its group on the route.
    void Init(std::uint32_t player, const FEVector3& routePosition, cMiniGameComponentFEPackage* package);
    using cMGComponentSideScrollingObject::Deinit;
    void Deinit(std::uint32_t player);
    // The placement, then the hit image's flight (none without a time).
    void PostUpdate(const cTime* time) override;
    // Whether a runner at the screen point position overlaps the obstacle; if so it reacts.
    bool DidHitPlayer(const FEVector3& position);
    void OnCollision();

    [[nodiscard]] FEObject* GetGroup() const { return mObject.GetObject(); }

    cFEngImage mState1;
    cFEngDynamicImage mState2;
    std::uint32_t muObstacleIndex = 0;
};
