// The mutex that stands for the processor's interrupt mask (platform-internal).
#pragma once
#include <mutex>

namespace Host {
std::recursive_mutex& InterruptLock();
}
