// Voices: one channel of one playing sound each, from one table shared by the hardware voices and the
// software mixer. Handles, allocation with priority stealing, release, the volume and pitch arithmetic,
// the 100 Hz updates of envelopes, fades and sequences, the pan and azimuth model with its speaker
// tables, and the controls that act on a playing sound. Everything here runs inside the engine's
// critical section.
#pragma once
#include <cstdint>

#include "audio/engine/sound_engine_services.h"

struct SNDFILTERDEF;

inline constexpr int SND_MAX_KEY_VOICES = 6;
inline constexpr int SND_PRIORITY_UNSTEALABLE = 100;  // voices above it are never taken

enum : std::uint8_t { kVoiceFree = 0, kVoicePlaying = 1, kVoiceHeld = 2 };

// One envelope segment: a duration in 100 Hz ticks (negative: for ever) and a level 0..127.
struct SNDENVSEG {
    std::int32_t duration;
    std::int32_t level;  // the low 16 bits
};

struct CHANPUB {
    std::int32_t handle;                         // on a key's first voice; -1 on its other channels
    std::int16_t voiceList[SND_MAX_KEY_VOICES];  // on a key's first voice: its channels, itself first
    std::int16_t bank;
    std::int16_t patch;
    std::int32_t frames;
    std::int32_t loop;  // above 0 the sound loops
    std::uint16_t azimuth;
    std::int16_t elevation;
    std::uint16_t sampleRate;
    std::uint8_t codec;
    std::uint8_t channels;
    std::uint16_t renderFlags;  // 0x004 main processor, 0x200 DSP
    std::uint8_t keyGroup;
    std::uint8_t primaryKey;
    std::int16_t firstVoice;  // -1 on the first voice itself
    std::uint8_t priority;
    std::int8_t volume;
    std::uint32_t timeStamp;
    float fadeRate;
    float fadeTarget;
    float fadeLevel;
    std::int32_t envStep;   // 16.16 per tick
    std::int32_t envLevel;  // 16.16, integer part 0..127
    std::int32_t envTicks;
    float computedVolume;
    std::uint16_t baseAzimuth;
    std::uint8_t lfe;
    std::int16_t azimuthOffset[SND_MAX_KEY_VOICES];
    std::int8_t envCount;
    std::int8_t envSegment;
    std::int8_t envRelease;  // -1: none
    std::uint8_t dryLevel;
    std::uint8_t fxLevel;
    float* sends;  // one a bus
    std::int8_t bend;
    std::uint8_t volSeqLength;
    std::uint8_t pitchSeqLength;
    std::uint8_t volSeqPos;
    std::uint8_t pitchSeqPos;
    std::uint8_t state;
    std::uint16_t timeMult;
    const SNDENVSEG* envelope;
    const std::uint8_t* volumeCurve;
    const std::uint8_t* bendCurve;
    const std::uint8_t* volSequence;
    const std::uint8_t* pitchSequence;
    std::int16_t pitchSeqDepth;
    std::int16_t bendRange;
    std::int16_t detune;
    std::uint16_t linearPitch;  // 4.12; 0: to be computed
    std::uint16_t pitchMult;
    std::uint16_t finalPitch;
};

extern const std::uint16_t sndpantoazimuthtab[128];
extern const SNDENVSEG snddefaultenvelope[1];

// Start-up and shut-down of the table (the system layer's hooks).
int SNDVOICEI_init();
void SNDVOICEI_restore();
[[nodiscard]] CHANPUB* SNDVOICEI_table();
[[nodiscard]] int SNDVOICEI_count();
[[nodiscard]] CHANPUB& SNDVOICEI_voice(int voice);

// Calls each(voice) for every channel voice of the key whose first voice is given.
template <typename Each>
void SNDVOICEI_forchannels(int first, Each each) {
    const CHANPUB& key = SNDVOICEI_voice(first);
    const int n = key.channels < 1 ? 1 : (key.channels > SND_MAX_KEY_VOICES ? SND_MAX_KEY_VOICES : key.channels);
    for (int c = 0; c < n; ++c) {
        each(key.voiceList[c]);
    }
}

// The first voice number, or -9 when `count` voices cannot be had in [first, end).
int SNDVOICEI_alloc(int count, int priority, int* handle, int first, int end);
void SNDVOICEI_free(int voice);
// The voice number of a live handle, or -8.
[[nodiscard]] int SNDVOICEI_get(int handle);
// The keys of a sound, one a call: the voice, or -1 at the end. Start with *iterator = 0.
int iSNDpatchkey(int voice, int* iterator);
void iSNDcalcvol(int voice);
void iSNDcalcpitch(int voice);
[[nodiscard]] int iSNDdetunetolinear(int cents);
[[nodiscard]] std::uint16_t SNDI_pantoazimuth(int pan);
// A channel's azimuth in a key of several channels, by the speaker layout.
[[nodiscard]] std::uint16_t SNDI_folddownazimuth(int channels, int channel);
void SNDI_aztospkrvol(int azimuth, float* gains);
// The speaker configuration and tables for the output channels (start-up).
int SNDI_spkrconfig(int outputChannels);
void SNDI_freespkrconfig();
[[nodiscard]] std::uint16_t SNDI_defaultazimuth(int channels, int channel);
[[nodiscard]] std::uint32_t iSNDrandom();
void SNDI_randomseed(std::uint32_t seed);
[[nodiscard]] int randrange(int n);
// Makes an envelope segment current: its ticks and the step toward its level from the voice's level.
void SNDVOICEI_entersegment(CHANPUB& voice, int segment);
// The 100 Hz work of every playing voice.
void SNDVOICEI_serve();
void SNDI_checkplayopts(SNDPLAYOPTS* options);
void SNDplaysetdef(SNDPLAYOPTS* options);

int SNDstop(int handle);
int SNDrelease(int handle);
[[nodiscard]] int SNDover(int handle);
int SNDvol(int handle, int vol);
[[nodiscard]] int SNDCTRL_getprogvol(int handle);
int SNDpitchmult(int handle, int mult);
int SNDCTRL_timemult(int handle, int mult);
int SNDfxlevel(int handle, int bus, int level);
int SNDCTRL_drylevel(int handle, int level);
int SNDCTRL_lowpass(int handle, int value);
// Adds a caller's filter to every channel voice of each key; only main-processor voices take one.
int SNDCTRL_filteradd(int handle, const SNDFILTERDEF* def);
int SND3dpos(int handle, unsigned azimuth, int elevation);
[[nodiscard]] int SNDtimeremaining(int handle);
