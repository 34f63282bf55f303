// The Layer III unpackers: one-shot, looped and packet sources of codec 23. One decoder serves both
// channels of a stereo sound: the voice of channel 0 decodes both, writes channel 0 and appends channel 1
// to a shared buffer, from which the voice of channel 1 (pulled after it in the same slice, with the same
// counts) copies.
#pragma once
#include <cstdint>

#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/mixer/snd_unpackpacket.h"

namespace Snd {
class CQVLayer3DecF;
}

struct L3CONTEXT {
    Snd::CQVLayer3DecF* decoder;
    float* buffer;  // channel 1 of a stereo sound, from the channel-0 voice to the channel-1 voice
    std::int32_t capacity;
    std::uint16_t write;
    std::uint16_t read;
    std::int32_t references;
    std::int32_t position;  // one-shot: delivered samples
    std::int32_t length;
    std::int32_t channels;
};

struct UNPACKL3FSTATE {
    SFILTERNODE node;
    L3CONTEXT* context;
    std::int32_t channel;
};

struct UNPACKL3LSTATE {
    SFILTERNODE node;
    L3CONTEXT* context;
    std::int32_t channel;
    std::int32_t channels;
    std::int32_t position;
    std::int32_t loopStart;
    std::int32_t loopEnd;
    const std::uint8_t* loopData;
};

struct UNPACKL3PSTATE {
    SFILTERNODE node;
    L3CONTEXT* context;
    std::int32_t channel;
    std::int32_t channels;
    SNDPACKETCURSOR cursor;
};

// Enters the family in the mixer's table now and at every later MIX_create; without it Layer III sounds
// have no unpacker.
void SNDSYS_linkqvlayer3();

void SFILTER_unpackqvlayer3init(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpackqvlayer3linit(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpackqvlayer3pinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
// One-shot: 1 while delivering (zeros past the end), -1 once the end is reached. Looped: the samples
// produced. Packet: the samples taken from packets in this call.
int SFILTER_unpackqvlayer3(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpackqvlayer3l(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpackqvlayer3p(SFILTERNODE* state, int count, float* work, float* out, int channel);
