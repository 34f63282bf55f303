// The walk into jail as the board shows it: the piece lifts straight off its square, the camera changes to
// the jail view, the piece drops into the jail square and the jail model plays its animation. The rules
// engine arms the sequence and polls the board; the board steps it through this function.
#pragma once
#include "game/rules/services/board_scene_services.h"

namespace Vant {

inline constexpr float kJailLiftHeight = 15.0f;
inline constexpr float kJailRiseTopSpeed = 2.0f;
inline constexpr float kJailDropTopSpeed = 1.0f;
inline constexpr float kJailSpeedStep = 0.1f;  // speeds are per call, not per second
inline constexpr const char* kJailCamera = "GotoJail";
inline constexpr const char* kJailAnimation = "jail";
inline constexpr int kJailSettleSteps = 7;  // zero-time steps that put the jail's animation on its first pose

// One step of the sequence; true once it is over, or when it was never started.
bool UpdateGotoJailAnim(GotoJainAnim& anim);

}  // namespace Vant
