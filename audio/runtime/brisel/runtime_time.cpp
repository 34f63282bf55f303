/*
 * Reads the timer's count and rate on each call, keeping no state.
 */
#include "audio/runtime/brisel/runtime_time.h"

#include "foundation/threads/timer.h"

namespace audio::BriselRT {

std::uint32_t RuntimeNowMs() {
    return TicksToMs(TIMER_gettick(), TIMER_getfrequency());
}

}  // namespace audio::BriselRT
