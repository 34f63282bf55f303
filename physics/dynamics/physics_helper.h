// What the entity plug-ins use of the physics: segment casts through the physics world's queries, the
// packing of a collision filter word, and the creators that build a physics entity's body from its shape
// and rigid-body parameters. The creators are header-only (the plug-ins are below physics in the library
// order); the world they add bodies to is reached through the manager's service, and without it a body
// is built but joins no world.
#pragma once
#include <algorithm>
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"
#include "physics/dynamics/collision_filter.h"
#include "physics/dynamics/ztp_entity.h"

class Hybrid;

class iPhysicsRayCast {
public:
    virtual ~iPhysicsRayCast() = default;
    // Whether something was hit; fraction of the segment and surface normal at the hit, and when asked its
    // tag and hybrid (null when the hit has none).
    virtual bool CastRay(const cVector& from, const cVector& to, bool flag, std::uint32_t filter, float& fraction,
                         cVector& normal, std::uint32_t* tag, Hybrid** hitHybrid) = 0;
};

// The physics world as the plug-ins reach it; the physics manager installs it.
class iZTPhysicsWorld {
public:
    virtual ~iZTPhysicsWorld() = default;
    // Adds the entity's part and body; false when the world is full or missing.
    virtual bool AddEntity(ZTEntity& entity) = 0;
    // An entity not in the world leaves the world unchanged.
    virtual void RemoveEntity(ZTEntity& entity) = 0;
    // The static world only; fraction 1.0 when nothing is hit.
    virtual bool CastRayOnWorldOnly(const cVector& from, const cVector& to, float& fraction, cVector& normal) = 0;
    [[nodiscard]] virtual float GetTimeStep() const = 0;
    [[nodiscard]] virtual float GetGravityY() const = 0;
};

