#include "platform/ax/ax.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/os/os_address_space.h"
#include "platform/os/os_interrupt_lock.h"

namespace ax {

constexpr int kRing = 6000;  // one second of each remote's output
constexpr int kRemotes = 4;

struct Decoder {
    std::uint32_t current = 0;  // nibble address
    std::uint8_t predScale = 0;
    std::int16_t hist1 = 0;
    std::int16_t hist2 = 0;
    std::uint32_t frac = 0;  // 16.16 position between the last two samples
    std::int16_t previous = 0;
    std::int16_t latest = 0;
    bool started = false;
};

struct State {
    _AXVPB voices[Host::Ax::kVoices] = {};
    Decoder decoders[Host::Ax::kVoices] = {};
    int voiceLimit = Host::Ax::kVoices;
    AXUserCallback callback = nullptr;
    std::uint32_t mode = AX_MODE_STEREO;
    std::int16_t ring[kRemotes][kRing] = {};
    std::uint64_t written = 0;
    std::uint64_t read = 0;
};

// Guarded by the interrupt lock, which the frame holds and every call below takes.
State& S() {
    static State* const state = new State;  // frames may still run while statics are destroyed
    return *state;
}

std::uint32_t Join(std::uint16_t hi, std::uint16_t lo) {
    return (static_cast<std::uint32_t>(hi) << 16) | lo;
}

bool ReadNibble(std::uint32_t address, std::uint8_t& out) {
    const Host::ConsoleAddress byte = address >> 1;
    if (!Host::AddressSpace::Contains(byte, 1)) {
        return false;
    }
    const std::uint8_t b = *static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(byte));
    out = (address & 1) != 0 ? (b & 0x0F) : static_cast<std::uint8_t>(b >> 4);
    return true;
}

// The next sample of the voice; stops the voice at a one-shot's end or at memory it cannot read.
std::int16_t Decode(_AXVPB& v, Decoder& d) {
    AXPB& pb = v.pb;
    std::uint8_t hi = 0;
    std::uint8_t lo = 0;
    if ((d.current & 0xF) == 0) {
        if (!ReadNibble(d.current, hi) || !ReadNibble(d.current + 1, lo)) {
            pb.state = AX_PB_STATE_STOP;
            return 0;
        }
        d.predScale = static_cast<std::uint8_t>((hi << 4) | lo);
        d.current += 2;
    }
    std::uint8_t nibble = 0;
    if (!ReadNibble(d.current, nibble)) {
        pb.state = AX_PB_STATE_STOP;
        return 0;
    }
    const int index = (d.predScale >> 4) & 0x7;
    const int scale = 1 << (d.predScale & 0xF);
    const int c1 = static_cast<std::int16_t>(pb.adpcm.a[index][0]);
    const int c2 = static_cast<std::int16_t>(pb.adpcm.a[index][1]);
    const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    const int value = ((signedNibble * scale) << 11) + 1024 + c1 * d.hist1 + c2 * d.hist2;
    const auto sample = static_cast<std::int16_t>(std::clamp(value >> 11, -32768, 32767));
    d.hist2 = d.hist1;
    d.hist1 = sample;
    const std::uint32_t end = Join(pb.addr.endAddressHi, pb.addr.endAddressLo);
    if (d.current >= end) {
        if (pb.addr.loopFlag != 0) {
            d.current = Join(pb.addr.loopAddressHi, pb.addr.loopAddressLo);
            d.predScale = static_cast<std::uint8_t>(pb.adpcmLoop.loop_pred_scale);
            d.hist1 = static_cast<std::int16_t>(pb.adpcmLoop.loop_yn1);
            d.hist2 = static_cast<std::int16_t>(pb.adpcmLoop.loop_yn2);
        } else {
            pb.state = AX_PB_STATE_STOP;
        }
    } else {
        ++d.current;
    }
    return sample;
}

