/*
 * Ties an entity to one rigid body and keeps the two transforms in step. Init turns the seed into
 * m_Attributes and SetUpRigidBody builds the body; from then on UpdatePhysics decides each tick
 * whether the body is simulated or frozen, and Process copies its transform back to the entity.
 * The body's transform sits at its centre while the entity's origin may be at its base, so
 * m_OffsetToCentre is added on the way in and subtracted on the way out. A null m_pEntity means no
 * body, and methods test it first. The service object at the end exposes this to other plug-ins.
 */
#include "entities/plugins/physics/plugin_physics.h"

#include <algorithm>
#include <cstring>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/navigation_services.h"
#include "entities/plugins/behaviour/plugin_groper.h"
#include "entities/plugins/behaviour/plugin_nav_lock.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/physics/physics_presets.h"
#include "entities/plugins/plugin_animate_base.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "foundation/maths/fast_trig.h"
#include "foundation/maths/scalar.h"
#include "framework/clocks/dispatcher.h"
#include "physics/dynamics/physics_helper.h"
#include "platform/os/os_report.h"
#include "render/framework/visibility/visibility.h"

namespace {

constexpr std::uint32_t kPluginNonCombatEnum = 30;

// Raised to the floor; level data that is not a number gets the floor too.
[[nodiscard]] float AtLeast(float value, float floor) {
    return value > floor ? value : floor;
}

// Forces the w lanes to those of an affine matrix, so that a part transform can be stored as an
// entity matrix whatever its own w lanes hold.
[[nodiscard]] cMatrix WithUnitW(const cMatrix& m) {
    cMatrix out = m;
    out.xa.w = out.ya.w = out.za.w = 0.0f;
    out.wa.w = 1.0f;
    return out;
}

}  // namespace

// The base initialiser runs first, then the physics defaults. Type 0 has no preset row, so these
// values stay in force for fields that level data leaves alone.
void HybridPluginSeedPhysics_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* physics = static_cast<PluginSeedPhysics*>(seed);
    physics->mPrimitiveType = PrimitiveType::CAPSULE;
    physics->mPhysicType = 0;
    physics->mSize = cVector(1.0f, 1.65f, 1.0f, 0.0f);
    physics->mCollisionMesh = ResourceIdentifier{};
    physics->mMass = 10.0f;
    physics->mFriction = 0.5f;
    physics->mRestitution = 0.5f;
    physics->mStiction = 0.5f;
    physics->mLinearDamping = 0.0f;
    physics->mAngularDamping = 0.05f;
    physics->mVelocityPadding = VelocityPadding::XYZ;
    physics->mWorldCollisionGroup = 2;
    physics->mDontCollideId = 0;
    physics->mOriginAtBase = 1;
    physics->mForceUpright = 1;
    physics->mAntiGravity = 0;
    physics->mStatic = 0;
}

PluginPhysics::PluginPhysics() = default;

PluginPhysics::~PluginPhysics() {
    // The world holds the entity's assembly by address; it must not outlive the plug-in there.
    PhysicsHelper::RemoveEntity(m_Entity);
}

