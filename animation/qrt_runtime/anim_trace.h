// What the animation runtime plays, written on standard error when the program is given -animtrace: the
// first time each state's tree plays a node type, and the first time each locator of a character is placed.
// Lets a run of the whole program show which of the trees' kinds its data reaches. Off unless switched on.
#pragma once
#include <cstdint>

struct ChrCntl_AnimViewInfo_s;
struct ChrCntl_AnimNode_s;
struct ChrCntl_Locator_s;

namespace QV::QRT {

inline constexpr char kAnimTraceOption[] = "animtrace";

// Switched on by the runtime's start when the command line holds -animtrace; switching on starts afresh.
void AnimTrace_Enable(bool on);
[[nodiscard]] bool AnimTrace_Enabled();

// The root of the tree whose nodes are played next (a state's, current or being blended out of).
void AnimTrace_EnterTree(const ChrCntl_AnimNode_s* root);
// A node's frame function is about to run.
void AnimTrace_NodePlayed(const ChrCntl_AnimViewInfo_s* view, std::uint8_t type);
// A locator's matrix was built.
void AnimTrace_LocatorPlaced(const ChrCntl_Locator_s& locator, std::int32_t index, std::int32_t modelIndex);

// The node type's name, as the trace writes it ("Motion" ... "AdjustPose"); null outside the table.
[[nodiscard]] const char* AnimTrace_NodeName(std::uint8_t type);

}  // namespace QV::QRT
