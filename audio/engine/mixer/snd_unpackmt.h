// The MT block unpackers: one-shot, looped and packet sources of codecs 4 and 22, one decoder a voice.
#pragma once
#include <cstdint>

#include "audio/engine/codecs/snd_mt.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/mixer/snd_unpackpacket.h"

struct UNPACKMTFSTATE {
    SFILTERNODE node;
    Snd::CMTBLKDecf* decoder;
    std::int32_t position;
    std::int32_t length;
};

struct UNPACKMTLSTATE {
    SFILTERNODE node;
    Snd::CMTBLKDecf* decoder;
    const std::uint8_t* loopData;
    std::int32_t position;
    std::int32_t loopStart;
    std::int32_t loopEnd;
};

struct UNPACKMTPSTATE {
    SFILTERNODE node;
    Snd::CMTBLKDecf* decoder;
    SNDPACKETCURSOR cursor;
    std::int32_t version;
    std::uint16_t fromPacket;  // samples decoded from the current packet
};

// Enters the family in the mixer's table for both of its codecs (slots 2 and 3, codecs 4 and 22).
void MIXI_initunpackmt();

void SFILTER_unpackmtfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpackmtlfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
void SFILTER_unpackmtpfinit(SFILTERNODE* state, UNPACKINITPARAMS* params);
// One-shot: 1 while delivering (zeros past the end), -1 once the end is reached. Looped: 1. Packet: the
// samples decoded from packets in this call.
int SFILTER_unpackmtf(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpackmtlf(SFILTERNODE* state, int count, float* work, float* out, int channel);
int SFILTER_unpackmtpf(SFILTERNODE* state, int count, float* work, float* out, int channel);
