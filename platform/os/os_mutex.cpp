#include "platform/os/os_mutex.h"

void OSInitMutex(OSMutex*) {}

void OSInitCond(OSCond*) {}
void OSWaitCond(OSCond* cond, OSMutex* mutex) {
    cond->cond.wait(mutex->lock);
}
void OSSignalCond(OSCond* cond) {
    cond->cond.notify_all();
}
