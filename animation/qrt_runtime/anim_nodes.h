// The node functions behind the dispatch tables, defined by family. Internal to the anim tree. (No leading underscore:
// such names are the implementation's.)
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_tree.h"

// Frame functions.
ChrCntl_AnimFrameRef* AnimTree_MotionFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                        float frameRateScale);
// Plays the first child alone until the delay is over, a slerp of both children for the duration,
// and then the second child alone. The result is null with fewer than two children or without
// transition info. A record that does come back belongs to the caller, who gives it back to the
// blend stack or hands it further up.
ChrCntl_AnimFrameRef* AnimTree_TransitionFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale);
// Adds nothing of its own: every argument goes unchanged to ChrCntl_AnimTree_SequenceWalk, so the
// way the children are walked is changed there and not in this function.
ChrCntl_AnimFrameRef* AnimTree_SequenceFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                          ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                          std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_RandomSelectFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                              std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_ReverseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float frameRateScale);
// Refreshes the factor from the variable before it blends, so a variable that moves during play
// takes effect at the next evaluation. The common length follows the factor: children of 20 and 40
// frames at factor 0.25 play as 25 frames.
ChrCntl_AnimFrameRef* AnimTree_VariableBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                               ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                               std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_VariableSelectFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                std::uint32_t flags, float frameRateScale);
// Takes the fixed interp of the node's info as its factor and then shares the path of the variable
// blends. At 0 or below only the first child is evaluated, at 1 or above only the second. Null
// without info or with fewer than two children.
ChrCntl_AnimFrameRef* AnimTree_BlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                       float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_FrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                           ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                           std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_FrameRangeFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_ScaleGMTransFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                              std::uint32_t flags, float frameRateScale);
// Runs the events of a motion that hangs three levels down the chain of first children, then
// evaluates the first child with the same frame numbers. In a length pass neither happens and null
// comes back. For a previous state the events are left out but the child is still evaluated.
ChrCntl_AnimFrameRef* AnimTree_EventCheckFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_StitchFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                        float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_AddFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                     float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_SubtractFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                          ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                          std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_ScaleFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                       ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                       float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_VariableScaleFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                               ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                               std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_RepeatFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars, float frameNum, float prevFrameNum, std::uint32_t flags,
                                        float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_OverlayFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_VariableFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                   ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                   std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_FrameRateIntFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                              std::uint32_t flags, float frameRateScale);
// Differs from AnimTree_VariableBlendFn only in the common length: strictly between factors 0 and
// 1 the children share the longer length, so the factor moves the pose but not the timing.
// Children of 20 and 40 frames play as 40 at factor 0.25 and at 0.75 alike. At either end the one
// child left plays at its own length.
ChrCntl_AnimFrameRef* AnimTree_VariableBlendPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                   ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                   std::uint32_t flags, float frameRateScale);
// Needs both a motion and primary info, otherwise the result is null. A length pass also yields
// null, but only after the view's model index has been taken from the motion.
ChrCntl_AnimFrameRef* AnimTree_PrimaryFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_VariableSelectFrameFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                                     ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                                     std::uint32_t flags, float frameRateScale);
// The pose comes from the view's m_RagdollAnimFnCallback, which receives every argument unchanged.
// While that callback is null the node yields a null frame, so whatever combines frames above it
// has to cope with one.
ChrCntl_AnimFrameRef* AnimTree_RagdollFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                         ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                         std::uint32_t flags, float frameRateScale);
ChrCntl_AnimFrameRef* AnimTree_AdjustPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars, float frameNum, float prevFrameNum,
                                            std::uint32_t flags, float frameRateScale);

// Frame-count functions.
float AnimTree_numFramesMotionFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
// Evaluates the length of both children, but the result is worked out from the second child and
// the transition info. A node with fewer than two children or without info counts as one frame.
float AnimTree_numFramesTransitionFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars);
// Adds up the lengths of the children, for children that play one after another: 30, 20 and 10
// frames give 60. Without children the length is 1, which keeps it usable as a divisor.
float AnimTree_numFramesSumChildrenFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                      ChrCntl_InstVars* vars);
float AnimTree_numFramesSelectFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
// The node is as long as its first child; further children are not evaluated here. Without
// children the length is 1.
float AnimTree_numFramesFirstChildFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars);
// The longest child decides: 20, 35 and 30 frames give 35. Every child is evaluated on the way,
// and a node without children counts as one frame.
float AnimTree_numFramesMaxChildFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                   ChrCntl_InstVars* vars);
// Uses the factor last stored in the instance variables and does not read the variable itself, so
// AnimTree_variablesBlendFn has to run first for the length to match the current value.
float AnimTree_numFramesVariableBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                        ChrCntl_InstVars* vars);
// Interpolates between the lengths of the two children by the interp of the node's info. Without
// info a factor of 0 stands in, which gives the first child's length.
float AnimTree_numFramesBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
float AnimTree_numFramesFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                    ChrCntl_InstVars* vars);
float AnimTree_numFramesFrameRangeFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars);
float AnimTree_numFramesStitchFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
float AnimTree_numFramesRepeatFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
float AnimTree_numFramesOverlayFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
float AnimTree_numFramesVariableFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars);
// The longer of the two children, whatever the stored factor is. Evaluation may still settle on
// another length, because at a factor of 0 or 1 the frame function takes the length of the single
// child it plays.
float AnimTree_numFramesVariableBlendPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                            ChrCntl_InstVars* vars);
// Counts both ends of the range in the info: startFrame 5 and endFrame 10 give 6 frames. The
// length of the motion's own data plays no part. Without a motion or info the result is 1.
float AnimTree_numFramesPrimaryFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
float AnimTree_numFramesVariableSelectFrameFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                              ChrCntl_InstVars* vars);
// Asks a callback of its own, separate from the one that builds the pose. When it is null the
// length is 0, unlike the childless nodes above, which report 1.
float AnimTree_numFramesRagdollFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);

// Variables functions.
void AnimTree_variablesBlendFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node, ChrCntl_InstVars* vars);
void AnimTree_variablesFrameRateFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                   ChrCntl_InstVars* vars);
// Stores the same factor in the same way as AnimTree_variablesBlendFn, since the two node kinds
// differ in their length and not in their factor.
void AnimTree_variablesBlendPoseFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                   ChrCntl_InstVars* vars);
void AnimTree_variablesSelectFrameFn(ChrCntl_AnimViewInfo_s* view, const ChrCntl_AnimNode_s* node,
                                     ChrCntl_InstVars* vars);
