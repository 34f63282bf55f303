// The animation view as a state machine over anim trees: set-up, the advance that moves the frame
// position and asks the transition rules, and the evaluation of the current state into a frame.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/character_states.h"

// View flags of the advance.
inline constexpr std::uint32_t kChrCntlViewEnded = 0x1;
inline constexpr std::uint32_t kChrCntlViewLooped = 0x2;
inline constexpr std::uint32_t kChrCntlViewFirstAdvance = 0x8;
inline constexpr std::uint32_t kChrCntlViewGmFromStart = 0x20;
inline constexpr std::uint32_t kChrCntlViewBackwardsTree = 0x40;
inline constexpr std::uint32_t kChrCntlViewFrozen = 0x80;
inline constexpr std::uint32_t kChrCntlViewNoTransitions = 0x200;
inline constexpr std::uint32_t kChrCntlViewPlaysBackwards = 0x40000;

inline constexpr std::int32_t kChrCntlEventAnyTime = -4;
inline constexpr std::int32_t kChrCntlEventEnd = -2;

void ChrCntl_AnimView_Init(ChrCntl_AnimViewInfo_s* view, const ChrCntl_ChrInfo_s* character, void* parentObject);
// The view's instance-variable records (the current state's and one per snapshot), from the
// instance-variable allocator: allocates those it lacks, false at the first that cannot be had (those
// allocated stay, for the tear-down to free).
[[nodiscard]] bool ChrCntl_AnimView_InitInstVars(ChrCntl_AnimViewInfo_s* view);
// Frees every record the view holds and clears the pointers.
void ChrCntl_AnimView_DeInitInstVars(ChrCntl_AnimViewInfo_s* view);
// Moves the frame position by step frames and asks the rules; the taken rule's position + 1, or 0.
std::int32_t ChrCntl_AnimView_NextFrame(ChrCntl_AnimViewInfo_s* view, float step);
// The current state's frame (from the blend stack), or null without a valid tree.
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimView_CalcFrame(ChrCntl_AnimViewInfo_s* view,
                                                               ChrCntl_Transform* gameMovement);
// A frame position wrapped into a length: the fractional part for a length of 1, else modulo length - 1.
[[nodiscard]] float ChrCntl_AnimView_WrapFrame(float frameNum, float numFrames);

// The newest entry of the previous-state ring: the slot before the head (slot 2 for a head of 0, and for a
// head not yet set).
[[nodiscard]] const ChrCntl_PrevStateInfo& ChrCntl_AnimView_NewestPrevState(const ChrCntl_AnimViewInfo_s& view);

// The first rule that applies to the view at this event code is executed; its position + 1, or 0.
std::int32_t ChrCntl_Transition_ConsiderTransitions(ChrCntl_AnimViewInfo_s* view, std::int32_t eventCode);
// Cuts to a state of the view's character at a frame; false for a state it does not have.
bool ChrCntl_AnimView_EnterState(ChrCntl_AnimViewInfo_s* view, std::int32_t stateId, float startFrame);

namespace QV::QRT {
// The character's state table and rule list (released by Character_DeInit).
void Character_Init(ChrCntl_ChrInfo_s* character);
void Character_DeInit(ChrCntl_ChrInfo_s* character);
[[nodiscard]] const ChrCntl_AnimNode_s* Character_GetStateTree(const ChrCntl_ChrInfo_s* character,
                                                               std::int32_t stateId);
}  // namespace QV::QRT