void PluginPhysics::Init(HybridPluginSeed* pluginSeed) {
    auto* seed = static_cast<PluginSeedPhysics*>(pluginSeed);
    mpHybrid->SetCharacterInterest();
    // The preset is written into the seed before anything is copied to m_Attributes, so it wins
    // over the level's own values. Type 11, for example, replaces the mass with 200, while type 0
    // or 6 finds no row and changes nothing. Shape, size and mesh are not part of a preset.
    if (const PhysicsTypeDetails* row = FindPhysicsTypeDetails(seed->mPhysicType)) {
        seed->mMass = row->m_Mass;
        seed->mFriction = row->m_Friction;
        seed->mRestitution = row->m_Restitution;
        seed->mStiction = row->m_Stiction;
        seed->mLinearDamping = row->m_LinearDamping;
        seed->mAngularDamping = row->m_AngularDamping;
        seed->mVelocityPadding = row->m_VelocityPadding;
        seed->mWorldCollisionGroup = row->m_WorldCollisionGroup;
        seed->mDontCollideId = row->m_DontCollide;
        seed->mOriginAtBase = row->m_OriginAtBase ? 1 : 0;
        seed->mForceUpright = row->m_ForceUpright ? 1 : 0;
        seed->mAntiGravity = row->m_AntiGravity ? 1 : 0;
        seed->mStatic = row->m_Static ? 1 : 0;
    }
    m_SpellEffectActive = 0.0f;
    m_pEntity = nullptr;
    // A shape the plug-in does not know gets no body rather than an entity without a volume.
    if (seed->mPrimitiveType >= PrimitiveType::eePrimitiveType_LIMIT) {
        OSReport("PluginPhysics::Init - ERROR %s: unknown primitive type %u, no body\n",
                 mpHybrid->mpEntityName != nullptr ? mpHybrid->mpEntityName : "(unnamed)",
                 static_cast<unsigned>(seed->mPrimitiveType));
        m_Attributes.m_Type = PrimitiveType::OFF;
    } else {
        m_Attributes.m_Type = static_cast<PrimitiveType::EePrimitiveType>(seed->mPrimitiveType);
    }
    m_Attributes.m_Size = seed->mSize;
    m_Attributes.m_Mass = seed->mMass;
    m_Attributes.m_Friction = seed->mFriction;
    m_Attributes.m_Restitution = seed->mRestitution;
    m_Attributes.m_Stiction = seed->mStiction;
    m_Attributes.m_LinearDamping = seed->mLinearDamping;
    m_Attributes.m_AngularDamping = seed->mAngularDamping;
    m_Attributes.m_VelocityPadding = static_cast<VelocityPadding::EePhysicsVelocityPadding>(seed->mVelocityPadding);
    // Keeps 16 bits of the group and 5 bits of the id below it, so an id of 33 becomes 1.
    m_Attributes.m_WorldCollisionGroup = seed->mWorldCollisionGroup & 0xFFFFu;
    m_Attributes.m_DontCollide = seed->mDontCollideId & 0x1Fu;
    m_Attributes.m_OriginAtBase = seed->mOriginAtBase != 0;
    m_Attributes.m_ForceUpright = seed->mForceUpright != 0;
    m_Attributes.m_OriginalForceUpright = seed->mForceUpright != 0;
    m_Attributes.m_EnableZeroGravity = seed->mAntiGravity != 0;
    m_Attributes.m_Static = seed->mStatic != 0;
    m_UserVelocityY = m_UserPositionY = 0.0f;
    m_UseUserSuppliedY = false;
    m_UseFloatyCapsule = false;

    // The box takes its dimensions from the scale in the entity matrix: an x axis of length 3
    // gives a width of 3. Base origin and upright flags are cleared so the box stays centred and
    // tilted as placed. This has to happen before the body is built, because BodyParameters reads
    // those flags and later teleports write unscaled axes back to the entity.
    if (m_Attributes.m_Type == PrimitiveType::BOX_FROM_CANEDIT) {
        const cMatrix& m = mpHybrid->mPosition;
        m_Attributes.m_Size = cVector(m.xa.Length(), m.ya.Length(), m.za.Length(), 0.0f);
        m_Attributes.m_OriginAtBase = false;
        m_Attributes.m_ForceUpright = false;
        m_Attributes.m_OriginalForceUpright = false;
    }

    // With a mesh hash the shape depends on an asset, so the body is not built directly here. The
    // owner is set before the client is added, so that it is in place whenever the load reports
    // back.
    if (m_Attributes.m_Type == PrimitiveType::MESH && seed->mCollisionMesh.m_Data[0] != 0) {
        mColMeshClient.m_pOwner = this;
        cVoskFileIdentifier id;
        id.SetFileName("PluginPhysics/Client", seed->mCollisionMesh.m_Data[0], kCollisionAssetType);
        gVoskAssetManager.AssetClientAdd(&mColMeshClient, id);
    } else if (m_Attributes.m_Type != PrimitiveType::OFF) {
        // A mesh type without a mesh falls back to a box of the seed's size. The null asset tells
        // DeInit that there is no client to remove.
        if (m_Attributes.m_Type == PrimitiveType::MESH) {
            mColMeshClient.mpAsset = nullptr;
            m_Attributes.m_Type = PrimitiveType::BOX;
        }
        SetUpRigidBody();
    }
    // Without a body this just records the flag. With one it repeats the call made in
    // SetUpRigidBody, now that m_OffsetToCentre is set, so a static body is placed again with its
    // final offset.
    SetStatic(seed->mStatic != 0);

    m_ClampToFloor = true;
    m_InValidVizCell = true;
    m_FirstFrame = true;
    m_Sleeping = false;
    m_pPhysicsHitHandlers = nullptr;
    m_LastZoneId = 0xFFFFFFFFu;
    m_LastCellId = 0x7FFFu;
    m_LastPositionMS.Zero();
    m_LastLookMS.Zero();
    m_LastPositionWS.Zero();
    m_LastLookWS.Zero();
    m_StoodOnLinearVelocity.Zero();
    m_LastGroundNormal.Zero();
    m_LastGroundHitPoint.Zero();
    m_StoodOnAngularVelocity = 0.0f;
    m_RayCastCountDown = 0.0f;
    m_StackTime = cTime(0);
    m_CurrentTime = cTime(0);
    m_UpdateWorldMatrix = true;
}

