// Thread queues: a thread sleeps on a queue until another thread, an alarm or an interrupt handler
// wakes every sleeper of it. A wake-up with nobody asleep is not kept.
#pragma once
#include <cstdint>

struct OSThreadQueue {
    std::uint64_t wakeups;  // raised by each OSWakeupThread
};

void OSInitThreadQueue(OSThreadQueue* queue);
// Sleeps until the queue's next wake-up. A cancelled thread stops here.
void OSSleepThread(OSThreadQueue* queue);
// Wakes every thread asleep on the queue.
void OSWakeupThread(OSThreadQueue* queue);
