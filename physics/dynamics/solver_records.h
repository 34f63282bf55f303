// What one simulation step writes into its workspace: prepared contacts (over the contacts the narrow
// phase made), joint and drive constraint records, and the reports written back over them.
#pragma once
#include <cstdint>

#include "physics/dynamics/constraints.h"
#include "physics/dynamics/rigid_body.h"

namespace zt::physics {

// A contact prepared for the solver, built in place of its Contact.
struct alignas(16) ContactJacobian {
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(ContactJacobian), 16); }

    Vector3 mArmA;  // side A's centre of mass to its contact point
    std::uint32_t mIdA;
    Vector3 mArmB;
    std::uint32_t mIdB;
    Vector3 mMassX;  // (n.x mN, t1.x mT1, t2.x mT2)
    std::uint32_t mFlags;  // bit 0: side B takes corrections; SPY_BODY: reports asked for
    Vector3 mMassY;
    float mMus;
    Vector3 mMassZ;
    float mMud;
    Vector3 mLambda;  // normal, tangent 1, tangent 2
    float mPush;      // the projection channel
    Vector3 mBias;
    float mDepthBias;
    Vector3 mNormal;
    std::uint32_t mTag;
    Vector3 mTangent1;
    std::uint32_t mBodyPtrA;  // slots of the two sides' bodies
    Vector3 mTangent2;
    std::uint32_t mBodyPtrB;
    Vector3 mAngNA;
    float mInvMassA;
    Vector3 mAngT1A;
    float mZero0;
    Vector3 mAngT2A;
    float mZero1;
    Vector3 mAngNB;
    float mInvMassB;
    Vector3 mAngT1B;
    float mZero2;
    Vector3 mAngT2B;
    float mZero3;
};
static_assert(sizeof(ContactJacobian) == sizeof(Contact));

// Three linear and three angular rows of a joint or drive.
struct alignas(16) ConstraintJacobian {
    Vector3 mArmA;
    std::uint32_t mIdA;
    Vector3 mArmB;
    std::uint32_t mIdB;
    Vector3 mLinearMass[3];   // row k: (L0_k mL0, L1_k mL1, L2_k mL2)
    Vector3 mAngularMass[3];  // row k: (E0_k mE0, E1_k mE1, E2_k mE2)
    Vector3 mLinearLambda;
    Vector3 mAngularLambda;
    float mLinearLo[3];  // joints: lower biases; drives: the biases
    float mLinearHi[3];  // joints: upper biases; drives: the limits
    float mAngularLo[3];
    float mAngularHi[3];
    float mLinearGain;  // drives
    float mAngularGain;
    Vector3 mLinearAxis[3];
    Vector3 mAngularAxis[3];
    Vector3 mInvInertiaA[3];
    Vector3 mInvInertiaB[3];
    float mInvMassA;
    float mInvMassB;
    std::uint32_t mFlags;  // bit 0: side B takes corrections; bit 1: report asked for
    std::uint32_t mSlot;   // the joint's or drive's index in its pool
};
static_assert(sizeof(ConstraintJacobian) <= 384);

struct ContactReaction {
    Vector3 mNormal;
    Vector3 mTangent1;
    Vector3 mTangent2;
    Vector3 mPoint;
    Vector3 mNormalForce;
    Vector3 mFrictionForce;
    RigidBody* mBodyA;
    RigidBody* mBodyB;
    std::uint32_t mTag;
};
static_assert(sizeof(ContactReaction) <= sizeof(Contact));

struct JointReaction {
    Vector3 mForce;
    Vector3 mTorque;
    Joint* mJoint;
    std::uint32_t mTag;
};

struct DriveReaction {
    Vector3 mForce;
    Vector3 mTorque;
    float mDistance;
    float mAngle;
    Drive* mDrive;
    std::uint32_t mTag;
};

}  // namespace zt::physics