// Besides returning the parameters, this sets m_RestingOffsetToCentre, which SetUpRigidBody later
// copies to m_OffsetToCentre. With the origin at the base the centre lies half the height up: the
// default height of 1.65 gives 0.825. Otherwise the offset is zero.
RigidBodyParameters PluginPhysics::BodyParameters(float height) {
    RigidBodyParameters parameters;
    parameters.m_Mass = AtLeast(m_Attributes.m_Mass, kMinimumMass);
    parameters.m_Friction = m_Attributes.m_Friction;
    parameters.m_Restitution = m_Attributes.m_Restitution;
    parameters.m_LinearDamping = m_Attributes.m_LinearDamping;
    parameters.m_AngularDamping = m_Attributes.m_AngularDamping;
    const float offsetY = m_Attributes.m_OriginAtBase ? 0.5f * height : 0.0f;
    parameters.m_OffsetY = offsetY;
    parameters.m_CharacterInertia = m_Attributes.m_ForceUpright;
    parameters.m_CollisionFilter = PhysicsHelper::GetCollisionFilter(
        m_Attributes.m_WorldCollisionGroup, 0, static_cast<std::int32_t>(m_Attributes.m_DontCollide), 0);
    m_RestingOffsetToCentre = cVector(0.0f, offsetY, 0.0f, 0.0f);
    return parameters;
}

// Builds the shape, then publishes it through m_pEntity. The order matters: SetStatic and the
// other methods treat the plug-in as having no body until that pointer is set. Each dimension is
// first raised to kMinimumSize, so zero or negative sizes cannot produce an empty shape.
void PluginPhysics::SetUpRigidBody() {
    const cMatrix m = mpHybrid->mPosition;
    m_LastPosition = m.wa;
    const float w = AtLeast(m_Attributes.m_Size.x, kMinimumSize);
    const float h = AtLeast(m_Attributes.m_Size.y, kMinimumSize);
    const float d = AtLeast(m_Attributes.m_Size.z, kMinimumSize);
    const RigidBodyParameters parameters = BodyParameters(h);
    const cVector position(m.wa.x, m.wa.y, m.wa.z, 0.0f);
    switch (m_Attributes.m_Type) {
        case PrimitiveType::CAPSULE: {
            // The radius comes from the narrower horizontal side, and the length is never less
            // than the diameter. The default 1 x 1.65 x 1 gives radius 0.5 and length 1.65; a
            // height of 0.6 would be raised to 1.
            const float radius = 0.5f * std::min(w, d);
            const float length = std::max(h, std::min(w, d));
            PhysicsHelper::CreateZTCapsule(m_Entity, VectorYAxis, position, radius, length, parameters,
                                           mpHybrid->mpEntityName);
            m_Entity.SetIsCharacter(m_UseFloatyCapsule);
            break;
        }
        case PrimitiveType::HORIZONTAL_CAPSULE:
            // Lies along z, so the cross-section is w by h and the smaller of the two sets the
            // radius.
            PhysicsHelper::CreateZTCapsule(m_Entity, VectorZAxis, position, 0.5f * std::min(w, h), d, parameters,
                                           mpHybrid->mpEntityName);
            break;
        case PrimitiveType::BOX:
        case PrimitiveType::BOX_FROM_CANEDIT:
            PhysicsHelper::CreateZTBox(m_Entity, m, cVector(w, h, d, 0.0f), parameters);
            break;
        case PrimitiveType::SPHERE:
            // Half the smallest dimension, so the sphere fits inside the requested box: 2 x 1 x 3
            // gives radius 0.5.
            PhysicsHelper::CreateZTSphere(m_Entity, position, 0.5f * std::min(w, std::min(h, d)), parameters);
            break;
        case PrimitiveType::MESH:
            // A mesh that is not loaded, or that has no volume, is replaced by a plain box, so the
            // entity still has something to collide with.
            if (mColMeshClient.IsLoaded() && mColMeshClient.GetVolume() != nullptr) {
                PhysicsHelper::InitialiseProp(m_Entity, m, cVector(kMinimumSize, kMinimumSize, kMinimumSize, 0.0f),
                                              parameters);
            } else {
                PhysicsHelper::CreateZTBox(m_Entity, m, cVector(w, h, d, 0.0f), parameters);
            }
            break;
        default:
            return;  // no body
    }
    m_pEntity = &m_Entity;
    if (m_Attributes.m_Type == PrimitiveType::BOX_FROM_CANEDIT) {
        m_Attributes.m_Size = GetObjectLocalAABB();
    }
    // RemoveRigidBody and DeInit remove the entity from the world only while this flag is set, and
    // TurnOn adds it only while it is clear.
    m_BodyAdded = true;
    if (zt::physics::Part* part = m_Entity.GetPart()) {
        part->m_userData = mpHybrid;
    }
    m_PhysicsZTListener.Init(&m_Entity, this, mpHybrid);
    SetStatic(m_Attributes.m_Static);
    m_OffsetToCentre = m_RestingOffsetToCentre;
}

