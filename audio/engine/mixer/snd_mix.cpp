/*
 * Renders sound slice by slice: each playing voice pulls samples through its own chain of filter
 * nodes and is added to the channels' dry buffers and the buses' wet buffers; then the post-mix
 * function runs and each channel is converted to integers. MIX_playinit builds a voice's chain,
 * MIX_play starts it, and MIX_stop frees it, also at the end of its data. Gain setters store
 * targets that the next slice ramps to, and a stopped voice leaves its last level in accumulators
 * to be faded out. One global state holds all this.
 */
#include "audio/engine/mixer/snd_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/filters/snd_timestretch.h"
#include "audio/engine/mixer/snd_mixfx.h"
#include "audio/engine/mixer/snd_unpack16.h"
#include "audio/engine/mixer/snd_unpackmt.h"
#include "audio/engine/mixer/snd_unpackxa.h"

namespace snd_mix {

// A slice's input at the highest pitch, plus the resampler's history; the XA decoder may write two
// floats just before a buffer, so each starts at least 8 bytes into its block.
constexpr int kWorkBlock = 1724;
// Rounding up to 64 bytes can take 63 of them; the 385 left hold 96 floats, and MIX_SLICE must fit
// in that.
constexpr int kMixBlock = 448;

// block is what was allocated and must be freed; mix is the aligned place inside it. The converter
// node is part of the record, so the output chain is not freed node by node.
struct Channel {
    void* block = nullptr;
    float* mix = nullptr;
    float declick = 0.0f;
    SFILTERNODE* output = nullptr;
    FT24_32STATE converter = {};
};

// Release sets all of this back to its defaults, the unpacker table and the post-mix function
// included. What has to outlast a MIX_create stands outside it, below.
struct Mixer {
    bool created = false;
    MIXOPTS opts = {};
    void (*postMix)(int count) = nullptr;
    int buses = 0;
    std::int32_t* busStates = nullptr;
    float* busDeclick = nullptr;
    float** wetBuffers = nullptr;  // a bus's wet buffer, once an effect is installed on it
    BUSNODE_INSTANCE** fxLists = nullptr;
    MIXUNPACKER unpackers[MIX_CODEC_SLOTS][MIX_SOURCE_VARIANTS] = {};
    void* workBlock[2] = {};
    float* work[2] = {};
    Channel channels[MIX_MAX_CHANNELS];
    SNDMIXVOICE* voices = nullptr;
    void (*mix)(int, const float*, float*, float) = nullptr;
};

Mixer gMixer;
SNDMIXHOOKS gHooks = {};
void (*gLinkedUnpackers)() = nullptr;
bool gLinked = false;

// The result is not the block's start, so it must not be freed. A block at 4100 with skip 8 gives
// 4108, rounded up to 4160 for alignment 64.
float* Aligned(void* block, std::size_t skip, std::size_t alignment) {
    const auto at = reinterpret_cast<std::uintptr_t>(block) + skip;
    return reinterpret_cast<float*>((at + alignment - 1) / alignment * alignment);
}

SNDMIXVOICE* VoiceAt(int voice) {
    if (gMixer.voices == nullptr || voice < 0 || voice >= gMixer.opts.voices) {
        return nullptr;
    }
    return &gMixer.voices[voice];
}

void* NewNode(int size) {
    void* state = SNDMEMI_allocz(size);
    if (state != nullptr) {
        std::memset(state, 0, static_cast<std::size_t>(size));
    }
    return state;
}

// Walks from the node nearest the output down the first inputs, reading the next node before the
// free. The voice's shortcuts into the chain are cleared because they point at freed nodes. Gains
// and state are left to the caller.
void FreeChain(SNDMIXVOICE& v) {
    SFILTERNODE* node = v.chain;
    while (node != nullptr) {
        SFILTERNODE* const next = node->input1;
        if (node->release != nullptr) {
            node->release(node);
        }
        SNDMEMI_free(node);
        node = next;
    }
    v.chain = nullptr;
    v.unpack = nullptr;
    v.stretch = nullptr;
    v.resampler = nullptr;
    v.lowpass = nullptr;
    v.highpass = nullptr;
    v.frameQuery = nullptr;
}

// Codec number to unpacker slot: 7 PCM16, 10 XA block, 4 and 22 MT block, 16 (no unpacker), 23 Layer III.
int CodecSlot(int codec) {
    switch (codec) {
        case 7:
            return 0;
        case 10:
            return 1;
        case 4:
            return 2;
        case 22:
            return 3;
        case 16:
            return 4;
        case 23:
            return 5;
        default:
            return -1;
    }
}

// The gain moves from `from` toward `to` over 16 samples, reaching 16/17 of the way.
void InterpolateMix(const float* source, float* destination, float from, float to) {
    for (int k = 0; k < MIX_RAMP; ++k) {
        // From 0.5 to 1.0 the first sample gets about 0.529 and the last about 0.971, so the
        // target itself starts with the sample after the ramp.
        destination[k] += source[k] * (from + static_cast<float>(k + 1) * (to - from) / 17.0f);
    }
}

// A stopped voice's last step, spread over 16 samples with weights 16/17 down to 1/17.
void InterpolateTo0(float& accumulator, float* buffer) {
    for (int k = 0; k < MIX_RAMP; ++k) {
        buffer[k] += accumulator * static_cast<float>(MIX_RAMP - k) / 17.0f;
    }
    accumulator = 0.0f;
}

float* WetBuffer(int bus) {
    return gMixer.wetBuffers != nullptr ? gMixer.wetBuffers[bus] : nullptr;
}

// Mixes n samples of a voice's output at offset `at`, each gain at its target.
void MixAtTargets(SNDMIXVOICE& v, const float* samples, int n, int at) {
    for (int b = 0; b < gMixer.buses; ++b) {
        float* const wet = WetBuffer(b);
        if (gMixer.busStates[b] != 0 && v.wetTarget[b] != 0.0f && wet != nullptr) {
            gMixer.mix(n, samples, wet + at, v.wetTarget[b]);
        }
    }
    for (int c = 0; c < gMixer.opts.channels; ++c) {
        if (v.dryTarget[c] != 0.0f) {
            gMixer.mix(n, samples, gMixer.channels[c].mix + at, v.dryTarget[c]);
        }
    }
}

// The 16-sample gain ramp: 16 when it mixed them, 0 when the chain yielded nothing (the gains jump).
int VolRamp(SNDMIXVOICE& v) {
    float* const out = gMixer.work[1];
    // The ramp is pulled on its own, ahead of the rest of the slice, so that the remainder can be
    // mixed at constant gains. RenderVoice then asks the chain for MIX_RAMP samples fewer.
    const int got = v.chain->process(v.chain, MIX_RAMP, gMixer.work[0], out, 0);
    if (got <= 0) {
        std::copy(v.dryTarget, v.dryTarget + MIX_MAX_CHANNELS, v.dry);
        std::copy(v.wetTarget, v.wetTarget + gMixer.buses, v.wet);
        return 0;
    }
    v.last = out[MIX_RAMP - 1];
    for (int b = 0; b < gMixer.buses; ++b) {
        float* const wet = WetBuffer(b);
        if (gMixer.busStates[b] == 0 || wet == nullptr) {
            continue;
        }
        if (v.wet[b] != v.wetTarget[b]) {
            InterpolateMix(out, wet, v.wet[b], v.wetTarget[b]);
            v.wet[b] = v.wetTarget[b];
        } else if (v.wetTarget[b] != 0.0f) {
            gMixer.mix(MIX_RAMP, out, wet, v.wetTarget[b]);
        }
    }
    for (int c = 0; c < gMixer.opts.channels; ++c) {
        if (v.dry[c] != v.dryTarget[c]) {
            InterpolateMix(out, gMixer.channels[c].mix, v.dry[c], v.dryTarget[c]);
            v.dry[c] = v.dryTarget[c];
        } else if (v.dryTarget[c] != 0.0f) {
            gMixer.mix(MIX_RAMP, out, gMixer.channels[c].mix, v.dryTarget[c]);
        }
    }
    return MIX_RAMP;
}

// Stops first, so the callback finds the voice free and may set it up again; RenderVoice returns
// straight after and does not touch it.
void Finished(int voice) {
    MIX_stop(voice);
    if (gMixer.opts.voiceFinished != nullptr) {
        gMixer.opts.voiceFinished(voice);
    }
}

void RenderVoice(int voice, int count) {
    SNDMIXVOICE& v = gMixer.voices[voice];
    if (v.unpack == nullptr) {
        Finished(voice);  // nothing to play from: silence, and the voice goes
        return;
    }
    int r = 0;
    if (v.rampPending != 0) {
        r = VolRamp(v);
        v.rampPending = 0;
    }
    if (count - r <= 0) {
        return;
    }
    const int n = v.chain->process(v.chain, count - r, gMixer.work[0], gMixer.work[1], 0);
    if (n < 0) {
        Finished(voice);
        return;
    }
    // Zero means the chain has nothing yet, as when the time-stretch filter waits for its packet
    // stream: the voice stays and is asked again next slice.
    if (n == 0) {
        return;
    }
    const int mixed = std::min(n, count - r);
    v.last = gMixer.work[1][mixed - 1];
    MixAtTargets(v, gMixer.work[1], mixed, r);
}

SFILTERNODE* AddNode(SNDMIXVOICE& v, int size, std::uint16_t order) {
    auto* node = static_cast<SFILTERNODE*>(NewNode(size));
    if (node == nullptr) {
        return nullptr;
    }
    node->order = order;
    node->outputIndex = v.channel;
    return node;
}

void RemoveNode(SNDMIXVOICE& v, SFILTERNODE* node) {
    SFILTER_remove(&v.chain, node);
    if (node->release != nullptr) {
        node->release(node);
    }
    SNDMEMI_free(node);
}

// Copes with a half-built mixer, as MIX_create calls it on failure. Effects go first, while the
// bus lists and wet buffers still exist; chains go before the voice block that leads to them. The
// bus gains lie in that block and need no free of their own.
void Release() {
    MIXFXI_releaseall();
    for (int i = 0; gMixer.voices != nullptr && i < gMixer.opts.voices; ++i) {
        FreeChain(gMixer.voices[i]);
    }
    SNDMEMI_free(gMixer.voices);
    for (int b = 0; gMixer.wetBuffers != nullptr && b < gMixer.buses; ++b) {
        SNDMEMI_free(gMixer.wetBuffers[b]);
    }
    SNDMEMI_free(gMixer.wetBuffers);
    SNDMEMI_free(gMixer.fxLists);
    SNDMEMI_free(gMixer.busDeclick);
    SNDMEMI_free(gMixer.busStates);
    for (void* block : gMixer.workBlock) {
        SNDMEMI_free(block);
    }
    for (Channel& c : gMixer.channels) {
        SNDMEMI_free(c.block);
    }
    gMixer = Mixer{};
}

// At least one element is allocated, so that with no buses a null result still means only that the
// allocation failed.
template <typename T>
T* Zeroed(int count) {
    return static_cast<T*>(NewNode(std::max(count, 1) * static_cast<int>(sizeof(T))));
}

}  // namespace snd_mix

