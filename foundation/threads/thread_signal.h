// One-shot events: an operating-system message queue with exactly one slot. The signal is set while a
// message is queued, so repeated sets before a wait count once.
#pragma once
#include "platform/os/os_message_queue.h"

struct SIGNAL {
    OSMessageQueue queue;
    OSMessage slot;
};

bool SIGNAL_create(SIGNAL* signal);
// Sets the signal without blocking; a signal already set stays set once.
void SIGNAL_set(SIGNAL* signal);
// Blocks until the signal is set, and clears it.
void SIGNAL_wait(SIGNAL* signal);
// Fills the whole record with 0xDEADBEEF; it must be created again before use.
void SIGNAL_destroy(SIGNAL* signal);
