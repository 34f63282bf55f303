// The physics plug-in's motion, queries and contacts: impulses and velocity changers over the rigid body,
// orientation and centre-of-mass changes, bounding boxes, and the hit handlers that contacts pass through.
#include <algorithm>
#include <cfloat>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "physics/dynamics/contact_callbacks.h"
#include "physics/dynamics/physics_helper.h"

namespace {

// Above this inertia ModifyAngularVelocityTo treats an axis as unable to turn. It corresponds to
// an inverse inertia below 0.001, and Inverse's FLT_MAX for a zero inverse falls in the same
// class.
constexpr float kHugeInertia = 1000.0f;

// The manager's step; the default step without a physics world.
[[nodiscard]] float ManagerTimeStep() {
    const iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get();
    return world != nullptr ? world->GetTimeStep() : zt::physics::gDefaultSimulationTimeStep;
}

[[nodiscard]] zt::physics::Vector3 ToVector3(const cVector& v) {
    return zt::physics::Vector3(v.x, v.y, v.z);
}

[[nodiscard]] cVector ToCVector(const zt::physics::Vector3& v) {
    return cVector(v.x, v.y, v.z, 0.0f);
}

[[nodiscard]] float Inverse(float value) {
    return value != 0.0f ? 1.0f / value : FLT_MAX;  // an axis that cannot turn has unbounded inertia
}

}  // namespace

// Adds j times the inverse mass, scaled by the manager's step over the default step. With equal
// steps, mass 2 and j = 10 add 5 to the velocity; with a manager step twice the default they add
// 10. Nothing happens when the body cannot be activated.
void PluginPhysics::ApplyImpulse(const cVector& j) {
    if (m_pEntity == nullptr || !Activate()) {
        return;
    }
    zt::physics::RigidBody& body = *m_Entity.GetBody();
    const float d = zt::physics::gDefaultSimulationTimeStep;
    const float t = ManagerTimeStep();
    body.mVel = (body.mVel * d + ToVector3(j) * (body.mInvm * t)) / d;
}

// The angular twin of ApplyImpulse: the same step ratio, with the body's inverse inertia in place
// of the inverse mass.
void PluginPhysics::ApplyTorqueImpulse(const cVector& l) {
    if (m_pEntity == nullptr || !Activate()) {
        return;
    }
    zt::physics::RigidBody& body = *m_Entity.GetBody();
    const float d = zt::physics::gDefaultSimulationTimeStep;
    const float t = ManagerTimeStep();
    body.mOmega = (body.mOmega * d + body.ApplyInvInertia(ToVector3(l)) * t) / d;
}

void PluginPhysics::GetLinearVelocityRaw(cVector& out) const {
    const zt::physics::RigidBody* const body = m_pEntity != nullptr ? m_Entity.GetBody() : nullptr;
    out = body != nullptr ? ToCVector(body->mVel) : VectorZero;
    out.w = 0.0f;
}

void PluginPhysics::GetLinearVelocity(cVector& out) const {
    GetLinearVelocityRaw(out);
    if (m_UseUserSuppliedY) {
        out.y = m_UserVelocityY;
    }
}

void PluginPhysics::GetAngularVelocity(cVector& out) const {
    const zt::physics::RigidBody* const body = m_pEntity != nullptr ? m_Entity.GetBody() : nullptr;
    out = body != nullptr ? ToCVector(body->mOmega) : VectorZero;
    out.w = 0.0f;
}

// Overwrites the velocity outright, with no mass or force cap involved. The request is dropped
// when Activate fails.
void PluginPhysics::SetLinearVelocity(const cVector& v) {
    if (Activate()) {
        m_Entity.GetBody()->mVel = ToVector3(v);
    }
}

void PluginPhysics::SetAngularVelocity(const cVector& w) {
    if (Activate()) {
        m_Entity.GetBody()->mOmega = ToVector3(w);
    }
}

float PluginPhysics::GetMass() const {
    const zt::physics::RigidBody* const body = m_pEntity != nullptr ? m_Entity.GetBody() : nullptr;
    // A zero inverse mass marks a body that impulses cannot move. Returning 1 for it, and for a
    // missing body, avoids the division by zero and gives callers a usable factor.
    if (body == nullptr || body->mInvm == 0.0f) {
        return 1.0f;
    }
    return 1.0f / body->mInvm;
}

// Leaves out untouched when there is no body or inertia, so the caller must initialise it first,
// as ModifyAngularVelocityTo does with zeros.
void PluginPhysics::GetInertia(cVector& out) const {
    const zt::physics::RigidBody* const body = m_pEntity != nullptr ? m_Entity.GetBody() : nullptr;
    if (body == nullptr || body->mInertia == nullptr) {
        return;
    }
    const zt::physics::Vector3& inverse = body->mInertia->mInvTens;
    out = cVector(Inverse(inverse.x), Inverse(inverse.y), Inverse(inverse.z), 0.0f);
}

