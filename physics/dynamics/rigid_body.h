// The rigid-body simulation's records: bodies with their state bits, the inertia description that parts
// and bodies share, surface materials and their combination, and the simulation contact the narrow phase
// makes for every contact point. Header-only: the entity plug-ins hold these records by value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/quaternion.h"
#include "foundation/maths/fpu/rotation.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/resources/resource.h"

namespace zt::physics {

using Vector3 = zt::math::fpu::Vector3Template<float>;
using Matrix44Affine = zt::math::fpu::Matrix44AffineTemplate<float>;
using Quaternion = zt::math::fpu::QuaternionTemplate<float>;

// The length of one step in seconds; the physics manager sets it to the clock's simulation period.
inline float gDefaultSimulationTimeStep = 1.0f / 60.0f;

// A bit set: exactly one state in the low three bits, SPY_BODY beside it.
enum BodyState : std::uint32_t {
    FREE_BODY = 0,
    STATIC_BODY = 1,
    FROZEN_BODY = 2,
    ACTIVE_BODY = 4,
    STATE_FILTER = 7,
    SPY_BODY = 8,
};

struct Inertia {
    [[nodiscard]] const float& GetInverseMass() const { return mInvMass; }
    [[nodiscard]] Vector3 GetInverseInertia() const { return mInvTens; }
    [[nodiscard]] float GetMaxLinearDisplacement() const { return gDefaultSimulationTimeStep * mMaxVelocity; }
    [[nodiscard]] float GetMaxAngularDisplacement() const { return gDefaultSimulationTimeStep * mMaxOmega; }

    Vector3 mInvTens;    // 1/Ixx, 1/Iyy, 1/Izz about the body's own axes
    float mInvMass;
    float mSpherical;    // the largest principal moment
    float mMaxVelocity;  // metres per second
    float mMaxOmega;     // radians per second
    float mLinearDrag;   // per second
    float mAngularDrag;  // per second
};
static_assert(sizeof(Inertia) == 36);

class Simulation;

// Each vector is followed by one word of the next field, so every vector starts on a 16-byte boundary.
class alignas(16) RigidBody {
public:
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(RigidBody), 16); }

    [[nodiscard]] Vector3 GetPosition() const { return mCom; }
    [[nodiscard]] const Inertia* GetInertia() const { return mInertia; }
    // Bodies are named by their slot in the simulation's pool.
    [[nodiscard]] std::uint32_t OffsetFromAddress() const { return mId; }
    [[nodiscard]] Matrix44Affine GetTransform() const { return Matrix44Affine(mRi, mUp, mAt, mCom); }
    // Velocity of the point at world offset r from the centre of mass.
    [[nodiscard]] Vector3 GetLocalVelocity(const Vector3& r) const { return mVel + zt::math::fpu::Cross(mOmega, r); }

    // Places the body; velocities, state and sleep counter are kept.
    void SetTransform(const Matrix44Affine& tm) {
        mRi = tm.xAxis;
        mUp = tm.yAxis;
        mAt = tm.zAxis;
        mCom = tm.wAxis;
        mQuat = zt::math::fpu::QuaternionFromMatrix44Affine(tm, 0.0f);
        if (mInertia != nullptr) {
            InertiaUpdate();
        }
    }
    // The world inverse inertia from the rows and the inertia; the body must have one.
    void InertiaUpdate() {
        const Vector3& d = mInertia->mInvTens;
        const Vector3* a[3] = {&mRi, &mUp, &mAt};
        const float k[3] = {d.x, d.y, d.z};
        float xx = 0.0f;
        float xy = 0.0f;
        float xz = 0.0f;
        float yy = 0.0f;
        float yz = 0.0f;
        float zz = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const Vector3& r = *a[i];
            xx += k[i] * r.x * r.x;
            xy += k[i] * r.x * r.y;
            xz += k[i] * r.x * r.z;
            yy += k[i] * r.y * r.y;
            yz += k[i] * r.y * r.z;
            zz += k[i] * r.z * r.z;
        }
        mIfull = Vector3(xx, xy, xz);
        mIsplt = Vector3(zz, yy, yz);
        mInvm = mInertia->mInvMass;
    }
    // The world inverse inertia applied to v (the symmetric tensor from its six numbers).
    [[nodiscard]] Vector3 ApplyInvInertia(const Vector3& v) const {
        return Vector3(mIfull.x * v.x + mIfull.y * v.y + mIfull.z * v.z,
                       mIfull.y * v.x + mIsplt.y * v.y + mIsplt.z * v.z,
                       mIfull.z * v.x + mIsplt.z * v.y + mIsplt.x * v.z);
    }

    alignas(16) Quaternion mQuat;
    alignas(16) Vector3 mCom;
    std::uint32_t mId;  // slot number in the simulation's pool
    alignas(16) Vector3 mVel;
    RigidBody* mRight;  // next on the body's ring
    alignas(16) Vector3 mOmega;
    RigidBody* mLeft;  // previous on the ring
    alignas(16) Vector3 mRi;
    Simulation* mStasis;
    alignas(16) Vector3 mUp;
    const Inertia* mInertia;  // null for static bodies
    alignas(16) Vector3 mAt;
    std::uint32_t mTag;
    alignas(16) Vector3 mIfull;  // world inverse inertia xx, xy, xz
    float mInvm;
    alignas(16) Vector3 mIsplt;  // zz, yy, yz
    std::uint32_t mState;
    alignas(16) Vector3 mForce;  // linear acceleration of the next step
    float mKine;     // energy measure of the last step
    alignas(16) Vector3 mTorque;  // angular acceleration of the next step
    std::uint32_t mCool;  // quiet steps in a row
};
// Every vector starts on a 16-byte boundary, whatever the host's pointer size.
static_assert(sizeof(RigidBody) % 16 == 0);
static_assert(offsetof(RigidBody, mCom) % 16 == 0 && offsetof(RigidBody, mVel) % 16 == 0 &&
              offsetof(RigidBody, mOmega) % 16 == 0 && offsetof(RigidBody, mRi) % 16 == 0 &&
              offsetof(RigidBody, mUp) % 16 == 0 && offsetof(RigidBody, mAt) % 16 == 0 &&
              offsetof(RigidBody, mIfull) % 16 == 0 && offsetof(RigidBody, mIsplt) % 16 == 0 &&
              offsetof(RigidBody, mForce) % 16 == 0 && offsetof(RigidBody, mTorque) % 16 == 0);

