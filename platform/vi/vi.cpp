/*
 * Keeps the video interface's state in memory behind one lock: setters record what was asked,
 * VIFlush turns the pending values into the shown ones, and VIWaitForRetrace advances the retrace
 * count and runs the hook and callbacks. Nothing here waits for time to pass; any pacing comes
 * from the hook.
 */
#include "platform/vi/vi.h"

#include <mutex>

namespace {
std::mutex gLock;
Host::VideoState gState;
std::uint32_t gTvFormat = VI_NTSC;
std::uint32_t gDtvStatus = 0;
VIRetraceCallback gPreRetrace = nullptr;
VIRetraceCallback gPostRetrace = nullptr;
Host::RetraceHook gRetraceHook = nullptr;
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
    // Only a changed pointer counts: two flushes with the same buffer set add 2 to flushes but at
    // most 1 to frameBufferFlushes.
    if (gState.frameBuffer != gState.nextFrameBuffer) {
        gState.frameBuffer = gState.nextFrameBuffer;
        ++gState.frameBufferFlushes;
    }
}

void VIWaitForRetrace() {
    VIRetraceCallback pre = nullptr;
    VIRetraceCallback post = nullptr;
    std::uint32_t count = 0;
    Host::RetraceHook hook = nullptr;
    {
        // The hook is copied out and called after the lock is released. The mutex is not
        // recursive, so a hook that called a VI function under it would deadlock.
        std::lock_guard guard(gLock);
        hook = gRetraceHook;
    }
    if (hook != nullptr) {
        hook();
    }
    {
        // Read after the hook has returned, so a callback the hook installs already runs in this
        // retrace.
        std::lock_guard guard(gLock);
        pre = gPreRetrace;
        post = gPostRetrace;
        count = gState.retraces;
    }
    // The callbacks run unlocked: they may call back into the video interface.
    if (pre != nullptr) {
        pre(count);
    }
    {
        std::lock_guard guard(gLock);
        // The pre callback got the count before this step and the post callback gets the one
        // after: with 7 retraces passed, they receive 7 and 8.
        count = ++gState.retraces;
    }
    if (post != nullptr) {
        post(count);
    }
}

VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback) {
    std::lock_guard guard(gLock);
    const VIRetraceCallback old = gPreRetrace;
    gPreRetrace = callback;
    return old;
}

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) {
    std::lock_guard guard(gLock);
    const VIRetraceCallback old = gPostRetrace;
    gPostRetrace = callback;
    return old;
}

void VISetNextFrameBuffer(void* frameBuffer) {
    std::lock_guard guard(gLock);
    gState.nextFrameBuffer = frameBuffer;
}

std::uint32_t VIGetRetraceCount() {
    std::lock_guard guard(gLock);
    return gState.retraces;
}

std::uint32_t VIGetTvFormat() {
    std::lock_guard guard(gLock);
    return gTvFormat;
}

void VIConfigure(const GXRenderModeObj* mode) {
    std::lock_guard guard(gLock);
    // The mode is copied, so the caller's object need not outlive the call; it must not be null.
    gState.mode = *mode;
    ++gState.configures;
}

std::uint32_t VIGetScanMode() {
    std::lock_guard guard(gLock);
    if (gState.configures == 0) {
        return VI_INTERLACE;
    }
    // The low two bits hold the scan: VI_TVMODE_EURGB60_PROG is 22 = 5 * 4 + 2, which gives 2,
    // VI_PROGRESSIVE.
    return gState.mode.viTVmode & 3u;
}

std::uint32_t VIGetDTVStatus() {
    std::lock_guard guard(gLock);
    return gDtvStatus;
}

void VIEnableDimming(bool enable) {
    std::lock_guard guard(gLock);
    gState.dimming = enable;
}

namespace Host {

void SetDTVStatus(std::uint32_t status) {
    std::lock_guard guard(gLock);
    gDtvStatus = status;
}

void SetRetraceHook(RetraceHook hook) {
    std::lock_guard guard(gLock);
    gRetraceHook = hook;
}

void SetTvFormat(std::uint32_t format) {
    std::lock_guard guard(gLock);
    gTvFormat = format;
}

VideoState GetVideoState() {
    std::lock_guard guard(gLock);
    return gState;
}

// The television format and the retrace hook keep their values across a reset.
void ResetVideo() {
    std::lock_guard guard(gLock);
    gState = VideoState{};
    gDtvStatus = 0;
    gPreRetrace = nullptr;
    gPostRetrace = nullptr;
}

}  // namespace Host
