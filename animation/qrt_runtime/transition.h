// State changes of a view (rule-driven, asked for, explicit, cut) and the blend out of the states it left,
// kept in its ring of three snapshots.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_view.h"

// View flags of state changes.
inline constexpr std::uint32_t kChrCntlViewFirstLengthChange = 0x400;  // the blend out is not rescaled once
inline constexpr std::uint32_t kChrCntlViewCutChanges = 0x00100000;

// The view's current state blended with the snapshots behind ring slot prevStateId; null when no frame
// comes out.
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_Transition_EvaluateCurrentTransition(
    ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* tree, ChrCntl_InstVars* vars, float frameNum,
    float prevFrameNum, std::uint32_t flags, std::int32_t prevStateId);
// The current state's length, measured again when it is stale; a longer or shorter state keeps the
// position within its cycle.
float ChrCntl_Transition_EvaluateCurrentNumFrames(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* tree,
                                                  ChrCntl_InstVars* vars);

// Changes through the first rule towards the state whose window holds the frame, or the default blend of
// 10 frames; the rule taken, or null for the default.
const ChrCntl_StateTransition_s* ChrCntl_Transition_TransitionToState(ChrCntl_AnimViewInfo_s* view,
                                                                      std::int32_t toStateId, bool override,
                                                                      float startFrame);
// A blended change with the parameters given.
void ChrCntl_Transition_TransitionToStateDynamic(ChrCntl_AnimViewInfo_s* view, std::int32_t toStateId, float toFrame,
                                                 float delay, float duration, ChrCntl_MotionOut outType,
                                                 ChrCntl_MotionIn inType, bool relative);
// A cut; without override the frame number carries over.
void ChrCntl_Transition_ChangeStateWithoutTransition(ChrCntl_AnimViewInfo_s* view, std::int32_t toStateId,
                                                     bool override, float startFrame);
