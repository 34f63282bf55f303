// The sounds of the board's squares: tags going on and off, the gold rim, buildings formed and destroyed.
#pragma once
#include "audio/game/game_sound_services.h"

namespace Sounds::SFX {
namespace Tags {
inline constexpr Def g_Out[4] = {
    {"SFX", "Tags-P1Out"}, {"SFX", "Tags-P2Out"}, {"SFX", "Tags-P3Out"}, {"SFX", "Tags-P4Out"}};
inline constexpr Def g_In[4] = {{"SFX", "Tags-P1In"}, {"SFX", "Tags-P2In"}, {"SFX", "Tags-P3In"}, {"SFX", "Tags-P4In"}};
}  // namespace Tags
}  // namespace Sounds::SFX
