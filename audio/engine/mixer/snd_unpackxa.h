// The XA block unpackers: one-shot, looped and packet sources of codec 10, one decoder a voice.
#pragma once
#include <cstdint>

#include "audio/engine/codecs/snd_xa.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/mixer/snd_unpackpacket.h"

struct UNPACKXAFSTATE {
    SFILTERNODE node;
    Snd::CQVXABLKDecf* decoder;
    std::int32_t position;
    std::int32_t length;
};

struct UNPACKXALSTATE {
    SFILTERNODE node;
    Snd::CQVXABLKDecf* decoder;
    const std::uint8_t* data;
    const std::uint8_t* loopData;
    std::int32_t position;
    std::int32_t loopStart;
    std::int32_t loopEnd;
    std::int32_t version;
    std::int32_t loops;  // loop-backs so far
    std::int32_t fed;    // 0 before the first call (versions up to 2 feed the intro then)
    Snd::XAFSTATE saved;  // versions up to 2: the history at the loop's block start
};

struct UNPACKXAPSTATE {
    SFILTERNODE node;
    Snd::CQVXABLKDecf* decoder;
    SNDPACKETCURSOR cursor;
    std::int32_t version;
};

// Enters the family in the mixer's table (slot 1, codec 10).
void MIXI_initunpackxa();

void SFILTER_unpackxafinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpackxalfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpackxapfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
// One-shot: count while delivering (zeros past the end), -1 once the end is reached. Looped: the samples
// decoded. Packet: the samples decoded from packets in this call.
int SFILTER_unpackxaf(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpackxalf(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpackxapf(SFILTERNODE* state, int count, float* work, float* out, int channel);
