// The sound library's platform driver: output capabilities and option checks, start-up of the audio
// interface and the hardware voice library, and the sound thread that paces the engine. The audio
// library wakes the thread once per frame of 96 samples (3 ms); the thread mixes every frame and, every
// third frame, updates the hardware voices and runs the 100 Hz server at 111 calls a second.
#pragma once
#include <array>
#include <cstdint>

#include "audio/engine/core/snd_system.h"

inline constexpr int SNDDRV_OUTPUT_RATE = 32000;
inline constexpr int SNDDRV_FRAME_SAMPLES = 96;
inline constexpr int SNDDRV_MAX_VOICES = 96;
inline constexpr int SNDDRV_TIMER_RATE = 111;
inline constexpr int SNDDRV_THREAD_PRIORITY = 1;
inline constexpr std::uint32_t SNDDRV_THREAD_STACK = 32 * 1024;

int SNDPLATFORM_outputcaps(SNDSYSOPTS* opts);
// Before start-up, clamps the settable options; once started, puts back the copy taken at start-up.
void SNDPLATFORM_outputset(SNDSYSOPTS* opts, bool started, const SNDSYSSET* startCopy);
// Output mode 0 gives one output channel, 1 two, 8 four; others leave the count as it is.
void SNDPLATFORM_ModeSetUp(SNDSYSOPTS* opts, int mode);
int SNDPLATFORM_init(int startMode);
int SNDPLATFORM_restore(int startMode);
// 0x200 gives the DSP voices [0, DSP count), 0x004 the main-processor voices after them.
void SNDPLATFORM_getvoicerange(int renderMode, int* first, int* end);
[[nodiscard]] int SNDPLATFORM_outputlatency();
[[nodiscard]] int SNDPLATFORM_memdisplay();
[[nodiscard]] int SNDPLATFORM_packetoverhead();
void iSNDserve();

struct SNDIPATCHHEADER;
struct SNDSAMPLEFORMAT;
struct SNDSAMPLEATTR;

// Voice operations, on a key's first voice and all its channel voices.
// Plays a timbre whose sample data lies at `base` on the voice's render mode: 0, or -9 when no
// hardware voice can be had (the caller tries the next mode).
int SNDPLATFORM_playtimbre(SNDIPATCHHEADER* header, void* base, int voice, int timemult, int lowpass, int highpass);
// Plays a packet player's sound on main-processor voices: 0, or -15 on DSP voices.
int SNDPLATFORM_packetplay(int player, int voice, int timemult, int lowpass, int highpass,
                           const SNDSAMPLEFORMAT* format, const SNDSAMPLEATTR* attr);
int SNDPLATFORM_stop(int voice);
void SNDPLATFORM_setpitch(int voice);
int SNDPLATFORM_setfxlevel(int voice, int bus);
int SNDPLATFORM_timemult(int voice);
int SNDPLATFORM_highpass(int voice, int value);
int SNDPLATFORM_lowpass(int voice, int value);
// Main-processor voices only (else -7): the filter goes into each channel's mixer chain, its init told
// the channel's place in the key.
int SNDPLATFORM_filteradd(int voice, const struct SNDFILTERDEF* def);
// The sample frame the voice plays, or -1 when it cannot be known.
[[nodiscard]] int SNDPLATFORM_getcurframe(int voice);
// The hardware priority of a sound priority: 31 for packet and system sounds (101), else 0.3 of it
// within 1..31.
[[nodiscard]] std::uint32_t SNDDRV_axpriority(int priority);
// Takes hardware voices for every channel voice of a key; -9 when one cannot be had.
int SNDDRV_allocateaxvoice(int voice);
// Kind 0: a normal end or stop; 1: the library dropped this voice; 2: a sibling of a dropped voice,
// freed at the next frame.
void SNDDRV_freeaxvoice(int voice, int kind);
// Every third frame: frees the hardware voices whose sample ended, and those marked, and updates the
// mixer channels.
void SNDDRV_UpdateDspVoices();
// The hardware voice of a voice, or null.
[[nodiscard]] struct _AXVPB* SNDDRV_axvoice(int voice);
// Resets the driver's voice entries and mixer channels (start-up).
void SNDDRV_resetvoices();
// For a mixer voice: its key's first voice, and its channel within the key.
[[nodiscard]] int SNDDRV_getmastervoice(int mixvoice);
[[nodiscard]] int SNDDRV_getsamplechan(int mixvoice);
// The mixer's voice-finished callback: releases the sound voice.
void SNDDRV_mixvoicefree(int mixvoice);
// The software mixer on the main-processor voices, between start-up and shut-down of the driver.
void SNDDRV_initmixer();
void SNDDRV_restoremixer();
[[nodiscard]] bool SNDDRV_mixeron();

// The four-channel gains {left, right, surround left, surround right} by azimuth >> 8.
struct SNDDRVBALANCE {
    std::uint16_t left, right, surroundLeft, surroundRight;
};
extern const std::array<SNDDRVBALANCE, 256> SNDDRV_dolbypl2balances;

namespace Snd::Hal {
void SetVol(int voice);
void SetVolInternal(int voice);
void SetDry(int voice);
void SetPan(int voice);
}  // namespace Snd::Hal

namespace SndDriver {

// The frames the audio callback has counted, and the sound thread's passes (tests).
[[nodiscard]] std::uint64_t FramesCounted();
[[nodiscard]] std::uint64_t Passes();
[[nodiscard]] bool IsThreadRunning();

}  // namespace SndDriver
