// Flat layers that scroll past the screen as a game object moves through a long world, each at its own
// speed. The game writes its world position every frame; the post-update places the images from it
// afresh, so nothing accumulates between frames.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_component.h"
#include "game/minigames/fe/feng_object.h"

// Equal tiles laid end to end along x (or y), wrapping round a strip of count × size.
class cMGComponentSideScrollingBG : public cMiniGameComponent {
public:
    static constexpr std::uint8_t kMaxSprites = 8;

    using cMiniGameComponent::Init;
    // Takes at most eight sprites.
    void Init(const FEVector3& position, FEObject* const* sprites, std::uint8_t count, std::uint32_t size,
              float distanceModifier, bool scrollInY, float worldPos);
    void PostUpdate(const cTime* time) override;

    cFEngImage maBGSprites[kMaxSprites];
    FEVector3 mvPosition;
    std::uint32_t muSize = 0;
    float mrWorldPos = 0.0f;
    float mrDistanceModifier = 0.0f;
    std::uint8_t mu8NumBGSprites = 0;
    bool m_ScrollInY = false;

private:
    void Place();
};

// A row of objects at a fixed spacing along x, wrapping round a row of count × spacing.
class cMGComponentSideScrollingBGObjects : public cMiniGameComponent {
public:
    static constexpr std::uint32_t kMaxObjects = 8;

    using cMiniGameComponent::Init;
    // Takes at most eight objects; position.x becomes the row's offset.
    void Init(const FEVector3& position, FEObject* const* objects, std::uint32_t count, std::uint32_t spacing,
              float distanceModifier);
    void PostUpdate(const cTime* time) override;

    cFEngImage maBGObjects[kMaxObjects];
    FEVector3 mvPosition;
    std::uint32_t muNumBGObjects = 0;
    std::uint32_t muDistanceToNextObject = 0;
    float mrWorldX = 0.0f;
    float mrOffsetX = 0.0f;
    float mrDistanceModifier = 0.0f;

private:
    void Place();
};

// One object moving with the world.
class cMGComponentSideScrollingObject : public cMiniGameComponent {
public:
    using cMiniGameComponent::Init;
    void Init(const FEVector3& position, FEObject* object, float distanceModifier);
    void PostUpdate(const cTime* time) override;

    cFEngObject mObject;
    FEVector3 mvPosition;
    float mrWorldX = 0.0f;
    float mrDistanceModifier = 0.0f;
};
