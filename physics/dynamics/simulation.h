// The rigid-body simulation: fixed pools of bodies, joints and drives in one caller block, each record on
// a circular ring (free, static, frozen, active for bodies; free, active for joints and drives), and an
// attached workspace for the records of one step. Nothing is allocated after Initialize.
#pragma once
#include <cstdint>

#include "physics/dynamics/constraints.h"
#include "physics/dynamics/rigid_body.h"

namespace zt::physics {

enum SpyingFlag : std::uint32_t {
    SPY_NOTHING = 0,
    SPY_JOINTS = 1,
    SPY_DRIVES = 2,
    SPY_CONTACTS = 4,
};

// Raw memory; its address is the workspace.
class SimulationWorkspace {
public:
    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxJoints, std::uint32_t maxDrives,
                                                    std::uint32_t maxContacts);
    static SimulationWorkspace* Initialize(const Resource& res, std::uint32_t maxJoints, std::uint32_t maxDrives,
                                           std::uint32_t maxContacts);
};

// Per body slot: the step's accumulated corrections (the update zeroes them after integrating).
struct alignas(16) ReactionForces {
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(kSlotSize, 32); }
    static constexpr std::uint32_t kSlotSize = 64;

    Vector3 mDeltaPos;  // moves the centre and changes the velocity
    float m_pad0;
    Vector3 mProjPos;  // moves the centre only
    float m_pad1;
    Vector3 mDeltaRot;  // turns the body and changes the angular velocity
    float m_pad2;
    Vector3 mProjRot;  // turns the body only
    float m_pad3;
};
static_assert(sizeof(ReactionForces) == ReactionForces::kSlotSize);

class Simulation {
public:
    static constexpr std::uint32_t kJacobianStride = 384;

    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxBodies, std::uint32_t maxJoints,
                                                    std::uint32_t maxDrives);
    static Simulation* Initialize(const Resource& res, std::uint32_t maxBodies, std::uint32_t maxJoints,
                                  std::uint32_t maxDrives);

    bool SetWorkspace(const SimulationWorkspace* ws, std::uint32_t maxJoints, std::uint32_t maxDrives,
                      std::uint32_t maxContacts);
    // Null once m_CT_Max contacts were handed out this step.
    Contact* GetFreeContact();

    RigidBody* AddRigidBody(const Matrix44Affine& tm, const Inertia* inertia, std::uint32_t state);
    void RemoveRigidBody(RigidBody* b);
    // b must be frozen; not tested.
    void ActivateRigidBody(RigidBody* b);
    // b must be active; not tested. Velocities stay.
    void FreezeRigidBody(RigidBody* b);
    // The first body becomes body B.
    Joint* AddJoint(RigidBody* first, RigidBody* second, const JointFrames* frames, const JointLimits* limits);
    void RemoveJoint(Joint* j);
    Drive* AddDrive(RigidBody* first, RigidBody* second, const DriveFrames* frames, const DriveDynamics* dynamics);
    void RemoveDrive(Drive* d);

    // One step of gDefaultSimulationTimeStep: 0 when no body is active.
    std::uint32_t SimulationUpdate();

    [[nodiscard]] RigidBody* BodyAt(std::uint32_t slot) const { return m_RB_Stack + slot; }
    [[nodiscard]] ReactionForces& ReactionsOf(std::uint32_t slot) const { return m_RF_Stack[slot]; }

    RigidBody* m_RB_Stack;
    Joint* m_JT_Stack;
    Drive* m_DR_Stack;
    ReactionForces* m_RF_Stack;
    Contact* m_CJ_Stack;
    unsigned char* m_JJ_Stack;
    unsigned char* m_DJ_Stack;
    RigidBody* m_FreeRB_Anchor;
    RigidBody* m_StaticRB_Anchor;
    RigidBody* m_FrozenRB_Anchor;
    RigidBody* m_ActiveRB_Anchor;
    Joint* m_FreeJT_Anchor;
    Joint* m_ActiveJT_Anchor;
    Drive* m_FreeDR_Anchor;
    Drive* m_ActiveDR_Anchor;
    std::uint32_t m_FreeRB_Count;
    std::uint32_t m_StaticRB_Count;
    std::uint32_t m_FrozenRB_Count;
    std::uint32_t m_ActiveRB_Count;
    std::uint32_t m_FreeJT_Count;
    std::uint32_t m_ActiveJT_Count;
    std::uint32_t m_FreeDR_Count;
    std::uint32_t m_ActiveDR_Count;
    std::uint32_t m_JT_Stride;
    std::uint32_t m_DR_Stride;
    std::uint32_t m_CT_Count;
    std::uint32_t m_CS_Count;
    std::uint32_t m_JT_Count;
    std::uint32_t m_JS_Count;
    std::uint32_t m_DR_Count;
    std::uint32_t m_DS_Count;
    std::uint32_t m_CT_Max;
    std::uint32_t m_JT_Max;
    std::uint32_t m_DR_Max;
    std::uint32_t m_RF_Max;
    Vector3 m_Gravity;
    float m_TimeStep;
    float m_Frequency;
    std::uint32_t m_CoolDown;
    float m_MinEnergy;
    std::uint32_t m_MaxIteration;
    std::uint32_t m_SpyFlag;
    std::uint32_t m_simulationSize;
    std::uint32_t m_workspaceSize;
    SimulationWorkspace* m_workspace;

private:
    void PrepareContacts();
    void PrepareJoints();
    void PrepareDrives();
    void SolveContact(struct ContactJacobian& c) const;
    void Integrate(RigidBody& body) const;
    void WriteReports();
};

}  // namespace zt::physics
