// The physics world as the entity plug-ins reach it: the plug-ins sit below physics in the library
// order, so everything an entity needs of the world or of the physics library goes through this service,
// which the physics manager installs. Without it entities get no parts and join no world; the entity
// operations do nothing by default, so a stand-in need only answer its queries.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

class ZTEntity;
struct RigidBodyParameters;

class iZTPhysicsWorld {
public:
    virtual ~iZTPhysicsWorld() = default;
    // Lays out the entity's one-part definition in its holder.
    virtual void InitializeDefinition(ZTEntity& /*entity*/) {}
    // Builds the entity's assembly and part from its definition.
    virtual void InitializePart(ZTEntity& /*entity*/, std::uint32_t /*isStaticBody*/) {}
    // The part definition from the parameters (mass properties of the entity's volume, drag, material,
    // body frame), then the part.
    virtual void InitialisePartDefinition(ZTEntity& /*entity*/, const RigidBodyParameters& /*parameters*/) {}
    // Inserts the entity's assembly as an active body; false when the world is full or missing.
    virtual bool AddEntity(ZTEntity& entity) = 0;
    // An entity not in the world leaves the world unchanged.
    virtual void RemoveEntity(ZTEntity& entity) = 0;
    // The entity's part turns static or back; its body is rebuilt in the simulation.
    virtual void SetStatic(ZTEntity& /*entity*/, bool /*staticFlag*/) {}
    // The world refreshes the part's box and pairs (moved, or its filter word changed).
    virtual void SetPartDirty(ZTEntity& /*entity*/) {}
    // A frozen body wakes, an active one freezes; bodies in no other state are left alone.
    virtual void ActivateBody(ZTEntity& /*entity*/) {}
    virtual void FreezeBody(ZTEntity& /*entity*/) {}
    // The static world only; fraction 1.0 when nothing is hit.
    virtual bool CastRayOnWorldOnly(const cVector& from, const cVector& to, float& fraction, cVector& normal) = 0;
    [[nodiscard]] virtual float GetTimeStep() const = 0;
    [[nodiscard]] virtual float GetGravityY() const = 0;
};
