// Anim trees: the node record, the instance variables of a playing tree, the three dispatch tables by
// node type (frames, lengths, variables) and the rules several node families share.
#pragma once
#include <cstdint>
#include <vector>

#include "animation/qrt_runtime/anim_frame.h"

struct ChrCntl_FrameSlerp;

inline constexpr std::int32_t kChrCntlNodeTypes = 26;
inline constexpr std::uint8_t kChrCntlNodeTypeMask = 0x3F;

enum ChrCntl_NodeType : std::uint8_t {
    kNodeMotion = 0,
    kNodeTransition = 1,
    kNodeSequence = 2,
    kNodeRandomSelect = 3,
    kNodeReverse = 4,
    kNodeVariableBlend = 5,
    kNodeVariableSelect = 6,
    kNodeBlend = 7,
    kNodeFrameRate = 8,
    kNodeFrameRange = 9,
    kNodeScaleGMTrans = 10,
    kNodeEventCheck = 11,
    kNodeStitch = 12,
    kNodeAdd = 13,
    kNodeSubtract = 14,
    kNodeScale = 15,
    kNodeVariableScale = 16,
    kNodeRepeat = 17,
    kNodeOverlay = 18,
    kNodeVariableFrameRate = 19,
    kNodeFrameRateInt = 20,
    kNodeVariableBlendPose = 21,
    kNodePrimary = 22,
    kNodeVariableSelectFrame = 23,
    kNodeRagdoll = 24,
    kNodeAdjustPose = 25,
};

// Evaluation flags read by the tree.
inline constexpr std::uint32_t kChrCntlTreeBackwards = 0x1;
inline constexpr std::uint32_t kChrCntlTreeReversed = 0x2;
inline constexpr std::uint32_t kChrCntlTreePrevState = 0x8;
inline constexpr std::uint32_t kChrCntlTreeLengthPass = 0x20;
inline constexpr std::uint32_t kChrCntlTreeOverlay = 0x40;
inline constexpr std::uint32_t kChrCntlTreeNoEvents = 0x100;

// View flags read by the tree.
inline constexpr std::uint32_t kChrCntlViewLengthChanged = 0x4;
inline constexpr std::uint32_t kChrCntlViewNumFramesChanged = 0x10;
inline constexpr std::uint32_t kChrCntlViewNoSelectSource = 0x2000;
inline constexpr std::uint32_t kChrCntlViewNearestFrame = 0x01000000;
inline constexpr std::uint32_t kChrCntlViewNoEvents = 0x00800000;

// One node. Motion and Primary nodes hold a motion reference, every other type numChildren children.
struct ChrCntl_AnimNode_s {
    std::uint8_t animFnIndex = 0;  // low six bits: the type
    std::int8_t numChildren = 0;
    std::int16_t numFramesInstVarIndex = 0;  // slot of the node's stored length
    const void* info = nullptr;              // the type's parameter record
    const void* childInfo = nullptr;         // the record the parent reads
    const ChrCntl_AnimNode_s* const* child = nullptr;
    const ChrCntl_MotionRef_s* motionRef = nullptr;

    [[nodiscard]] std::uint8_t Type() const { return animFnIndex & kChrCntlNodeTypeMask; }
    [[nodiscard]] const ChrCntl_AnimNode_s* Child(std::int32_t i) const {
        return i >= 0 && i < numChildren && child != nullptr ? child[i] : nullptr;
    }
    template <class Info>
    [[nodiscard]] const Info* InfoAs() const {
        return static_cast<const Info*>(info);
    }
};

// Parameter records of the node types.
struct ChrCntl_PrimaryInfo {
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    float factor = 1.0f;
};
struct ChrCntl_SelectRandomInfo {
    std::int32_t selectedChildInstVarIndex = 0;
    std::int32_t selectFlags = 0;
    float duration = 0.0f;
};
struct ChrCntl_RandomChildInfo {
    float weight = 0.0f;
};
struct ChrCntl_VariableRangeInfo {
    std::int32_t selectedChildInstVarIndex = 0;
    std::int32_t varIndex = 0;
    std::int32_t continuous = 0;
    float duration = 0.0f;
};
struct ChrCntl_VariableSelectRangeInfo {
    float min = 0.0f;
    float max = 0.0f;
};
struct ChrCntl_VariableSelectFrameInfo {
    std::int32_t varIndex = 0;
    float startVal = 0.0f;
    float range = 1.0f;
    std::int32_t framePositionVarIndex = 0;
};
struct ChrCntl_BlendInfo {
    float interp = 0.0f;
};
struct ChrCntl_VariableBlendInfo {
    std::int32_t varIndex = 0;
    float startVal = 0.0f;
    float range = 1.0f;
    std::int32_t interpInstVarIndex = 0;
};
struct ChrCntl_FrameRateInfo {
    float factor = 1.0f;
};
struct ChrCntl_RateChildInfo {
    std::int32_t fractionalLength = 0;
};
struct ChrCntl_VariableFrameRateInfo {
    std::int32_t scaleFactorInstVarIndex = 0;
    std::int32_t varIndex = 0;
    std::int32_t continuous = 0;
};
struct ChrCntl_FrameRangeInfo {
    float startFrame = 0.0f;
    float endFrame = 0.0f;
};
struct ChrCntl_RepeatInfo {
    std::int32_t repeatCountInstVarIndex = 0;
    std::int32_t numRepeatsInstVarIndex = 0;
    float minNumRepeats = 0.0f;
    float maxNumRepeats = 0.0f;
};
struct ChrCntl_ScaleInfo {
    float factor = 1.0f;
};
struct ChrCntl_VariableScaleInfo {
    std::int32_t varIndex = 0;
    float startVal = 0.0f;
    float range = 1.0f;
};
struct ChrCntl_GameMovementTranslationScaleInfo {
    float x = 1.0f;
    float y = 1.0f;
    float z = 1.0f;
};
struct ChrCntl_AdjustPoseInfo {
    std::int32_t adjustmentId = 0;
};

