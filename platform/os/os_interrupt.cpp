/*
 * Masks interrupts by locking one recursive mutex, so each disable needs its own restore on the
 * same thread.
 */
#include "platform/os/os_interrupt.h"

#include "platform/os/os_interrupt_lock.h"

bool OSDisableInterrupts() {
    Host::InterruptLock().lock();
    return true;
}

bool OSRestoreInterrupts(bool level) {
    Host::InterruptLock().unlock();
    return level;
}
