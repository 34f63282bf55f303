#include "platform/os/os_interrupt_lock.h"

namespace Host {
std::recursive_mutex& InterruptLock() {
    static std::recursive_mutex lock;
    return lock;
}
}  // namespace Host