// Turns the velocity difference into the impulse that would close it in one go, then caps that
// impulse's length while keeping its direction. At rest with mass 2, a target of (10, 0, 0) needs
// 20; a maximumForce of 5 cuts it to 5, which adds 2.5 when the two time steps are equal. Repeated
// calls therefore approach the target gradually.
void PluginPhysics::ModifyVelocityTo(const cVector& target, float maximumForce) {
    if (m_pEntity == nullptr) {
        return;
    }
    cVector old;
    GetLinearVelocity(old);
    cVector impulse = (target - old) * GetMass();
    if (impulse.SquaredLength() > maximumForce * maximumForce) {
        impulse = Normalised(impulse) * maximumForce;
    }
    ApplyImpulse(impulse);
}

void PluginPhysics::ModifyHorizontalVelocityTo(const cVector& target, float maximumForce) {
    if (m_pEntity == nullptr) {
        return;
    }
    cVector old;
    GetLinearVelocity(old);
    // ModifyVelocityTo reads the same y again, so the vertical difference is zero and the whole
    // cap is spent on x and z.
    ModifyVelocityTo(cVector(target.x, old.y, target.z), maximumForce);
}

void PluginPhysics::ChangeVelocityTo(const cVector& v, float maximumForce) {
    if (m_pEntity == nullptr) {
        return;
    }
    // With a supplied height, y is kept in m_UserVelocityY and only the horizontal part goes
    // through the body; otherwise all three axes do.
    if (!m_UseUserSuppliedY) {
        ModifyVelocityTo(v, maximumForce);
        return;
    }
    if (!m_ClampToFloor) {
        m_UserVelocityY = v.y;
    }
    ModifyHorizontalVelocityTo(m_UseFloatyCapsule ? v + m_StoodOnLinearVelocity : v, maximumForce);
}

void PluginPhysics::ChangeHorizontalVelocityTo(const cVector& v, float maximumForce) {
    if (m_pEntity == nullptr) {
        return;
    }
    ModifyHorizontalVelocityTo(m_UseFloatyCapsule ? v + m_StoodOnLinearVelocity : v, maximumForce);
}

// Works per axis: the difference in spin is multiplied by that axis's inertia and clamped on its
// own, unlike the linear version, which caps the whole vector's length. With inertia 2, a
// difference of 3 and a cap of 5, the impulse is 6, clamped to 5.
void PluginPhysics::ModifyAngularVelocityTo(const cVector& target, float maximumForce) {
    if (m_pEntity == nullptr) {
        return;
    }
    if (!Activate()) {
        // When the body cannot be activated an impulse would be dropped, so the target spin is
        // written directly, without the force cap.
        if (zt::physics::RigidBody* const body = m_Entity.GetBody()) {
            body->mOmega = ToVector3(target);
        }
        return;
    }
    cVector old;
    GetAngularVelocity(old);
    cVector inertia(0.0f, 0.0f, 0.0f, 0.0f);
    GetInertia(inertia);
    float* const o[3] = {&old.x, &old.y, &old.z};
    const float i[3] = {inertia.x, inertia.y, inertia.z};
    bool stopped = false;
    for (int k = 0; k < 3; ++k) {
        if (i[k] > kHugeInertia) {
            *o[k] = 0.0f;
            stopped = true;
        }
    }
    // Spin left on an axis that counts as unable to turn is removed from the body itself, because
    // an impulse could hardly change it. The difference below then starts from the corrected spin.
    if (stopped) {
        m_Entity.GetBody()->mOmega = ToVector3(old);
        GetAngularVelocity(old);
    }
    cVector impulse = target - old;
    float* const c[3] = {&impulse.x, &impulse.y, &impulse.z};
    for (int k = 0; k < 3; ++k) {
        // An axis with huge inertia keeps the plain spin difference, which avoids multiplying by
        // values as large as FLT_MAX.
        if (i[k] < kHugeInertia) {
            *c[k] *= i[k];
        }
        *c[k] = std::clamp(*c[k], -maximumForce, maximumForce);
    }
    ApplyTorqueImpulse(impulse);
}

void PluginPhysics::ChangeAngularVelocityTo(const cVector& w, float maximumForce) {
    if (m_pEntity == nullptr) {
        return;
    }
    cVector target = w;
    if (m_UseFloatyCapsule) {
        target.y += m_StoodOnAngularVelocity;
    }
    ModifyAngularVelocityTo(target, maximumForce);
}

