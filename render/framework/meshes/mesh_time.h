// The game time the mesh wrappers stamp their channel writes with: the clock the modules' SimUpdate
// receives.
#pragma once
#include "framework/clocks/clocks.h"

[[nodiscard]] inline const cTime& MeshGameTime() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}
