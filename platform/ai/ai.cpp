#include "platform/ai/ai.h"

#include <atomic>

namespace {
std::atomic<bool> gRunning{false};
}

void AIInit(void*) {}
void AIStartDMA() {
    gRunning = true;
}
void AIStopDMA() {
    gRunning = false;
}
bool AIIsDMARunning() {
    return gRunning;
}