// Undoes RemoveRigidBody. Raising m_FirstFrame makes the next UpdatePhysics in a loaded cell
// teleport the body to the entity, which may have moved while the body was out of the world, and
// SetStatic puts the remembered static state back.
void PluginPhysics::TurnOn() {
    if (!m_BodyAdded) {
        if (m_pEntity != nullptr) {
            PhysicsHelper::AddEntity(m_Entity);
        }
        m_BodyAdded = true;
        m_FirstFrame = true;
        SetStatic(m_Static);
    }
    m_RayCastCountDown = 0.0f;
}

// Takes the body out of the world but keeps it built, with m_pEntity still set, so TurnOn can add
// it again. DeInit, by contrast, also clears m_pEntity.
void PluginPhysics::RemoveRigidBody() {
    if (m_BodyAdded) {
        if (m_pEntity != nullptr) {
            PhysicsHelper::RemoveEntity(m_Entity);
        }
        m_BodyAdded = false;
    }
}

// Type OFF never gets a client or a body, so there is nothing to undo. Otherwise the asset client
// goes first, then the listener, then the body; clearing m_pEntity turns later calls into their
// no-body form.
void PluginPhysics::DeInit() {
    if (m_Attributes.m_Type == PrimitiveType::OFF) {
        return;
    }
    if (mColMeshClient.mpAsset != nullptr) {
        gVoskAssetManager.AssetClientRemove(&mColMeshClient);
    }
    m_PhysicsZTListener.DeInit();
    if (m_pEntity != nullptr) {
        if (m_BodyAdded) {
            PhysicsHelper::RemoveEntity(m_Entity);
            m_BodyAdded = false;
        }
        m_pEntity = nullptr;
    }
}

// Runs a chain of gates, and the first that applies ends the tick: asleep, spell effect running,
// no level, then whether the entity's cell is loaded. Process runs only on paths where the body
// should be live, so a frozen body does not drive the entity.
void PluginPhysics::UpdatePhysics(Hybrid* hybrid) {
    if (m_Attributes.m_Type == PrimitiveType::OFF) {
        return;
    }
    // Repeated on each sleeping tick, so the frozen body follows an entity that is moved while
    // asleep. The teleport wakes the body, which is why Deactivate comes after it.
    if (hybrid->HasState(HybridState::kAsleep)) {
        TeleportWithInterpolation(hybrid->mPosition, TELEPORT_POSITION_AND_ROTATION, true);
        Deactivate();
        m_Sleeping = true;
        return;
    }
    if (m_Sleeping) {
        m_Sleeping = false;
        TeleportWithInterpolation(hybrid->mPosition, TELEPORT_POSITION_AND_ROTATION, true);
        (void)Activate();
    }
    // An entity that carries this plug-in gets 0x200 added to its collision group, so group 2
    // becomes 0x202; the mask keeps the sum within 16 bits.
    if (m_FirstFrame && gHybridManager.GetpPlugin(hybrid, kPluginNonCombatEnum) != nullptr) {
        const std::uint32_t group = (m_Attributes.m_WorldCollisionGroup + 0x200u) & 0xFFFFu;
        SetWorldCollisionFilter(group, 0, static_cast<std::int32_t>(m_Attributes.m_DontCollide));
    }
    // While this timer runs, the cell test below is skipped and the body stays simulated. With
    // 0.05 left and a step of 0.03, this tick leaves 0.02, the next clamps to 0, and the one after
    // that reaches the cell test.
    if (m_SpellEffectActive > 0.0f) {
        m_SpellEffectActive = std::max(0.0f, m_SpellEffectActive - KRELL::Clocks::Dispatcher::GetSimRate());
        Process();
        m_FirstFrame = false;
        return;
    }
    const Visibility::VisibilityModule& visibility = Visibility::VisibilityModule::msSingleton;
    // Without a level there are no cells to test, so a body frozen by an earlier cell test is
    // released here. m_InValidVizCell reads as "in valid cell": true means the cell is loaded,
    // false that the body was frozen because it was not.
    if (visibility.GetLevel() == nullptr) {
        if (m_pEntity != nullptr && !m_InValidVizCell) {
            (void)Activate();
            TeleportWithCut(hybrid->mPosition, TELEPORT_POSITION_AND_ROTATION, true);
            m_InValidVizCell = true;
        }
        Process();
        m_FirstFrame = false;
        return;
    }
    // The probe is raised by 0.5 so that an origin resting on the floor is not tested right at
    // floor level.
    const cVector probe = hybrid->mPosition.wa + cVector(0.0f, 0.5f, 0.0f);
    m_LastCellId = visibility.CellFromPoint(probe, m_LastCellId);
    const iNavigationServices* navigation = Service<iNavigationServices>::Get();
    // With no navigation service, cells count as loaded and bodies keep simulating.
    const bool loaded = navigation == nullptr || navigation->IsCellLoaded(m_LastCellId);
    if (loaded) {
        // m_FirstFrame is tested as well because the valid flag starts out true; without it a new
        // body would not be aligned with its entity. The cut keeps rendering and animation from
        // blending across the jump.
        if (m_pEntity != nullptr && (!m_InValidVizCell || m_FirstFrame)) {
            TeleportWithCut(hybrid->mPosition, TELEPORT_POSITION_AND_ROTATION, true);
            (void)Activate();
            m_InValidVizCell = true;
        }
        Process();
    } else if (m_pEntity != nullptr && m_InValidVizCell) {
        // The flag limits this to the tick on which the cell drops out. The body waits at the
        // entity's position with its velocities cleared until the branch above brings it back.
        TeleportWithInterpolation(hybrid->mPosition, TELEPORT_POSITION_AND_ROTATION, true);
        Deactivate();
        m_InValidVizCell = false;
    }
    m_FirstFrame = false;
}