using snd_mix::gMixer;

void SNDSYS_linkmaincpumixer() {
    snd_mix::gHooks = {&MIX_create, &MIX_destroy, &MIX_audioslice, &MIX_playinit, &MIX_play, &MIX_stop, &MIX_setpitch};
    snd_mix::gLinked = true;
}

const SNDMIXHOOKS* SNDSYSI_mixerhooks() {
    return snd_mix::gLinked ? &snd_mix::gHooks : nullptr;
}

// Builds everything inside the critical section, after clearing the old mixer. Each allocation is
// stored at once and its result gathered in ok, so one failure path can release whatever was made.
// created is set last: MIX_audioslice does nothing while unpackers and converters are still being
// set up.
void MIX_create(const MIXOPTS* opts) {
    SNDSYS_entercritical();
    snd_mix::Release();
    gMixer.opts = *opts;
    gMixer.opts.channels = static_cast<std::uint8_t>(std::clamp<int>(opts->channels, 1, MIX_MAX_CHANNELS));
    gMixer.buses = std::max(Snd::gMaxFxBuses, 0);
    gMixer.busStates = snd_mix::Zeroed<std::int32_t>(gMixer.buses);
    gMixer.busDeclick = snd_mix::Zeroed<float>(gMixer.buses);
    gMixer.wetBuffers = snd_mix::Zeroed<float*>(gMixer.buses);
    gMixer.fxLists = snd_mix::Zeroed<BUSNODE_INSTANCE*>(gMixer.buses);
    bool ok = gMixer.busStates != nullptr && gMixer.busDeclick != nullptr && gMixer.wetBuffers != nullptr &&
              gMixer.fxLists != nullptr;
    for (int w = 0; w < 2; ++w) {
        gMixer.workBlock[w] = SNDMEMI_allocz(snd_mix::kWorkBlock);
        ok = ok && gMixer.workBlock[w] != nullptr;
        gMixer.work[w] = ok ? snd_mix::Aligned(gMixer.workBlock[w], 8, 64) : nullptr;
    }
    for (int c = 0; c < gMixer.opts.channels; ++c) {
        snd_mix::Channel& ch = gMixer.channels[c];
        ch.block = SNDMEMI_allocz(snd_mix::kMixBlock);
        ok = ok && ch.block != nullptr;
        ch.mix = ok ? snd_mix::Aligned(ch.block, 0, 64) : nullptr;
    }
    if (gMixer.opts.voices > 0 && ok) {
        const int voices = gMixer.opts.voices;
        // One block holds the voices and, behind them, two runs of bus gains for each: current,
        // then target. With 4 buses, voice 1 has wet at float 8 and wetTarget at float 12.
        const int bytes = voices * static_cast<int>(sizeof(SNDMIXVOICE)) + voices * 2 * gMixer.buses * static_cast<int>(sizeof(float));
        auto* block = static_cast<std::uint8_t*>(snd_mix::NewNode(bytes));
        ok = block != nullptr;
        if (ok) {
            gMixer.voices = reinterpret_cast<SNDMIXVOICE*>(block);
            auto* gains = reinterpret_cast<float*>(block + static_cast<std::size_t>(voices) * sizeof(SNDMIXVOICE));
            for (int i = 0; i < voices; ++i) {
                gMixer.voices[i].wet = gains + static_cast<std::ptrdiff_t>(2 * i) * gMixer.buses;
                gMixer.voices[i].wetTarget = gMixer.voices[i].wet + gMixer.buses;
            }
        }
    }
    if (!ok) {
        snd_mix::Release();  // no room in the heap: no mixer
        SNDSYS_leavecritical();
        return;
    }
    SNDSYS_leavecritical();
    // Registered only now because Release emptied the table. The linked unpackers come after the
    // built-in ones, so an entry they set for the same slot and variant replaces it.
    MIXI_initunpack16();
    MIXI_initunpackxa();
    MIXI_initunpackmt();
    if (snd_mix::gLinkedUnpackers != nullptr) {
        snd_mix::gLinkedUnpackers();
    }
    MIX_reset();
    for (int c = 0; c < gMixer.opts.channels; ++c) {
        snd_mix::Channel& ch = gMixer.channels[c];
        ch.output = nullptr;
        SFILTER_ft24_32init(&ch.converter);
        ch.converter.node.order = 0;
        SFILTER_add(&ch.output, &ch.converter.node);
        std::fill(ch.mix, ch.mix + MIX_SLICE, 0.0f);
    }
    gMixer.created = true;
}