using ChrCntl_AnimVariablesFn = void (*)(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars);
extern const ChrCntl_AnimFn animFnTable[kChrCntlNodeTypes];
extern const ChrCntl_AnimFramesFn animFnTableFrames[kChrCntlNodeTypes];
extern const ChrCntl_AnimVariablesFn animFnTableVariables[kChrCntlNodeTypes];

// The node's frame at frameNum; no frame for a type of 26 or more.
[[nodiscard]] ChrCntl_AnimFrameRef* AnimTree_Evaluate(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                      ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                      std::uint32_t flags, float frameRateScale);
// The node at two whole frames, interpolated.
[[nodiscard]] ChrCntl_AnimFrameRef* AnimTree_EvaluateSlerped(ChrCntl_AnimViewInfo_s* view,
                                                             const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars,
                                                             const ChrCntl_FrameSlerp& currFrameSlerp,
                                                             float prevFrameNum, std::uint32_t flags,
                                                             float frameRateScale);
// The node's length, also stored in its length slot.
float ChrCntl_AnimTree_EvalNumFrames(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars);
// The variables pass over a whole tree, pre-order.
void ChrCntl_AnimTree_EvalVariables(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                    ChrCntl_InstVars* vars);
// A node's length as stored.
[[nodiscard]] float ChrCntl_AnimTree_StoredNumFrames(const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);

// Shared rules.
[[nodiscard]] float ChrCntl_AnimTree_CycleWrap(float frameNum, float numFrames);
[[nodiscard]] bool ChrCntl_AnimTree_CycleRestarted(float frameNum, float prevFrameNum, std::uint32_t flags);
// The child in play at frameNum, evaluated at its own frame.
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimTree_SequenceWalk(ChrCntl_AnimViewInfo_s* view,
                                                                  const ChrCntl_AnimNode_s* node,
                                                                  ChrCntl_InstVars* vars, float frameNum,
                                                                  float prevFrameNum, std::uint32_t flags,
                                                                  float frameRateScale);

// The node re-timed by scaleFactor (its frame is frameNum / scaleFactor).
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AdjustFrameRate(ChrCntl_AnimViewInfo_s* view,
                                                                      const ChrCntl_AnimNode_s* node,
                                                                      ChrCntl_InstVars* vars, float frameNum,
                                                                      float prevFrameNum, std::uint32_t flags,
                                                                      float scaleFactor, float frameRateScale);
// The same, sampling the node only at its own whole frames.
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AdjustFrameRateInt(ChrCntl_AnimViewInfo_s* view,
                                                                         const ChrCntl_AnimNode_s* node,
                                                                         ChrCntl_InstVars* vars, float frameNum,
                                                                         float prevFrameNum, std::uint32_t flags,
                                                                         float scaleFactor, float frameRateScale);

// Frame-position corrections a tree reports during one view evaluation.
extern float gNumFramesAdjust;
extern float gNumFramesFrameRateAdjust;
void ChrCntl_AnimView_AddNumFramesFrameRateAdjust(float delta);
// A node's length changed: stores it and gives the position to continue from.
float ChrCntl_AnimView_ChangeNumFrames(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars, float newNumFrames, float oldNumFrames, float frameNum,
                                       std::uint32_t evalFlags);

// The game's animation variables: 0.0 for an index without a registered function.
using ChrCntl_VariableEvalFn = float (*)(ChrCntl_AnimViewInfo_s* view, std::int32_t varIndex);
struct ChrCntl_VariableFnTableEntry {
    const char* name;
    ChrCntl_VariableEvalFn evalFn;
};
void ChrCntl_RegisterVariableFnTable(const ChrCntl_VariableFnTableEntry* table, std::int32_t count);
[[nodiscard]] float ChrCntl_Variable_EvalValue(std::int32_t varIndex, ChrCntl_AnimViewInfo_s* view);

// The next value of a shared cycle of 1,024 fixed values from 0.0 to 1.0 (both occur).
[[nodiscard]] float ChrCntl_RandFloatZeroToOne();
void ChrCntl_RandReset();  // back to the cycle's start

// Sends the motion's events crossed between the two positions to the view's event handler.
void ChrCntl_Motion_ProcessEvents(const ChrCntl_MotionRef_s* motionRef, ChrCntl_AnimViewInfo_s* view, float frameNum,
                                  float prevFrameNum, float numFrames, std::uint32_t flags);

[[nodiscard]] float ChrCntl_Transition_PrevNodeFrameNum(const ChrCntl_TransitionInfo_s* info, float delay,
                                                        float numFrames, float frameNum);
float ChrCntl_Transition_numFramesTransitionDo(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* destination,
                                               ChrCntl_InstVars* vars, const ChrCntl_TransitionInfo_s* info);

namespace QV::QRT {
[[nodiscard]] const SkeletonFilterRef* Character_GetSkeletonFilterById(const ChrCntl_ChrInfo_s* character,
                                                                       std::int32_t id);
[[nodiscard]] const SkeletonFilterRef* Character_GetAnimatedUVFilterById(const ChrCntl_ChrInfo_s* character,
                                                                         std::int32_t id);
}  // namespace QV::QRT
