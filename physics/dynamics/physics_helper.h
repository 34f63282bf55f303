// What the entity plug-ins use of the physics: segment casts through the physics world's queries, the
// packing of a collision filter word, and the creators that build a physics entity's body from its shape
// and rigid-body parameters. The creators are header-only (the plug-ins are below physics in the library
// order); what they need of the physics library goes through the world service, and without it an entity
// gets no part and joins no world.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"
#include "physics/dynamics/collision_filter.h"
#include "physics/dynamics/physics_world_service.h"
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

// The assembly's filter word; the world re-filters the part's pairs.
inline void UpdateCollisionFilter(ZTEntity& entity, std::uint32_t filter) {
    if (zt::physics::Assembly* const assembly = entity.GetAssembly()) {
        assembly->m_groupID = filter;
        if (iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get()) {
            world->SetPartDirty(entity);
        }
    }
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

// The body barely turns about its horizontal axes.
inline void SetCharacterInertia(zt::physics::PartDefinition& definition) {
    zt::physics::Inertia& inertia = definition.m_inertia;
    inertia.mInvTens = zt::physics::Vector3(1e-5f, inertia.mInvTens.y, 1e-5f);
    inertia.mSpherical = 1.0f / std::min(1e-5f, std::min(inertia.mInvTens.y, 1e-5f));
}

namespace detail {

inline void SetFilterWord(ZTEntity& entity, const RigidBodyParameters& parameters) {
    if (zt::physics::Assembly* const assembly = entity.GetAssembly()) {
        assembly->m_groupID = parameters.m_CollisionFilter;
    }
}

inline void CharacterInertiaIfAsked(ZTEntity& entity, const RigidBodyParameters& parameters) {
    zt::physics::PartDefinition* const definition = entity.GetPartDefinition();
    if (parameters.m_CharacterInertia && definition != nullptr) {
        SetCharacterInertia(*definition);
        if (zt::physics::RigidBody* const body = entity.GetBody(); body != nullptr && body->mInertia != nullptr) {
            body->InertiaUpdate();
        }
    }
}

// The rotation of angle about y (normalised), translated to the position plus the parameters' offset.
[[nodiscard]] inline cMatrix TurnedAbout(float angle, const cVector& position, const RigidBodyParameters& parameters) {
    cQuat q;
    q.Build(VectorYAxis, angle);
    cMatrix m;
    q.ToMatrix(m);
    m.wa = cVector(position.x + parameters.m_OffsetX, position.y + parameters.m_OffsetY,
                   position.z + parameters.m_OffsetZ, 1.0f);
    return m;
}

[[nodiscard]] inline cMatrix Translated(const cVector& position, const RigidBodyParameters& parameters) {
    cMatrix m;
    m.BuildIdentity();
    m.wa = cVector(position.x + parameters.m_OffsetX, position.y + parameters.m_OffsetY,
                   position.z + parameters.m_OffsetZ, 1.0f);
    return m;
}

}  // namespace detail

inline void CreateZTSphere(ZTEntity& entity, const cVector& pos, float radius, const RigidBodyParameters& parameters) {
    entity.m_vol.InitSphere(radius);
    parameters.InitialisePartDefinition(entity);
    detail::SetFilterWord(entity, parameters);
    (void)AddEntity(entity);
    entity.SetPartTransform(detail::Translated(pos, parameters));
    detail::CharacterInertiaIfAsked(entity, parameters);
}

// A box of the given full sizes, turned a fixed quarter about y: only the frame's position is used.
inline void CreateZTBox(ZTEntity& entity, const cMatrix& frame, const cVector& size,
                        const RigidBodyParameters& parameters) {
    entity.m_vol.InitBox(0.5f * size.x, 0.5f * size.y, 0.5f * size.z);
    parameters.InitialisePartDefinition(entity);
    detail::SetFilterWord(entity, parameters);
    entity.SetPartTransform(detail::TurnedAbout(1.57075f, frame.wa, parameters));
    detail::CharacterInertiaIfAsked(entity, parameters);
    (void)AddEntity(entity);
}

// A body on the volume the entity already holds (an aggregate read from collision data).
inline void InitialiseProp(ZTEntity& entity, const cMatrix& frame, const cVector& /*size*/,
                           const RigidBodyParameters& parameters) {
    parameters.InitialisePartDefinition(entity);
    detail::SetFilterWord(entity, parameters);
    (void)AddEntity(entity);
    entity.SetPartTransform(detail::TurnedAbout(1.5707964f, frame.wa, parameters));
    detail::CharacterInertiaIfAsked(entity, parameters);
}

// length is the whole capsule, caps included; a capsule no longer than its diameter is a sphere.
inline void CreateZTCapsule(ZTEntity& entity, const cVector& axis, const cVector& pos, float radius, float length,
                            const RigidBodyParameters& parameters, const char* /*name*/ = nullptr) {
    const float shrunkHalfHeight = 0.5f * length - radius;
    if (shrunkHalfHeight <= 0.0f) {
        CreateZTSphere(entity, pos, radius, parameters);
        return;
    }
    entity.m_vol.InitCapsule(radius, shrunkHalfHeight);
    entity.m_vol.transform = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();  // turned below
    parameters.InitialisePartDefinition(entity);
    detail::SetFilterWord(entity, parameters);
    // The volume's own z runs along the axis.
    using V = zt::physics::Vector3;
    const V a(axis.x, axis.y, axis.z);
    V helper(1.0f, 0.0f, 0.0f);
    if (std::fabs(a.x) > std::fabs(a.y)) {
        helper = V(0.0f, 1.0f, 0.0f);
    }
    if (std::min(std::fabs(a.x), std::fabs(a.y)) > std::fabs(a.z)) {
        helper = V(0.0f, 0.0f, 1.0f);
    }
    const V x = zt::math::fpu::Normalize(zt::math::fpu::Cross(a, helper));
    const V y = zt::math::fpu::Normalize(zt::math::fpu::Cross(a, x));
    entity.m_vol.transform = zt::physics::Matrix44Affine(x, y, a, V(0.0f, 0.0f, 0.0f));
    entity.SetPartTransform(detail::Translated(pos, parameters));
    detail::CharacterInertiaIfAsked(entity, parameters);
    (void)AddEntity(entity);
}

}  // namespace PhysicsHelper
