// The 16-bit PCM unpackers: the source node at the far end of a mixer voice's chain, turning big-endian
// samples into floats. One-shot (a whole sample in memory), looped (loop start..loop end inclusive,
// repeated) and packet (fed by the packet player) variants.
#pragma once
#include <cstdint>

#include "audio/engine/mixer/snd_mix.h"

struct UNPACK16FSTATE {
    SFILTERNODE node;
    const std::uint8_t* data;
    std::int32_t position;
    std::int32_t length;
    std::int32_t decode;
};

struct UNPACK16LSTATE {
    SFILTERNODE node;
    const std::uint8_t* data;
    std::int32_t position;
    std::int32_t loopStart;
    std::int32_t loopEnd;
    std::int32_t decode;
};

struct UNPACK16PSTATE {
    SFILTERNODE node;
    const std::uint8_t* packet;
    std::int32_t length;  // -1 before the first packet
    std::int32_t position;
    std::int32_t player;
    std::int32_t consumed;  // in the last call, freed at the next
    std::int32_t decode;
    std::int32_t channel;
    std::int32_t delivered;
};

// Enters the family in the mixer's table (slot 0, codec 7).
void MIXI_initunpack16();

void SFILTER_unpackfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpacklfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpackpfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
// One-shot and looped: 1 while delivering (zeros past the end), -1 once the end is reached. Packet: the
// samples taken from packets in this call.
int SFILTER_unpackf(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpacklf(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpackpf(SFILTERNODE* state, int count, float* work, float* out, int channel);
