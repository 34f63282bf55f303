#include "audio/engine/platform/snd_driver.h"

#include <algorithm>
#include <atomic>

#include "platform/ai/ai.h"
#include "platform/ax/ax.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_thread_queue.h"

namespace snd_driver {

constexpr int kFramesPerService = 3;

struct Driver {
    OSThread thread = {};
    OSThreadQueue queue = {};
    bool running = false;
    std::atomic<std::uint32_t> pendingFrames{0};  // counted by the callback, taken by the thread
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::uint64_t> passes{0};
    std::uint32_t sinceService = 0;
    void (*slice)() = nullptr;
};

Driver gDriver;

// Once per audio frame, in the audio library's interrupt: count the frame and wake the thread.
void AudioCallback(std::int32_t* const*, void*) {
    gDriver.pendingFrames.fetch_add(1);
    gDriver.frames.fetch_add(1);
    OSWakeupThread(&gDriver.queue);
}

void* Thread(void*) {
    for (;;) {
        Snd::gMutexLockFn();
        const std::uint32_t frames = gDriver.pendingFrames.exchange(0);
        for (std::uint32_t f = 0; f < frames; ++f) {
            if (gDriver.slice != nullptr) {
                gDriver.slice();
            }
            if (++gDriver.sinceService >= kFramesPerService) {
                gDriver.sinceService = 0;
                SNDDRV_UpdateDspVoices();
                SNDSYSI_timerservice(SNDDRV_TIMER_RATE);
                Snd::VariableTimerStep();
            }
        }
        gDriver.passes.fetch_add(1);
        Snd::gMutexUnlockFn();
        OSSleepThread(&gDriver.queue);
    }
}

}  // namespace snd_driver

using snd_driver::gDriver;

int SNDPLATFORM_outputcaps(SNDSYSOPTS* opts) {
    opts->minRate = SNDDRV_OUTPUT_RATE;
    opts->maxRate = SNDDRV_OUTPUT_RATE;
    opts->minChannels = 1;
    opts->maxChannels = 4;
    opts->maxVoices[Snd::kDeviceMainCpu] = 32;
    opts->maxVoices[Snd::kDeviceDsp] = SNDDRV_MAX_VOICES;
    SNDSYSSET& s = opts->set;
    s.outputRate = SNDDRV_OUTPUT_RATE;
    s.voices[Snd::kDeviceMainCpu] = 8;
    s.voices[Snd::kDeviceDsp] = SNDDRV_MAX_VOICES;
    s.streams = 8;
    s.outputChannels = 2;
    s.renderModeCount = 2;
    s.renderModes[0] = 0x220;
    s.renderModes[1] = 0x024;
    return 0;
}

void SNDPLATFORM_outputset(SNDSYSOPTS* opts, bool started, const SNDSYSSET* startCopy) {
    SNDSYSSET& s = opts->set;
    if (started) {
        s = *startCopy;
        return;
    }
    s.outputRate = SNDDRV_OUTPUT_RATE;
    s.voices[Snd::kDeviceMainCpu] = std::min(s.voices[Snd::kDeviceMainCpu], opts->maxVoices[Snd::kDeviceMainCpu]);
    s.voices[Snd::kDeviceDsp] = std::min(s.voices[Snd::kDeviceDsp], opts->maxVoices[Snd::kDeviceDsp]);
    s.streams = std::min<std::uint8_t>(s.streams, 32);
    s.outputChannels = std::clamp(s.outputChannels, opts->minChannels, opts->maxChannels);
    s.renderModeCount = std::min<std::uint8_t>(s.renderModeCount, SND_MAX_RENDER_MODES);
}

void SNDPLATFORM_ModeSetUp(SNDSYSOPTS* opts, int mode) {
    switch (mode) {
        case Snd::kOutputMono:
            opts->set.outputChannels = 1;
            break;
        case Snd::kOutputStereo:
            opts->set.outputChannels = 2;
            break;
        case Snd::kOutputSurround:
            opts->set.outputChannels = 4;
            break;
        default:
            break;
    }
}

int SNDPLATFORM_init(int) {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    Snd::SetVariableTimerPeriod(opts.set.timerPeriod);
    AIInit(nullptr);
    AXInit();
    AXSetCompressor(0);
    AXSetMode(opts.set.outputChannels > 2 ? AX_MODE_DPL2 : AX_MODE_STEREO);
    SNDDRV_resetvoices();
    gDriver.pendingFrames = 0;
    gDriver.sinceService = 0;
    OSInitThreadQueue(&gDriver.queue);
    gDriver.thread = OSThread{};
    if (!OSCreateThread(&gDriver.thread, &snd_driver::Thread, nullptr, nullptr, SNDDRV_THREAD_STACK,
                        SNDDRV_THREAD_PRIORITY, OS_THREAD_ATTR_DETACH)) {
        AXQuit();
        return -9;  // no thread to be had
    }
    gDriver.running = true;
    OSResumeThread(&gDriver.thread);
    AXRegisterAuxACallback(&snd_driver::AudioCallback, nullptr);
    return 0;
}

int SNDPLATFORM_restore(int) {
    if (!gDriver.running) {
        return 0;
    }
    AXRegisterAuxACallback(nullptr, nullptr);
    SNDSYSI_leaveallcritical();
    OSCancelThread(&gDriver.thread);
    // Joined: a pass under way ends at its sleep, where the cancel stops it.
    while (!OSIsThreadTerminated(&gDriver.thread)) {
        OSWakeupThread(&gDriver.queue);
        OSYieldThread();
    }
    gDriver.running = false;
    AXQuit();
    AIReset();
    return 0;
}

void SNDPLATFORM_getvoicerange(int renderMode, int* first, int* end) {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    const int dsp = opts.set.voices[Snd::kDeviceDsp];
    const int all = dsp + opts.set.voices[Snd::kDeviceMainCpu];
    if ((renderMode & 0x200) != 0) {
        *first = 0;
        *end = dsp;
    } else {
        *first = dsp;
        *end = all;
    }
}

int SNDPLATFORM_outputlatency() {
    return -15;
}

int SNDPLATFORM_memdisplay() {
    return -15;
}

int SNDPLATFORM_packetoverhead() {
    return 0;
}

void iSNDserve() {}

namespace SndDriver {

std::uint64_t FramesCounted() {
    return gDriver.frames.load();
}

std::uint64_t Passes() {
    return gDriver.passes.load();
}

bool IsThreadRunning() {
    return gDriver.running;
}

void SetSlice(void (*slice)()) {
    gDriver.slice = slice;
}

}  // namespace SndDriver
