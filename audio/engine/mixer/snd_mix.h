// The software mixer: renders the main-processor voices, one audio slice of 96 samples at a time,
// through each voice's filter chain (unpacker, time stretch, resampler, high-pass, low-pass) into
// float mix buffers, one per output channel, and converts those to integers for the driver. Gain
// changes ramp over 16 samples and a stopped voice fades its last sample out over the next slice.
// Slices run on the sound thread; every call runs inside the engine's critical section.
#pragma once
#include <cstdint>

#include "audio/engine/filters/sfilter.h"

inline constexpr int MIX_MAX_CHANNELS = 6;
inline constexpr int MIX_SLICE = 96;
inline constexpr int MIX_RAMP = 16;
inline constexpr int MIX_CODEC_SLOTS = 6;
inline constexpr int MIX_SOURCE_VARIANTS = 3;  // one-shot, looped, packet
inline constexpr std::uint32_t MIX_MAX_PITCH = 0x40000;

// Order keys of the nodes the mixer makes: the lowest sits nearest the output.
inline constexpr std::uint16_t MIX_ORDER_LOWPASS = 40;
inline constexpr std::uint16_t MIX_ORDER_HIGHPASS = 80;
inline constexpr std::uint16_t MIX_ORDER_RESAMPLER = 160;
inline constexpr std::uint16_t MIX_ORDER_TIMESTRETCH = 200;
inline constexpr std::uint16_t MIX_ORDER_UNPACK = 240;

enum : std::uint8_t { kMixVoiceFree = 0, kMixVoiceReady = 1, kMixVoicePlaying = 2 };
enum : int { kMixVariantOneShot = 0, kMixVariantLooped = 1, kMixVariantPacket = 2 };

// The current sample position of a source, from its unpacker state.
using MIXFRAMEQUERY = int (*)(SFILTERNODE* unpacker);

struct UNPACKINITPARAMS {
    const std::uint8_t* data;      // the channel's first byte (in memory), null for packets
    const std::uint8_t* loopData;  // where the loop body's data begins
    std::int32_t channels;
    std::int32_t samples;
    std::int32_t loopStart;
    std::int32_t loopEnd;  // inclusive
    std::int32_t decode;   // 0: the PCM unpackers leave the output unwritten
    std::int32_t voice;    // mixer voice; packet sources find their player by it
    std::int32_t engineState;
    std::int32_t version;
    MIXFRAMEQUERY frameQuery;  // set by the init
};

using MIXUNPACKINIT = void (*)(SFILTERNODE* state, UNPACKINITPARAMS* params);

struct MIXUNPACKER {
    MIXUNPACKINIT init;
    int stateSize;
};

struct MIXOPTS {
    std::int32_t outputRate;
    void (*voiceFinished)(int voice);
    std::uint8_t voices;
    std::uint8_t channels;
    std::uint8_t spare;
};

// A caller's filter for MIX_filteradd.
struct SNDFILTERDEF {
    std::int32_t user;
    std::int32_t stateSize;
    std::int32_t order;
    void (*init)(SFILTERNODE* state, std::int32_t user, std::int32_t argument);
    SFILTERPROC process;
    SFILTERRELEASE release;
};

struct SNDMIXVOICE {
    std::uint8_t state;
    std::uint8_t rampPending;
    std::uint8_t channel;  // of the sound, handed to the chain's nodes
    float dry[MIX_MAX_CHANNELS];
    float dryTarget[MIX_MAX_CHANNELS];
    float* wet;        // one a bus
    float* wetTarget;  // one a bus
    float last;        // the last output sample, for the declick
    SFILTERNODE* chain;
    MIXFRAMEQUERY frameQuery;
    SFILTERNODE* unpack;
    SFILTERNODE* stretch;
    RSFSTATE* resampler;
    LPFRCSTATE* lowpass;
    FIR8STATE* highpass;
};

