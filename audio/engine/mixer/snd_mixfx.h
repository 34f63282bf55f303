// Bus effects: reverbs built from filter graphs that run once a slice on an effect bus's wet buffer and
// mix into the output channels. A preset holds one graph for each channel configuration 1 to 6; the mixer
// builds the one that suits its channel count and maps the graph's outputs onto its channels.
//   preset (big-endian): 8 header bytes, six module counts, six connection counts, then for each
//   configuration in turn its module records and its 12-byte connection records
#pragma once
#include <cstdint>

#include "audio/engine/filters/sfilter.h"

inline constexpr int MIXFX_HEADER = 56;
inline constexpr int MIXFX_CONFIGURATIONS = 6;
inline constexpr int MIXFX_OUTPUTS = 7;  // entry c + 1 is the module that feeds mixer channel c
inline constexpr int MIXFX_CONNECTION = 12;
inline constexpr int MIXFX_WET = 96;  // floats in a bus's wet buffer
inline constexpr int MIXFX_MAX_MODULES = 256;
inline constexpr int MIXFX_MAX_CONNECTIONS = 512;

enum : std::uint8_t {
    kFxSource = 0,
    kFxLowPassRc = 1,
    kFxLowPassFir = 2,
    kFxHighPassFir = 3,
    kFxBandPassFir = 4,
    kFxResonator = 5,
    kFxAmplifier = 6,
    kFxEcho = 7,
    kFxMixer = 8,
    kFxSplitter = 9,
    kFxModuleTypes = 10,
};

// A module record's size by type (type byte, output routing, 16-bit parameters); 0 for no type.
inline constexpr int kFxModuleSize[kFxModuleTypes] = {4, 8, 4, 4, 8, 8, 4, 8, 4, 4};
[[nodiscard]] constexpr int MIXFX_modulesize(int type) {
    return type >= 0 && type < kFxModuleTypes ? kFxModuleSize[type] : 0;
}

struct BUSNODE_INSTANCE {
    BUSNODE_INSTANCE* next;
    std::uint8_t header[MIXFX_HEADER];
    SFILTERNODE** modules;
    std::int32_t moduleCount;
    SFILTERNODE* outputs[MIXFX_OUTPUTS];
    std::int32_t configuration;  // 0 when the preset has no modules for any configuration that fits
    std::int32_t source;         // the first source module, or -1
    float oldGain[6];
    float newGain[6];
    bool ramp;
};

// The configuration a preset builds on a mixer of `channels` channels: its own when it has modules for
// it, else the highest below that has; 0 when none has or the header is cut short.
[[nodiscard]] int MIXFX_configuration(const std::uint8_t* preset, int size, int channels);
// The mixer channel an output (1-based) of a configuration feeds on `channels` channels, or -1.
[[nodiscard]] int MIXFX_mapchannel(int configuration, int channels, int output);
// The further channels (a bit each) that take a copy of what is mixed into `channel`.
[[nodiscard]] std::uint8_t MIXFX_copies(int configuration, int channels, int channel);

// Installs an effect on a bus; null when the node cannot be allocated or the preset does not hold
// together (named on the console: the offset and what is wrong).
BUSNODE_INSTANCE* MIX_initreverb(int rate, int bus, const std::uint8_t* preset, int size);
// Removes an effect; the bus is free again with its last. Returns 0.
int MIX_restorereverb(int bus, BUSNODE_INSTANCE* node);
// Removes a remote-speaker effect as MIX_restorereverb does, leaving the bus's wet signal as it is.
int MIX_restorermtspeakerfx(int bus, BUSNODE_INSTANCE* node);
// The new gain of a mixer channel, reached over the next slice's first 16 samples.
void MIX_setFxOutputLevel(int channel, BUSNODE_INSTANCE* node, float gain);
// The mixer's post-mix hook: runs every bus's effects and clears its wet buffer.
void SNDMIXI_modlapifxadd(int count);
// Frees every effect still installed (the mixer's release).
void MIXFXI_releaseall();