struct Material {
    [[nodiscard]] float GetStaticFriction() const { return m_mus; }
    [[nodiscard]] float GetDynamicFriction() const { return m_mud; }
    [[nodiscard]] float GetRestitution() const { return m_res; }
    void SetFriction(float mus, float mud) {
        m_mus = mus;
        m_mud = mud;
    }

    float m_mus;
    float m_mud;
    float m_res;
};
static_assert(sizeof(Material) == 12);

// The larger frictions and the smaller restitution; ties take b's.
[[nodiscard]] inline Material CombineMaterials(const Material& a, const Material& b) {
    return Material{a.m_mus > b.m_mus ? a.m_mus : b.m_mus, a.m_mud > b.m_mud ? a.m_mud : b.m_mud,
                    a.m_res < b.m_res ? a.m_res : b.m_res};
}

namespace mathutils {
// No guard against zero components.
[[nodiscard]] inline Vector3 Reciprocal(const Vector3& v) { return Vector3(1.0f / v.x, 1.0f / v.y, 1.0f / v.z); }
}  // namespace mathutils

// One simulation contact as the narrow phase makes it; the update prepares it in place (ContactJacobian).
// Penetrating when (mPosB - mPosA) . mRi > 0.
struct alignas(16) Contact {
    void GenerateFromCollision(RigidBody* A, RigidBody* B, const Vector3& pA, const Vector3& pB, const Vector3& n,
                               float mus, float mud, float res, unsigned long tag);

    Vector3 mPosA;
    std::uint32_t mBodyA;  // slot of body A
    Vector3 mPosB;
    std::uint32_t mBodyB;
    Vector3 mRi;  // unit normal from B towards A
    float mRes;
    Vector3 mUp;  // first tangent
    float mMus;
    Vector3 mAt;  // second tangent, mRi x mUp
    float mMud;
    Vector3 mVel;  // B's point velocity minus A's at creation
    std::uint32_t mTag;
    float m_pad[10][4];  // the solver's
};
static_assert(sizeof(Contact) == 256);

inline void Contact::GenerateFromCollision(RigidBody* A, RigidBody* B, const Vector3& pA, const Vector3& pB,
                                           const Vector3& n, float mus, float mud, float res, unsigned long tag) {
    mBodyA = A->OffsetFromAddress();
    mBodyB = B->OffsetFromAddress();
    mPosA = pA;
    mPosB = pB;
    mVel = B->GetLocalVelocity(pB - B->GetPosition()) - A->GetLocalVelocity(pA - A->GetPosition());
    Vector3 t = zt::math::fpu::Cross(mVel, n);
    float lengthSquared = zt::math::fpu::MagnitudeSquared(t);
    if (lengthSquared < 1.17549435e-38f) {
        // No tangential velocity: a fixed perpendicular of the (unit) normal.
        if (n.x * n.x > 0.5f) {
            t = Vector3(n.y, -n.x, 0.0f);
            lengthSquared = n.x * n.x + n.y * n.y;
        } else {
            t = Vector3(0.0f, -n.z, n.y);
            lengthSquared = 1.0f - n.x * n.x;
        }
    }
    t = t / zt::math::fpu::detail::Sqrt(lengthSquared);
    mRi = n;
    mUp = t;
    mAt = zt::math::fpu::Cross(n, t);
    mMus = mus;
    mMud = mud;
    mRes = res;
    mTag = static_cast<std::uint32_t>(tag);
}

}  // namespace zt::physics
