/*
 * Sets the dispatcher's rate if none is set, and resets or advances the shared game clock.
 */
#include "game/rules/ai/computer_game_steps.h"

#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"

namespace Vant {

void EnsureSimulationRate(float step) {
    if (KRELL::Clocks::Dispatcher::GetSimRate() <= 0.0f) {
        KRELL::Clocks::Dispatcher::SetSimRate(step);
    }
}

void ResetGameClock() {
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
}

void AdvanceGameClock() {
    cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    // At a rate of 0.05 the clock gains 150; adding 0.5 makes the cast round to nearest.
    clock = clock + cTime(static_cast<std::int32_t>(KRELL::Clocks::Dispatcher::GetSimRate() * 3000.0f + 0.5f));
}

}  // namespace Vant
