// Starts the sound engine as the game does (32 banks, 16 streams, 8 + 48 voices, no equal-priority
// stealing, a 0x37000-byte heap) over a fresh audio library, and shuts it down again.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "audio/engine/banks/snd_patch_header.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/platform/snd_driver.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "platform/ax/ax.h"

namespace engine_start {

inline constexpr int kGameHeapBytes = 0x37000;

inline void Start(bool stealEqualPriority = false) {
    alignas(16) static std::uint8_t heap[kGameHeapBytes];
    Host::Ax::Reset();
    Snd::System::SetMaxBanks(32);
    Snd::System::SetMaxStreams(16);
    Snd::System::SetVoices(Snd::kDeviceMainCpu, 8);
    Snd::System::SetVoices(Snd::kDeviceDsp, 48);
    Snd::System::SetStealEqualPriorityVoices(stealEqualPriority);
    Snd::Memory::SetHeap(Snd::kDeviceMainCpu, heap, sizeof(heap));
    ASSERT_EQ(Snd::System::Init(0), 0);
    ASSERT_TRUE(Snd::System::IsInited());
}

// A voice's levels as a sound at full volume sets them: envelope, fade, pitch and time at unity.
inline void AtFullLevel(CHANPUB& v) {
    v.volume = 127;
    v.fadeLevel = 1.0f;
    v.envLevel = 127 << 16;
    v.pitchMult = 0x1000;
    v.timeMult = 0x1000;
    v.dryLevel = 127;
}

// Keeps the front-left channel of every audio frame the library mixes, until Stop.
inline void HearFrontLeft(std::vector<std::int16_t>* into) {
    Host::Ax::SetFrameSink(
        [](const std::int16_t* samples, void* context) {
            auto* heard = static_cast<std::vector<std::int16_t>*>(context);
            for (int i = 0; i < AX_SAMPLES_PER_FRAME; ++i) {
                heard->push_back(samples[4 * i]);
            }
        },
        into);
}

// Plays 32 kHz mono PCM16 (`frames` samples, big-endian) at full level on a main-processor voice, as the
// driver plays a timbre. Answers the sound's handle, or -1 (a failure is reported) when it did not start.
inline int PlayPcmOnMainCpu(const std::vector<std::uint8_t>& data, int frames) {
    SNDIPATCHHEADER h{};
    h.codec = SNDCODEC_PCM16;
    h.channels = 1;
    h.sampleRate = 32000;
    h.frames = frames;
    h.loopStart = -1;
    h.loopEnd = -1;
    int handle = -1;
    SNDSYS_entercritical();
    const int voice = SNDVOICEI_alloc(1, 50, &handle, 48, 56);
    int played = -1;
    if (voice >= 0) {
        CHANPUB& v = SNDVOICEI_voice(voice);
        v.renderFlags = SNDRENDER_MAINCPU;
        AtFullLevel(v);
        iSNDcalcvol(voice);
        iSNDcalcpitch(voice);
        played = SNDPLATFORM_playtimbre(&h, const_cast<std::uint8_t*>(data.data()), voice, 0x1000, 0xFFFF, 0);
    }
    SNDSYS_leavecritical();
    EXPECT_GE(voice, 0);
    EXPECT_EQ(played, 0);
    return voice >= 0 && played == 0 ? handle : -1;
}

// A packet sound at full volume on the main processor: the packet player made in `memory` and the sound
// started with the codec and its version (sound channels panned as the engine pans them by default).
struct PacketSound {
    int player = -1;
    int handle = -1;
};
inline PacketSound StartPacketSound(std::uint8_t* memory, int entries, int channels, int codec, int version) {
    PacketSound sound;
    sound.player = SNDPKTPLAY_create(nullptr, nullptr, nullptr, memory, SNDPKTPLAY_overhead(entries));
    if (sound.player < 0) {
        return sound;
    }
    const SNDSAMPLEFORMAT format = {32000, static_cast<std::uint8_t>(channels), static_cast<std::uint8_t>(codec)};
    SNDSAMPLEATTR attr;
    SND_attrsetdef(&attr);
    attr.vol = 127;
    attr.rendermode = 0;  // any device: packets play on the main processor
    attr.platformver = static_cast<std::uint8_t>(version);
    for (int c = 0; c < channels; ++c) {
        attr.azimuth[c] = SNDI_defaultazimuth(channels, c);
    }
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    sound.handle = SNDPKTPLAY_start(sound.player, &format, &attr, &opts);
    return sound;
}

// One mixer slice as the sound thread runs it: the mix into four output channels, then the callbacks.
inline void MixSlice(std::array<std::array<std::int32_t, MIX_SLICE>, 4>& out) {
    std::int32_t* mixed[] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    SNDSYS_entercritical();
    MIX_audioslice(mixed, MIX_SLICE);
    SNDPKTPLAYI_flushcallbackdata();
    SNDSYS_leavecritical();
}

inline void Stop() {
    Host::Ax::SetFrameSink(nullptr, nullptr);
    Snd::System::Restore();
    Host::Ax::Reset();
}

}  // namespace engine_start
