#include "platform/vi/vi.h"

#include <mutex>

namespace {
std::mutex gLock;
Host::VideoState gState;
std::uint32_t gTvFormat = VI_NTSC;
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

std::uint32_t VIGetTvFormat() {
    std::lock_guard guard(gLock);
    return gTvFormat;
}

namespace Host {

void SetTvFormat(std::uint32_t format) {
    std::lock_guard guard(gLock);
    gTvFormat = format;
}

VideoState GetVideoState() {
    std::lock_guard guard(gLock);
    return gState;
}

void ResetVideo() {
    std::lock_guard guard(gLock);
    gState = VideoState{};
}

}  // namespace Host
