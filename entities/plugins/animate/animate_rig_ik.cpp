/*
 * Bends a character's legs and arms on top of an animated pose, one call of ProcessIK per view and
 * frame. ProcessIK lays a scaled skeleton over the view's bones, runs foot locks, foot placement
 * and centre of mass in that order, then the arm solves, and last scales the pose back and records
 * the hands. State that must survive to the next call, such as lock flags, the last wand tip and
 * the previous hand positions, lives in the CharacterIkVars and RigFootFlags blocks. Both feet
 * share one ray caster, so its result has to be read before the next foot casts.
 */
#include "entities/plugins/animate/animate_rig_ik.h"

#include <algorithm>
#include <cmath>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/physics/physics_contacts.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "physics/dynamics/physics_helper.h"

bool RayCaster::CastRay(const cVector& start, const cVector& end, float& hitFraction, cVector& hitNormal) {
    // Groups 1 and 2, ignoring group 3: 0x00033000.
    constexpr std::uint32_t kFeetFilter =
        PhysicsHelper::GetCollisionFilter(3, 0, 0, PhysicsHelper::GetDontCollideGroupValue(4));
    Hybrid* hit = nullptr;
    const bool flag = false;
    const bool found =
        PhysicsHelper::CastRay(start, end, flag, kFeetFilter, hitFraction, hitNormal, &m_LastCollisionFilter, &hit);
    // A ray can hit something that belongs to no hybrid: the cast then still returns true, but the
    // stood-on reference is cleared so that an earlier hit does not linger.
    if (found && hit != nullptr) {
        m_StoodOnHybrid.Register(hit);
    } else {
        m_StoodOnHybrid.UnRegister();
    }
    return found;
}

