// A money bag of the bank game: an image a pointer grabs and throws, which flies under gravity, bounces off
// the floor and the screen's sides, and settles either back on the floor or inside a safe.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/fe/selectable_object.h"

enum eBagState : std::int32_t {
    eBagState_Idle = 0,  // resting; can be grabbed
    eBagState_Grabbed = 1,
    eBagState_Thrown = 2,     // flying
    eBagState_InSafe = 3,     // falling inside a safe
    eBagState_Collected = 4,  // resting in a safe
};

class cFEngObjectBag : public cFEngSelectableDynamicImage {
public:
    static constexpr FEVector3 kvGravity{0.0f, -45.0f, 0.0f};  // added to the velocity each second
    static constexpr float kBounceSpeed = 10.0f;               // slower than this in y, a bag stops on the floor
    static constexpr float kFloorRestitution = 0.5f;
    static constexpr float kSideLimit = 0.9f;  // of the half screen width
    static constexpr float kInSafeSeconds = 0.3f;
    static constexpr float kInSafeScale = 0.75f;

    // The depth a bag takes inside a safe; the game sets it.
    static inline float mgrInSafeZ = 0.0f;
    static inline FEVector3 kvTopLeft{-640.0f, -360.0f, 0.0f};
    static inline FEVector3 kvBottomRight{640.0f, 360.0f, 0.0f};

    // Bags of absent players are never initialised: until Init nobody can take one.
    cFEngObjectBag() { cSelectableObject::mx8Flags = kLocked; }

    void Init(FEObject* object);
    void Update(const cTime* time);
    void Launch(const FEVector3& velocity, std::uint32_t player);
    void SetIsInSafe(float leftWall, float rightWall);

    void OnButtonDown(bool) override {}
    void OnButtonUp(bool) override {}
    void OnMouseOver() override;
    void OnMouseOut() override;

    FEVector2 mvOriginalSize;
    FEVector3 mvVelocity;  // negated: each update the bag moves by minus this
    std::uint32_t muPlayerIndex = 0;
    eBagState meState = eBagState_Idle;
    float mrOriginalY = 0.0f;  // the floor this bag rests on
    cTime mLastUpdateTime{0};
    float m_SafeWalls[2] = {};
    // The package's own colour of the bag: white and the shade darken it, as they would a picture.
    cVector mvTint{1.0f, 1.0f, 1.0f, 1.0f};

private:
    [[nodiscard]] cVector Tinted(const cVector& colour) const;
    void SetColourNow(const cVector& colour);
    void Move(const cTime& time);
};
