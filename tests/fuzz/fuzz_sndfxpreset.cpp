// Bus-effect presets: byte 0 picks the mixer's channel count, the rest is the preset, built on bus 0 and
// run for a few slices over a wet signal, then removed; a preset is either refused or plays whole.
#include <cstddef>
#include <cstdint>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/mixer/snd_mixfx.h"

namespace {
void FxPresetNoLock() {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 16384) {
        return 0;
    }
    alignas(16) static std::uint8_t heap[1 << 20];
    SNDMEMI_init(heap, sizeof(heap));
    Snd::gMutexLockFn = &FxPresetNoLock;  // one thread, no engine start
    Snd::gMutexUnlockFn = &FxPresetNoLock;
    MIXOPTS opts = {};
    opts.outputRate = 32000;
    opts.voices = 1;
    opts.channels = static_cast<std::uint8_t>(1 + data[0] % 6);
    MIX_create(&opts);
    BUSNODE_INSTANCE* const node = MIX_initreverb(32000, 0, data + 1, static_cast<int>(size - 1));
    if (node != nullptr) {
        static std::int32_t out[MIX_MAX_CHANNELS][MIX_SLICE];
        std::int32_t* outputs[MIX_MAX_CHANNELS] = {out[0], out[1], out[2], out[3], out[4], out[5]};
        for (int slice = 0; slice < 3; ++slice) {
            float* const wet = MIX_getwetbuffer(0);
            for (int k = 0; k < MIX_SLICE; ++k) {
                wet[k] = static_cast<float>((k * 977) % 20000 - 10000);
            }
            MIX_setFxOutputLevel(slice, node, 0.5f);
            MIX_audioslice(outputs, MIX_SLICE);
        }
        static_cast<void>(MIX_restorereverb(0, node));
        if (MIX_getwetbuffer(0) != nullptr) {
            __builtin_trap();  // the last effect gone, the bus is free
        }
    }
    MIX_destroy();
    Snd::gMutexLockFn = &Snd::DefaultMutexLockFn;
    Snd::gMutexUnlockFn = &Snd::DefaultMutexUnlockFn;
    SNDMEMI_restore();
    return 0;
}
