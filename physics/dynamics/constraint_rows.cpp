// Joint and drive preparation: per record three linear rows along the limit (or drive) frame and three
// angular rows by swing and twist type, with windows (joints) or gains and strength limits (drives).
#include "physics/dynamics/constraint_rows.h"

#include <new>

#include "physics/dynamics/simulation.h"

namespace zt::physics {

namespace {

using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using zt::math::fpu::Mult;

// Marks a side of an angular window without an angle limit. The speed window can still narrow that
// side.
constexpr float kNoBound = 3.40282347e+38f;

bool IsActiveBody(const RigidBody& b) { return (b.mState & STATE_FILTER) == ACTIVE_BODY; }

// Axis k of a unit quaternion: row k of its rotation matrix.
void AxesOf(const Quaternion& q, Vector3 axes[3]) {
    const zt::math::fpu::Matrix33Template<float> m = zt::math::fpu::Matrix33FromQuaternion(q);
    axes[0] = m.xAxis;
    axes[1] = m.yAxis;
    axes[2] = m.zAxis;
}

// Takes a vector from body space to world space, with mRi, mUp and mAt as the body's axes.
Vector3 RowsApplied(const RigidBody& b, const Vector3& local) { return b.mRi * local.x + b.mUp * local.y + b.mAt * local.z; }

// The anchor's free motion during the step, and its parts (velocity and acceleration terms).
Vector3 FreeVelocityMotion(const RigidBody& b, const Vector3& arm, float dt) {
    return (b.mVel + Cross(b.mOmega, arm)) * dt;
}
Vector3 FreeForceMotion(const RigidBody& b, const Vector3& arm, float dt) {
    // As mass and inertia do not enter, mForce and mTorque act as linear and angular
    // accelerations.
    return (b.mForce + Cross(b.mTorque, arm)) * (dt * dt);
}

// Twice the change of q's components per unit world rotation of B (rows Q0, Q1, Q2).
void QuaternionRows(const Quaternion& a, const Quaternion& b, Vector3 rows[3]) {
    rows[0] = Vector3(b.w * a.w + b.x * a.x - b.y * a.y - b.z * a.z, b.w * a.z + b.z * a.w + b.x * a.y + b.y * a.x,
                      b.z * a.x + b.x * a.z - b.y * a.w - b.w * a.y);
    rows[1] = Vector3(b.x * a.y + b.y * a.x - b.z * a.w - b.w * a.z, b.w * a.w + b.y * a.y - b.z * a.z - b.x * a.x,
                      b.w * a.x + b.x * a.w + b.z * a.y + b.y * a.z);
    rows[2] = Vector3(b.y * a.w + b.w * a.y + b.z * a.x + b.x * a.z, b.z * a.y + b.y * a.z - b.x * a.w - b.w * a.x,
                      b.w * a.w + b.z * a.z - b.x * a.x - b.y * a.y);
}

void InverseInertiaRows(const RigidBody& b, Vector3 rows[3]) {
    rows[0] = Vector3(b.mIfull.x, b.mIfull.y, b.mIfull.z);
    rows[1] = Vector3(b.mIfull.y, b.mIsplt.y, b.mIsplt.z);
    rows[2] = Vector3(b.mIfull.z, b.mIsplt.z, b.mIsplt.x);
}

Vector3 Apply(const Vector3 rows[3], const Vector3& v) { return Vector3(Dot(rows[0], v), Dot(rows[1], v), Dot(rows[2], v)); }

// Sides, effective masses, axes and the inverse inertias shared by joint and drive records. Returns
// whether the record was mirrored.
struct Sides {
    const RigidBody* a;
    const RigidBody* b;
    Vector3 armA;
    Vector3 armB;
    bool bActive;
    bool mirrored;
};

// Side a of the result is active provided at least one body is, which both callers ensure by
// skipping other pairs. When the sides are swapped, the caller must negate its windows or biases,
// because the axes stay as they were.
Sides ChooseSides(const RigidBody& A, const RigidBody& B, const Vector3& rA, const Vector3& rB) {
    if (IsActiveBody(A)) {
        return {&A, &B, rA, rB, IsActiveBody(B), false};
    }
    return {&B, &A, rB, rA, false, true};
}

void FillCommon(ConstraintJacobian& r, const Sides& s, const Vector3 linear[3], const Vector3 angular[3],
                float linearMass[3], float angularMass[3], float angularScale, std::uint32_t spy, std::uint32_t slot) {
    r.mArmA = s.armA;
    r.mIdA = s.a->mId;
    r.mArmB = s.armB;
    r.mIdB = s.b->mId;
    r.mInvMassA = s.a->mInvm;
    r.mInvMassB = s.b->mInvm;
    InverseInertiaRows(*s.a, r.mInvInertiaA);
    // Visit reads B's inverse inertia only when bit 0 of mFlags is set, so an inactive B needs
    // none.
    if (s.bActive) {
        InverseInertiaRows(*s.b, r.mInvInertiaB);
    }
    for (int k = 0; k < 3; ++k) {
        // K is how far the anchors move apart along the axis per unit multiplier: inverse mass
        // plus the turning share of the arm. Two active bodies with inverse mass 0.5 and zero arms
        // give K = 1 and so a mass of 1. An inactive B adds nothing and behaves as immovable.
        float K = s.a->mInvm + Dot(Cross(s.armA, linear[k]), s.a->ApplyInvInertia(Cross(s.armA, linear[k])));
        float Ka = Dot(angular[k], s.a->ApplyInvInertia(angular[k]));
        if (s.bActive) {
            K += s.b->mInvm + Dot(Cross(s.armB, linear[k]), s.b->ApplyInvInertia(Cross(s.armB, linear[k])));
            Ka += Dot(angular[k], s.b->ApplyInvInertia(angular[k]));
        }
        linearMass[k] = 1.0f / K;
        angularMass[k] = angularScale / Ka;
        r.mLinearAxis[k] = linear[k];
        r.mAngularAxis[k] = angular[k];
    }
    // Row j of the mass rows holds component j of each axis times its mass.
    for (int j = 0; j < 3; ++j) {
        const auto component = [j](const Vector3& v) { return j == 0 ? v.x : (j == 1 ? v.y : v.z); };
        r.mLinearMass[j] = Vector3(component(linear[0]) * linearMass[0], component(linear[1]) * linearMass[1],
                                   component(linear[2]) * linearMass[2]);
        r.mAngularMass[j] = Vector3(component(angular[0]) * angularMass[0], component(angular[1]) * angularMass[1],
                                    component(angular[2]) * angularMass[2]);
    }
    // Each preparation starts the multipliers from zero; nothing is carried over from an earlier
    // step.
    r.mLinearLambda = r.mAngularLambda = Vector3(0.0f, 0.0f, 0.0f);
    r.mFlags = (spy << 1) | (s.bActive ? 1u : 0u);
    r.mSlot = slot;
}

float Component(const Vector3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// One visit: multipliers moved by the row's error, clamped by `clamp`, and the change applied to the sides.
template <class Clamp>
void Visit(const Simulation& sim, ConstraintJacobian& r, Clamp clamp) {
    ReactionForces& RA = sim.ReactionsOf(r.mIdA);
    const bool bActive = (r.mFlags & 1) != 0;
    // u and w are the relative shift at the anchors and the relative turn, side a minus side b,
    // that the reactions have produced so far. The free motion is not in them; preparation has
    // already put it into the windows and biases.
    Vector3 u = RA.mDeltaPos + Cross(RA.mDeltaRot, r.mArmA);
    Vector3 w = RA.mDeltaRot;
    if (bActive) {
        const ReactionForces& RB = sim.ReactionsOf(r.mIdB);
        u -= RB.mDeltaPos + Cross(RB.mDeltaRot, r.mArmB);
        w -= RB.mDeltaRot;
    }
    // The mass rows are stored by component, so three scaled adds give mass times Dot(axis, u) for
    // the three axes at once.
    const Vector3 linearA = r.mLinearMass[0] * u.x + r.mLinearMass[1] * u.y + r.mLinearMass[2] * u.z;
    const Vector3 angularA = r.mAngularMass[0] * w.x + r.mAngularMass[1] * w.y + r.mAngularMass[2] * w.z;
    Vector3 linear;
    Vector3 angular;
    float* outL[3] = {&linear.x, &linear.y, &linear.z};
    float* outE[3] = {&angular.x, &angular.y, &angular.z};
    // All six rows work from the same u and w. Their changes are applied together after the loop,
    // so no row sees another's change within a visit.
    for (int k = 0; k < 3; ++k) {
        *outL[k] = clamp(Component(r.mLinearLambda, k), Component(linearA, k), r.mLinearLo[k], r.mLinearHi[k],
                         r.mLinearGain);
        *outE[k] = clamp(Component(r.mAngularLambda, k), Component(angularA, k), r.mAngularLo[k], r.mAngularHi[k],
                         r.mAngularGain);
    }
    // The side's deltas already contain the earlier multipliers, so only the difference is
    // applied.
    const Vector3 dL = linear - r.mLinearLambda;
    const Vector3 dE = angular - r.mAngularLambda;
    r.mLinearLambda = linear;
    r.mAngularLambda = angular;
    const Vector3 P = r.mLinearAxis[0] * dL.x + r.mLinearAxis[1] * dL.y + r.mLinearAxis[2] * dL.z;
    const Vector3 M = r.mAngularAxis[0] * dE.x + r.mAngularAxis[1] * dE.y + r.mAngularAxis[2] * dE.z;
    // A multiplier is a mass times a distance, so the inverse mass turns it directly into a shift.
    // Side b gets the opposite change, which keeps the pair's momentum balanced.
    RA.mDeltaPos += P * r.mInvMassA;
    RA.mDeltaRot += Apply(r.mInvInertiaA, Cross(r.mArmA, P) + M);
    if (bActive) {
        ReactionForces& RB = sim.ReactionsOf(r.mIdB);
        RB.mDeltaPos -= P * r.mInvMassB;
        RB.mDeltaRot -= Apply(r.mInvInertiaB, Cross(r.mArmB, P) + M);
    }
}

}  // namespace

// With lo <= hi at most one of the two terms is non-zero. For x = 1, a window of 0.5 to 2 gives
// 1.5, one of -4 to -2 gives -1, and one of -3 to 0.5 gives 0, so a row inside its window exerts
// nothing. Equal bounds make a rigid row.
void SolveJointRecord(const Simulation& sim, ConstraintJacobian& record) {
    Visit(sim, record, [](float lambda, float a, float lo, float hi, float /*gain*/) {
        const float x = lambda - a;
        return zt::math::fpu::Max(x + lo, 0.0f) + zt::math::fpu::Min(x + hi, 0.0f);
    });
}

// For drives the Lo slot carries the bias and the Hi slot the strength limit, which bounds the
// multiplier in both directions. A gain below 1 makes the row yield like a spring.
void SolveDriveRecord(const Simulation& sim, ConstraintJacobian& record) {
    Visit(sim, record, [](float lambda, float a, float bias, float limit, float gain) {
        const float x = (lambda - a) * gain + bias;
        return zt::math::fpu::Min(zt::math::fpu::Max(x, -limit), limit);
    });
}

// The sum acts on the record's side a, which is the joint's or drive's body B when the record was
// mirrored. It is still scaled by the squared time step, as the drive strength limits are.
Vector3 ConstraintForce(const ConstraintJacobian& r) {
    return r.mLinearAxis[0] * r.mLinearLambda.x + r.mLinearAxis[1] * r.mLinearLambda.y +
           r.mLinearAxis[2] * r.mLinearLambda.z;
}

Vector3 ConstraintTorque(const ConstraintJacobian& r) {
    return r.mAngularAxis[0] * r.mAngularLambda.x + r.mAngularAxis[1] * r.mAngularLambda.y +
           r.mAngularAxis[2] * r.mAngularLambda.z;
}

// Walks the ring of active joints until it meets the anchor again and writes one record per joint
// with an active body. Windows are first computed as body B relative to body A, then mirrored if
// the sides were swapped, and finally scaled by the effective masses.
void Simulation::PrepareJoints() {
    const float dt = m_TimeStep;
    m_JT_Count = 0;
    for (Joint* joint = m_ActiveJT_Anchor->m_right; joint != m_ActiveJT_Anchor; joint = joint->m_right) {
        const RigidBody& A = *joint->m_bodyA;
        const RigidBody& B = *joint->m_bodyB;
        if (!IsActiveBody(A) && !IsActiveBody(B)) {
            continue;
        }
        const JointFrames& F = *joint->m_skel;
        const JointLimits& J = *joint->m_limit;
        auto* r = new (m_JJ_Stack + m_JT_Count * m_JT_Stride) ConstraintJacobian();
        // Counting only built records keeps them contiguous when joints are skipped.
        ++m_JT_Count;

        const Quaternion qA = Mult(A.mQuat, F.mQuatA);
        const Quaternion qB = Mult(B.mQuat, F.mQuatB);
        // q is the orientation of B's joint frame as seen from A's. Its x, y and z are zero when
        // the frames coincide, so they serve directly as errors for locked axes.
        const Quaternion q = Mult(zt::math::fpu::Conjugate(qA), qB);
        Vector3 frameA[3];
        Vector3 frameB[3];
        AxesOf(qA, frameA);
        AxesOf(qB, frameB);
        const Vector3& xA = frameA[0];
        // cx is the cosine of the swing angle between the two x axes; cy and cz tell which way the
        // swing goes.
        const float cx = Dot(xA, frameB[0]);
        const float cy = Dot(xA, frameB[1]);
        const float cz = Dot(xA, frameB[2]);
        const Vector3 rA = RowsApplied(A, F.mPosA);
        const Vector3 rB = RowsApplied(B, F.mPosB);
        const Vector3 pA = A.mCom + rA;
        const Vector3 pB = B.mCom + rB;
        const Vector3 mA = FreeVelocityMotion(A, rA, dt) + FreeForceMotion(A, rA, dt);
        const Vector3 mB = FreeVelocityMotion(B, rB, dt) + FreeForceMotion(B, rB, dt);
        const Vector3 dTheta = ((B.mOmega - A.mOmega) + (B.mTorque - A.mTorque) * dt) * dt;
        Vector3 Q[3];
        QuaternionRows(qA, qB, Q);

        // Linear rows along the limit frame: position window meets speed window.
        Vector3 linear[3];
        AxesOf(Mult(B.mQuat, F.mQuatL), linear);
        // e is the anchor offset at the end of the step if no reaction acted, and d is the part of
        // it that arises during the step.
        const Vector3 e = (pB + mB) - (pA + mA);
        const Vector3 d = mB - mA;
        float lo[3];
        float hi[3];
        for (int k = 0; k < 3; ++k) {
            const float ek = Dot(e, linear[k]);
            const float dk = Dot(d, linear[k]);
            const float P = Component(J.mPprism, k);
            const float V = Component(J.mVprism, k) * dt;
            // A correction between ek - P and ek + P satisfies the position window, and one
            // between dk - V and dk + V the speed window. Where they do not meet, position wins
            // and lo <= hi still holds: ek = 0.5, P = 0.1, dk = 0.2 and V = 0.1 give 0.4 for both
            // bounds.
            lo[k] = zt::math::fpu::Max(ek - P, zt::math::fpu::Min(dk - V, ek + P));
            hi[k] = zt::math::fpu::Min(ek + P, zt::math::fpu::Max(dk + V, ek - P));
        }

        // Angular rows by swing, then twist.
        Vector3 angular[3] = {frameB[0], frameB[1], frameB[2]};
        float errLo[3] = {-kNoBound, -kNoBound, -kNoBound};
        float errHi[3] = {kNoBound, kNoBound, kNoBound};
        // Removes the swing about the third axis, for hinge and axle alike. With the twist locked,
        // q.z is the error; otherwise the row only drives cy to zero, which leaves B free to twist
        // about its x axis.
        const auto axle = [&]() {
            if (J.mTwistf == TWIST_LOCKED) {
                angular[2] = Q[2] * 0.5f;
                errLo[2] = errHi[2] = q.z;
            } else {
                angular[2] = Cross(xA, frameB[1]);
                errLo[2] = errHi[2] = -cy;
            }
        };
        switch (J.mSwingf) {
            case SWING_LOCKED:
                // QuaternionRows returns twice the rate of change, so half of it matches the error
                // q.y.
                angular[1] = Q[1] * 0.5f;
                errLo[1] = errHi[1] = q.y;
                angular[2] = Q[2] * 0.5f;
                errLo[2] = errHi[2] = q.z;
                break;
            case SWING_CONE:
                // Near zero swing, cy * cy + cz * cz approaches zero and the swing axis is
                // undefined, so the cone sets no bound there and B's own axes stay in use.
                if (cx < 0.99999f) {
                    const float s = zt::math::fpu::InvSqrt(cy * cy + cz * cz);
                    angular[1] = Cross(xA, frameB[0]) * s;
                    angular[2] = Cross(angular[1], xA);
                    // s is one over the sine of the swing, which turns the cosine difference into
                    // an approximate angle. With mSwingc = 0.5, cx = 0.8 gives about -0.5, room
                    // left to swing, while cx = 0 gives 0.5, an excess to be undone.
                    errLo[1] = s * (J.mSwingc - cx);
                }
                break;
            case SWING_HINGE:
                axle();
                if (cz != 0.0f) {
                    // A turn of B about its y axis changes cx at the rate -cz, so the quotient is
                    // the angle to the limit. Dividing by a negative cz reverses the inequality,
                    // which is why the bound moves to the other side. At cz = 0 neither side is
                    // bounded.
                    const float v = (J.mSwingc - cx) / cz;
                    if (cz > 0.0f) {
                        errLo[1] = v;
                    } else {
                        errHi[1] = v;
                    }
                }
                break;
            case SWING_AXLE:
                axle();
                break;
            default:
                break;
        }
        if (J.mTwistf == TWIST_LOCKED) {
            angular[0] = Q[0] * 0.5f;
            errLo[0] = errHi[0] = q.x;
        } else if (J.mTwistf == TWIST_ARC) {
            angular[0] = xA;
            // The difference reduces to 4 * q.w * q.x, whose sign tells the direction of the
            // twist.
            const float tau = 2.0f * (q.y * q.z + q.w * q.x) - 2.0f * (q.y * q.z - q.w * q.x);
            if (tau != 0.0f) {
                // Without swing this becomes (mTwistc - cosine) / sine of the twist angle. A twist
                // of 90 degrees with mTwistc = 0.5 gives tau = 2 and v = 0.5, a correction back
                // towards the arc. As with the hinge, the sign of the divisor picks the side.
                const float v = (J.mTwistc * (1.0f + cx) -
                                 ((1.0f - 2.0f * (q.x * q.x + q.z * q.z)) + (1.0f - 2.0f * (q.x * q.x + q.y * q.y)))) /
                                tau;
                if (tau > 0.0f) {
                    errLo[0] = v;
                } else {
                    errHi[0] = v;
                }
            }
        }
        float angLo[3];
        float angHi[3];
        for (int k = 0; k < 3; ++k) {
            // The free relative turn of this step shifts the window, so a limit is met before it
            // is crossed. The speed window is then merged as in the linear rows, with the angle
            // limit taking precedence.
            const float pk = Dot(angular[k], dTheta);
            const float W = (k == 0 ? J.mVtwist : J.mVswing) * dt;
            const float l = errLo[k] + pk;
            const float h = errHi[k] + pk;
            angLo[k] = zt::math::fpu::Max(l, zt::math::fpu::Min(pk - W, h));
            angHi[k] = zt::math::fpu::Min(h, zt::math::fpu::Max(pk + W, l));
        }
        const Sides sides = ChooseSides(A, B, rA, rB);
        // Exchanging the sides reverses the sign of the relative motion, so a window of 0.4 to 0.6
        // becomes -0.6 to -0.4. Negating without swapping would leave lo above hi.
        if (sides.mirrored) {
            for (int k = 0; k < 3; ++k) {
                const float l = lo[k];
                lo[k] = -hi[k];
                hi[k] = -l;
                const float al = angLo[k];
                angLo[k] = -angHi[k];
                angHi[k] = -al;
            }
        }
        float linearMass[3];
        float angularMass[3];
        // The factor 0.5 halves the angular masses, so a visit corrects about half of an angular
        // row's remaining error. FillCommon must run before the loop below, which scales the
        // windows by the masses it returns.
        FillCommon(*r, sides, linear, angular, linearMass, angularMass, 0.5f, joint->m_spy,
                   static_cast<std::uint32_t>(joint - m_JT_Stack));
        for (int k = 0; k < 3; ++k) {
            r->mLinearLo[k] = lo[k] * linearMass[k];
            r->mLinearHi[k] = hi[k] * linearMass[k];
            r->mAngularLo[k] = angLo[k] * angularMass[k];
            r->mAngularHi[k] = angHi[k] * angularMass[k];
        }
    }
}

// Builds drive records in the same layout as joints, but with a target motion per row instead of a
// window. The target is made of the position error, the velocity motion and the force motion, each
// weighted by its own gain.
void Simulation::PrepareDrives() {
    const float dt = m_TimeStep;
    m_DR_Count = 0;
    for (Drive* drive = m_ActiveDR_Anchor->m_right; drive != m_ActiveDR_Anchor; drive = drive->m_right) {
        const RigidBody& A = *drive->m_bodyA;
        const RigidBody& B = *drive->m_bodyB;
        if (!IsActiveBody(A) && !IsActiveBody(B)) {
            continue;
        }
        const DriveFrames& F = *drive->m_skel;
        const DriveDynamics& D = *drive->m_crtl;
        auto* r = new (m_DJ_Stack + m_DR_Count * m_DR_Stride) ConstraintJacobian();
        ++m_DR_Count;

        const Quaternion qA = Mult(A.mQuat, F.mQuatA);
        const Quaternion qB = Mult(B.mQuat, F.mQuatB);
        const Quaternion q = Mult(zt::math::fpu::Conjugate(qA), qB);
        Vector3 linear[3];
        AxesOf(qB, linear);
        struct Gains {
            float alpha;
            float beta;
            float gamma;
        };
        const auto gains = [dt](const DriveDynamics::Params& p) {
            const float k = p.mSpring;
            const float c = p.mDamping;
            if (p.mType == SOFT_DRIVE) {
                // Dividing by g treats spring and damper implicitly, so gamma stays below 1
                // however stiff they are. With dt = 0.1, a spring of 100 and a damping of 10, g is
                // 3, alpha and beta are 1/3 and gamma is 2/3.
                const float g = 1.0f + dt * dt * k + dt * c;
                return Gains{dt * dt * k / g, dt * c / g, (dt * dt * k + dt * c) / g};
            }
            // A hard drive cancels the free motion in full and uses damping only to slow the
            // removal of the position error.
            return Gains{1.0f / (1.0f + dt * c), 1.0f, 1.0f};
        };
        const Gains gl = gains(D.mLinear);
        const Gains ga = gains(D.mAngular);

        const Vector3 rA = RowsApplied(A, F.mPosA);
        const Vector3 rB = RowsApplied(B, F.mPosB);
        Vector3 e = (B.mCom + rB) - (A.mCom + rA);
        if (D.mLinear.mType == HARD_DRIVE) {
            // For a hard drive mSpring acts as a top speed. With dt = 0.1 and mSpring = 5, an
            // offset of length 2 is shortened to 0.5 for this step and keeps its direction.
            const float most = dt * D.mLinear.mSpring;
            const float ee = zt::math::fpu::MagnitudeSquared(e);
            if (ee > most * most) {
                e = e * (most * zt::math::fpu::InvSqrt(ee));
            }
        }
        const Vector3 target = e * gl.alpha +
                               (FreeVelocityMotion(B, rB, dt) - FreeVelocityMotion(A, rA, dt)) * gl.beta +
                               (FreeForceMotion(B, rB, dt) - FreeForceMotion(A, rA, dt)) * gl.gamma;
        float linearBias[3];
        for (int k = 0; k < 3; ++k) {
            linearBias[k] = Dot(target, linear[k]);
        }

        Vector3 Q[3];
        QuaternionRows(qA, qB, Q);
        const float qc[3] = {q.x, q.y, q.z};
        Vector3 angular[3];
        Vector3 error;
        // A component of exactly 1 or -1 would make 1 - qc[k] * qc[k] zero below, so B's frame
        // axes are used without scaling.
        if (zt::math::fpu::Abs(q.x) == 1.0f || zt::math::fpu::Abs(q.y) == 1.0f || zt::math::fpu::Abs(q.z) == 1.0f) {
            for (int k = 0; k < 3; ++k) {
                angular[k] = linear[k];
            }
            error = Vector3(2.0f * q.x, 2.0f * q.y, 2.0f * q.z);
        } else {
            float s[3];
            for (int k = 0; k < 3; ++k) {
                // Q[k] has the length sqrt(1 - qc[k] * qc[k]) for unit quaternions, so s[k] makes
                // the axis a unit vector. The error gets the same factor: q.x = 0.5, a turn of 60
                // degrees about x, gives about 1.15, close to the angle in radians.
                s[k] = zt::math::fpu::InvSqrt(1.0f - qc[k] * qc[k]);
                angular[k] = Q[k] * s[k];
            }
            error = Vector3(2.0f * q.x * s[0], 2.0f * q.y * s[1], 2.0f * q.z * s[2]);
        }
        if (D.mAngular.mType == HARD_DRIVE) {
            // The hard angular drive limits its turning rate in the same way, over the three error
            // components together.
            const float most = dt * D.mAngular.mSpring;
            const float ee = zt::math::fpu::MagnitudeSquared(error);
            if (ee > most * most) {
                error = error * (most * zt::math::fpu::InvSqrt(ee));
            }
        }
        float angularBias[3];
        for (int k = 0; k < 3; ++k) {
            angularBias[k] = ga.alpha * Component(error, k) + ga.beta * (Dot(angular[k], B.mOmega - A.mOmega) * dt) +
                             ga.gamma * (Dot(angular[k], B.mTorque - A.mTorque) * (dt * dt));
        }
        const Sides sides = ChooseSides(A, B, rA, rB);
        if (sides.mirrored) {
            for (int k = 0; k < 3; ++k) {
                // Only the biases change sign; the strength limit applies equally in both
                // directions.
                linearBias[k] = -linearBias[k];
                angularBias[k] = -angularBias[k];
            }
        }
        float linearMass[3];
        float angularMass[3];
        FillCommon(*r, sides, linear, angular, linearMass, angularMass, 1.0f, drive->m_spy,
                   static_cast<std::uint32_t>(drive - m_DR_Stack));
        r->mLinearGain = gl.gamma;
        r->mAngularGain = ga.gamma;
        for (int k = 0; k < 3; ++k) {
            r->mLinearLo[k] = linearBias[k] * linearMass[k];
            // The strength is scaled by the effective mass, so it limits an acceleration rather
            // than a force. With dt = 0.1, a strength of 100 and a mass of 2, the multiplier stays
            // within 2 either way.
            r->mLinearHi[k] = dt * dt * D.mLinear.mStrength * linearMass[k];
            r->mAngularLo[k] = angularBias[k] * angularMass[k];
            r->mAngularHi[k] = dt * dt * D.mAngular.mStrength * angularMass[k];
        }
    }
}

}  // namespace zt::physics
