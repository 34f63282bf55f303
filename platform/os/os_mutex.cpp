#include "platform/os/os_mutex.h"

void OSInitMutex(OSMutex*) {}
void OSLockMutex(OSMutex* mutex) { mutex->lock.lock(); }
void OSUnlockMutex(OSMutex* mutex) { mutex->lock.unlock(); }
bool OSTryLockMutex(OSMutex* mutex) { return mutex->lock.try_lock(); }

void OSInitCond(OSCond*) {}
void OSWaitCond(OSCond* cond, OSMutex* mutex) { cond->cond.wait(mutex->lock); }
void OSSignalCond(OSCond* cond) { cond->cond.notify_all(); }
