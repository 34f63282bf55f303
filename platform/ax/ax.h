// Audio-library stand-in: 96 voices that play 16-bit PCM or 4-bit DSP ADPCM from the console address
// space, resampled to 32 kHz and mixed in software, once per audio frame of 96 samples (3 ms).
//
// Each voice goes to the main outputs (left, right, surround) and the aux A send, by mix values that
// step once per output sample; a ramp lasts the one frame after it is set and the value then holds.
// In four-channel mode (AXSetMode(AX_MODE_DPL2)) the surround output is the rear left and the aux C
// left value the rear right; in two-channel mode the rear pair stays silent. The aux A callback gets
// the frame's aux A bus (four 96-sample buffers: left, right, rear left, rear right), and what it leaves
// there is added to the main outputs. Voices with the remote output on are also mixed for the four
// remotes, kept at the speakers' 6000 Hz in a ring the remote speaker reads from.
//
// Sample addresses: ADPCM counts 4-bit units from the start of the console address space (a byte's
// high nibble first), in 8-byte frames of a predictor-and-scale byte, a pad byte's worth of header
// and 14 sample nibbles; PCM16 counts big-endian 16-bit samples. End addresses are the last sample.
//
// A frame runs the frame callback first, then the mix, with the interrupt lock held, as the console's
// audio interrupt would. Frames run by Host::Ax::RunFrame (tests), or paced by the host once the
// program starts its output (ax_output.h).
#pragma once
#include <cstdint>

inline constexpr int AX_MAX_VOICES = 96;
inline constexpr int AX_SAMPLE_RATE = 32000;
inline constexpr int AX_SAMPLES_PER_FRAME = 96;
inline constexpr int AX_RMT_SAMPLES_PER_FRAME = 18;  // 6000 Hz
inline constexpr int AX_AUX_BUFFERS = 4;             // left, right, rear left, rear right
inline constexpr std::uint32_t AX_PRIORITY_MIN = 1;
inline constexpr std::uint32_t AX_PRIORITY_MAX = 31;
inline constexpr std::uint16_t AX_PB_STATE_STOP = 0;
inline constexpr std::uint16_t AX_PB_STATE_RUN = 1;
inline constexpr std::uint16_t AX_PB_TYPE_NORMAL = 0;
inline constexpr std::uint16_t AX_PB_FORMAT_ADPCM = 0;
inline constexpr std::uint16_t AX_PB_FORMAT_PCM16 = 10;
inline constexpr std::uint32_t AX_SRC_TYPE_NONE = 0;  // one source sample an output sample
inline constexpr std::uint32_t AX_SRC_TYPE_LINEAR = 1;
inline constexpr std::uint32_t AX_MODE_STEREO = 0;
inline constexpr std::uint32_t AX_MODE_SURROUND = 1;  // recorded; mixed as stereo
inline constexpr std::uint32_t AX_MODE_DPL2 = 2;      // four channels

struct AXPBADDR {
    std::uint16_t loopFlag;
    std::uint16_t format;
    std::uint16_t loopAddressHi, loopAddressLo;
    std::uint16_t endAddressHi, endAddressLo;
    std::uint16_t currentAddressHi, currentAddressLo;
};

struct AXPBADPCM {
    std::uint16_t a[8][2];
    std::uint16_t gain;
    std::uint16_t pred_scale;
    std::uint16_t yn1;
    std::uint16_t yn2;
};

struct AXPBADPCMLOOP {
    std::uint16_t loop_pred_scale;
    std::uint16_t loop_yn1;
    std::uint16_t loop_yn2;
};

struct AXPBSRC {
    std::uint16_t ratioHi, ratioLo;  // 16.16 source samples an output sample
    std::uint16_t currentAddressFrac;
    std::uint16_t last_samples[4];
};

struct _AXPBVE {
    std::uint16_t currentVolume;  // 32768 = full
    std::int16_t currentDelta;    // change per output sample, kept until set again
};

// Values 0x8000 = full; each delta (a signed 16-bit step per sample) runs for one frame.
struct _AXPBMIX {
    std::uint16_t vL, vDeltaL, vR, vDeltaR;
    std::uint16_t vAuxAL, vDeltaAuxAL, vAuxAR, vDeltaAuxAR;
    std::uint16_t vAuxBL, vDeltaAuxBL, vAuxBR, vDeltaAuxBR;
    std::uint16_t vAuxCL, vDeltaAuxCL, vAuxCR, vDeltaAuxCR;
    std::uint16_t vS, vDeltaS, vAuxAS, vDeltaAuxAS, vAuxBS, vDeltaAuxBS, vAuxCS, vDeltaAuxCS;
};

