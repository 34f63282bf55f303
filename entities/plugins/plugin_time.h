// The current game time, which the entity plug-ins stamp their writes and effects with.
#pragma once
#include "framework/clocks/clocks.h"

[[nodiscard]] inline cTime PluginNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}