void MixVoice(_AXVPB& v, Decoder& d, int (&mix)[kRemotes][AX_SAMPLES_PER_FRAME]) {
    AXPB& pb = v.pb;
    if (!d.started) {
        d = Decoder{};
        d.current = Join(pb.addr.currentAddressHi, pb.addr.currentAddressLo);
        d.predScale = static_cast<std::uint8_t>(pb.adpcm.pred_scale);
        d.hist1 = static_cast<std::int16_t>(pb.adpcm.yn1);
        d.hist2 = static_cast<std::int16_t>(pb.adpcm.yn2);
        d.started = true;
    }
    const std::uint32_t ratio = Join(pb.src.ratioHi, pb.src.ratioLo);
    const std::uint16_t gains[kRemotes] = {pb.rmtMix.vMain0, pb.rmtMix.vMain1, pb.rmtMix.vMain2, pb.rmtMix.vMain3};
    for (int i = 0; i < AX_SAMPLES_PER_FRAME && pb.state == AX_PB_STATE_RUN; ++i) {
        d.frac += ratio;
        while (d.frac >= 0x10000 && pb.state == AX_PB_STATE_RUN) {
            d.frac -= 0x10000;
            d.previous = d.latest;
            d.latest = Decode(v, d);
        }
        const int sample =
            d.previous + static_cast<int>((static_cast<std::int64_t>(d.latest - d.previous) * d.frac) >> 16);
        const int voiced = sample * pb.ve.currentVolume / 32768;
        pb.ve.currentVolume =
            static_cast<std::uint16_t>(std::clamp(pb.ve.currentVolume + pb.ve.currentDelta, 0, 32768));
        if (pb.remote != 0) {
            for (int c = 0; c < kRemotes; ++c) {
                mix[c][i] += voiced * gains[c] / 32768;
            }
        }
    }
}

}  // namespace ax

using ax::S;

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
}

void AXInit() {}

AXUserCallback AXRegisterCallback(AXUserCallback callback) {
    Lock lock(Host::InterruptLock());
    const AXUserCallback previous = S().callback;
    S().callback = callback;
    return previous;
}

_AXVPB* AXAcquireVoice(std::uint32_t priority, AXVoiceCallback callback, void* context) {
    Lock lock(Host::InterruptLock());
    for (int i = 0; i < S().voiceLimit; ++i) {
        _AXVPB& v = S().voices[i];
        if (v.priority == 0) {
            v = _AXVPB{};
            v.priority = std::max<std::uint32_t>(priority, 1);
            v.callback = callback;
            v.userContext = context;
            v.index = static_cast<std::uint32_t>(i);
            S().decoders[i] = ax::Decoder{};
            return &v;
        }
    }
    return nullptr;
}

void AXFreeVoice(_AXVPB* voice) {
    if (voice == nullptr) {
        return;
    }
    Lock lock(Host::InterruptLock());
    voice->priority = 0;
    voice->pb.state = AX_PB_STATE_STOP;
}

void AXSetVoiceType(_AXVPB* v, std::uint16_t type) {
    v->pb.type = type;
}
void AXSetVoiceAddr(_AXVPB* v, const AXPBADDR* addr) {
    v->pb.addr = *addr;
}
void AXSetVoiceAdpcm(_AXVPB* v, const AXPBADPCM* adpcm) {
    v->pb.adpcm = *adpcm;
}
void AXSetVoiceAdpcmLoop(_AXVPB* v, const AXPBADPCMLOOP* loop) {
    v->pb.adpcmLoop = *loop;
}
void AXSetVoiceSrcType(_AXVPB* v, std::uint32_t type) {
    v->pb.srcSelect = static_cast<std::uint16_t>(type);
}
void AXSetVoiceSrc(_AXVPB* v, const AXPBSRC* src) {
    v->pb.src = *src;
}
void AXSetVoiceVe(_AXVPB* v, const _AXPBVE* ve) {
    v->pb.ve = *ve;
}
void AXSetVoiceMix(_AXVPB* v, const _AXPBMIX* mix) {
    v->pb.mix = *mix;
}
void AXSetVoiceRmtOn(_AXVPB* v, std::uint16_t on) {
    v->pb.remote = on;
}
void AXSetVoiceRmtMix(_AXVPB* v, const _AXPBRMTMIX* mix) {
    v->pb.rmtMix = *mix;
}

