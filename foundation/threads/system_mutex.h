// The plain mutex of the file system and the save code: one operating-system mutex, recursive for
// its owner. Every Lock needs one Unlock by the same thread.
#pragma once
#include "platform/os/os_mutex.h"

namespace OrvikSystem {

class Mutex {
public:
    Mutex();  // clears the record; Create makes it usable
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Create();
    void Lock();
    void Unlock();
    void Destroy();  // nothing to do on this platform
    [[nodiscard]] bool IsHeldByCaller() const;

private:
    OSMutex mMutex;
};

}  // namespace OrvikSystem
