#include "platform/wpad/wpad.h"

#include <atomic>

namespace {
std::atomic<bool> gShutDown{false};
}

void WPADShutdown() { gShutDown = true; }
bool WPADIsShutDown() { return gShutDown; }
