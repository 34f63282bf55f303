// One simulation step: contacts prepared in place, joints and drives prepared into the workspace, a
// position-level projected Gauss-Seidel loop over them, then integration of every active body with its
// energy measure and sleep counter, and the reports a spy flag asks for.
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "physics/dynamics/constraint_rows.h"
#include "physics/dynamics/simulation.h"
#include "physics/dynamics/solver_records.h"

namespace zt::physics {

namespace {

using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using zt::math::fpu::MagnitudeSquared;

// Masked because SPY_BODY can be set beside the state, as ActivateRigidBody keeps it.
bool IsActive(const RigidBody& b) { return (b.mState & STATE_FILTER) == ACTIVE_BODY; }

// 1/K along dir for one side: its inverse mass plus the angular term of its arm.
float InverseEffectiveMass(const RigidBody& body, float inverseMass, const Vector3& arm, const Vector3& dir) {
    // An arm parallel to dir gives c = 0 and leaves the inverse mass alone. With arm (0,-1,0), dir
    // (1,0,0), inverse mass 1 and inverse inertia 2.5 about z, c = (0,0,1) and the result is 3.5.
    const Vector3 c = Cross(arm, dir);
    return inverseMass + Dot(c, body.ApplyInvInertia(c));
}

// The acceleration of the point at arm; mForce and mTorque act as accelerations here, as in
// Integrate, which multiplies them by dt alone.
Vector3 ExternalMotion(const RigidBody& body, const Vector3& arm) { return body.mForce + Cross(body.mTorque, arm); }

}  // namespace

// Turns each Contact into the ContactJacobian that SolveContact iterates on, in the same slot. At
// least one of the two bodies must be active: when A is not, B is taken to be. The slots are
// stepped by Contact here and by ContactJacobian in SimulationUpdate, so the two types must have
// the same size.
void Simulation::PrepareContacts() {
    const float dt = m_TimeStep;
    for (std::uint32_t i = 0; i < m_CT_Count; ++i) {
        const Contact c = m_CJ_Stack[i];  // read whole before the record is rewritten
        const RigidBody& A = *BodyAt(c.mBodyA);
        const RigidBody& B = *BodyAt(c.mBodyB);
        Vector3 rA = c.mPosA - A.mCom;
        Vector3 rB = c.mPosB - B.mCom;
        // Measured from A's point to B's. The solver pushes A along +n, so a positive d along n is
        // overlap and a negative one a gap.
        Vector3 d = c.mPosB - c.mPosA;
        Vector3 n = c.mRi;
        Vector3 t1 = c.mUp;
        const Vector3 t2 = c.mAt;
        Vector3 v = c.mVel;
        std::uint32_t flags = (A.mState | B.mState) & SPY_BODY;
        const RigidBody* sideA = &A;
        const RigidBody* sideB = &B;
        float iA = A.mInvm;
        float iB = B.mInvm;
        bool bActive = false;
        if (IsActive(A)) {
            bActive = IsActive(B);
            if (bActive) {
                flags |= 1;
            }
        } else {
            // Mirrored so that the active body is side A; t2 stays, keeping the frame right-handed.
            sideA = &B;
            sideB = &A;
            const Vector3 arm = rA;
            rA = rB;
            rB = arm;
            iA = B.mInvm;
            iB = 0.0f;
            n = -n;
            t1 = -t1;
            d = -d;
            v = -v;
        }
        const Vector3 dirs[3] = {n, t1, t2};
        float mass[3];
        for (int k = 0; k < 3; ++k) {
            float K = InverseEffectiveMass(*sideA, iA, rA, dirs[k]);
            if (bActive) {
                K += InverseEffectiveMass(*sideB, iB, rB, dirs[k]);
            }
            // The inverse of the summed terms: the multiplier that moves the two points by one
            // unit relative to each other along this direction.
            mass[k] = 1.0f / K;
        }
        const Vector3 aA = ExternalMotion(*sideA, rA);
        const Vector3 aB = bActive ? ExternalMotion(*sideB, rB) : Vector3(0.0f, 0.0f, 0.0f);
        // The relative offset the points would have at the end of the step without any reaction; a
        // side that is not active adds no acceleration.
        const Vector3 s = d + v * dt + (aB - aA) * (dt * dt);
        const float g = Dot(s, n);
        const float d0 = Dot(d, n);
        // Negative while the points approach, so subtracting it from the target adds the bounce.
        const float r = -c.mRes * Dot(v, n) * dt;
        // With g at or below 0 the gap outlasts the step and the negative target keeps the
        // reaction at 0 unless other constraints close it. Take v.n * dt = 1 and mRes = 0.5, so r
        // = -0.5. Already overlapping by d0 = 0.2: g = 1.2 and the target is 1.7. Still apart at
        // d0 = -0.4: g = 0.6 and the target is 0.6 + 0.4 + 0.5 = 1.5, the whole approach plus the
        // bounce.
        float target = g;
        if (g > 0.0f) {
            if (d0 >= 0.0f) {
                target = g - r;
            } else if (r < 0.0f) {
                target = g - d0 - r;
            }
        }
        // The Contact is gone from here on; the lines below may use only the copy c and the
        // locals.
        auto* j = new (&m_CJ_Stack[i]) ContactJacobian();
        j->mArmA = rA;
        j->mIdA = sideA->mId;
        j->mArmB = rB;
        j->mIdB = sideB->mId;
        // Stored by component rather than by direction, so that mMassX * u.x + mMassY * u.y +
        // mMassZ * u.z yields the products for n, t1 and t2 in one sum, without a horizontal add.
        j->mMassX = Vector3(n.x * mass[0], t1.x * mass[1], t2.x * mass[2]);
        j->mMassY = Vector3(n.y * mass[0], t1.y * mass[1], t2.y * mass[2]);
        j->mMassZ = Vector3(n.z * mass[0], t1.z * mass[1], t2.z * mass[2]);
        j->mFlags = flags;
        j->mMus = c.mMus;
        j->mMud = c.mMud;
        j->mLambda = Vector3(0.0f, 0.0f, 0.0f);
        j->mPush = 0.0f;
        // Scaled by the same masses as the rows, so SolveContact can subtract it directly from
        // their product with u.
        j->mBias = Vector3(target * mass[0], Dot(s, t1) * mass[1], Dot(s, t2) * mass[2]);
        // The overlap at the start of the step is the goal of the push, which moves positions
        // only. In the overlapping example above, 0.2 goes to the push and the other 1.5 of the
        // 1.7 to the velocity.
        j->mDepthBias = d0 * mass[0];
        j->mNormal = n;
        j->mTag = c.mTag;
        j->mTangent1 = t1;
        j->mBodyPtrA = sideA->mId;
        j->mTangent2 = t2;
        j->mBodyPtrB = sideB->mId;
        // Already multiplied by the inverse inertia, so an iteration only scales these by a change
        // in the reaction. Side B's are filled only when both bodies are active, and SolveContact
        // reads them under the same flag bit.
        j->mAngNA = sideA->ApplyInvInertia(Cross(rA, n));
        j->mInvMassA = iA;
        j->mAngT1A = sideA->ApplyInvInertia(Cross(rA, t1));
        j->mAngT2A = sideA->ApplyInvInertia(Cross(rA, t2));
        j->mInvMassB = iB;
        if (bActive) {
            j->mAngNB = sideB->ApplyInvInertia(Cross(rB, n));
            j->mAngT1B = sideB->ApplyInvInertia(Cross(rB, t1));
            j->mAngT2B = sideB->ApplyInvInertia(Cross(rB, t2));
        }
    }
}

// The solver's rows as four lanes: each Vector3 of a contact or reaction record starts a 16-byte row
// whose fourth word is another member (a contact's) or padding (a reaction's, which stays 0: its lane
// only ever adds products of the contact rows' fourth lanes, which are taken as 0). Every lane's
// arithmetic is the Vector3 arithmetic of its component, in the same order, so the floats are those
// of the scalar form.
using Row = float __attribute__((vector_size(16)));
using RowBits = std::uint32_t __attribute__((vector_size(16)));

// The mask is needed because the fourth word holds some other member's bits, which would otherwise
// be carried into the reactions' padding. It works on integers since the vector float type has no
// bitwise and.
inline Row ContactRow(const Vector3& v) {
    Row r;
    std::memcpy(&r, &v, sizeof r);
    return reinterpret_cast<Row>(reinterpret_cast<RowBits>(r) & RowBits{~0u, ~0u, ~0u, 0u});
}

inline Row ReactionRow(const Vector3& v) {
    Row r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}

// Writes 16 bytes, so it may be used only on reaction rows, where the fourth word is padding; on a
// contact row it would overwrite the next member.
inline void StoreReactionRow(Vector3& v, Row r) { std::memcpy(&v, &r, sizeof r); }

inline Row Broadcast(float f) { return Row{f, f, f, f}; }

// Lane 0 is a.y * b.z - a.z * b.y, and the others follow by rotation. Lane 3 multiplies the two
// fourth lanes, so it stays 0 when they are 0.
inline Row CrossRows(Row a, Row b) {
    const Row aYzx = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const Row bZxy = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    const Row aZxy = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const Row bYzx = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    return aYzx * bZxy - aZxy * bYzx;
}

// The first two keep the 16-byte access to the last vector inside its record. The other two let
// SolveContact move mLambda with mPush, and mBias with mDepthBias, as single rows.
static_assert(offsetof(ReactionForces, mProjRot) + sizeof(Row) <= sizeof(ReactionForces));
static_assert(offsetof(ContactJacobian, mAngT2B) + sizeof(Row) <= sizeof(ContactJacobian));
static_assert(offsetof(ContactJacobian, mPush) == offsetof(ContactJacobian, mLambda) + 12);
static_assert(offsetof(ContactJacobian, mDepthBias) == offsetof(ContactJacobian, mBias) + 12);

// One Gauss-Seidel update of one contact: measures how far the corrections so far move the two
// points relative to each other, adjusts and clamps the accumulated reaction, and applies only the
// change. The result goes straight into the bodies' reaction slots, so the next record solved
// already sees it.
void Simulation::SolveContact(ContactJacobian& c) const {
    ReactionForces& RA = ReactionsOf(c.mIdA);
    const Row armA = ContactRow(c.mArmA);
    // The displacement of A's contact point: the shift of the centre plus the rotation crossed
    // with the arm. u1 holds the part that also becomes velocity, u2 the part that moves positions
    // only.
    Row u1 = ReactionRow(RA.mDeltaPos) + CrossRows(ReactionRow(RA.mDeltaRot), armA);
    Row u2 = ReactionRow(RA.mProjPos) + CrossRows(ReactionRow(RA.mProjRot), armA);
    const bool bActive = (c.mFlags & 1) != 0;
    if (bActive) {
        const ReactionForces& RB = ReactionsOf(c.mIdB);
        const Row armB = ContactRow(c.mArmB);
        u1 -= ReactionRow(RB.mDeltaPos) + CrossRows(ReactionRow(RB.mDeltaRot), armB);
        u2 -= ReactionRow(RB.mProjPos) + CrossRows(ReactionRow(RB.mProjRot), armB);
    }
    const Row u = u1 + u2;
    // Lanes 0 to 2 the reactions' sums (mass rows times u less the bias, from the last); lane 3 the push's,
    // mN (n . u2) less the depth bias, from the last push: the first column of the mass rows is mN n.
    const Row massX = ContactRow(c.mMassX);
    const Row massY = ContactRow(c.mMassY);
    const Row massZ = ContactRow(c.mMassZ);
    const Row a = __builtin_shufflevector(massX, massX, 0, 1, 2, 0) * __builtin_shufflevector(u, u2, 0, 0, 0, 4) +
                  __builtin_shufflevector(massY, massY, 0, 1, 2, 0) * __builtin_shufflevector(u, u2, 1, 1, 1, 5) +
                  __builtin_shufflevector(massZ, massZ, 0, 1, 2, 0) * __builtin_shufflevector(u, u2, 2, 2, 2, 6);
    Row last;  // mLambda and mPush
    std::memcpy(&last, &c.mLambda, sizeof last);
    Row bias;  // mBias and mDepthBias
    std::memcpy(&bias, &c.mBias, sizeof bias);
    // With mass 1, no arm, a static B, bias 1.7 and depth bias 0.2, the first pass gives a
    // reaction of 1.7 and a push of 0.2. The second sees u = 1.9, so the reaction becomes 1.7 -
    // (1.9 - 1.7) = 1.5 while the push stays at 0.2, and together they meet the target of 1.7.
    Row next = last - (a - bias);
    // The normal and the push at least 0, each friction lane below -static set to -dynamic, then above
    // static to dynamic (the lanes without a bound compare false, as a NaN does).
    const float staticBound = c.mMus * c.mLambda.x;
    // Both bounds use the normal reaction the previous iteration left, so friction is 0 on the
    // first pass and trails the normal by one pass.
    const float dynamicBound = c.mMud * c.mLambda.x;
    constexpr float kNone = std::numeric_limits<float>::infinity();
    // With a normal reaction of 10, mMus 0.5 and mMud 0.3, a friction lane of -6 lies below -5 and
    // becomes -3, while -4 is kept.
    next = next < Row{0.0f, -staticBound, -staticBound, 0.0f} ? Row{0.0f, -dynamicBound, -dynamicBound, 0.0f}
                                                              : next;
    next = next > Row{kNone, staticBound, staticBound, kNone} ? Row{0.0f, dynamicBound, dynamicBound, 0.0f} : next;
    // Taken after the clamp, so the sum applied to the bodies over all iterations equals the
    // stored reaction.
    const Row delta = next - last;  // lane 3 the push's
    std::memcpy(&c.mLambda, &next, sizeof next);
    const Row dx = Broadcast(delta[0]);
    const Row dy = Broadcast(delta[1]);
    const Row dz = Broadcast(delta[2]);
    const Row dp = Broadcast(delta[3]);
    const Row normal = ContactRow(c.mNormal);
    const Row p1 = normal * dx + ContactRow(c.mTangent1) * dy + ContactRow(c.mTangent2) * dz;
    const Row p2 = normal * dp;
    const Row invA = Broadcast(c.mInvMassA);
    const Row angNA = ContactRow(c.mAngNA);
    StoreReactionRow(RA.mDeltaPos, ReactionRow(RA.mDeltaPos) + p1 * invA);
    StoreReactionRow(RA.mProjPos, ReactionRow(RA.mProjPos) + p2 * invA);
    StoreReactionRow(RA.mDeltaRot, ReactionRow(RA.mDeltaRot) + (angNA * dx + ContactRow(c.mAngT1A) * dy + ContactRow(c.mAngT2A) * dz));
    StoreReactionRow(RA.mProjRot, ReactionRow(RA.mProjRot) + angNA * dp);
    if (bActive) {
        ReactionForces& RB = ReactionsOf(c.mIdB);
        const Row invB = Broadcast(c.mInvMassB);
        const Row angNB = ContactRow(c.mAngNB);
        // The opposite sign gives B the equal and opposite reaction. A side B that is not active
        // is never written.
        StoreReactionRow(RB.mDeltaPos, ReactionRow(RB.mDeltaPos) - p1 * invB);
        StoreReactionRow(RB.mProjPos, ReactionRow(RB.mProjPos) - p2 * invB);
        StoreReactionRow(RB.mDeltaRot,
                 ReactionRow(RB.mDeltaRot) - (angNB * dx + ContactRow(c.mAngT1B) * dy + ContactRow(c.mAngT2B) * dz));
        StoreReactionRow(RB.mProjRot, ReactionRow(RB.mProjRot) - angNB * dp);
    }
}

// Moves one active body by its velocity, its accelerations and the corrections the solver left in
// its slot, then derives the new velocities from that motion and updates the sleep counter. It
// ends by resetting the slot and the accelerations for the next step.
void Simulation::Integrate(RigidBody& body) const {
    const float dt = m_TimeStep;
    ReactionForces& R = ReactionsOf(body.mId);
    const Inertia& inertia = *body.mInertia;
    const Vector3 v1 = body.mVel + body.mForce * dt;
    const Vector3 w1 = body.mOmega + body.mTorque * dt;
    body.mCom += v1 * dt + R.mDeltaPos + R.mProjPos;
    const Vector3 phi = w1 * dt + R.mDeltaRot + R.mProjRot;
    const Quaternion& q0 = body.mQuat;
    // First-order step q0 + 0.5 * phi * q0. From the identity, phi = (0, 0, 0.1) gives q = (0, 0,
    // 0.05, 1).
    const Quaternion spin = zt::math::fpu::Mult(Quaternion(phi.x, phi.y, phi.z, 0.0f), q0);
    const Quaternion q(q0.x + 0.5f * spin.x, q0.y + 0.5f * spin.y, q0.z + 0.5f * spin.z, q0.w + 0.5f * spin.w);
    const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Dividing by the squared length lets the axes be built from the unnormalized q. For that q,
    // norm = 1.0025 and s = 1.995, so mRi = (0.995, 0.0998, 0).
    const float s = 2.0f / norm;
    body.mRi = Vector3(1.0f - s * (q.y * q.y + q.z * q.z), s * (q.x * q.y + q.w * q.z), s * (q.x * q.z - q.w * q.y));
    body.mUp = Vector3(s * (q.x * q.y - q.w * q.z), 1.0f - s * (q.x * q.x + q.z * q.z), s * (q.y * q.z + q.w * q.x));
    body.mAt = Vector3(s * (q.x * q.z + q.w * q.y), s * (q.y * q.z - q.w * q.x), 1.0f - s * (q.x * q.x + q.y * q.y));
    const float k = zt::math::fpu::InvSqrt(norm);
    // q0 refers to mQuat, so this store has to come after its last use.
    body.mQuat = Quaternion(q.x * k, q.y * k, q.z * k, q.w * k);
    body.InertiaUpdate();

    // Multiplying a displacement by the frequency less the drag yields a damped velocity: 0.1 at
    // 50 steps per second with a drag of 5 gives 4.5 instead of 5. The floor at 0 makes a larger
    // drag stop the body rather than reverse it.
    const float kL = zt::math::fpu::Max(0.0f, m_Frequency - inertia.mLinearDrag);
    const float kA = zt::math::fpu::Max(0.0f, m_Frequency - inertia.mAngularDrag);
    // The projection parts are left out, so undoing an overlap does not add speed.
    Vector3 v = (v1 * dt + R.mDeltaPos) * kL;
    Vector3 w = (w1 * dt + R.mDeltaRot) * kA;
    float ww = MagnitudeSquared(w);
    const float maxOmega2 = inertia.mMaxOmega * inertia.mMaxOmega;
    if (ww > maxOmega2) {
        // Scales the length and keeps the direction: ww = 16 against a limit of 2 gives sqrt(4 /
        // 16) = 0.5. ww exceeds a square here, so it cannot be 0.
        w = w * zt::math::fpu::detail::Sqrt(maxOmega2 / ww);
        ww = maxOmega2;
    }
    float vv = MagnitudeSquared(v);
    const float maxVelocity2 = inertia.mMaxVelocity * inertia.mMaxVelocity;
    if (vv > maxVelocity2) {
        v = v * zt::math::fpu::detail::Sqrt(maxVelocity2 / vv);
        vv = maxVelocity2;
    }
    // Twice the kinetic energy per unit of mass, so m_MinEnergy compares with a squared speed. It
    // uses the damped and limited velocities.
    const float energy = ww * inertia.mSpherical * body.mInvm + vv;
    if (energy < m_MinEnergy) {
        // Below the threshold a rising energy holds the counter and does not reset it; only
        // reaching the threshold does. A body starting at 0 needs 30 counted steps to reach a cap
        // of 30.
        if (energy <= body.mKine) {
            body.mCool += 1;
        }
        if (body.mCool > m_CoolDown) {
            body.mCool = m_CoolDown;
        }
    } else {
        body.mCool = 0;
    }
    body.mKine = energy;
    body.mVel = v;
    body.mOmega = w;
    // SolveContact adds to these, so leftovers would be applied again in the next step.
    R.mDeltaPos = R.mProjPos = R.mDeltaRot = R.mProjRot = Vector3(0.0f, 0.0f, 0.0f);
    // Forces and torques added by a caller therefore last for one step, and gravity has to be
    // present before the next PrepareContacts reads mForce.
    body.mForce = m_Gravity;
    body.mTorque = Vector3(0.0f, 0.0f, 0.0f);
}

std::uint32_t Simulation::SimulationUpdate() {
    // Set before the prepare calls, which read both values.
    m_TimeStep = gDefaultSimulationTimeStep;
    m_Frequency = 1.0f / m_TimeStep;
    // Cleared ahead of the early return, so a step with no active body leaves no report count from
    // the step before.
    m_CS_Count = m_JS_Count = m_DS_Count = 0;
    if (m_ActiveRB_Count == 0) {
        return 0;
    }
    PrepareContacts();
    PrepareJoints();
    PrepareDrives();
    if (m_CT_Count != 0 || m_JT_Count != 0 || m_DR_Count != 0) {
        auto* contacts = reinterpret_cast<ContactJacobian*>(m_CJ_Stack);
        // A fixed number of passes, with no test for convergence. Within a pass each record works
        // on the corrections left by the ones before it, so the order of contacts, joints and
        // drives affects the result.
        for (std::uint32_t iteration = 0; iteration < m_MaxIteration; ++iteration) {
            for (std::uint32_t i = 0; i < m_CT_Count; ++i) {
                SolveContact(contacts[i]);
            }
            for (std::uint32_t i = 0; i < m_JT_Count; ++i) {
                SolveJointRecord(*this, *reinterpret_cast<ConstraintJacobian*>(m_JJ_Stack + i * m_JT_Stride));
            }
            for (std::uint32_t i = 0; i < m_DR_Count; ++i) {
                SolveDriveRecord(*this, *reinterpret_cast<ConstraintJacobian*>(m_DJ_Stack + i * m_DR_Stride));
            }
        }
    }
    // Integrate does not relink bodies, so reading mRight after it is fine. A body that reaches
    // the sleep cap stays on this ring until FreezeRigidBody is called.
    for (RigidBody* b = m_ActiveRB_Anchor->mRight; b != m_ActiveRB_Anchor; b = b->mRight) {
        Integrate(*b);
    }
    if (m_SpyFlag != SPY_NOTHING) {
        // Runs after integration, so the poses it reads are the new ones, and after the last
        // iteration, because it overwrites the solver records.
        WriteReports();
    }
    return 1;
}

// Packs the reports from the front of each record area, over the records themselves. Each record
// is copied out before its report is written, and the report count never exceeds the record index,
// so unread records survive as long as a report is no larger than a record.
void Simulation::WriteReports() {
    // Reactions are mass times distance, so dividing by dt squared gives a force: at 50 steps per
    // second f = 2500, and 0.02 becomes 50.
    const float f = m_Frequency * m_Frequency;
    if (m_JT_Count > 0 && (m_SpyFlag & SPY_JOINTS) != 0) {
        for (std::uint32_t i = 0; i < m_JT_Count; ++i) {
            const ConstraintJacobian c = *reinterpret_cast<ConstraintJacobian*>(m_JJ_Stack + i * m_JT_Stride);
            if ((c.mFlags & 2) == 0) {
                continue;
            }
            const Joint* joint = m_JT_Stack + c.mSlot;
            // Skipped records leave no holes: if only records 1 and 2 are flagged, their reports
            // take places 0 and 1.
            new (m_JJ_Stack + m_JS_Count * sizeof(JointReaction))
                JointReaction{ConstraintForce(c) * f, ConstraintTorque(c) * f, const_cast<Joint*>(joint), joint->m_tag};
            ++m_JS_Count;
        }
    }
    if (m_DR_Count > 0 && (m_SpyFlag & SPY_DRIVES) != 0) {
        for (std::uint32_t i = 0; i < m_DR_Count; ++i) {
            const ConstraintJacobian c = *reinterpret_cast<ConstraintJacobian*>(m_DJ_Stack + i * m_DR_Stride);
            if ((c.mFlags & 2) == 0) {
                continue;
            }
            Drive* drive = m_DR_Stack + c.mSlot;
            const RigidBody& A = *drive->m_bodyA;
            const RigidBody& B = *drive->m_bodyB;
            const DriveFrames& F = *drive->m_skel;
            // The drive's two anchor points in world space after the step; the distance between
            // them is the remaining position error.
            const Vector3 pA = A.mCom + zt::math::fpu::TransformVector(F.mPosA, A.GetTransform());
            const Vector3 pB = B.mCom + zt::math::fpu::TransformVector(F.mPosB, B.GetTransform());
            const Quaternion qA = zt::math::fpu::Mult(A.mQuat, F.mQuatA);
            const Quaternion qB = zt::math::fpu::Mult(B.mQuat, F.mQuatB);
            // Equal orientations give 1 and thus an error of 0; a quarter turn between them gives
            // 1 - 0.707 = 0.293.
            const float dot = qA.x * qB.x + qA.y * qB.y + qA.z * qB.z + qA.w * qB.w;
            new (m_DJ_Stack + m_DS_Count * sizeof(DriveReaction))
                DriveReaction{ConstraintForce(c) * f, ConstraintTorque(c) * f,
                              zt::math::fpu::detail::Sqrt(MagnitudeSquared(pB - pA)),
                              zt::math::fpu::Abs(1.0f - dot), drive, drive->m_tag};
            ++m_DS_Count;
        }
    }
    if (m_CT_Count > 0 && (m_SpyFlag & SPY_CONTACTS) != 0) {
        for (std::uint32_t i = 0; i < m_CT_Count; ++i) {
            const ContactJacobian c = *reinterpret_cast<ContactJacobian*>(&m_CJ_Stack[i]);
            // Written as a negated comparison so that a NaN reaction is skipped along with zero
            // ones.
            if ((c.mFlags & SPY_BODY) == 0 || !(c.mLambda.x > 0.0f)) {
                continue;
            }
            // These are the solver's sides, so A can be the contact's body B when PrepareContacts
            // mirrored the pair. The normal and force below are those acting on this A.
            RigidBody* A = BodyAt(c.mBodyPtrA);
            RigidBody* B = BodyAt(c.mBodyPtrB);
            const float weights = c.mInvMassA + c.mInvMassB;
            // Each body's own contact point, weighted by its inverse mass: 1 and 0.25 give 0.8 of
            // A's and 0.2 of B's, and a static B leaves A's point. The arms are those from the
            // start of the step, on the new centres.
            const Vector3 point = ((A->mCom + c.mArmA) * c.mInvMassA + (B->mCom + c.mArmB) * c.mInvMassB) / weights;
            // The force comes from mLambda alone; mPush, which only corrects positions, is not
            // reported.
            new (reinterpret_cast<unsigned char*>(m_CJ_Stack) + m_CS_Count * sizeof(ContactReaction))
                ContactReaction{c.mNormal,
                                c.mTangent1,
                                c.mTangent2,
                                point,
                                c.mNormal * (c.mLambda.x * f),
                                (c.mTangent1 * c.mLambda.y + c.mTangent2 * c.mLambda.z) * f,
                                A,
                                B,
                                c.mTag};
            ++m_CS_Count;
        }
    }
}

}  // namespace zt::physics