namespace AnimateRig {

namespace {

// Undoes the frame by subtracting its origin and projecting on its axes, which equals the inverse
// only while the axes are unit length and perpendicular. With the origin at (10, 0, 0) and
// identity axes, (11, 2, 0) becomes (1, 2, 0).
cVector RigIkToModel(const cMatrix& frame, const cVector& p) {
    const cVector d = p - frame.wa;
    return cVector(d.Dot(frame.xa), d.Dot(frame.ya), d.Dot(frame.za), 0.0f);
}

cVector RigIkFlat(const cVector& v) {
    return cVector(v.x, 0.0f, v.z, 0.0f);
}

bool RigIkArmBones(const Skeleton& skeleton, const SkeletonIKSetup& arm) {
    return skeleton.IsBone(arm.m_FixedBoneIndex) && skeleton.IsBone(arm.m_UnknownBoneIndex) &&
           skeleton.IsBone(arm.m_PlacedBoneIndex);
}

// From a towards b by t along the arc between the two unit directions; straight when they are (anti)parallel.
cVector RigIkSlerpDirection(const cVector& a, const cVector& b, float t) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
    const float cosine = std::clamp(a.Dot(b), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    // Near 0 or 180 degrees the sine is almost 0 and the division below would blow up.
    if (sine < 1e-5f) {
        return Normalised(a + (b - a) * t);
    }
    // The weights keep the result at unit length: for directions 90 degrees apart and t = 0.5 both
    // are sin(45°) / 1 = 0.7071, where a plain average would have length 0.7071.
    return a * (std::sin((1.0f - t) * angle) / sine) + b * (std::sin(t * angle) / sine);
}

// Runs after ProcessFootLocks has settled the delayed lock flags and may still release a lock
// here. It works through pointers into flags, so the centre of mass step that follows sees the
// release.
void RigIkPlaceFeet(CharacterIkVars& ik, const CharacterAnimVars& vars, RigFootFlags& flags, Skeleton& skeleton,
                    const RigIkInput& input) {
    const std::int8_t ankles[2] = {vars.m_BoneIxCache[LT_ANKLE], vars.m_BoneIxCache[RT_ANKLE]};
    bool* const delayed[2] = {&flags.m_LockLeftFootFrameDelayed, &flags.m_LockRightFootFrameDelayed};
    HybridRef* const stood[2] = {&ik.m_StoodOnHybridLeft, &ik.m_StoodOnHybridRight};
    bool floor = false;
    for (int foot = 0; foot < 2; ++foot) {
        FootPlacement& placement = ik.m_FootPlacement[foot];
        const cMatrix& ankle = skeleton.GetBoneModelSpace(ankles[foot]);
        if (*delayed[foot]) {
            const cVector lock = RigIkToModel(input.m_HybridMatrix, placement.m_FootPositionForLockingWS);
            // The lock is let go once the animated ankle has drifted too far from it on one axis,
            // measured in model space: 0.25 sideways releases it, 0.25 in height does not.
            if (std::fabs(lock.x - ankle.wa.x) > 0.2f || std::fabs(lock.y - ankle.wa.y) > 0.5f ||
                std::fabs(lock.z - ankle.wa.z) > 0.31f) {
                *delayed[foot] = false;
            }
        }
        FootPlacement::Input in;
        in.m_pWorldFrame = &input.m_HybridMatrix;
        in.m_On = flags.m_PlacementWanted;
        in.m_LockFoot = *delayed[foot];
        in.m_LockOrientation = flags.m_FootIkLockOrientation;
        in.m_Foot2dLeftDirnMS = RigIkFlat(ankle.xa);  // the axis the ankle bone points along
        // Only the leading foot of a character in stopped state 3 is turned towards the desired
        // direction, so at most one foot is driven in a pass.
        in.m_DriveFootRotation = !flags.m_ClampedFeetActive && ik.m_StoppedState == 3 && ik.m_LeadingFoot == foot;
        in.m_AlignFoot = flags.m_AlignFeetToTerrain;
        in.m_DrivenFootWorldZVec = RigIkFlat(input.m_DesiredDirection);
        in.m_GainOnOff = ik.m_FootIkOnOffGain;
        in.m_DesiredReleaseGain = ik.m_StoppedState == 3 ? 1.0f : 0.2f;
        in.m_pRaycastInterface = &ik.m_RayCaster;
        placement.ProcessFootPlacement(in, ik.m_FootPlacementOut[foot], skeleton);
        // Copied out per foot at once, because the other foot's cast overwrites the shared ray
        // caster's reference.
        if (Hybrid* hit = ik.m_RayCaster.m_StoodOnHybrid.GetHybrid()) {
            stood[foot]->Register(hit);
        } else {
            stood[foot]->UnRegister();
        }
        floor = floor || ik.m_FootPlacementOut[foot].m_FloorFound;
    }
    // With no floor under either foot the physics plug-in keeps its previous collision id.
    // Otherwise the id comes from the filter left by the last cast.
    if (floor && input.m_pPhysics != nullptr) {
        input.m_pPhysics->m_LastCollisionId =
            CollisionFilterInfo{ik.m_RayCaster.m_LastCollisionFilter}.CollisionIdentifier();
    }
    // Once the first foot's damped gain is within 0.001 of fully on or fully off, the gain for the
    // next pass is set to 0.2. Both feet have already received this pass's value above.
    const float gain = ik.m_FootPlacement[0].m_DampedGain;
    if (std::fabs(gain - 1.0f) <= 0.001f || std::fabs(gain) <= 0.001f) {
        ik.m_FootIkOnOffGain = 0.2f;
    }
}

// Moves the centre of mass over a locked foot, the left one winning when both are locked. It is
// set on every call, so the default returns as soon as no lock holds or the character reaches
// stopped state 3.
void RigIkCentreOfMass(const CharacterIkVars& ik, const RigFootFlags& flags, const RigIkInput& input) {
    if (input.m_pPhysics == nullptr) {
        return;
    }
    cVector centre = input.m_DefaultCentreOfMass;
    if (ik.m_StoppedState != 3 && RigSwitches::ms_CentreOfMass && flags.m_FootPlacementOn && flags.m_UseCentreOfMass) {
        if (flags.m_LockLeftFootFrameDelayed) {
            centre = RigIkToModel(input.m_HybridMatrix, ik.m_FootPlacement[0].m_FootPositionForLockingWS);
        } else if (flags.m_LockRightFootFrameDelayed) {
            centre = RigIkToModel(input.m_HybridMatrix, ik.m_FootPlacement[1].m_FootPositionForLockingWS);
        }
    }
    input.m_pPhysics->SetCentreOfMass(centre);
}

}  // namespace

void RotateBoneAroundX(Skeleton& skeleton, long bone, float angle) {
    if (!skeleton.IsBone(bone)) {
        return;
    }
    cMatrix turn;
    turn.BuildRotateX(angle);
    cMatrix& local = skeleton.AccessBoneLocalSpace(bone);
    // The turn is multiplied in front of the local matrix, so it acts in the bone's own axes
    // before the bone's placement in its parent.
    local = turn * local;
}

void ProcessSimpleArmIk(CharacterIkVars& ik, const CharacterAnimVars& vars, Skeleton& skeleton, const cVector& target,
                        bool left) {
    // A copy, so that the target, straightness and gain set below last for this solve only and the
    // stored setup stays as it was.
    SkeletonIKSetup setup = left ? ik.m_LeftArmIkSetup : ik.m_RightArmIkSetup;
    const SimpleHandTarget& hand = left ? ik.m_SimpleLeftHandTarget : ik.m_SimpleRightHandTarget;
    if (!RigIkArmBones(skeleton, setup)) {
        return;
    }
    // Done before the goal is worked out and before the solve, so that both start from the turned
    // shoulder.
    RotateBoneAroundX(skeleton, vars.m_BoneIxCache[left ? LT_CLAV02 : RT_CLAV02], hand.m_ShoulderRotate);
    cVector goal = target;
    if (skeleton.IsBone(hand.m_RelativeToBone)) {
        goal = skeleton.GetBoneModelSpace(hand.m_RelativeToBone).Apply(hand.m_Target.wa);
    }
    setup.m_TargetPlacedBonePositionMS = goal;
    setup.m_MaximumStraightness = 0.7f;
    setup.m_Gain = 1.0f;
    (void)skeleton.TwoBoneIK(setup);
}

void ProcessWandArmIk(CharacterIkVars& ik, Skeleton& skeleton, const RigIkInput& input, const RigFootFlags& flags) {
    // Comes before the bone check, so the gain keeps blending even for a skeleton without a full
    // right arm.
    BlendWandArmGain(ik);
    SkeletonIKSetup setup = ik.m_RightArmIkSetup;
    if (!RigIkArmBones(skeleton, setup)) {
        return;
    }
    const cVector shoulder = skeleton.GetBoneModelSpace(setup.m_FixedBoneIndex).wa;
    const cVector elbow = skeleton.GetBoneModelSpace(setup.m_UnknownBoneIndex).wa;
    const cVector wrist = skeleton.GetBoneModelSpace(setup.m_PlacedBoneIndex).wa;
    // Measured from the current pose as upper arm plus forearm, in the skeleton's scaled space,
    // before the solve moves these bones.
    ik.m_MaxArmLength = (elbow - shoulder).Length() + (wrist - elbow).Length();

    // Aim at the idle target's body when it has one, else at the resting position ahead of the shoulder.
    cVector aim = shoulder + ik.m_ArmRestingPosition * ik.m_RightArmScale;
    // A target without a physics plug-in has no box to aim at, so the resting position stands.
    if (Hybrid* target = ik.m_ArmIkIdleTarget.GetHybrid()) {
        if (auto* physics = static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(target, PluginPhysics::kEnum))) {
            cVector centre;
            physics->GetObjectAABBCentreWS(centre);
            aim = RigIkToModel(input.m_HybridMatrix, centre);
        }
    }
    ik.m_ArmIkTargetLastPos = aim;

