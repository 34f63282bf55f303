// Starts a test voice of the audio library: a sample at unity rate and full volume on one main output.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"

namespace ax_voice {

struct Play {
    std::uint16_t format = AX_PB_FORMAT_PCM16;
    std::uint32_t current = 0;
    std::uint32_t end = 0;
    bool loop = false;
    std::uint32_t loopAt = 0;
    bool right = false;  // on the front right, else the front left
};

inline void SetHalves(std::uint32_t value, std::uint16_t& hi, std::uint16_t& lo) {
    hi = static_cast<std::uint16_t>(value >> 16);
    lo = static_cast<std::uint16_t>(value & 0xFFFF);
}

// Big-endian 16-bit samples at a console address; the first sample's address in samples.
inline std::uint32_t PlacePcm(Host::ConsoleAddress at, const std::vector<std::int16_t>& pcm) {
    auto* out = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(at));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        out[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pcm[i]) >> 8);
        out[2 * i + 1] = static_cast<std::uint8_t>(pcm[i] & 0xFF);
    }
    return at / 2;
}

// An ADPCM voice decodes with the zero predictor and scale 2^11 from its start and its loop.
inline _AXVPB* Start(const Play& p) {
    _AXVPB* v = AXAcquireVoice(20, nullptr, nullptr);
    if (v == nullptr) {
        return nullptr;
    }
    AXPBADDR addr = {};
    addr.format = p.format;
    addr.loopFlag = p.loop ? 1 : 0;
    SetHalves(p.current, addr.currentAddressHi, addr.currentAddressLo);
    SetHalves(p.end, addr.endAddressHi, addr.endAddressLo);
    SetHalves(p.loopAt, addr.loopAddressHi, addr.loopAddressLo);
    AXPBADPCM adpcm = {};
    adpcm.pred_scale = 0x0B;
    AXSetVoiceAdpcm(v, &adpcm);
    const AXPBADPCMLOOP context = {0x0B, 0, 0};
    AXSetVoiceAdpcmLoop(v, &context);
    AXSetVoiceAddr(v, &addr);
    AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
    AXSetVoiceSrcRatio(v, 1.0f);
    const _AXPBVE ve = {32768, 0};
    AXSetVoiceVe(v, &ve);
    _AXPBMIX mix = {};
    (p.right ? mix.vR : mix.vL) = 0x8000;
    AXSetVoiceMix(v, &mix);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    return v;
}

}  // namespace ax_voice