// The hooks and the linked-unpacker function stay, so MIX_create can follow.
void MIX_destroy() {
    SNDSYS_entercritical();
    snd_mix::Release();
    SNDSYS_leavecritical();
}

// The order matters: old levels fade into the buffers first, then come the voices, the post-mix
// function and the conversion. Only the dry buffers are cleared here; wet ones are added to as
// they stand. A voice ending in this slice fills its accumulators after they were emptied, so its
// fade comes in a later one.
void MIX_audioslice(std::int32_t* const* outputs, int count) {
    if (!gMixer.created) {
        return;
    }
    // The mix buffers hold MIX_SLICE samples; a longer request gets no more than that, and the
    // rest of the output is not written.
    count = std::clamp(count, 0, MIX_SLICE);
    for (int b = 0; b < gMixer.buses; ++b) {
        float* const wet = snd_mix::WetBuffer(b);
        if (gMixer.busStates[b] != 0 && gMixer.busDeclick[b] != 0.0f && wet != nullptr) {
            snd_mix::InterpolateTo0(gMixer.busDeclick[b], wet);
        }
    }
    for (int c = 0; c < gMixer.opts.channels; ++c) {
        snd_mix::Channel& ch = gMixer.channels[c];
        std::fill(ch.mix, ch.mix + count, 0.0f);
        if (ch.declick != 0.0f) {
            snd_mix::InterpolateTo0(ch.declick, ch.mix);
        }
    }
    for (int i = 0; i < gMixer.opts.voices; ++i) {
        if (gMixer.voices[i].state == kMixVoicePlaying) {
            snd_mix::RenderVoice(i, count);
        }
    }
    if (gMixer.postMix != nullptr) {
        gMixer.postMix(count);
    }
    for (int c = 0; c < gMixer.opts.channels; ++c) {
        snd_mix::Channel& ch = gMixer.channels[c];
        // The converter has no input of its own, so it takes its samples from the work argument,
        // here the finished mix, and writes integers through the float pointer.
        SFILTER_run(ch.output, count, ch.mix, reinterpret_cast<float*>(outputs[c]));
    }
}