struct _AXPBRMTMIX {
    std::uint16_t vMain0, vDeltaMain0, vAux0, vDeltaAux0;
    std::uint16_t vMain1, vDeltaMain1, vAux1, vDeltaAux1;
    std::uint16_t vMain2, vDeltaMain2, vAux2, vDeltaAux2;
    std::uint16_t vMain3, vDeltaMain3, vAux3, vDeltaAux3;
};

struct AXPB {
    std::uint16_t state;
    std::uint16_t type;
    std::uint16_t srcSelect;
    std::uint16_t remote;
    _AXPBVE ve;
    _AXPBMIX mix;
    _AXPBRMTMIX rmtMix;
    AXPBADDR addr;
    AXPBADPCM adpcm;
    AXPBADPCMLOOP adpcmLoop;
    AXPBSRC src;
};

struct _AXVPB;
// Called when the library takes the voice away (a voice of higher priority wanted it).
using AXVoiceCallback = void (*)(void* context);
using AXUserCallback = void (*)();
// The aux bus of one frame: AX_AUX_BUFFERS buffers of AX_SAMPLES_PER_FRAME samples, changed in place.
using AXAuxCallback = void (*)(std::int32_t* const* buffers, void* context);

struct _AXVPB {
    AXPB pb;
    std::uint32_t priority;  // 0: free
    AXVoiceCallback callback;
    void* userContext;
    std::uint32_t index;
};

// One AXInit serves every user; the library stops with the last AXQuit.
void AXInit();
void AXQuit();
void AXSetMode(std::uint32_t mode);
[[nodiscard]] std::uint32_t AXGetMode();
void AXSetCompressor(std::uint32_t on);
AXUserCallback AXRegisterCallback(AXUserCallback callback);
void AXRegisterAuxACallback(AXAuxCallback callback, void* context);
void AXGetAuxACallback(AXAuxCallback* callback, void** context);
// A free voice; when every voice is taken, the one of lowest priority below `priority` is dropped
// (its callback called) and given; null when there is none. Priorities run 1 (lowest) to 31.
_AXVPB* AXAcquireVoice(std::uint32_t priority, AXVoiceCallback callback, void* context);
void AXFreeVoice(_AXVPB* voice);
void AXSetVoiceType(_AXVPB* voice, std::uint16_t type);
void AXSetVoiceAddr(_AXVPB* voice, const AXPBADDR* addr);
void AXSetVoiceAdpcm(_AXVPB* voice, const AXPBADPCM* adpcm);
void AXSetVoiceAdpcmLoop(_AXVPB* voice, const AXPBADPCMLOOP* loop);
void AXSetVoiceSrcType(_AXVPB* voice, std::uint32_t type);
void AXSetVoiceSrc(_AXVPB* voice, const AXPBSRC* src);
void AXSetVoiceSrcRatio(_AXVPB* voice, float ratio);
void AXSetVoiceVe(_AXVPB* voice, const _AXPBVE* ve);
void AXSetVoiceMix(_AXVPB* voice, const _AXPBMIX* mix);
void AXSetVoiceRmtOn(_AXVPB* voice, std::uint16_t on);
void AXSetVoiceRmtMix(_AXVPB* voice, const _AXPBRMTMIX* mix);
void AXSetVoiceState(_AXVPB* voice, std::uint16_t state);
// The address the voice reads next, in its format's units.
[[nodiscard]] std::uint32_t AXGetVoiceCurrentAddress(const _AXVPB* voice);
// Copies up to `count` samples of the remote's output from the shared read position; returns how many.
std::int32_t AXRmtGetSamples(std::int32_t chan, std::int16_t* buffer, std::int32_t count);
// Moves the shared read position of all four remote outputs.
std::int32_t AXRmtAdvancePtr(std::int32_t count);

void MIXInit();
void MIXUpdateSettings();

namespace Host::Ax {

inline constexpr int kVoices = AX_MAX_VOICES;
inline constexpr int kOutputChannels = 4;  // front left, front right, rear left, rear right

// Forgets every voice, the callbacks, the mode and the remote outputs.
void Reset();
// One audio frame.
void RunFrame();
// Voices beyond this many cannot be acquired (tests of a full library).
void SetVoiceLimit(int voices);
// The library takes a voice away, calling its callback, as it would for a voice of higher priority.
void TakeVoice(_AXVPB* voice);
[[nodiscard]] int ActiveVoiceCount();
[[nodiscard]] std::uint64_t FramesRun();
// The voice's next source samples as its frames would read them, before rate conversion and mixing
// (tests and benchmarks of the decoding): how many were read, fewer where the voice stops.
int ReadVoiceSamples(_AXVPB* voice, std::int16_t* out, int count);

// Receives each frame's output, interleaved {FL, FR, RL, RR} x AX_SAMPLES_PER_FRAME, with the interrupt
// lock held; null for none.
using FrameSink = void (*)(const std::int16_t* samples, void* context);
void SetFrameSink(FrameSink sink, void* context);

}  // namespace Host::Ax
