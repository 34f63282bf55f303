#include "platform/vi/vi.h"

#include <mutex>

namespace {
std::mutex gLock;
Host::VideoState gState;
}  // namespace

void VIInit() {
    std::lock_guard guard(gLock);
    gState.initialised = true;
}

void VISetBlack(bool black) {
    std::lock_guard guard(gLock);
    gState.blackPending = black;
}

void VIFlush() {
    std::lock_guard guard(gLock);
    gState.black = gState.blackPending;
    ++gState.flushes;
}

void VIWaitForRetrace() {
    std::lock_guard guard(gLock);
    ++gState.retraces;
}

std::uint32_t VIGetRetraceCount() {
    std::lock_guard guard(gLock);
    return gState.retraces;
}

namespace Host {

VideoState GetVideoState() {
    std::lock_guard guard(gLock);
    return gState;
}

void ResetVideo() {
    std::lock_guard guard(gLock);
    gState = VideoState{};
}

}  // namespace Host