void MIX_playinit(int voice, int codec, int source, const std::uint8_t* data, const std::uint8_t* loopData,
                  const std::uint8_t* stretchData, int channels, int samples, int loopStart, int loopEnd, int, int, int version,
                  int channel) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr) {
        return;
    }
    // Pitch, filters and stretch of the voice's last sound go with its chain, so they are set
    // after this call; gain targets stay. A voice still playing gets no fade here, as MIX_stop
    // would give it.
    snd_mix::FreeChain(*v);
    v->channel = static_cast<std::uint8_t>(channel);
    v->last = 0.0f;
    const int slot = snd_mix::CodecSlot(codec);
    int variant = kMixVariantOneShot;
    if (source == 1 && loopEnd > 0) {
        variant = kMixVariantLooped;
    } else if (source == 0) {
        variant = kMixVariantPacket;
    }
    // With no unpacker for the codec the voice still becomes ready, and its first slice after
    // MIX_play finishes it in RenderVoice.
    if (slot >= 0 && gMixer.unpackers[slot][variant].init != nullptr) {
        const MIXUNPACKER& u = gMixer.unpackers[slot][variant];
        SFILTERNODE* const node = snd_mix::AddNode(*v, u.stateSize, MIX_ORDER_UNPACK);
        if (node != nullptr) {
            UNPACKINITPARAMS params = {data, loopData, channels, samples, loopStart, loopEnd, 1, voice, 0, version, nullptr};
            u.init(node, &params);
            v->frameQuery = params.frameQuery;
            v->unpack = node;
            SFILTER_add(&v->chain, node);
        }
    }
    if (stretchData != nullptr && v->unpack != nullptr) {
        SFILTERNODE* const node = snd_mix::AddNode(*v, sizeof(TIMESTRETCHSTATE), MIX_ORDER_TIMESTRETCH);
        if (node != nullptr) {
            // Only a packet source makes the filter wait for data, so only then does it get the
            // voice number; -1 turns the waiting off.
            SFILTER_timestretchinit(node, stretchData, source == 0 ? voice : -1);
            v->stretch = node;
            SFILTER_add(&v->chain, node);
        }
    }
    v->state = kMixVoiceReady;
}

