/*
 * Forwards to one operating-system mutex; Create must come before the first Lock, since the
 * constructor only zeroes the record.
 */
#include "foundation/threads/system_mutex.h"

namespace OrvikSystem {

Mutex::Mutex() : mMutex{} {}

void Mutex::Create() { OSInitMutex(&mMutex); }

void Mutex::Lock() { OSLockMutex(&mMutex); }

void Mutex::Unlock() { OSUnlockMutex(&mMutex); }

void Mutex::Destroy() {}

bool Mutex::IsHeldByCaller() const {
    return OSIsMutexHeldByCaller(&mMutex);
}

}  // namespace OrvikSystem