namespace PhysicsHelper {

void Initialise();    // nothing in this game
void DeInitialise();  // its one action: cleaning the camera manager

// A miss leaves fraction and normal as they were.
inline bool CastRay(const cVector& from, const cVector& to, const bool& flag, std::uint32_t filter, float& fraction,
                    cVector& normal, std::uint32_t* tag = nullptr, Hybrid** hitHybrid = nullptr) {
    iPhysicsRayCast* physics = Service<iPhysicsRayCast>::Get();
    return physics != nullptr && physics->CastRay(from, to, flag, filter, fraction, normal, tag, hitHybrid);
}

// True on a hit of the static world, with the fraction along the segment and the surface normal; without
// a world nothing is hit.
inline bool CastRayOnWorldOnly(const cVector& from, const cVector& to, float& fraction, cVector& normal) {
    iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get();
    if (world == nullptr) {
        fraction = 1.0f;
        return false;
    }
    return world->CastRayOnWorldOnly(from, to, fraction, normal);
}

inline void UpdateCollisionFilter(ZTEntity& entity, std::uint32_t filter) {
    entity.m_collisionFilter = filter;
}

inline bool AddEntity(ZTEntity& entity) {
    iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get();
    return world != nullptr && world->AddEntity(entity);
}

inline void RemoveEntity(ZTEntity& entity) {
    if (iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get()) {
        world->RemoveEntity(entity);
    }
}

namespace detail {

// Principal inertia of a solid box of full sizes (x, y, z).
[[nodiscard]] inline cVector BoxInertia(float mass, const cVector& size) {
    const float k = mass / 12.0f;
    return cVector(k * (size.y * size.y + size.z * size.z), k * (size.x * size.x + size.z * size.z),
                   k * (size.x * size.x + size.y * size.y));
}

// Builds the body on the entity's volume at the transform (the shape's centre) and adds it to the world.
inline void FinishBody(ZTEntity& entity, const cMatrix& centre, const cVector& inertia,
                       const RigidBodyParameters& parameters) {
    entity.m_definition.m_volume = &entity.m_volume;
    entity.m_definition.m_parameters = parameters;
    entity.m_hasRigidBody = true;
    entity.m_hasLocalTransform = false;
    entity.m_localTransform.BuildIdentity();
    zt::physics::EntityBody& body = entity.m_body;
    body = zt::physics::EntityBody();
    body.m_invMass = 1.0f / parameters.m_Mass;
    const auto inverse = [](float i) { return i > 0.0f ? 1.0f / i : 0.0f; };
    body.m_invInertia = cVector(parameters.m_CharacterInertia ? 0.0f : inverse(inertia.x), inverse(inertia.y),
                                parameters.m_CharacterInertia ? 0.0f : inverse(inertia.z));
    entity.m_collisionFilter = parameters.m_CollisionFilter;
    entity.m_ownMaterial = {parameters.m_Friction, parameters.m_Friction, parameters.m_Restitution};
    entity.m_material = &entity.m_ownMaterial;
    entity.InitializePart(1);
    entity.SetPartTransform(centre);
    (void)AddEntity(entity);
}

// The rotation of m with its rows made unit length, and p as position.
[[nodiscard]] inline cMatrix Placed(const cMatrix& m, const cVector& p) {
    cMatrix out = m;
    out.Normalise();
    out.xa.w = out.ya.w = out.za.w = 0.0f;
    out.wa = cVector(p.x, p.y, p.z, 1.0f);
    return out;
}

}  // namespace detail

// The shape's centre is the matrix's position moved by the parameters' offset in the matrix's frame.
inline void CreateZTBox(ZTEntity& entity, const cMatrix& m, const cVector& size,
                        const RigidBodyParameters& parameters) {
    entity.m_volume.InitBox(0.5f * size.x, 0.5f * size.y, 0.5f * size.z);
    const cVector centre = m.wa + m.ApplyAxes(parameters.m_CentreOffset);
    detail::FinishBody(entity, detail::Placed(m, centre), detail::BoxInertia(parameters.m_Mass, size), parameters);
}

// length is the whole capsule, caps included; axis is world y or world z.
inline void CreateZTCapsule(ZTEntity& entity, const cVector& centre, const cVector& axis, float radius, float length,
                            const RigidBodyParameters& parameters, const char* /*name*/ = nullptr) {
    entity.m_volume.InitCapsule(radius, std::max(0.0f, 0.5f * length - radius));
    cMatrix m;
    m.BuildIdentity();
    if (axis.z != 0.0f && axis.y == 0.0f) {  // the capsule's own y along world z
        m.ya = cVector(0.0f, 0.0f, 1.0f, 0.0f);
        m.za = cVector(0.0f, -1.0f, 0.0f, 0.0f);
    }
    const float mass = parameters.m_Mass;
    const float along = mass * 0.5f * radius * radius;
    const float across = mass / 12.0f * (3.0f * radius * radius + length * length);
    detail::FinishBody(entity, detail::Placed(m, centre + parameters.m_CentreOffset), cVector(across, along, across),
                       parameters);
}

inline void CreateZTSphere(ZTEntity& entity, const cVector& centre, float radius,
                           const RigidBodyParameters& parameters) {
    entity.m_volume.InitSphere(radius);
    cMatrix m;
    m.BuildIdentity();
    const float inertia = 0.4f * parameters.m_Mass * radius * radius;
    detail::FinishBody(entity, detail::Placed(m, centre + parameters.m_CentreOffset),
                       cVector(inertia, inertia, inertia), parameters);
}

// A body on the volume the entity already holds (an aggregate read from collision data); its inertia is
// that of the volume's box, never smaller than minimumSize.
inline void InitialiseProp(ZTEntity& entity, const cMatrix& m, const cVector& minimumSize,
                           const RigidBodyParameters& parameters) {
    cVector min;
    cVector max;
    entity.m_volume.GetLocalBBox(min, max);
    const cVector size(std::max(max.x - min.x, minimumSize.x), std::max(max.y - min.y, minimumSize.y),
                       std::max(max.z - min.z, minimumSize.z));
    const cVector centre = m.wa + m.ApplyAxes(parameters.m_CentreOffset);
    detail::FinishBody(entity, detail::Placed(m, centre), detail::BoxInertia(parameters.m_Mass, size), parameters);
}

}  // namespace PhysicsHelper