void PluginPhysics::Process() {
    if (m_pEntity == nullptr) {
        return;
    }
    // m_LastPosition holds what was last written to the entity, so a difference means that other
    // code moved it and the body must follow. The limit is on the squared distance, so moves up to
    // one millionth of a unit are ignored. A changed rotation alone is not detected and is
    // overwritten by the write-back at the end.
    const cVector moved = mpHybrid->mPosition.wa - m_LastPosition;
    if (moved.SquaredLength() > 1e-12f) {
        const cMatrix m = mpHybrid->mPosition;
        TeleportWithInterpolation(m, TELEPORT_POSITION_ONLY, true);
    }
    if (m_Attributes.m_EnableZeroGravity) {
        ApplyAntiGravity();
    }
    if (m_Attributes.m_ForceUpright) {
        ForceUpright();
    }
    UpdateWorldMatrixFromPhysics();
}

// Cancels gravity by adding the opposite velocity each tick. The mass in the impulse cancels
// against mInvm, leaving -g * step * step / d; with g = -9.8 and both step and d at 1/60 that adds
// about 0.163 upwards, one step's worth of fall. An mInvm of zero takes mass 1 to avoid the
// division, and the product with mInvm then leaves the velocity unchanged.
void PluginPhysics::ApplyAntiGravity() {
    const iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get();
    if (m_pEntity == nullptr || GetStatic() || world == nullptr) {
        return;
    }
    zt::physics::RigidBody* const body = m_Entity.GetBody();
    if (body == nullptr) {
        return;
    }
    const float g = world->GetGravityY();
    const float mass = body->mInvm != 0.0f ? 1.0f / body->mInvm : 1.0f;
    const float step = world->GetTimeStep();
    const zt::physics::Vector3 impulse(0.0f, -g * mass * step, 0.0f);
    if (Activate()) {
        const float d = zt::physics::gDefaultSimulationTimeStep;
        body->mVel = (body->mVel * d + impulse * (body->mInvm * step)) / d;
    }
}

void PluginPhysics::ForceUpright() {
    const cMatrix& m = mpHybrid->mPosition;
    // For a unit axis, 0.9999 allows about 0.8 degrees of tilt before correcting. Only the heading
    // survives: a z axis pointing along world x gives a yaw of 90 degrees. Spin about x and z is
    // removed too, or the body would tip over again on the next step.
    if (m.ya.y < 0.9999f) {
        const float yaw = NormalizeAngle(qfatan2(m.za.x, m.za.z));
        ChangeOrientationTo(cVector(0.0f, yaw, 0.0f));
        if (m_pEntity != nullptr) {
            cVector w;
            GetAngularVelocity(w);
            w.x = 0.0f;
            w.z = 0.0f;
            ModifyAngularVelocityTo(w, 1000.0f);
        }
    }
}

// Pulls the body's transform into the entity, converting centre to origin: a centre at height
// 3.825 with an upright offset of 0.825 puts the entity at 3.0. Nothing is written while
// m_UpdateWorldMatrix is off.
void PluginPhysics::UpdateWorldMatrixFromPhysics() {
    if (m_pEntity == nullptr || !m_UpdateWorldMatrix) {
        return;
    }
    cMatrix t = WithUnitW(m_Entity.GetPartTransform());
    // The supplied height replaces that of the centre, before the offset is subtracted; teleports
    // store m_UserPositionY in the same terms.
    if (m_UseUserSuppliedY) {
        t.wa.y = m_UserPositionY;
    }
    cVector offset;
    GetOffsetToCentreWS(t, offset);
    t.wa = cVector(t.wa.x - offset.x, t.wa.y - offset.y, t.wa.z - offset.z, 1.0f);
    mpHybrid->mPosition = t;
    // Recording the written position keeps the next Process from taking this update for an outside
    // move.
    m_LastPosition = t.wa;
}

// Copies just the axes; the entity's position and m_LastPosition stay as they are.
void PluginPhysics::UpdateWorldOrientationFromPhysics() {
    if (m_pEntity == nullptr) {
        return;
    }
    const cMatrix t = WithUnitW(m_Entity.GetPartTransform());
    mpHybrid->mPosition.xa = t.xa;
    mpHybrid->mPosition.ya = t.ya;
    mpHybrid->mPosition.za = t.za;
}

