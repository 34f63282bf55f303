#include "platform/sc/sc.h"

#include <atomic>

namespace {
std::atomic<bool> gInitialised{false};
}

void SCInit() { gInitialised = true; }
bool SCIsInitialised() { return gInitialised; }
