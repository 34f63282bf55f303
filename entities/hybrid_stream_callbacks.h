// The hybrid manager's part in streaming: what its start-up installs on the zone manager and the
// stream, so that the hybrids created from a stream buffer hear when its models are prepared and sleep
// and wake with the buffer. The calls reach the entity model through iFlowEntityServices.
#pragma once
#include "assets/stream/stream_buffer.h"
#include "entities/hybrid_system/hybrid_manager.h"

// The stream's sleep callback: SLEEPSTATE_ASLEEP puts the buffer's hybrids to sleep, any other value
// wakes them.
void SleepHybrids(SOV::BufferId id, SOV::SleepState state);
