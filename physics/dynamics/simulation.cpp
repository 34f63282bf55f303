/*
 * Lays one caller-supplied block out as the simulation object, its reaction slots and its body,
 * joint and drive records, then hands records out and takes them back by moving them between
 * rings. Each ring has a count beside it, which add, remove, freeze and activate calls must change
 * in step with the links. Initialize comes first, then SetWorkspace, which splits a second block
 * into joint, drive and contact areas; only then can GetFreeContact hand out records. Inertias,
 * frames, limits and dynamics are kept as pointers, so they must outlive the records that use
 * them.
 */
#include "physics/dynamics/simulation.h"

#include <cfloat>
#include <new>

namespace zt::physics {

namespace {

constexpr std::uint32_t RoundUp(std::uint32_t value, std::uint32_t alignment) {
    // The integer division drops the remainder, so any non-zero alignment works, not just powers
    // of two: 70 to 32 gives 101 / 32 = 3, then 96.
    return (value + alignment - 1) / alignment * alignment;
}

// Byte offsets of the areas of one simulation block, from its start.
struct SimulationLayout {
    // GetResourceDescriptor and Initialize both take their offsets from here, so the size asked
    // for and the areas used agree as long as both get the same maxima. The extra 4 bodies, 2
    // joints and 2 drives are the ring anchors, stored ahead of the slots.
    SimulationLayout(std::uint32_t maxBodies, std::uint32_t maxJoints, std::uint32_t maxDrives) {
        reactions = RoundUp(sizeof(Simulation), 32);
        bodies = RoundUp(reactions + maxBodies * ReactionForces::kSlotSize, alignof(RigidBody));
        joints = RoundUp(bodies + (maxBodies + 4) * static_cast<std::uint32_t>(sizeof(RigidBody)), alignof(Joint));
        drives = RoundUp(joints + (maxJoints + 2) * static_cast<std::uint32_t>(sizeof(Joint)), alignof(Drive));
        end = drives + (maxDrives + 2) * static_cast<std::uint32_t>(sizeof(Drive));
    }
    std::uint32_t reactions;
    std::uint32_t bodies;
    std::uint32_t joints;
    std::uint32_t drives;
    std::uint32_t end;
};

// Rings are circular and doubly linked through their sentinel; next and previous are member pointers so
// that bodies, joints and drives share one implementation.
template <class T, T* T::*Next, T* T::*Prev>
struct Ring {
    static void Empty(T* anchor) { anchor->*Next = anchor->*Prev = anchor; }
    // The item keeps its own stale links, so an Append has to follow before anything walks on from
    // it.
    static void Unlink(T* item) {
        (item->*Prev)->*Next = item->*Next;
        (item->*Next)->*Prev = item->*Prev;
    }
    static void Append(T* anchor, T* item) {
        // Inserts at the tail, and on an empty ring last is the anchor itself, so no branch is
        // needed. As the add calls take the record after the anchor and the remove calls append, a
        // freed slot is reused after those already free.
        T* last = anchor->*Prev;
        item->*Prev = last;
        item->*Next = anchor;
        last->*Next = item;
        anchor->*Prev = item;
    }
    // Chains count records in slot order behind the sentinel.
    static void Chain(T* anchor, T* first, std::uint32_t count) {
        Empty(anchor);
        for (std::uint32_t k = 0; k < count; ++k) {
            Append(anchor, first + k);
        }
    }
};
using BodyRing = Ring<RigidBody, &RigidBody::mRight, &RigidBody::mLeft>;
using JointRing = Ring<Joint, &Joint::m_right, &Joint::m_left>;
using DriveRing = Ring<Drive, &Drive::m_right, &Drive::m_left>;

constexpr float kFloatMax = 3.40282347e+38f;

}  // namespace

ResourceDescriptor SimulationWorkspace::GetResourceDescriptor(std::uint32_t maxJoints, std::uint32_t maxDrives,
                                                              std::uint32_t maxContacts) {
    // Rounded as one sum, yet it equals the three areas SetWorkspace rounds one by one: the stride
    // of 384 is a multiple of 16, so only the contact area can need padding.
    const std::uint32_t size = maxJoints * Simulation::kJacobianStride + maxDrives * Simulation::kJacobianStride +
                               maxContacts * static_cast<std::uint32_t>(sizeof(Contact));
    return ResourceDescriptor(RoundUp(size, 16), 16);
}

SimulationWorkspace* SimulationWorkspace::Initialize(const Resource& res, std::uint32_t /*maxJoints*/,
                                                     std::uint32_t /*maxDrives*/, std::uint32_t /*maxContacts*/) {
    return static_cast<SimulationWorkspace*>(res.GetMemory());
}

ResourceDescriptor Simulation::GetResourceDescriptor(std::uint32_t maxBodies, std::uint32_t maxJoints,
                                                     std::uint32_t maxDrives) {
    return ResourceDescriptor(SimulationLayout(maxBodies, maxJoints, maxDrives).end, 128);
}

Simulation* Simulation::Initialize(const Resource& res, std::uint32_t maxBodies, std::uint32_t maxJoints,
                                   std::uint32_t maxDrives) {
    auto* const block = static_cast<unsigned char*>(res.GetMemory());
    if (block == nullptr) {
        return nullptr;
    }
    const SimulationLayout layout(maxBodies, maxJoints, maxDrives);
    // Value-initialized, so m_CT_Count and m_CT_Max start at 0 and GetFreeContact returns null
    // until SetWorkspace has run.
    auto* sim = new (block) Simulation();
    sim->m_RF_Stack = reinterpret_cast<ReactionForces*>(block + layout.reactions);
    for (std::uint32_t k = 0; k < maxBodies; ++k) {
        new (sim->m_RF_Stack + k) ReactionForces();  // all zero
    }
    sim->m_RF_Max = maxBodies;

    auto* bodies = new (block + layout.bodies) RigidBody[maxBodies + 4]();
    sim->m_FreeRB_Anchor = bodies;
    sim->m_StaticRB_Anchor = bodies + 1;
    sim->m_FrozenRB_Anchor = bodies + 2;
    sim->m_ActiveRB_Anchor = bodies + 3;
    sim->m_RB_Stack = bodies + 4;
    for (std::uint32_t k = 0; k < maxBodies; ++k) {
        RigidBody& b = sim->m_RB_Stack[k];
        b.mState = FREE_BODY;
        // The id is the slot index that BodyAt and ReactionsOf take, so body slot k and reaction
        // slot k belong together through every reuse. It is set once here and not by AddRigidBody.
        b.mId = k;
        b.mStasis = sim;
    }
    BodyRing::Chain(sim->m_FreeRB_Anchor, sim->m_RB_Stack, maxBodies);
    BodyRing::Empty(sim->m_StaticRB_Anchor);
    BodyRing::Empty(sim->m_FrozenRB_Anchor);
    BodyRing::Empty(sim->m_ActiveRB_Anchor);
    sim->m_FreeRB_Count = maxBodies;
    sim->m_StaticRB_Count = sim->m_FrozenRB_Count = sim->m_ActiveRB_Count = 0;

    auto* joints = new (block + layout.joints) Joint[maxJoints + 2]();
    sim->m_FreeJT_Anchor = joints;
    sim->m_ActiveJT_Anchor = joints + 1;
    sim->m_JT_Stack = joints + 2;
    JointRing::Chain(sim->m_FreeJT_Anchor, sim->m_JT_Stack, maxJoints);
    JointRing::Empty(sim->m_ActiveJT_Anchor);
    sim->m_FreeJT_Count = maxJoints;
    sim->m_ActiveJT_Count = 0;

    auto* drives = new (block + layout.drives) Drive[maxDrives + 2]();
    sim->m_FreeDR_Anchor = drives;
    sim->m_ActiveDR_Anchor = drives + 1;
    sim->m_DR_Stack = drives + 2;
    DriveRing::Chain(sim->m_FreeDR_Anchor, sim->m_DR_Stack, maxDrives);
    DriveRing::Empty(sim->m_ActiveDR_Anchor);
    sim->m_FreeDR_Count = maxDrives;
    sim->m_ActiveDR_Count = 0;

    sim->m_Gravity = Vector3(0.0f, -600.0f, 0.0f);
    // Integrate adds to a body's mCool, up to this cap, on steps whose energy is below m_MinEnergy
    // and has not risen.
    sim->m_CoolDown = 30;
    sim->m_MinEnergy = 1.0f;
    sim->m_MaxIteration = 50;
    sim->m_SpyFlag = SPY_NOTHING;
    sim->m_simulationSize = layout.end;
    return sim;
}

bool Simulation::SetWorkspace(const SimulationWorkspace* ws, std::uint32_t maxJoints, std::uint32_t maxDrives,
                              std::uint32_t maxContacts) {
    // The const is cast away because GetFreeContact and the step write into this memory.
    auto* base = reinterpret_cast<unsigned char*>(const_cast<SimulationWorkspace*>(ws));
    const std::uint32_t jointArea = RoundUp(maxJoints * kJacobianStride, 16);
    const std::uint32_t driveArea = RoundUp(maxDrives * kJacobianStride, 16);
    const std::uint32_t contactArea = RoundUp(maxContacts * static_cast<std::uint32_t>(sizeof(Contact)), 16);
    m_JJ_Stack = base;
    m_DJ_Stack = base + jointArea;
    m_CJ_Stack = reinterpret_cast<Contact*>(base + jointArea + driveArea);
    m_JT_Max = maxJoints;
    m_DR_Max = maxDrives;
    m_CT_Max = maxContacts;
    m_JT_Stride = m_DR_Stride = kJacobianStride;
    // Records from an earlier workspace or step are dropped here, so contacts have to be taken
    // after this call.
    m_CT_Count = m_CS_Count = m_JT_Count = m_JS_Count = m_DR_Count = m_DS_Count = 0;
    m_workspace = const_cast<SimulationWorkspace*>(ws);
    m_workspaceSize = jointArea + driveArea + contactArea;
    return true;
}

Contact* Simulation::GetFreeContact() {
    if (m_CT_Count == m_CT_Max) {
        return nullptr;
    }
    // The caller fills the record before SimulationUpdate, which rewrites the slot in place as a
    // ContactJacobian; the pointer is no Contact after that.
    return new (m_CJ_Stack + m_CT_Count++) Contact();
}

// Any state other than STATIC_BODY or FROZEN_BODY gives an active body. An active body needs a
// non-null inertia, since Integrate dereferences it each step; for a static one the argument is
// ignored.
RigidBody* Simulation::AddRigidBody(const Matrix44Affine& tm, const Inertia* inertia, std::uint32_t state) {
    if (m_FreeRB_Count == 0) {
        return nullptr;
    }
    --m_FreeRB_Count;
    // The count test above matters: on an empty free ring this would be the anchor, and unlinking
    // it would hand out the sentinel as a body.
    RigidBody* b = m_FreeRB_Anchor->mRight;
    BodyRing::Unlink(b);
    if (state == STATIC_BODY) {
        b->mCool = m_CoolDown;
        BodyRing::Append(m_StaticRB_Anchor, b);
        b->mInertia = nullptr;
        b->mState = STATIC_BODY;
    } else if (state == FROZEN_BODY) {
        b->mState = FROZEN_BODY;
        b->mCool = m_CoolDown;
        BodyRing::Append(m_FrozenRB_Anchor, b);
        b->mInertia = inertia;
    } else {
        b->mState = ACTIVE_BODY;
        b->mCool = 0;
        BodyRing::Append(m_ActiveRB_Anchor, b);
        b->mInertia = inertia;
    }
    b->mRi = tm.xAxis;
    b->mUp = tm.yAxis;
    b->mAt = tm.zAxis;
    b->mCom = tm.wAxis;
    // The quaternion of the rows; strict comparisons, so equal diagonals fall through to the later axis.
    const float m00 = tm.xAxis.x, m01 = tm.xAxis.y, m02 = tm.xAxis.z;
    const float m10 = tm.yAxis.x, m11 = tm.yAxis.y, m12 = tm.yAxis.z;
    const float m20 = tm.zAxis.x, m21 = tm.zAxis.y, m22 = tm.zAxis.z;
    const float trace = m00 + m11 + m22;
    Quaternion& q = b->mQuat;
    // Each branch divides by a root built from the largest usable component, which keeps s away
    // from 0. A quarter turn about z has rows (0,1,0), (-1,0,0), (0,0,1): trace 1, s = 1.414, k =
    // 0.354, so z = 0.354 * 2 = 0.707 and w = 0.707.
    if (trace > 0.0f) {
        const float s = zt::math::fpu::detail::Sqrt(1.0f + trace);
        const float k = 0.5f / s;
        q = Quaternion(k * (m12 - m21), k * (m20 - m02), k * (m01 - m10), 0.5f * s);
    } else if (m00 > m11 && m00 > m22) {
        // A half turn about x has the diagonal 1, -1, -1: s = sqrt(1 + 1 + 2) = 2 and the result
        // is (1, 0, 0, 0).
        const float s = zt::math::fpu::detail::Sqrt(1.0f + m00 - (m11 + m22));
        const float k = 0.5f / s;
        q = Quaternion(0.5f * s, k * (m10 + m01), k * (m02 + m20), k * (m12 - m21));
    } else if (m11 > m22) {
        const float s = zt::math::fpu::detail::Sqrt(1.0f + m11 - (m22 + m00));
        const float k = 0.5f / s;
        q = Quaternion(k * (m10 + m01), 0.5f * s, k * (m21 + m12), k * (m20 - m02));
    } else {
        const float s = zt::math::fpu::detail::Sqrt(1.0f + m22 - (m00 + m11));
        const float k = 0.5f / s;
        q = Quaternion(k * (m02 + m20), k * (m21 + m12), 0.5f * s, k * (m01 - m10));
    }
    if (b->mInertia != nullptr) {
        // Called once the pose is in place, the same order Integrate keeps after turning a body.
        b->InertiaUpdate();
    } else {
        // A static body has no mass of its own; its inverse mass is 0 rather than whatever the slot held.
        b->mInvm = 0.0f;
        b->mIfull = b->mIsplt = Vector3(0.0f, 0.0f, 0.0f);
    }
    b->mVel = b->mOmega = Vector3(0.0f, 0.0f, 0.0f);
    b->mTorque = Vector3(0.0f, 0.0f, 0.0f);
    if (b->mState == STATIC_BODY) {
        b->mForce = Vector3(0.0f, 0.0f, 0.0f);
        b->mKine = 0.0f;
        ++m_StaticRB_Count;
    } else {
        b->mForce = m_Gravity;
        // The largest float makes the first energy comparison in Integrate pass, so a body that
        // starts slow is counted from its first step.
        b->mKine = kFloatMax;
        ++(b->mState == FROZEN_BODY ? m_FrozenRB_Count : m_ActiveRB_Count);
    }
    return b;
}

// b must be in use, because any state but static or frozen is taken off the active count. Joints
// and drives that point at b are left alone, so the caller removes them first.
void Simulation::RemoveRigidBody(RigidBody* b) {
    BodyRing::Unlink(b);
    BodyRing::Append(m_FreeRB_Anchor, b);
    // The mask drops the spy bit, which would make the comparisons below fail.
    const std::uint32_t state = b->mState & STATE_FILTER;
    --(state == STATIC_BODY ? m_StaticRB_Count : (state == FROZEN_BODY ? m_FrozenRB_Count : m_ActiveRB_Count));
    b->mState = FREE_BODY;
    ++m_FreeRB_Count;
}

void Simulation::ActivateRigidBody(RigidBody* b) {
    BodyRing::Unlink(b);
    BodyRing::Append(m_ActiveRB_Anchor, b);
    b->mState = (b->mState & SPY_BODY) | ACTIVE_BODY;
    // One below the cap: a woken body whose energy is low and not rising is back at m_CoolDown
    // after a single step, while one that moves is reset to 0 by Integrate.
    b->mCool = m_CoolDown - 1;
    --m_FrozenRB_Count;
    ++m_ActiveRB_Count;
}

void Simulation::FreezeRigidBody(RigidBody* b) {
    BodyRing::Unlink(b);
    // This overwrites b's links, so a caller walking the active ring has to read the next body
    // before freezing b.
    BodyRing::Append(m_FrozenRB_Anchor, b);
    b->mState = (b->mState & SPY_BODY) | FROZEN_BODY;
    b->mCool = m_CoolDown;
    --m_ActiveRB_Count;
    ++m_FrozenRB_Count;
}

Joint* Simulation::AddJoint(RigidBody* first, RigidBody* second, const JointFrames* frames,
                            const JointLimits* limits) {
    if (m_FreeJT_Count == 0) {
        return nullptr;
    }
    Joint* j = m_FreeJT_Anchor->m_right;
    JointRing::Unlink(j);
    JointRing::Append(m_ActiveJT_Anchor, j);
    j->m_skel = frames;
    j->m_limit = limits;
    j->m_bodyB = first;
    j->m_bodyA = second;
    // Cleared because the slot may be a reused one. m_tag is not touched, so it keeps its value
    // until the caller sets it.
    j->m_spy = 0;
    --m_FreeJT_Count;
    ++m_ActiveJT_Count;
    return j;
}

// j must be on the active ring; the counts are moved without a test.
void Simulation::RemoveJoint(Joint* j) {
    JointRing::Unlink(j);
    JointRing::Append(m_FreeJT_Anchor, j);
    --m_ActiveJT_Count;
    ++m_FreeJT_Count;
}

Drive* Simulation::AddDrive(RigidBody* first, RigidBody* second, const DriveFrames* frames,
                            const DriveDynamics* dynamics) {
    if (m_FreeDR_Count == 0) {
        return nullptr;
    }
    Drive* d = m_FreeDR_Anchor->m_right;
    DriveRing::Unlink(d);
    DriveRing::Append(m_ActiveDR_Anchor, d);
    d->m_skel = frames;
    d->m_crtl = dynamics;
    d->m_bodyB = first;
    d->m_bodyA = second;
    // As in AddJoint, m_spy starts at 0 for each new use while m_tag stays as it was.
    d->m_spy = 0;
    --m_FreeDR_Count;
    ++m_ActiveDR_Count;
    return d;
}

void Simulation::RemoveDrive(Drive* d) {
    DriveRing::Unlink(d);
    DriveRing::Append(m_FreeDR_Anchor, d);
    --m_ActiveDR_Count;
    ++m_FreeDR_Count;
}

}  // namespace zt::physics
