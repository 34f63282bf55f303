#include "platform/ai/ai.h"

#include <atomic>

#include "platform/os/os_report.h"

namespace {
std::atomic<bool> gRunning{false};
}

void AIInit(void*) {}
void AIStartDMA() {
    gRunning = true;
}
void AIStopDMA() {
    gRunning = false;
    OSReport("AIStopDMA\n");  // only on the way out of the program: a reset or a launch
}
void AIReset() {
    gRunning = false;
}
bool AIIsDMARunning() {
    return gRunning;
}