// The rotation is set even if Activate fails, since its result is ignored. The hybrid's
// orientation is then refreshed at once, so both agree before the next tick.
void PluginPhysics::ChangeOrientationTo(const cVector& angles) {
    if (m_pEntity == nullptr) {
        return;
    }
    cMatrix rotation;
    rotation.BuildRotate(-angles);
    (void)Activate();
    SetBodyRotation(rotation);
    UpdateWorldOrientationFromPhysics();
}

void PluginPhysics::ChangeOrientationTo(const cQuat& q) {
    if (m_pEntity == nullptr) {
        return;
    }
    cMatrix rotation;
    q.ToMatrix(rotation);
    (void)Activate();
    SetBodyRotation(rotation);
    UpdateWorldOrientationFromPhysics();
}

// Stores the negated centre as the translation of the part-to-body matrix: with no rotation, c =
// (0, 1, 0) gives (0, -1, 0), which takes the centre of mass to the body's origin. Any rotation
// already in that matrix is kept.
void PluginPhysics::SetCentreOfMass(const cVector& c) {
    zt::physics::PartDefinition* const definition = m_pEntity != nullptr ? m_Entity.GetPartDefinition() : nullptr;
    zt::physics::Part* const part = m_pEntity != nullptr ? m_Entity.GetPart() : nullptr;
    if (definition == nullptr || part == nullptr || part->m_body == nullptr) {
        return;
    }
    // The pose must be read before the matrix changes, because it is what the final
    // SetPartTransform restores.
    const cMatrix placed = m_Entity.GetPartTransform();
    zt::physics::Matrix44Affine local = part->m_inverseBodyLTM != nullptr
                                            ? *part->m_inverseBodyLTM
                                            : zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    local.wAxis = zt::physics::Vector3(-c.x, -c.y, -c.z);
    definition->SetInverseBodyLTM(&local);
    // The part has to point at the definition's own copy, since local ends with this call.
    part->m_inverseBodyLTM = &definition->m_inverseBodyLTM;
    m_Entity.SetPartTransform(placed);  // the body moves; the part and the entity keep their pose
}

void PluginPhysics::SetMaxAngularSpeed(float radiansPerSecond) {
    // The body reads its inertia from the part definition, so the cap holds from the next step.
    if (zt::physics::PartDefinition* const definition = m_pEntity != nullptr ? m_Entity.GetPartDefinition() : nullptr) {
        definition->m_inertia.mMaxOmega = radiansPerSecond;
    }
}

// Returns the extents along the volume's own axes, not its corners, so where the volume lies is
// lost.
cVector PluginPhysics::GetObjectLocalAABB() const {
    if (m_pEntity == nullptr) {
        return VectorZero;
    }
    cVector min;
    cVector max;
    m_Entity.m_vol.GetLocalBBox(min, max);
    const cVector size = max - min;
    return cVector(size.x, size.y, size.z, 0.0f);
}

// Extents along the world axes for the current pose, so they grow as the body turns: a unit cube
// turned 45 degrees about y measures about 1.41 on x and z. An empty volume has no box and gives
// zero.
cVector PluginPhysics::GetObjectAABB() const {
    if (m_pEntity == nullptr || m_Entity.m_vol.GetType() == zt::collision::Volume::kTypeNone) {
        return VectorZero;
    }
    cVector min;
    cVector max;
    m_Entity.m_vol.GetBBox(m_Entity.GetPartTransform(), min, max);
    const cVector size = max - min;
    return cVector(size.x, size.y, size.z, 0.0f);
}

void PluginPhysics::GetObjectAABBCentreWS(cVector& out) const {
    if (m_pEntity == nullptr) {
        out = VectorZero;
        return;
    }
    cVector min;
    cVector max;
    m_Entity.m_vol.GetBBox(m_Entity.GetPartTransform(), min, max);
    out = min + (max - min) * 0.5f;
    out.w = 0.0f;
}

