/*
 * Uses a message queue's single slot as a flag. The message itself is null because only its
 * presence counts: a set on a full queue is dropped, and a wait empties the slot.
 */
#include "foundation/threads/thread_signal.h"

#include "foundation/threads/memory_primitives.h"

namespace thread_signal {
constexpr std::uint32_t kDestroyedPattern = 0xDEADBEEF;
}

bool SIGNAL_create(SIGNAL* signal) {
    OSInitMessageQueue(&signal->queue, &signal->slot, 1);
    return true;
}

void SIGNAL_set(SIGNAL* signal) { (void)OSSendMessage(&signal->queue, nullptr, OS_MESSAGE_NOBLOCK); }

void SIGNAL_wait(SIGNAL* signal) { (void)OSReceiveMessage(&signal->queue, nullptr, OS_MESSAGE_BLOCK); }

void SIGNAL_destroy(SIGNAL* signal) { MEM_fill(signal, thread_signal::kDestroyedPattern, sizeof(SIGNAL)); }
