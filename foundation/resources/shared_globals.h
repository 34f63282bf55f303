// The engine core's shared-globals manager: made once, counted by its users, kept for the whole run.
#pragma once
#include <cstdint>

#include "platform/os/os_mutex.h"

namespace zt::shared_globals::internal {

struct OSGlobalManager {
    OSGlobalManager();

    void* m_pListHead = nullptr;  // the list of shared globals; nothing in this system adds to it
    OSMutex m_mutex;
};

extern OSGlobalManager* gpOSGlobalManager;
extern std::int32_t gOSGlobalRefs;

// Makes the manager on the first call, then counts one more user; always true.
bool InitOSGlobalSystem();
// Counts one user fewer; the last one clears gpOSGlobalManager (the manager itself lives on).
void ShutdownOSGlobalSystem();

}  // namespace zt::shared_globals::internal