    PoseDataEntry entry;
    GetPoseTableEntry(ik.m_ArmIkUpDown, ik.m_ArmIkLeftRight, entry);
    // Fits the table's reach to this arm: a length of 0.53631 gives a factor of 1, and an arm
    // twice as long doubles both limits. The extension is then picked between them, so limits of
    // 0.3 and 0.5 with an input of 0.5 give 0.4.
    const float limits = ik.m_MaxArmLength / 0.53631f;
    const float minExtend = entry.m_MinExtend * limits;
    const float maxExtend = entry.m_MaxExtend * limits;
    ik.m_ArmExtend = minExtend + (maxExtend - minExtend) * std::clamp(ik.m_ArmIkArmExtend, 0.0f, 1.0f);
    // The clamp needs the entry's minimum to be no greater than its maximum. With a factor of 1, a
    // left-right value of -0.5 and limits -0.2 and 0.8, the product -0.4 is held at -0.2.
    ik.m_ElbowTurn = std::clamp(ik.m_ArmIkElbowTurnFactor * ik.m_ArmIkLeftRight * entry.m_MaxElbowTurn,
                                entry.m_MinElbowTurn, entry.m_MaxElbowTurn);
    const cVector direction = Normalised(aim - shoulder);
    // Heading of the aim about the vertical axis, 0 straight ahead along z and held to 45 degrees
    // either way. An aim directly to the side, 1.5708, becomes 0.7854.
    ik.m_ArmBodyTurn =
        direction.SquaredLength() > 0.0f ? std::clamp(std::atan2(direction.x, direction.z), -0.7854f, 0.7854f) : 0.0f;

