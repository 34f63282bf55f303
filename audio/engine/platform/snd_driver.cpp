#include "audio/engine/platform/snd_driver.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "platform/ai/ai.h"
#include "platform/ax/ax.h"
#include "platform/os/os_interrupt.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_thread_queue.h"

namespace snd_driver {

constexpr int kFramesPerService = 3;
constexpr int kOutputBlock = 416;
// Rendered slices waiting for their frame: frames may come in a burst (a late alarm, a step of the
// simulated clock) before the thread has run, and each must get a slice of its own. A burst leaves the
// output that much later; the bound (96 ms, more than a 50 ms step of the clock) keeps it from growing.
constexpr int kQueuedSlices = 32;

using Slice = std::array<std::int32_t, SNDDRV_FRAME_SAMPLES>;
using Slices = std::array<Slice, AX_AUX_BUFFERS>;

// Slices in the order they were rendered, taken one a frame; guarded by the interrupt mask. When full,
// the oldest goes: the output keeps to the engine's time rather than falling further behind.
struct SliceQueue {
    std::array<Slices, kQueuedSlices> slices = {};
    int head = 0;
    int count = 0;

    Slices& Push() {
        if (count == kQueuedSlices) {
            head = (head + 1) % kQueuedSlices;
            --count;
        }
        Slices& tail = slices[static_cast<std::size_t>((head + count) % kQueuedSlices)];
        ++count;
        return tail;
    }
    // The next slice, or null when the thread has not yet rendered one: that frame is silent.
    const Slices* Pop() {
        if (count == 0) {
            return nullptr;
        }
        const Slices* const next = &slices[static_cast<std::size_t>(head)];
        head = (head + 1) % kQueuedSlices;
        --count;
        return next;
    }
};

struct Driver {
    OSThread thread = {};
    OSThreadQueue queue = {};
    bool running = false;
    std::atomic<std::uint32_t> pendingFrames{0};  // counted by the callback, taken by the thread
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::uint64_t> passes{0};
    std::uint32_t sinceService = 0;
    std::atomic<bool> mixerOn{false};
    int mixChannels = 0;
    std::array<void*, MIX_MAX_CHANNELS> outputBlocks = {};
    std::array<std::int32_t*, MIX_MAX_CHANNELS> outputs = {};
    SliceQueue rendered;
};

Driver gDriver;

// The aux return buffer each mixer output goes to: with two channels right and left; with four front
// right, rear right, rear left, front left.
constexpr std::array<int, 2> kStereoReturns = {1, 0};
constexpr std::array<int, 4> kSurroundReturns = {1, 3, 2, 0};

void HandToHardware(std::int32_t* const* buffers) {
    const std::int32_t* const busStates = SndMix::BusStates();
    for (int b = 0; busStates != nullptr && b < Snd::gMaxFxBuses; ++b) {
        float* const wet = MIX_getwetbuffer(b);
        if (busStates[b] == 1 && wet != nullptr) {
            std::copy(buffers[0], buffers[0] + SNDDRV_FRAME_SAMPLES, wet);
        }
    }
    const bool surround = gDriver.mixChannels >= 4;
    const int channels = surround ? 4 : std::min(gDriver.mixChannels, 2);
    const Slices* const next = gDriver.rendered.Pop();
    for (int c = 0; c < channels; ++c) {
        const int to =
            surround ? kSurroundReturns[static_cast<std::size_t>(c)] : kStereoReturns[static_cast<std::size_t>(c)];
        if (next == nullptr) {
            std::fill(buffers[to], buffers[to] + SNDDRV_FRAME_SAMPLES, 0);
        } else {
            const Slice& from = (*next)[static_cast<std::size_t>(c)];
            std::copy(from.begin(), from.end(), buffers[to]);
        }
    }
}

// Once per audio frame, in the audio library's interrupt: hand the mixer's next slice over, count the
// frame and wake the thread.
void AudioCallback(std::int32_t* const* buffers, void*) {
    if (gDriver.mixerOn.load()) {
        HandToHardware(buffers);
    }
    gDriver.pendingFrames.fetch_add(1);
    gDriver.frames.fetch_add(1);
    OSWakeupThread(&gDriver.queue);
}

void RenderSlice() {
    SNDSYSI_mixerhooks()->audioslice(gDriver.outputs.data(), SNDDRV_FRAME_SAMPLES);
    SNDPKTPLAYI_flushcallbackdata();
    const bool level = OSDisableInterrupts();
    Slices& to = gDriver.rendered.Push();
    for (int c = 0; c < std::min(gDriver.mixChannels, AX_AUX_BUFFERS); ++c) {
        std::copy(gDriver.outputs[static_cast<std::size_t>(c)],
                  gDriver.outputs[static_cast<std::size_t>(c)] + SNDDRV_FRAME_SAMPLES,
                  to[static_cast<std::size_t>(c)].begin());
    }
    OSRestoreInterrupts(level);
}

void* Thread(void*) {
    for (;;) {
        Snd::gMutexLockFn();
        const std::uint32_t frames = gDriver.pendingFrames.exchange(0);
        for (std::uint32_t f = 0; f < frames; ++f) {
            if (gDriver.mixerOn.load()) {
                RenderSlice();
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
    SNDPKTPLAYI_reset();
    bool mainProcessor = false;
    for (int m = 0; m < std::min<int>(opts.set.renderModeCount, SND_MAX_RENDER_MODES); ++m) {
        mainProcessor = mainProcessor || (opts.set.renderModes[m] & 0x004) != 0;
    }
    if (mainProcessor && !gDriver.mixerOn.load()) {
        SNDDRV_initmixer();
    }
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
        SNDDRV_restoremixer();  // a start that failed after making the mixer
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
    SNDDRV_restoremixer();
    SNDPKTPLAYI_reset();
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

void SNDDRV_initmixer() {
    SNDSYS_linkmaincpumixer();
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    const int channels = opts.set.outputChannels == 1 ? 2 : opts.set.outputChannels;
    const MIXOPTS mix = {SNDDRV_OUTPUT_RATE, &SNDDRV_mixvoicefree, opts.set.voices[Snd::kDeviceMainCpu],
                         static_cast<std::uint8_t>(channels), 0};
    SNDSYSI_mixerhooks()->create(&mix);
    if (!SndMix::IsCreated()) {
        return;  // no room for the mixer: main-processor voices cannot play
    }
    gDriver.mixChannels = SndMix::Channels();
    bool ok = true;
    SNDSYS_entercritical();
    for (int c = 0; c < gDriver.mixChannels; ++c) {
        void* const block = SNDMEMI_allocz(snd_driver::kOutputBlock);
        gDriver.outputBlocks[static_cast<std::size_t>(c)] = block;
        ok = ok && block != nullptr;
        const auto at = (reinterpret_cast<std::uintptr_t>(block) + 31) / 32 * 32;
        gDriver.outputs[static_cast<std::size_t>(c)] = reinterpret_cast<std::int32_t*>(at);
    }
    SNDSYS_leavecritical();
    {
        const bool level = OSDisableInterrupts();
        gDriver.rendered.head = 0;
        gDriver.rendered.count = 0;
        OSRestoreInterrupts(level);
    }
    if (!ok) {
        SNDDRV_restoremixer();
        return;
    }
    gDriver.mixerOn = true;
}

void SNDDRV_restoremixer() {
    gDriver.mixerOn = false;
    SNDSYS_entercritical();
    for (void*& block : gDriver.outputBlocks) {
        SNDMEMI_free(block);
        block = nullptr;
    }
    gDriver.outputs = {};
    SNDSYS_leavecritical();
    gDriver.mixChannels = 0;
    if (const SNDMIXHOOKS* hooks = SNDSYSI_mixerhooks()) {
        hooks->destroy();
    }
}

bool SNDDRV_mixeron() {
    return gDriver.mixerOn.load();
}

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

}  // namespace SndDriver
