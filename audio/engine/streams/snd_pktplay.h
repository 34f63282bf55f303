// Packet players: a sound whose sample data arrives piece by piece. A producer submits packets (one data
// pointer a channel and a frame count) into a fixed ring in its own memory; the mixer's packet
// unpackers take them channel by channel as they need data; callbacks run on the sound thread tell the
// producer when a packet may be released and how many frames have played. Packet sounds play only on
// main-processor voices.
#pragma once
#include <cstdint>

#include "audio/engine/banks/snd_patch_header.h"
#include "audio/engine/sound_engine_services.h"

inline constexpr int SNDPKTPLAY_MAX_PLAYERS = 32;
inline constexpr int SNDPKTPLAY_CALLBACKS = 96;
inline constexpr int SNDPKTPLAY_PRIORITY = 101;  // never stolen

struct SNDPACKET {
    SNDSAMPLEFORMAT ssf;
    std::uint32_t continuation : 1;  // continues the previous packet
    std::uint32_t numframes : 31;
    std::int32_t sizeofsamples;
    const void* psamples[SND_MAX_CHANNELS];
};

using SNDPKTRELEASE = void (*)(const void* data, void* user);
using SNDPKTFRAMES = void (*)(int player, int frames, void* user);

// The bytes a player with `entries` ring entries takes in its caller's memory (host sizes).
[[nodiscard]] int SNDPKTPLAY_overhead(int entries);
// The player index, or -9 when no slot is free or the memory cannot hold a player with one entry.
int SNDPKTPLAY_create(SNDPKTRELEASE release, SNDPKTFRAMES frames, void* user, void* memory, int size);
// The sound handle, -1 for a bad player, or the last error when no render mode can play it. The attribute's
// time-stretch data, when it has any, are copies in the sound heap that the player takes and frees when it
// stops.
int SNDPKTPLAY_start(int player, const SNDSAMPLEFORMAT* format, const SNDSAMPLEATTR* attr, SNDPLAYOPTS* opts);
// The packet number (0, 1, ...), -1 for a bad player or a packet without data for one of its channels,
// -13 when the ring is full.
int SNDPKTPLAY_submit(int player, const SNDPACKET* packet);
[[nodiscard]] int SNDPKTPLAY_submitspace(int player);
[[nodiscard]] int SNDPKTPLAY_framesoutstanding(int player);
// Stops the sound; the packets still held are handed back through the release callback.
int SNDPKTPLAY_stop(int player);
int SNDPKTPLAY_destroy(int player);

// For the packet unpackers, on the sound thread: the next packet of a channel (null when none is
// queued) with its frame count and whether it continues the previous one (-1) or not (0).
const std::uint8_t* SNDPKTPLAYI_get(int player, int channel, int* frames, int* continuation);
void SNDPKTPLAYI_freeframes(int player, int channel, int frames);
// The player whose sound's first voice is `voice`, or -1.
[[nodiscard]] int SNDPKTPLAYI_voicetopackethandle(int voice);
// Runs the queued release and frames callbacks (after each mixer slice, and on stop).
void SNDPKTPLAYI_flushcallbackdata();
// Forgets every player (start-up and shut-down of the engine).
void SNDPKTPLAYI_reset();