    // The wand tip lags behind the aim, turning about the shoulder over the frame time.
    cVector tip = shoulder + direction * ik.m_ArmExtend;
    // On the first pass there is no earlier tip to lag behind, so the tip goes straight to the
    // aim.
    if (flags.m_ArmIkWandLagEnabled && ik.m_LastWandTipValid && entry.m_WandLag > 0.0f) {
        const cVector from = Normalised(ik.m_LastWandTipPosition - shoulder);
        if (from.SquaredLength() > 0.0f && direction.SquaredLength() > 0.0f) {
            // The share of the remaining angle covered this frame: 1/60 s over a lag of 0.1 gives
            // about 0.17, and a frame longer than the lag reaches the aim. Just the direction
            // lags, since the distance from the shoulder is always the current extension.
            const float t = std::clamp(input.m_FrameTime / entry.m_WandLag, 0.0f, 1.0f);
            tip = shoulder + RigIkSlerpDirection(from, direction, t) * ik.m_ArmExtend;
        }
    }
    // The velocity needs the old tip, so it is taken before the tip is overwritten. A frame time
    // of 0 keeps the previous velocity.
    if (ik.m_LastWandTipValid && input.m_FrameTime > 0.0f) {
        ik.m_LastWandTipVelocity = (tip - ik.m_LastWandTipPosition) / input.m_FrameTime;
    }
    ik.m_LastWandTipPosition = tip;
    ik.m_LastWandTipValid = true;

    // The elbow turns by turning the forearm, whose local axis the arm bends about.
    RotateBoneAroundX(skeleton, setup.m_UnknownBoneIndex, ik.m_ElbowTurn);
    setup.m_TargetPlacedBonePositionMS = tip;
    setup.m_Gain = ik.m_RightArmIkGain;
    (void)skeleton.TwoBoneIK(setup);
}

