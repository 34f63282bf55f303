/*
 * Publishes one manager through a global pointer and counts its users, changing pointer and count
 * together with interrupts off.
 */
#include "foundation/resources/shared_globals.h"

#include "platform/os/os_interrupt.h"

namespace zt::shared_globals::internal {

OSGlobalManager* gpOSGlobalManager = nullptr;
std::int32_t gOSGlobalRefs = 0;

OSGlobalManager::OSGlobalManager() { OSInitMutex(&m_mutex); }

bool InitOSGlobalSystem() {
    static OSGlobalManager manager;
    const bool level = OSDisableInterrupts();
    // Stored on every call, so the pointer comes back if the count had dropped to zero.
    gpOSGlobalManager = &manager;
    ++gOSGlobalRefs;
    OSRestoreInterrupts(level);
    return true;
}

void ShutdownOSGlobalSystem() {
    const bool level = OSDisableInterrupts();
    if (--gOSGlobalRefs == 0) {
        gpOSGlobalManager = nullptr;
    }
    OSRestoreInterrupts(level);
}

namespace {

struct AutoinitOSGlobalManager {
    AutoinitOSGlobalManager() { InitOSGlobalSystem(); }
    ~AutoinitOSGlobalManager() { ShutdownOSGlobalSystem(); }
};

// Holds one count from static initialisation until exit, so balanced calls in between go from 1 to
// 2 and back without clearing the pointer.
const AutoinitOSGlobalManager gAutoinitOSGlobalManager;

}  // namespace

}  // namespace zt::shared_globals::internal
