// The names the programs and the trace give the mini-games and the steps of their sequence.
#pragma once
#include "game/minigames/framework/minigame_framework.h"
#include "game/rules/services/minigame_services.h"

// "GoToJail" … "DoctorsFee" by identifier; "unknown" outside them.
[[nodiscard]] const char* MiniGameIdName(eMiniGame game);
// "intro screen" … "results"; "unknown" outside them.
[[nodiscard]] const char* MiniGameStateName(eMiniGameFrameworkState state);