// The driver's hooks into the mixer, in the order the link installs them.
struct SNDMIXHOOKS {
    void (*create)(const MIXOPTS* opts);
    void (*destroy)();
    void (*audioslice)(std::int32_t* const* outputs, int count);
    void (*playinit)(int voice, int codec, int source, const std::uint8_t* data, const std::uint8_t* loopData,
                     const std::uint8_t* stretchData, int channels, int samples, int loopStart, int loopEnd, int,
                     int, int version, int channel);
    void (*play)(int voice);
    void (*stop)(int voice);
    void (*setpitch)(int voice, std::uint32_t ratio);
};

// Installs the mixer's hooks; without it the driver has no software mixer.
void SNDSYS_linkmaincpumixer();
// The hooks installed, or null before the link.
[[nodiscard]] const SNDMIXHOOKS* SNDSYSI_mixerhooks();

void MIX_create(const MIXOPTS* opts);
void MIX_destroy();
// Renders count (96) samples into one integer array a channel, each held to -32767..32767.
void MIX_audioslice(std::int32_t* const* outputs, int count);
// Builds a voice's chain. Source 1: a sample in memory (looped when loopEnd is above 0); 0: packets.
void MIX_playinit(int voice, int codec, int source, const std::uint8_t* data, const std::uint8_t* loopData,
                  const std::uint8_t* stretchData, int channels, int samples, int loopStart, int loopEnd, int, int,
                  int version, int channel);
void MIX_play(int voice);
void MIX_stop(int voice);
// 16.16 fixed point, held to MIX_MAX_PITCH.
void MIX_setpitch(int voice, std::uint32_t ratio);
void SNDMIX_setdrygain(int voice, int channel, float gain);
void SNDMIX_setwetgain(int voice, int bus, float gain);
void MIX_settimemult(int voice, int ratio);
// A fraction of the output rate; 1.0 or more removes the low-pass.
void MIX_setlowpass(int voice, float cutoff);
// Hz; 0 or less removes the high-pass.
void MIX_sethighpass(int voice, int frequency);
void MIX_filteradd(int voice, std::int32_t argument, const SNDFILTERDEF* def);
// The source's current sample position, or -1.
[[nodiscard]] int MIX_getframe(int voice);
[[nodiscard]] float* MIX_getwetbuffer(int bus);
void MIX_reset();
void mixc(int count, const float* source, float* destination, float gain);
// Big-endian 16-bit samples to floats, unscaled (the float mix range is that of 16-bit samples).
void decode16x87(int count, const std::uint8_t* source, float* destination);

// The unpacker table's entry for a codec slot and variant (the unpack families fill it).
void MIXI_setunpacker(int slot, int variant, MIXUNPACKINIT init, int stateSize);
// A family linked at start-up, entered again at every MIX_create (which clears the table).
void MIXI_setlinkedunpackers(void (*enter)());

// The bus effects' reach into the mixer: the hook run after the voices of a slice are mixed, the channels'
// mix buffers, the two work buffers, the buses' wet buffers and their effect lists (one head a bus).
struct BUSNODE_INSTANCE;
void MIXI_setpostmix(void (*postMix)(int count));
[[nodiscard]] int MIXI_buses();
[[nodiscard]] float* MIXI_mixbuffer(int channel);
[[nodiscard]] float* MIXI_workbuffer(int index);
void MIXI_setwetbuffer(int bus, float* buffer);
[[nodiscard]] BUSNODE_INSTANCE** MIXI_fxlist(int bus);
// The 16-sample gain ramp from `from` toward `to` (16/17 of the way), added into destination.
void MIXI_interpolatemix(const float* source, float* destination, float from, float to);

namespace SndMix {
// The mixer's state for tests and the driver: its voices (null before MIX_create), its channel count,
// the bus states (0 free, 1 an effect chain installed).
[[nodiscard]] SNDMIXVOICE* Voice(int voice);
[[nodiscard]] int Channels();
[[nodiscard]] std::int32_t* BusStates();
// A codec slot's variant has an unpacker once the mixer is created (the families linked then are in).
[[nodiscard]] bool HasUnpacker(int slot, int variant);
// False before MIX_create and after MIX_destroy, or when the heap could not hold the mixer.
[[nodiscard]] bool IsCreated();
}  // namespace SndMix