void PluginPhysics::GetObjectWorldAABB(cVector& min, cVector& max) const {
    if (m_pEntity == nullptr) {
        min = cVector(0.0f, 0.0f, 0.0f, 1.0f);
        max = cVector(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    m_Entity.m_vol.GetBBox(m_Entity.GetPartTransform(), min, max);
}

// The size comes from the stored settings rather than the collision volume, so it does not change
// with rotation as GetObjectAABB does.
void PluginPhysics::GetObjectSize(cVector& size, cVector& centre) {
    size = m_Attributes.m_Size;
    const cMatrix& m = mpHybrid->mPosition;
    cVector offset;
    GetOffsetToCentreWS(m, offset);
    centre = cVector(m.wa.x + offset.x, m.wa.y + offset.y, m.wa.z + offset.z, m.wa.w);
}

// The list runs through the handlers' own mpNext, so a handler can sit in one list at a time and
// must stay alive while listed. New handlers go to the front and are called first.
void PluginPhysics::RegisterPhysicsHitHandler(IPhysicsHitHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    // Linking a handler twice would close the list into a loop, and every walk over it would never
    // end.
    for (const IPhysicsHitHandler* h = m_pPhysicsHitHandlers; h != nullptr; h = h->mpNext) {
        if (h == handler) {
            return;
        }
    }
    handler->mpNext = m_pPhysicsHitHandlers;
    m_pPhysicsHitHandlers = handler;
}

// Does not stop at the first rejection: each handler sees the hit, and one refusal stands even if
// a later handler sets the flag back.
bool PluginPhysics::AskHandlers(IPhysicsHitHandler* handlers, cCollisionInfo& info) {
    bool result = true;
    for (IPhysicsHitHandler* h = handlers; h != nullptr; h = h->mpNext) {
        h->AcceptPhysicsHit(info);
        if (!info.m_AcceptCollision) {
            result = false;
        }
    }
    return result;
}

void PluginPhysics::TellHandlers(IPhysicsHitHandler* handlers, cCollisionInfo& info) {
    for (IPhysicsHitHandler* h = handlers; h != nullptr; h = h->mpNext) {
        h->HandlePhysicsHit(info);
    }
}

// Both objects' handlers may veto the contact, but only this plug-in's handlers are told once it
// is accepted. The return value says whether the contact stands.
bool PluginPhysics::OnHybridImpact(Hybrid* other, const cVector& position, const cVector& normal, float mySpeedSquared,
                                   float hisSpeedSquared, std::uint32_t filter) {
    if (other == mpHybrid) {
        return false;
    }
    cCollisionInfo info;
    info.m_ImpactPosition = position;
    info.m_ImpactNormal = normal;
    info.m_MySpeedSquared = mySpeedSquared;
    info.m_HisSpeedSquared = hisSpeedSquared;
    info.m_FilterInfo.m_Word = filter;
    // Registered for the length of the callbacks only; the UnRegister at the end pairs with it, so
    // a new early return in between would have to release it too.
    info.m_OtherId.Register(other);
    bool result = AskHandlers(m_pPhysicsHitHandlers, info);
    if (auto* his = static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(other, kEnum))) {
        // The call stands before the && on purpose: with the operands swapped, a refusal by this
        // plug-in's handlers would keep the other object's from being asked.
        result = AskHandlers(his->m_pPhysicsHitHandlers, info) && result;
    }
    if (result) {
        TellHandlers(m_pPhysicsHitHandlers, info);
    }
    info.m_OtherId.UnRegister();
    return result;
}

bool PluginPhysics::OnSceneryImpact(const cVector& position, const cVector& normal, float speedSquared,
                                    std::uint32_t filter, const void* /*contact*/) {
    // Keeps the low 8 bits of the filter word, so 0x1234 stores 0x34. This happens before the
    // handlers are asked, so a rejected contact updates it as well.
    m_LastCollisionId = filter & 0xFFu;
    cCollisionInfo info;
    info.m_ImpactPosition = position;
    info.m_ImpactNormal = normal;
    info.m_MySpeedSquared = speedSquared;
    info.m_FilterInfo.m_Word = filter;
    (void)AskHandlers(m_pPhysicsHitHandlers, info);
    // The flag as the last handler leaves it decides here, not AskHandlers' result. With no
    // handlers, the initial value in cCollisionInfo decides.
    if (info.m_AcceptCollision) {
        TellHandlers(m_pPhysicsHitHandlers, info);
    }
    return info.m_AcceptCollision;
}

void PluginPhysics::OnHybridSeparate(Hybrid* other) {
    if (m_OnThingSeparateCallback != nullptr) {
        m_OnThingSeparateCallback(mpHybrid, other);
    }
}

// How the physics world's contact dispatcher reaches a game object: its physics plug-in, the plug-in's
// listener adapter and its speed.
namespace {

class PhysicsContactPlugins final : public iPhysicsContactPlugins {
public:
    // Constructing the global below is what installs the service, so no explicit set-up call is
    // needed.
    PhysicsContactPlugins() { Service<iPhysicsContactPlugins>::Install(this); }

    PluginPhysics* GetPhysicsPlugin(Hybrid* hybrid) override {
        return hybrid != nullptr ? static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(hybrid, PluginPhysics::kEnum))
                                 : nullptr;
    }
    // The plug-in must not be null, although GetPhysicsPlugin returns null for a null hybrid;
    // callers check that first.
    PhysicsZTListener* GetListenerAdapter(PluginPhysics* plugin) override { return &plugin->m_PhysicsZTListener; }
    cVector GetLinearVelocity(const PluginPhysics* plugin) override {
        cVector velocity;
        plugin->GetLinearVelocity(velocity);
        return velocity;
    }
};

PhysicsContactPlugins gPhysicsContactPlugins;

}  // namespace
