// Audio-library stand-in: voices that decode 4-bit DSP ADPCM from the console address space, are
// resampled to 32 kHz and mixed in software, once per 5 ms audio frame of 160 samples. So far only the
// remote outputs are mixed: each remote's mix is kept at the speakers' 6000 Hz in a ring the remote
// speaker reads from.
//
// Sample addresses count 4-bit units from the start of the console address space (a byte's high
// nibble first), and the data is laid out in 8-byte frames: a predictor-and-scale byte, a pad
// nibble-pair's worth of header, then 14 sample nibbles.
//
// The host runs a frame with Host::Ax::RunFrame: the frame callback first, then the mix, all with the
// interrupt lock held, as the console's audio interrupt would.
#pragma once
#include <cstdint>

inline constexpr int AX_SAMPLES_PER_FRAME = 160;
inline constexpr int AX_RMT_SAMPLES_PER_FRAME = 30;  // 6000 Hz
inline constexpr std::uint16_t AX_PB_STATE_STOP = 0;
inline constexpr std::uint16_t AX_PB_STATE_RUN = 1;
inline constexpr std::uint16_t AX_PB_FORMAT_ADPCM = 0;
// Output modes; the software mix keeps to stereo whatever is set, the mode is only recorded.
inline constexpr std::uint32_t AX_MODE_STEREO = 0;
inline constexpr std::uint32_t AX_MODE_SURROUND = 1;
inline constexpr std::uint32_t AX_MODE_DPL2 = 2;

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
    std::uint16_t ratioHi, ratioLo;
    std::uint16_t currentAddressFrac;
    std::uint16_t last_samples[4];
};

struct _AXPBVE {
    std::uint16_t currentVolume;  // 32768 = full
    std::int16_t currentDelta;    // change per output sample
};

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
using AXVoiceCallback = void (*)(void* context);
using AXUserCallback = void (*)();

struct _AXVPB {
    AXPB pb;
    std::uint32_t priority;  // 0: free
    AXVoiceCallback callback;
    void* userContext;
    std::uint32_t index;
};

void AXInit();
void AXSetMode(std::uint32_t mode);
[[nodiscard]] std::uint32_t AXGetMode();
AXUserCallback AXRegisterCallback(AXUserCallback callback);
// A free voice, or null when every voice is taken.
_AXVPB* AXAcquireVoice(std::uint32_t priority, AXVoiceCallback callback, void* context);
void AXFreeVoice(_AXVPB* voice);
void AXSetVoiceType(_AXVPB* voice, std::uint16_t type);
void AXSetVoiceAddr(_AXVPB* voice, const AXPBADDR* addr);
void AXSetVoiceAdpcm(_AXVPB* voice, const AXPBADPCM* adpcm);
void AXSetVoiceAdpcmLoop(_AXVPB* voice, const AXPBADPCMLOOP* loop);
void AXSetVoiceSrcType(_AXVPB* voice, std::uint32_t type);
void AXSetVoiceSrc(_AXVPB* voice, const AXPBSRC* src);
void AXSetVoiceVe(_AXVPB* voice, const _AXPBVE* ve);
void AXSetVoiceMix(_AXVPB* voice, const _AXPBMIX* mix);
void AXSetVoiceRmtOn(_AXVPB* voice, std::uint16_t on);
void AXSetVoiceRmtMix(_AXVPB* voice, const _AXPBRMTMIX* mix);
void AXSetVoiceState(_AXVPB* voice, std::uint16_t state);
// Copies up to `count` samples of the remote's output from the shared read position; returns how many.
std::int32_t AXRmtGetSamples(std::int32_t chan, std::int16_t* buffer, std::int32_t count);
// Moves the shared read position of all four remote outputs.
std::int32_t AXRmtAdvancePtr(std::int32_t count);

void MIXInit();
void MIXUpdateSettings();

namespace Host::Ax {

inline constexpr int kVoices = 64;

// Forgets every voice, the callback and the remote outputs.
void Reset();
// One audio frame.
void RunFrame();
// Voices beyond this many cannot be acquired (tests of a full library).
void SetVoiceLimit(int voices);
// The library takes a voice away, calling its callback, as it would for a voice of higher priority.
void TakeVoice(_AXVPB* voice);
[[nodiscard]] int ActiveVoiceCount();

}  // namespace Host::Ax
