// The header of a "WiiWAV" sample: 96 big-endian bytes ahead of the 4-bit ADPCM data. Addresses count
// 4-bit units from the start of the data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"

struct WiiWavHeader {
    Image::BeU32 num_samples;        // 0x00
    Image::BeU32 num_adpcm_nibbles;  // 0x04
    Image::BeU32 sample_rate;        // 0x08
    Image::BeU16 loop_flag;          // 0x0C
    Image::BeU16 format;             // 0x0E
    Image::BeU32 loop_start;         // 0x10
    Image::BeU32 end_address;        // 0x14
    Image::BeU32 current_address;    // 0x18
    Image::BeU16 coef[16];           // 0x1C
    Image::BeU16 gain;               // 0x3C
    Image::BeU16 ps;                 // 0x3E
    Image::BeU16 yn1;                // 0x40
    Image::BeU16 yn2;                // 0x42
    Image::BeU16 lps;                // 0x44
    Image::BeU16 lyn1;               // 0x46
    Image::BeU16 lyn2;               // 0x48
    Image::BeU8 pad[22];             // 0x4A
};
static_assert(sizeof(WiiWavHeader) == 96);
static_assert(offsetof(WiiWavHeader, sample_rate) == 0x08 && offsetof(WiiWavHeader, loop_start) == 0x10);
static_assert(offsetof(WiiWavHeader, coef) == 0x1C && offsetof(WiiWavHeader, gain) == 0x3C);
static_assert(offsetof(WiiWavHeader, lyn2) == 0x48 && offsetof(WiiWavHeader, pad) == 0x4A);

// Refuses a sample whose addresses leave its data or whose rate cannot be played; `why` names the
// first fault. `size` is the whole asset's, header included.
[[nodiscard]] bool CheckWiiWav(const void* data, std::uint32_t size, const char** why);
