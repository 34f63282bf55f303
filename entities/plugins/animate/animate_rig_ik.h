// The rig stage's IK pass: a skeleton over the view's pose, foot locks and placement, the wand arm and the
// simple arms, and the solved pose written back into the view that the skinned model reads.
#pragma once
#include "entities/plugins/animate/animate_rig.h"

class PluginPhysics;

namespace AnimateRig {

// Process-wide switches, all on from start.
struct RigSwitches {
    static inline bool ms_FootIk = true;
    static inline bool ms_FootPlacement = true;
    static inline bool ms_CentreOfMass = true;
    static inline bool ms_Arms = true;
};

// What the pass takes from its plug-in and hybrid beyond the two blocks and the switches.
struct RigIkInput {
    Hybrid* m_pHybrid = nullptr;
    cMatrix m_HybridMatrix = [] {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }();
    float m_Scale = 1.0f;  // the plug-in's
    cVector m_RootMotion{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_DesiredDirection{0.0f, 0.0f, 1.0f, 0.0f};
    bool m_Skip = false;
    PluginPhysics* m_pPhysics = nullptr;
    bool m_HasAgent = false;  // the arms follow only for a hybrid with an agent
    float m_FrameTime = 1.0f / 60.0f;
    cVector m_DefaultCentreOfMass{0.0f, 0.0f, 0.0f, 0.0f};
};

// The whole pass over the view's bones. False, with the view untouched, when the character block's hierarchy
// is empty or names more bones than the view holds, or the scale is not positive.
bool ProcessIK(CharacterIkVars& ik, CharacterAnimVars& vars, RigFootFlags& flags, ChrCntl_AnimViewInfo_s& view,
               const RigIkInput& input);

// The right arm holding the wand: gain blend, aim, pose table, extension and elbow turn, the lagging tip and
// the arm's two-bone IK.
void ProcessWandArmIk(CharacterIkVars& ik, Skeleton& skeleton, const RigIkInput& input, const RigFootFlags& flags);

// One arm towards its simple hand target (a bone-relative matrix, or the held position target when it names no
// bone), the shoulder turned first; straightness 0.7, gain 1.
void ProcessSimpleArmIk(CharacterIkVars& ik, const CharacterAnimVars& vars, Skeleton& skeleton, const cVector& target,
                        bool left);

// Turns a bone's local matrix about its own x axis.
void RotateBoneAroundX(Skeleton& skeleton, long bone, float angle);

}  // namespace AnimateRig