// Moves the body to an entity-space target, clears the velocities that belong to the chosen type,
// then pulls the result back into the entity. Without a body the whole matrix goes straight to the
// entity, whatever the type.
void PluginPhysics::TeleportWithInterpolation(const cMatrix& target, TeleportType type, bool resetFootIk) {
    const cMatrix m = target;  // may be the hybrid's own matrix
    if (m_pEntity == nullptr) {
        mpHybrid->mPosition = m;
        m_LastPosition = m.wa;
        return;
    }
    cVector offset;
    GetOffsetToCentreWS(m, offset);
    const cVector position = m.wa + offset;
    // The body gets a pure rotation, so scale in the target is dropped, and the write-back then
    // leaves the entity without it as well.
    cMatrix rotation = m;
    rotation.Normalise();
    rotation.xa.w = rotation.ya.w = rotation.za.w = 0.0f;
    rotation.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    // Takes a pointer to member so that one helper can clear either mVel or mOmega. A body outside
    // the simulation is left alone, as Activate returns false for it.
    const auto stop = [this](zt::physics::Vector3 zt::physics::RigidBody::*velocity) {
        if (Activate()) {
            m_Entity.GetBody()->*velocity = zt::physics::Vector3(0.0f, 0.0f, 0.0f);
        }
    };
    switch (type) {
        // Rotation and spin are kept; the rotation-only case likewise leaves linear velocity
        // untouched.
        case TELEPORT_POSITION_ONLY:
            m_UserPositionY = position.y;
            m_UserVelocityY = 0.0f;
            m_StoodOnLinearVelocity.Zero();
            (void)Activate();
            PlaceBodyAt(position);
            stop(&zt::physics::RigidBody::mVel);
            break;
        case TELEPORT_ROTATION_ONLY:
            SetBodyRotation(rotation);
            stop(&zt::physics::RigidBody::mOmega);
            m_StoodOnAngularVelocity = 0.0f;
            break;
        case TELEPORT_POSITION_AND_ROTATION:
        default: {
            m_UserPositionY = position.y;
            m_UserVelocityY = 0.0f;
            m_StoodOnLinearVelocity.Zero();
            m_StoodOnAngularVelocity = 0.0f;
            (void)Activate();
            cMatrix placed = rotation;
            placed.wa = cVector(position.x, position.y, position.z, 1.0f);
            m_Entity.SetPartTransform(placed);
            stop(&zt::physics::RigidBody::mVel);
            stop(&zt::physics::RigidBody::mOmega);
            break;
        }
    }
    // Stands only while m_UpdateWorldMatrix is off; otherwise the next call replaces it with the
    // position pulled back from the body.
    m_LastPosition = m.wa;
    UpdateWorldMatrixFromPhysics();
    (void)resetFootIk;  // the animate plug-in's foot IK is reset by its own teleport
    m_RayCastCountDown = 0.0f;
}

void PluginPhysics::TeleportWithCut(const cMatrix& m, TeleportType type, bool resetFootIk) {
    TeleportWithInterpolation(m, type, resetFootIk);
    TeleportAnimationAndRenderWithCut(*mpHybrid);
}

// Walks the plug-in indices until a lookup returns null, so entities with several render or
// animate plug-ins have all of them cut, and entities with none are fine.
void PluginPhysics::TeleportAnimationAndRenderWithCut(Hybrid& hybrid) {
    for (std::uint32_t n = 0;; ++n) {
        HybridPlugin* plugin = gHybridManager.GetpPluginIndexed(&hybrid, PluginRender::kEnum, n);
        if (plugin == nullptr) {
            break;
        }
        static_cast<PluginRender*>(plugin)->TeleportWithCut();
    }
    for (std::uint32_t n = 0;; ++n) {
        HybridPlugin* plugin = gHybridManager.GetpPluginIndexed(&hybrid, kAnimatePluginEnum, n);
        if (plugin == nullptr) {
            break;
        }
        static_cast<PluginAnimateBase*>(plugin)->TeleportWithCut();
    }
}

// The target is the body's centre, so callers working from an entity position must add the offset
// first.
void PluginPhysics::PlaceBodyAt(const cVector& target) {
    cMatrix part = m_Entity.GetPartTransform();
    part.wa = cVector(target.x, target.y, target.z, 1.0f);
    m_Entity.SetPartTransform(part);
}

void PluginPhysics::SetBodyRotation(const cMatrix& rotation) {
    cMatrix part = m_Entity.GetPartTransform();
    part.xa = rotation.xa;
    part.ya = rotation.ya;
    part.za = rotation.za;
    m_Entity.SetPartTransform(part);
}