bool ProcessIK(CharacterIkVars& ik, CharacterAnimVars& vars, RigFootFlags& flags, ChrCntl_AnimViewInfo_s& view,
               const RigIkInput& input) {
    const int bones = vars.m_SkeletonSetupInfo.GetNumBones();
    const float s = input.m_Scale * ik.m_ShortestLegScale;
    // A skeleton over more bones than the view holds would read past the pose; a scale of 0 cannot be undone.
    if (bones == 0 || static_cast<std::size_t>(bones) > view.bones.size() || !(s > 0.0f)) {
        return false;
    }
    Skeleton skeleton(view.bones.data(), nullptr, 0, vars.m_SkeletonSetupInfo, Skeleton::kAccurate, s);
    // The callback gets the skeleton before the foot and arm steps, so they build on its changes.
    // It runs even when the IK itself is skipped.
    if (ik.m_SkeletonCallback != nullptr) {
        ik.m_SkeletonCallback(ik.m_SkeletonCallbackUserData, input.m_pHybrid, skeleton);
    }
    if (!input.m_Skip && RigSwitches::ms_FootIk) {
        bool candidate[2] = {false, false};
        // candidate carries the feet ProcessFootLocks picks over to FinishFootLocks, which
        // therefore runs after placement and only when the first step succeeded.
        if (ProcessFootLocks(ik, vars, flags, input.m_HybridMatrix, skeleton, input.m_RootMotion, input.m_Scale,
                             candidate)) {
            if (flags.m_DebugFootIkOn && RigSwitches::ms_FootPlacement) {
                RigIkPlaceFeet(ik, vars, flags, skeleton, input);
            }
            RigIkCentreOfMass(ik, flags, input);
            FinishFootLocks(ik, flags, candidate);
        }
        if (input.m_HasAgent && RigSwitches::ms_Arms) {
            // The wand takes the right arm ahead of its simple IK, while the left arm is decided
            // on its own.
            if (ik.m_WandArmIkOn) {
                ProcessWandArmIk(ik, skeleton, input, flags);
            } else if (ik.m_PrevHandPosValid && ik.m_SimpleRightArmIkOn) {
                // Hand positions are stored after the pose is scaled back, so they are multiplied
                // by s to match the skeleton: 0.8 stored at s = 1.25 becomes 1.0.
                ProcessSimpleArmIk(ik, vars, skeleton, ik.m_PrevRightHandPos * s, false);
            }
            if (ik.m_PrevHandPosValid && ik.m_SimpleLeftArmIkOn) {
                ProcessSimpleArmIk(ik, vars, skeleton, ik.m_PrevLeftHandPos * s, true);
            }
        }
    }

    // The solved pose goes back into the view, unscaled, where the skinned model reads it.
    skeleton.FinaliseAndScale(1.0f / s);
    // Points into the vector's storage, so resizing view.bones later would leave it dangling.
    view.boneMatrices = view.bones.data();
    const struct {
        const SkeletonIKSetup& setup;
        bool simple;
        cVector& previous;
    } hands[2] = {{ik.m_RightArmIkSetup, ik.m_SimpleRightArmIkOn, ik.m_PrevRightHandPos},
                  {ik.m_LeftArmIkSetup, ik.m_SimpleLeftArmIkOn, ik.m_PrevLeftHandPos}};
    for (const auto& hand : hands) {
        // A hand under simple IK keeps the position it is held at.
        if (!(ik.m_PrevHandPosValid && hand.simple) && skeleton.IsBone(hand.setup.m_PlacedBoneIndex)) {
            const cVector& at = view.bones[static_cast<std::size_t>(hand.setup.m_PlacedBoneIndex)].wa;
            hand.previous = cVector(at.x, at.y, at.z, 0.0f);
        }
    }
    // Set after the loop, which tests it: on the first successful pass both hands are recorded
    // even under simple IK, giving them a position to hold from then on.
    ik.m_PrevHandPosValid = true;
    // The request lasts for one completed pass. An early false return leaves it set.
    flags.m_DisableFootLockThisFrame = false;
    return true;
}

}  // namespace AnimateRig