void AXSetVoiceState(_AXVPB* v, std::uint16_t state) {
    Lock lock(Host::InterruptLock());
    v->pb.state = state;
}

std::int32_t AXRmtGetSamples(std::int32_t chan, std::int16_t* buffer, std::int32_t count) {
    if (chan < 0 || chan >= ax::kRemotes || buffer == nullptr || count <= 0) {
        return 0;
    }
    Lock lock(Host::InterruptLock());
    const auto available = static_cast<std::int32_t>(S().written - S().read);
    const std::int32_t n = std::min(count, available);
    for (std::int32_t i = 0; i < n; ++i) {
        buffer[i] = S().ring[chan][(S().read + static_cast<std::uint64_t>(i)) % ax::kRing];
    }
    return n;
}

std::int32_t AXRmtAdvancePtr(std::int32_t count) {
    Lock lock(Host::InterruptLock());
    const auto available = static_cast<std::int32_t>(S().written - S().read);
    const std::int32_t n = std::clamp(count, 0, available);
    S().read += static_cast<std::uint64_t>(n);
    return n;
}

void AXSetMode(const std::uint32_t mode) {
    Lock lock(Host::InterruptLock());
    S().mode = mode;
}

std::uint32_t AXGetMode() {
    Lock lock(Host::InterruptLock());
    return S().mode;
}

void MIXInit() {}
void MIXUpdateSettings() {}

namespace Host::Ax {

void Reset() {
    Lock lock(Host::InterruptLock());
    ax::State& s = S();
    for (int i = 0; i < kVoices; ++i) {
        s.voices[i] = _AXVPB{};
        s.decoders[i] = ax::Decoder{};
    }
    s.voiceLimit = kVoices;
    s.callback = nullptr;
    s.mode = AX_MODE_STEREO;
    std::memset(s.ring, 0, sizeof(s.ring));
    s.written = 0;
    s.read = 0;
}

void RunFrame() {
    Lock lock(Host::InterruptLock());
    ax::State& s = S();
    if (s.callback != nullptr) {
        s.callback();
    }
    int mix[ax::kRemotes][AX_SAMPLES_PER_FRAME] = {};
    for (int i = 0; i < kVoices; ++i) {
        _AXVPB& v = s.voices[i];
        if (v.priority != 0 && v.pb.state == AX_PB_STATE_RUN) {
            ax::MixVoice(v, s.decoders[i], mix);
        }
    }
    // Down to the remotes' 6000 Hz: each output sample is the mean of the 5 or 6 it covers.
    for (int j = 0; j < AX_RMT_SAMPLES_PER_FRAME; ++j) {
        const int from = j * AX_SAMPLES_PER_FRAME / AX_RMT_SAMPLES_PER_FRAME;
        const int to = (j + 1) * AX_SAMPLES_PER_FRAME / AX_RMT_SAMPLES_PER_FRAME;
        for (int c = 0; c < ax::kRemotes; ++c) {
            int sum = 0;
            for (int k = from; k < to; ++k) {
                sum += mix[c][k];
            }
            s.ring[c][s.written % ax::kRing] = static_cast<std::int16_t>(std::clamp(sum / (to - from), -32768, 32767));
        }
        ++s.written;
        if (s.written - s.read > static_cast<std::uint64_t>(ax::kRing)) {
            ++s.read;  // nobody reads: the oldest sample goes
        }
    }
}

void SetVoiceLimit(int voices) {
    Lock lock(Host::InterruptLock());
    S().voiceLimit = std::clamp(voices, 0, kVoices);
}

void TakeVoice(_AXVPB* voice) {
    if (voice == nullptr) {
        return;
    }
    Lock lock(Host::InterruptLock());
    const AXVoiceCallback callback = voice->callback;
    void* const context = voice->userContext;
    voice->priority = 0;
    voice->pb.state = AX_PB_STATE_STOP;
    if (callback != nullptr) {
        callback(context);
    }
}

int ActiveVoiceCount() {
    Lock lock(Host::InterruptLock());
    int count = 0;
    for (const _AXVPB& v : S().voices) {
        count += v.priority != 0 ? 1 : 0;
    }
    return count;
}

}  // namespace Host::Ax
