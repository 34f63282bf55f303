// What contacts hand to game code: the collision record, the hit handlers that accept, reject and react to
// contacts, and the object-size query that physical and fake-physical plug-ins both answer.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "foundation/maths/vector.h"
#include "physics/dynamics/collision_filter.h"

struct cCollisionInfo {
    cVector m_ImpactPosition{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_ImpactNormal{0.0f, 0.0f, 0.0f, 0.0f};
    float m_MySpeedSquared = 0.0f;
    float m_HisSpeedSquared = 0.0f;
    CollisionFilterInfo m_FilterInfo;
    HybridRef m_OtherId;  // empty for scenery
    bool m_AcceptCollision = true;
    cVector m_Vertex0{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_Vertex1{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_Vertex2{0.0f, 0.0f, 0.0f, 0.0f};
};

// Owned by whoever registers it; the plug-in only links it.
class IPhysicsHitHandler {
public:
    virtual ~IPhysicsHitHandler() = default;
    virtual void AcceptPhysicsHit(cCollisionInfo& /*info*/) {}
    virtual void HandlePhysicsHit(cCollisionInfo& /*info*/) {}

    IPhysicsHitHandler* mpNext = nullptr;
};

class ObjectSize {
public:
    virtual ~ObjectSize() = default;
    virtual void GetObjectSize(cVector& size, cVector& centre) = 0;
};