void MIX_play(int voice) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr) {
        return;
    }
    v->last = 0.0f;
    v->rampPending = 0;
    // Targets set before the start apply from the first sample, with no ramp from the previous
    // sound's gains.
    std::copy(v->dryTarget, v->dryTarget + MIX_MAX_CHANNELS, v->dry);
    std::copy(v->wetTarget, v->wetTarget + gMixer.buses, v->wet);
    v->state = kMixVoicePlaying;
}

void MIX_stop(int voice) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr || (v->state == kMixVoiceFree && v->chain == nullptr)) {
        return;
    }
    // Current gains are used, not targets, since a target set after the last slice has not been
    // heard yet. A last sample of 8000 at gain 0.5 leaves 4000. Several voices may stop before the
    // next slice, hence the sum. A voice that was only ready leaves nothing.
    if (v->state == kMixVoicePlaying) {
        for (int b = 0; b < gMixer.buses; ++b) {
            gMixer.busDeclick[b] += v->last * v->wet[b];
        }
        for (int c = 0; c < gMixer.opts.channels; ++c) {
            gMixer.channels[c].declick += v->last * v->dry[c];
        }
    }
    snd_mix::FreeChain(*v);
    v->last = 0.0f;
    v->rampPending = 0;
    v->state = kMixVoiceFree;
}