// The flag is kept even without a body, for GetStatic and TurnOn. Switching on first teleports the
// body to the entity, which also clears both velocities, so it is fixed in place where the entity
// stands. Switching off moves nothing.
void PluginPhysics::SetStatic(bool on) {
    m_Static = on;
    if (m_pEntity != nullptr) {
        if (on) {
            const cMatrix m = mpHybrid->mPosition;
            TeleportWithInterpolation(m, TELEPORT_POSITION_AND_ROTATION, false);
        }
        m_Entity.SetStatic(on);
        m_Entity.isStatic = on;
    }
}

bool PluginPhysics::GetStatic() const {
    return m_pEntity != nullptr ? m_Entity.isStatic : m_Static;
}

// Frozen bodies count as simulated, which is what lets Activate wake them.
bool PluginPhysics::InSimulation() const {
    const zt::physics::RigidBody* const body = m_pEntity != nullptr ? m_Entity.GetBody() : nullptr;
    const std::uint32_t state = body != nullptr ? body->mState & zt::physics::STATE_FILTER : 0;
    return state == zt::physics::ACTIVE_BODY || state == zt::physics::FROZEN_BODY;
}

// Returns false when there is no simulated body to wake, so callers can use it as the check before
// touching velocities. It also resets the ray-cast countdown.
bool PluginPhysics::Activate() {
    if (!InSimulation()) {
        return false;
    }
    m_RayCastCountDown = 0.0f;
    if (iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get()) {
        world->ActivateBody(m_Entity);
    }
    return true;
}

// Freezes without clearing velocities. Call it after a teleport, not before, since the teleport
// would activate the body again.
void PluginPhysics::Deactivate() {
    iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get();
    if (m_pEntity != nullptr && world != nullptr) {
        world->FreezeBody(m_Entity);
    }
}

void PluginPhysics::SetWorldCollisionFilter(std::uint32_t group, std::int32_t dontCollide,
                                            std::int32_t dontCollideGroup) {
    if (group == m_Attributes.m_WorldCollisionGroup &&
        static_cast<std::uint32_t>(dontCollide) == m_Attributes.m_DontCollide) {
        return;
    }
    // Stored even without a body, because BodyParameters reads these values when a body is built
    // later.
    m_Attributes.m_WorldCollisionGroup = group & 0xFFFFu;
    m_Attributes.m_DontCollide = static_cast<std::uint32_t>(dontCollide) & 0x1Fu;
    if (m_pEntity != nullptr) {
        PhysicsHelper::UpdateCollisionFilter(
            m_Entity, PhysicsHelper::GetCollisionFilter(group, 0, dontCollide, dontCollideGroup));
    }
}

// Gives the body's centre transform, not the entity's origin, and leaves the output untouched when
// there is no body.
void PluginPhysics::GetTransform(cMatrix& out) const {
    if (m_pEntity != nullptr) {
        out = WithUnitW(m_Entity.GetPartTransform());
    }
}

// Returns the body's centre, or the entity's origin when there is no body; for an upright entity
// with its origin at the base the two differ by half the height.
void PluginPhysics::GetObjectPosition(cVector& out) const {
    if (m_pEntity != nullptr) {
        const cVector& p = m_Entity.GetPartTransform().wa;
        out = cVector(p.x, p.y, p.z, 0.0f);
    } else {
        out = mpHybrid->mPosition.wa;
    }
}

// Rotates the offset by the matrix axes without translating it. An offset of 0.825 stays vertical
// while upright, but points along world x when the y axis does. Clearing w lets callers add the
// result to a position without disturbing its w.
void PluginPhysics::GetOffsetToCentreWS(const cMatrix& m, cVector& out) const {
    out = m.ApplyAxes(m_OffsetToCentre);
    out.w = 0.0f;
}

// Takes a centre position with no offset applied and leaves velocities alone, unlike the
// teleports. The entity follows at the next write-back.
void PluginPhysics::SetPosition(const cVector& p) {
    if (m_pEntity == nullptr) {
        return;
    }
    (void)Activate();
    PlaceBodyAt(p);
}

// As SetPosition, p is the body's centre; the quaternion replaces the whole rotation.
void PluginPhysics::SetPositionAndRotation(const cVector& p, const cQuat& q) {
    if (m_pEntity == nullptr) {
        return;
    }
    (void)Activate();
    cMatrix placed;
    q.ToMatrix(placed);
    placed.wa = cVector(p.x, p.y, p.z, 1.0f);
    m_Entity.SetPartTransform(placed);
}