void MIX_setpitch(int voice, std::uint32_t ratio) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr) {
        return;
    }
    if (v->resampler == nullptr) {
        SFILTERNODE* const node = snd_mix::AddNode(*v, sizeof(RSFSTATE), MIX_ORDER_RESAMPLER);
        if (node == nullptr) {
            return;
        }
        v->resampler = reinterpret_cast<RSFSTATE*>(node);
        SFILTER_rsfinit(v->resampler);
        node->order = MIX_ORDER_RESAMPLER;
        node->outputIndex = v->channel;
        SFILTER_add(&v->chain, node);
    }
    // Capped because the work buffers are sized for a slice at the highest pitch. The ratio is
    // 16.16: 0x18000 reads one and a half samples for each one made.
    SFILTER_rsfsetpitch(v->resampler, std::min(ratio, MIX_MAX_PITCH));
}

void SNDMIX_setdrygain(int voice, int channel, float gain) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr || channel < 0 || channel >= MIX_MAX_CHANNELS) {
        return;
    }
    v->dryTarget[channel] = gain;
    // Several changes before the next slice make one ramp, from the gain last mixed to the last
    // target set.
    v->rampPending = 1;
}

void SNDMIX_setwetgain(int voice, int bus, float gain) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr || bus < 0 || bus >= gMixer.buses) {
        return;
    }
    v->wetTarget[bus] = gain;
    v->rampPending = 1;
}

void MIX_settimemult(int voice, int ratio) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v != nullptr && v->stretch != nullptr) {
        SFILTER_timestretchsetratio(v->stretch, ratio);
    }
}

void MIX_setlowpass(int voice, float cutoff) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr) {
        return;
    }
    // At 1 or above the node is removed rather than run; a later call below 1 builds a new one,
    // with nothing of the old filter's memory.
    if (cutoff >= 1.0f) {
        if (v->lowpass != nullptr) {
            snd_mix::RemoveNode(*v, &v->lowpass->node);
            v->lowpass = nullptr;
        }
        return;
    }
    if (v->lowpass == nullptr) {
        SFILTERNODE* const node = snd_mix::AddNode(*v, sizeof(LPFRCSTATE), MIX_ORDER_LOWPASS);
        if (node == nullptr) {
            return;
        }
        v->lowpass = reinterpret_cast<LPFRCSTATE*>(node);
        SFILTER_createLPFRC(v->lowpass);
        node->order = MIX_ORDER_LOWPASS;
        node->outputIndex = v->channel;
        SFILTER_add(&v->chain, node);
    }
    const auto frequency = static_cast<std::int32_t>(std::lround(cutoff * static_cast<float>(gMixer.opts.outputRate)));
    // cutoff is a fraction of half the output rate: 128 in place of 256 halves the frequency. At
    // 48000, 0.5 gives 24000 x 128, which is 12000 x 256.
    const std::int32_t params[3] = {frequency * 128, gMixer.opts.outputRate * 256, 256};
    SFILTER_modifyLPFRC(v->lowpass, params);
}

void MIX_sethighpass(int voice, int frequency) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr) {
        return;
    }
    if (frequency <= 0) {
        if (v->highpass != nullptr) {
            snd_mix::RemoveNode(*v, &v->highpass->node);
            v->highpass = nullptr;
        }
        return;
    }
    if (v->highpass == nullptr) {
        SFILTERNODE* const node = snd_mix::AddNode(*v, sizeof(FIR8STATE), MIX_ORDER_HIGHPASS);
        if (node == nullptr) {
            return;
        }
        v->highpass = reinterpret_cast<FIR8STATE*>(node);
        SFILTER_createHPFFIR8(v->highpass);
        node->order = MIX_ORDER_HIGHPASS;
        node->outputIndex = v->channel;
        SFILTER_add(&v->chain, node);
    }
    // 0x7FFFFF is the largest whole number whose product with 256 still fits a signed 32-bit
    // integer.
    const std::int32_t params[2] = {std::min(frequency, 0x7FFFFF) * 256, gMixer.opts.outputRate * 256};
    SFILTER_modifyHPFFIR8(v->highpass, params);
}

void MIX_filteradd(int voice, std::int32_t argument, const SNDFILTERDEF* def) {
    SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    // A state smaller than a node's header cannot be linked.
    if (v == nullptr || def == nullptr || def->stateSize < static_cast<int>(sizeof(SFILTERNODE))) {
        return;
    }
    auto* node = static_cast<SFILTERNODE*>(snd_mix::NewNode(def->stateSize));
    if (node == nullptr) {
        return;
    }
    if (def->init != nullptr) {
        def->init(node, def->user, argument);
    }
    // The header is filled in after the init, so the init may write the whole state. The voice
    // keeps no separate pointer to the node: it goes with the chain, and a second call adds a
    // second filter.
    node->order = static_cast<std::uint16_t>(def->order);
    node->process = def->process;
    node->release = def->release;
    node->outputIndex = 0;
    SFILTER_add(&v->chain, node);
}

int MIX_getframe(int voice) {
    const SNDMIXVOICE* const v = snd_mix::VoiceAt(voice);
    if (v == nullptr || v->frameQuery == nullptr || v->unpack == nullptr) {
        return -1;
    }
    return v->frameQuery(v->unpack);
}

float* MIX_getwetbuffer(int bus) {
    return bus >= 0 && bus < gMixer.buses ? snd_mix::WetBuffer(bus) : nullptr;
}

// Only chooses the mixing function; voices, buses and gains are untouched. MIX_create calls it
// before created is set, as the mixing code calls the pointer unchecked.
void MIX_reset() {
    gMixer.mix = &mixc;
}

void mixc(int count, const float* source, float* destination, float gain) {
    for (int i = 0; i < count; ++i) {
        destination[i] += gain * source[i];
    }
}

// Big-endian samples, not scaled: bytes FF 38 give -200.0.
void decode16x87(int count, const std::uint8_t* source, float* destination) {
    for (int i = 0; i < count; ++i) {
        destination[i] = static_cast<float>(static_cast<std::int16_t>((source[2 * i] << 8) | source[2 * i + 1]));
    }
}

void MIXI_setlinkedunpackers(void (*enter)()) {
    snd_mix::gLinkedUnpackers = enter;
}

// An entry lasts until the next Release. stateSize must cover the node header, as AddNode writes
// to it.
void MIXI_setunpacker(int slot, int variant, MIXUNPACKINIT init, int stateSize) {
    if (slot >= 0 && slot < MIX_CODEC_SLOTS && variant >= 0 && variant < MIX_SOURCE_VARIANTS) {
        gMixer.unpackers[slot][variant] = {init, stateSize};
    }
}

// Forgotten at the next MIX_create or MIX_destroy, so it is set again after each create; null
// turns it off.
void MIXI_setpostmix(void (*postMix)(int count)) {
    gMixer.postMix = postMix;
}

int MIXI_buses() {
    return gMixer.buses;
}

float* MIXI_mixbuffer(int channel) {
    return gMixer.created && channel >= 0 && channel < gMixer.opts.channels ? gMixer.channels[channel].mix : nullptr;
}

float* MIXI_workbuffer(int index) {
    return index == 0 || index == 1 ? gMixer.work[index] : nullptr;
}

// Release frees a buffer still set here, so it must come from the sound heap. The one set before
// is not freed here and is left to the caller.
void MIXI_setwetbuffer(int bus, float* buffer) {
    if (gMixer.wetBuffers != nullptr && bus >= 0 && bus < gMixer.buses) {
        gMixer.wetBuffers[bus] = buffer;
    }
}

BUSNODE_INSTANCE** MIXI_fxlist(int bus) {
    return gMixer.fxLists != nullptr && bus >= 0 && bus < gMixer.buses ? &gMixer.fxLists[bus] : nullptr;
}

void MIXI_interpolatemix(const float* source, float* destination, float from, float to) {
    snd_mix::InterpolateMix(source, destination, from, to);
}

namespace SndMix {

bool HasUnpacker(const int slot, const int variant) {
    return gMixer.created && slot >= 0 && slot < MIX_CODEC_SLOTS && variant >= 0 && variant < MIX_SOURCE_VARIANTS &&
           gMixer.unpackers[slot][variant].init != nullptr;
}

SNDMIXVOICE* Voice(int voice) {
    return gMixer.created ? snd_mix::VoiceAt(voice) : nullptr;
}

int Channels() {
    return gMixer.created ? gMixer.opts.channels : 0;
}

// Not guarded by created: null before the arrays exist, then one entry a bus. While a bus's entry
// is 0, voices add nothing to its wet buffer.
std::int32_t* BusStates() {
    return gMixer.busStates;
}

bool IsCreated() {
    return gMixer.created;
}

}  // namespace SndMix