namespace {

// AttrU32 describes a 32-bit field whatever its type, floats such as Mass included, and Attr16 the
// wider size and mesh fields. AttrEnd closes the list and must stay last.
HybridAttributeEntry gPluginPhysicsMetaTags[] = {
    AttrU32(0, "PrimitiveType", SeedOffset(&PluginSeedPhysics::mPrimitiveType)),
    AttrU32(1, "PhysicType", SeedOffset(&PluginSeedPhysics::mPhysicType)),
    Attr16(2, "Size", SeedOffset(&PluginSeedPhysics::mSize)),
    Attr16(3, "CollisionMesh", SeedOffset(&PluginSeedPhysics::mCollisionMesh)),
    AttrU32(4, "Mass", SeedOffset(&PluginSeedPhysics::mMass)),
    AttrU32(5, "Friction", SeedOffset(&PluginSeedPhysics::mFriction)),
    AttrU32(6, "Restitution", SeedOffset(&PluginSeedPhysics::mRestitution)),
    AttrU32(7, "Stiction", SeedOffset(&PluginSeedPhysics::mStiction)),
    AttrU32(8, "LinearDamping", SeedOffset(&PluginSeedPhysics::mLinearDamping)),
    AttrU32(9, "AngularDamping", SeedOffset(&PluginSeedPhysics::mAngularDamping)),
    AttrU32(10, "VelocityPadding", SeedOffset(&PluginSeedPhysics::mVelocityPadding)),
    AttrU32(11, "WorldCollisionGroup", SeedOffset(&PluginSeedPhysics::mWorldCollisionGroup)),
    AttrU32(12, "DontCollideId", SeedOffset(&PluginSeedPhysics::mDontCollideId)),
    AttrU32(13, "OriginAtBase", SeedOffset(&PluginSeedPhysics::mOriginAtBase)),
    AttrU32(14, "ForceUpright", SeedOffset(&PluginSeedPhysics::mForceUpright)),
    AttrU32(15, "AntiGravity", SeedOffset(&PluginSeedPhysics::mAntiGravity)),
    AttrU32(16, "Static", SeedOffset(&PluginSeedPhysics::mStatic)),
    AttrEnd(),
};
HybridAttributeTable gPluginPhysicsAttributeTable(gPluginPhysicsMetaTags);
HybridPluginInfo gPluginPhysicsInfo("PluginPhysics", &PluginPhysics::mBaseID, PluginPhysics::kEnum,
                                    sizeof(PluginPhysics), sizeof(PluginSeedPhysics), &gPluginPhysicsAttributeTable,
                                    &HybridPluginSeedPhysics_Init);

}  // namespace

// The entity core's calls into the behaviour plug-ins: the per-tick step of the physics pass, the world
// box that render plug-ins place shadows by, the skinned-render plug-in's clip node for the animate
// plug-in, and the physics plug-in's static switch and teleports for behaviours below it. One
// implementation serves them all.
namespace {

// The casts are unchecked, so callers must pass a plug-in of the matching type. UpdatePhysics,
// GetObjectWorldAABB and SetClipNode also need a non-null pointer, whereas the remaining calls
// ignore null.
class PhysicsBehaviourServices final : public iBehaviourPluginServices {
public:
    PhysicsBehaviourServices() { Service<iBehaviourPluginServices>::Install(this); }

    void UpdatePhysics(HybridPlugin* physics, Hybrid* hybrid) override {
        static_cast<PluginPhysics*>(physics)->UpdatePhysics(hybrid);
    }
    // False means there is no body, and min and max are then left unwritten.
    bool GetObjectWorldAABB(HybridPlugin* physics, cVector& min, cVector& max) override {
        const auto* plugin = static_cast<PluginPhysics*>(physics);
        if (!plugin->HasBody()) {
            return false;
        }
        plugin->GetObjectWorldAABB(min, max);
        return true;
    }
    void SetClipNode(HybridPlugin* animate, std::uint32_t nodeHash) override {
        static_cast<PluginAnimateBase*>(animate)->SetClipNode(nodeHash);
    }
    void SetStatic(HybridPlugin* physics, bool isStatic) override {
        if (physics != nullptr) {
            static_cast<PluginPhysics*>(physics)->SetStatic(isStatic);
        }
    }
    void TeleportAndDeactivate(HybridPlugin* physics, const cMatrix& matrix, bool withCut) override {
        if (physics == nullptr) {
            return;
        }
        auto* plugin = static_cast<PluginPhysics*>(physics);
        if (withCut) {
            plugin->TeleportWithCut(matrix, TELEPORT_POSITION_AND_ROTATION, false);
        } else {
            plugin->TeleportWithInterpolation(matrix, TELEPORT_POSITION_AND_ROTATION, false);
        }
        // Freezing comes last, because either teleport activates the body.
        plugin->Deactivate();
    }
    void ResetNavLock(HybridPlugin* navLock, const cVector& position) override {
        if (navLock != nullptr) {
            static_cast<PluginNavLock*>(navLock)->Reset(position);
        }
    }
    void SetGroperValue(HybridPlugin* groper, std::uint32_t value) override {
        if (groper != nullptr) {
            static_cast<PluginGroper*>(groper)->SetValue(value);
        }
    }
};

// Constructing this object installs the service; its static lifetime keeps the installed pointer
// valid while the program runs.
PhysicsBehaviourServices gPhysicsBehaviourServices;

}  // namespace
