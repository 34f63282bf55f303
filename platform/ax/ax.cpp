/*
 * Mixes voices in software, one frame at a time. Callers acquire a voice and fill its parameter
 * block; RunFrame then runs the user callback, decodes, resamples and mixes the acquired voices
 * into the buses, passes the aux buses through their callback, and delivers the main mix to a sink
 * and the remotes' mix to a ring. A decoder beside each voice holds its read position, which
 * AXSetVoiceAddr restarts. All state sits behind the interrupt lock, and callbacks run while it is
 * held.
 */
#include "platform/ax/ax.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/os/os_address_space.h"
#include "platform/os/os_interrupt_lock.h"

namespace ax {

constexpr int kRing = 6000;  // one second of each remote's output
constexpr int kRemotes = 4;
constexpr int kFrame = AX_SAMPLES_PER_FRAME;
// A mix gain of 0x8000 is 1.0, so the 16-bit range reaches almost 2.0.
constexpr int kUnity = 0x8000;

struct Decoder {
    // For ADPCM this counts nibbles and is halved to get a byte address; for PCM16 it counts
    // samples and is doubled.
    std::uint32_t current = 0;  // in the format's units
    std::uint8_t predScale = 0;
    std::int16_t hist1 = 0;
    std::int16_t hist2 = 0;
    std::uint32_t frac = 0;  // 16.16 position between the last two samples
    std::int16_t previous = 0;
    std::int16_t latest = 0;
    bool started = false;
    bool ended = false;  // a one-shot's last sample has been read
};

// Sums are kept wider than 16 bits and are clamped on the way out, so loud voices can cancel each
// other without clipping in between.
struct Buses {
    int main[Host::Ax::kOutputChannels][kFrame] = {};
    std::int32_t aux[AX_AUX_BUFFERS][kFrame] = {};
    int remote[kRemotes][kFrame] = {};
};

struct State {
    _AXVPB voices[Host::Ax::kVoices] = {};
    Decoder decoders[Host::Ax::kVoices] = {};
    int voiceLimit = Host::Ax::kVoices;
    int users = 0;
    AXUserCallback callback = nullptr;
    AXAuxCallback auxCallback = nullptr;
    void* auxContext = nullptr;
    std::uint32_t mode = AX_MODE_STEREO;
    std::uint32_t compressor = 0;
    std::int16_t ring[kRemotes][kRing] = {};
    // Both counts keep growing and are reduced modulo kRing when used as an index. written - read
    // is the number of unread samples, at most kRing, and all remotes share the two counts.
    std::uint64_t written = 0;
    std::uint64_t read = 0;
    std::uint64_t frames = 0;
    Host::Ax::FrameSink sink = nullptr;
    void* sinkContext = nullptr;
};

// Guarded by the interrupt lock, which the frame holds and every call below takes.
State& S() {
    static State* const state = new State;  // frames may still run while statics are destroyed
    return *state;
}

std::uint32_t Join(std::uint16_t hi, std::uint16_t lo) {
    return (static_cast<std::uint32_t>(hi) << 16) | lo;
}

// The high nibble of a byte comes first, at the even address.
bool ReadNibble(std::uint32_t address, std::uint8_t& out) {
    const Host::ConsoleAddress byte = address >> 1;
    if (!Host::AddressSpace::Contains(byte, 1)) {
        return false;
    }
    const std::uint8_t b = *static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(byte));
    out = (address & 1) != 0 ? (b & 0x0F) : static_cast<std::uint8_t>(b >> 4);
    return true;
}

bool ReadPcm16(std::uint32_t address, std::int16_t& out) {
    const Host::ConsoleAddress byte = address * 2u;
    // Doubling a larger address would wrap around 32 bits and land on some other byte.
    if (address > 0x7FFFFFFFu || !Host::AddressSpace::Contains(byte, 2)) {
        return false;
    }
    const auto* b = static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(byte));
    out = static_cast<std::int16_t>((b[0] << 8) | b[1]);
    return true;
}

// Decodes one ADPCM sample and leaves the step to the next one to Decode. Data comes in blocks of
// 16 nibbles: two of header, then 14 samples. A position inside a block does not read the header,
// so predScale must already be right when a voice starts or loops there.
bool DecodeAdpcm(const AXPB& pb, Decoder& d, std::int16_t& out) {
    std::uint8_t hi = 0;
    std::uint8_t lo = 0;
    if ((d.current & 0xF) == 0) {
        if (!ReadNibble(d.current, hi) || !ReadNibble(d.current + 1, lo)) {
            return false;
        }
        d.predScale = static_cast<std::uint8_t>((hi << 4) | lo);
        d.current += 2;
    }
    std::uint8_t nibble = 0;
    if (!ReadNibble(d.current, nibble)) {
        return false;
    }
    const int index = (d.predScale >> 4) & 0x7;
    const int scale = 1 << (d.predScale & 0xF);
    const int c1 = static_cast<std::int16_t>(pb.adpcm.a[index][0]);
    const int c2 = static_cast<std::int16_t>(pb.adpcm.a[index][1]);
    const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    // Coefficients have 11 fraction bits, and 1024 rounds to nearest. Header 0x23 means predictor
    // 2 and scale 8; nibble 0xE is -2, so with no history the value is -32768 + 1024 = -31744, and
    // shifting by 11 gives -16.
    const int value = ((signedNibble * scale) << 11) + 1024 + c1 * d.hist1 + c2 * d.hist2;
    out = static_cast<std::int16_t>(std::clamp(value >> 11, -32768, 32767));
    d.hist2 = d.hist1;
    d.hist1 = out;
    return true;
}

// The next source sample of the voice; stops the voice at a one-shot's end or at memory it cannot read.
std::int16_t Decode(AXPB& pb, Decoder& d) {
    std::int16_t sample = 0;
    // The last sample is returned while the voice still runs, and the stop comes on the read after
    // it. Stopping together with the last sample would lose it, since ReadVoiceSamples discards
    // what comes with a stop.
    if (d.ended) {
        pb.state = AX_PB_STATE_STOP;
        return 0;
    }
    const bool pcm = pb.addr.format == AX_PB_FORMAT_PCM16;
    if (!(pcm ? ReadPcm16(d.current, sample) : DecodeAdpcm(pb, d, sample))) {
        pb.state = AX_PB_STATE_STOP;
        return 0;
    }
    const std::uint32_t end = Join(pb.addr.endAddressHi, pb.addr.endAddressLo);
    // The end address is inclusive: the sample there has just been read, and a loop continues at
    // the loop address.
    if (d.current >= end) {
        if (pb.addr.loopFlag != 0) {
            d.current = Join(pb.addr.loopAddressHi, pb.addr.loopAddressLo);
            // ADPCM samples depend on the two before them, so a jump back needs the header and
            // history that belong to the loop point. PCM16 needs neither.
            if (!pcm) {
                d.predScale = static_cast<std::uint8_t>(pb.adpcmLoop.loop_pred_scale);
                d.hist1 = static_cast<std::int16_t>(pb.adpcmLoop.loop_yn1);
                d.hist2 = static_cast<std::int16_t>(pb.adpcmLoop.loop_yn2);
            }
        } else {
            d.ended = true;
        }
    } else {
        ++d.current;
    }
    return sample;
}

// One mix value and its step, walked over a frame.
struct Ramp {
    std::uint16_t* value;
    std::uint16_t* delta;
    int at = 0;
    int step = 0;

    // The step is stored unsigned but read as signed: 0xFFFF lowers the value by 1 per sample.
    Ramp(std::uint16_t& v, std::uint16_t& dv) : value(&v), delta(&dv), at(v), step(static_cast<std::int16_t>(dv)) {}
    int Next() {
        const int now = at;
        at = std::clamp(at + step, 0, 0xFFFF);
        return now;
    }
    // The ramp is over: the value holds where it ended.
    void Finish() {
        *value = static_cast<std::uint16_t>(std::clamp(static_cast<int>(*value) + step * kFrame, 0, 0xFFFF));
        *delta = 0;
    }
};

// A voice's first read takes its address and decoder state.
void Begin(const AXPB& pb, Decoder& d) {
    // MixVoice calls this for stopped voices too. Once it has run, a new pred_scale, yn1 or yn2
    // from AXSetVoiceAdpcm has no effect until AXSetVoiceAddr clears started; the coefficients are
    // read live.
    if (d.started) {
        return;
    }
    d = Decoder{};
    d.current = Join(pb.addr.currentAddressHi, pb.addr.currentAddressLo);
    d.predScale = static_cast<std::uint8_t>(pb.adpcm.pred_scale);
    d.hist1 = static_cast<std::int16_t>(pb.adpcm.yn1);
    d.hist2 = static_cast<std::int16_t>(pb.adpcm.yn2);
    d.started = true;
}

// Adds one frame of a voice to the buses. The pitch comes from stepping through the source by a
// 16.16 ratio and interpolating between the two samples around the position.
void MixVoice(_AXVPB& v, Decoder& d, Buses& buses, bool fourChannels) {
    AXPB& pb = v.pb;
    Begin(pb, d);
    const std::uint32_t ratio = pb.srcSelect == AX_SRC_TYPE_NONE ? 0x10000u : Join(pb.src.ratioHi, pb.src.ratioLo);
    _AXPBMIX& m = pb.mix;
    // Outputs FL, FR, RL, RR, then the aux A sends of left, right and surround.
    Ramp ramps[] = {{m.vL, m.vDeltaL},         {m.vR, m.vDeltaR},         {m.vS, m.vDeltaS},
                    {m.vAuxCL, m.vDeltaAuxCL}, {m.vAuxAL, m.vDeltaAuxAL}, {m.vAuxAR, m.vDeltaAuxAR},
                    {m.vAuxAS, m.vDeltaAuxAS}};
    int* const targets[] = {buses.main[0], buses.main[1], buses.main[2], buses.main[3]};
    const std::uint16_t gains[kRemotes] = {pb.rmtMix.vMain0, pb.rmtMix.vMain1, pb.rmtMix.vMain2, pb.rmtMix.vMain3};
    for (int i = 0; i < kFrame; ++i) {
        int g[7];
        for (int r = 0; r < 7; ++r) {
            g[r] = ramps[r].Next();
        }
        if (pb.state != AX_PB_STATE_RUN) {
            continue;  // the ramps still run their frame
        }
        d.frac += ratio;
        // Reads as many source samples as the step has passed. At a ratio of 1.5 (0x18000) the
        // first output reads one sample and leaves 0x8000, the second reads two and leaves 0.
        while (d.frac >= 0x10000 && pb.state == AX_PB_STATE_RUN) {
            d.frac -= 0x10000;
            d.previous = d.latest;
            d.latest = Decode(pb, d);
        }
        // Between 100 and 300 at frac 0x4000 this gives 150. The product needs 64 bits, as a
        // difference of 65535 times a fraction near 65535 overflows 32.
        const int sample =
            d.previous + static_cast<int>((static_cast<std::int64_t>(d.latest - d.previous) * d.frac) >> 16);
        // A volume of 32768 is full level. The envelope moves by its delta after each sample
        // played, so it stands still while the voice is stopped.
        const int voiced = sample * pb.ve.currentVolume / 32768;
        pb.ve.currentVolume =
            static_cast<std::uint16_t>(std::clamp(pb.ve.currentVolume + pb.ve.currentDelta, 0, 32768));
        const int outputs = fourChannels ? 4 : 2;
        for (int c = 0; c < outputs; ++c) {
            // With the volume at 32768 or less, the largest product is 32768 * 65535 = 2147450880,
            // which just fits a 32-bit int.
            targets[c][i] += voiced * g[c] / kUnity;
        }
        buses.aux[0][i] += voiced * g[4] / kUnity;
        buses.aux[1][i] += voiced * g[5] / kUnity;
        if (fourChannels) {
            buses.aux[2][i] += voiced * g[6] / kUnity;
        }
        // The remotes' gains are fixed for the frame; they have no ramps.
        if (pb.remote != 0) {
            for (int c = 0; c < kRemotes; ++c) {
                buses.remote[c][i] += voiced * gains[c] / 32768;
            }
        }
    }
    // Writes the end values back and zeroes the deltas, so a ramp lasts one frame unless the
    // caller sets it again.
    for (Ramp& r : ramps) {
        r.Finish();
    }
}

// Down to the remotes' 6000 Hz: each output sample is the mean of the 5 or 6 it covers.
void WriteRemotes(State& s, const Buses& buses) {
    for (int j = 0; j < AX_RMT_SAMPLES_PER_FRAME; ++j) {
        // Integer division makes the windows meet without gap or overlap. For 96 samples in and 18
        // out they begin at 0, 5, 10, 16 and so on.
        const int from = j * kFrame / AX_RMT_SAMPLES_PER_FRAME;
        const int to = (j + 1) * kFrame / AX_RMT_SAMPLES_PER_FRAME;
        for (int c = 0; c < kRemotes; ++c) {
            int sum = 0;
            for (int k = from; k < to; ++k) {
                sum += buses.remote[c][k];
            }
            s.ring[c][s.written % kRing] = static_cast<std::int16_t>(std::clamp(sum / (to - from), -32768, 32767));
        }
        ++s.written;
        if (s.written - s.read > static_cast<std::uint64_t>(kRing)) {
            ++s.read;  // nobody reads: the oldest sample goes
        }
    }
}

// Frees all voices without calling their callbacks.
void StopAll(State& s) {
    for (int i = 0; i < Host::Ax::kVoices; ++i) {
        s.voices[i] = _AXVPB{};
        s.decoders[i] = Decoder{};
    }
}

}  // namespace ax

using ax::S;

namespace {
using Lock = std::lock_guard<Host::InterruptMutex>;
}

void AXInit() {
    Lock lock(Host::InterruptLock());
    ++S().users;
}

// The last user's exit clears voices and callbacks; mode, remote ring and frame sink stay. Surplus
// calls do nothing.
void AXQuit() {
    Lock lock(Host::InterruptLock());
    ax::State& s = S();
    if (s.users > 0 && --s.users == 0) {
        ax::StopAll(s);
        s.callback = nullptr;
        s.auxCallback = nullptr;
        s.auxContext = nullptr;
    }
}

AXUserCallback AXRegisterCallback(AXUserCallback callback) {
    Lock lock(Host::InterruptLock());
    const AXUserCallback previous = S().callback;
    S().callback = callback;
    return previous;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context) {
    Lock lock(Host::InterruptLock());
    S().auxCallback = callback;
    S().auxContext = context;
}

void AXGetAuxACallback(AXAuxCallback* callback, void** context) {
    Lock lock(Host::InterruptLock());
    if (callback != nullptr) {
        *callback = S().auxCallback;
    }
    if (context != nullptr) {
        *context = S().auxContext;
    }
}

// Takes the first free voice (priority 0) below the limit, else steals the one with the lowest
// priority strictly under the request. Against voices at 5, 3 and 3, a request of 4 takes the
// second; a request of 3 gets nullptr.
_AXVPB* AXAcquireVoice(std::uint32_t priority, AXVoiceCallback callback, void* context) {
    Lock lock(Host::InterruptLock());
    ax::State& s = S();
    priority = std::clamp(priority, AX_PRIORITY_MIN, AX_PRIORITY_MAX);
    _AXVPB* chosen = nullptr;
    for (int i = 0; i < s.voiceLimit && chosen == nullptr; ++i) {
        if (s.voices[i].priority == 0) {
            chosen = &s.voices[i];
        }
    }
    if (chosen == nullptr) {
        for (int i = 0; i < s.voiceLimit; ++i) {
            _AXVPB& v = s.voices[i];
            if (v.priority < priority && (chosen == nullptr || v.priority < chosen->priority)) {
                chosen = &v;
            }
        }
        if (chosen == nullptr) {
            return nullptr;
        }
        // The old owner is told before the block is wiped, as its callback and context are stored
        // there.
        Host::Ax::TakeVoice(chosen);
    }
    // The setters find the decoder through this index, so it has to be restored after the block is
    // cleared.
    const auto index = static_cast<std::uint32_t>(chosen - s.voices);
    *chosen = _AXVPB{};
    chosen->priority = priority;
    chosen->callback = callback;
    chosen->userContext = context;
    chosen->index = index;
    s.decoders[index] = ax::Decoder{};
    return chosen;
}

// Unlike TakeVoice, this does not call the voice's callback: the owner is the one giving it up.
void AXFreeVoice(_AXVPB* voice) {
    if (voice == nullptr) {
        return;
    }
    Lock lock(Host::InterruptLock());
    voice->priority = 0;
    voice->pb.state = AX_PB_STATE_STOP;
}

void AXSetVoiceType(_AXVPB* v, std::uint16_t type) {
    Lock lock(Host::InterruptLock());
    v->pb.type = type;
}
void AXSetVoiceAddr(_AXVPB* v, const AXPBADDR* addr) {
    Lock lock(Host::InterruptLock());
    v->pb.addr = *addr;
    S().decoders[v->index].started = false;  // a new sample starts where the address says
}
void AXSetVoiceAdpcm(_AXVPB* v, const AXPBADPCM* adpcm) {
    Lock lock(Host::InterruptLock());
    v->pb.adpcm = *adpcm;
}
void AXSetVoiceAdpcmLoop(_AXVPB* v, const AXPBADPCMLOOP* loop) {
    Lock lock(Host::InterruptLock());
    v->pb.adpcmLoop = *loop;
}
void AXSetVoiceSrcType(_AXVPB* v, std::uint32_t type) {
    Lock lock(Host::InterruptLock());
    v->pb.srcSelect = static_cast<std::uint16_t>(type);
}
void AXSetVoiceSrc(_AXVPB* v, const AXPBSRC* src) {
    Lock lock(Host::InterruptLock());
    v->pb.src = *src;
}
void AXSetVoiceSrcRatio(_AXVPB* v, float ratio) {
    // 1.5 becomes 0x18000, stored as 1 and 0x8000; a negative ratio becomes 0. The ratio is
    // ignored while the source type is AX_SRC_TYPE_NONE.
    const auto fixed = static_cast<std::uint32_t>(std::clamp(std::lround(ratio * 65536.0f), 0L, 0xFFFFFFFFL));
    Lock lock(Host::InterruptLock());
    v->pb.src.ratioHi = static_cast<std::uint16_t>(fixed >> 16);
    v->pb.src.ratioLo = static_cast<std::uint16_t>(fixed & 0xFFFF);
}
void AXSetVoiceVe(_AXVPB* v, const _AXPBVE* ve) {
    Lock lock(Host::InterruptLock());
    v->pb.ve = *ve;
}
void AXSetVoiceMix(_AXVPB* v, const _AXPBMIX* mix) {
    Lock lock(Host::InterruptLock());
    v->pb.mix = *mix;
}
void AXSetVoiceRmtOn(_AXVPB* v, std::uint16_t on) {
    Lock lock(Host::InterruptLock());
    v->pb.remote = on;
}
void AXSetVoiceRmtMix(_AXVPB* v, const _AXPBRMTMIX* mix) {
    Lock lock(Host::InterruptLock());
    v->pb.rmtMix = *mix;
}

// The decoder is left alone, so a stopped voice resumes where it was. A one-shot that has ended
// stops again at once until AXSetVoiceAddr restarts it.
void AXSetVoiceState(_AXVPB* v, std::uint16_t state) {
    Lock lock(Host::InterruptLock());
    v->pb.state = state;
}

// In the format's units, and the next position to read. Before the first read it is the address
// the caller set.
std::uint32_t AXGetVoiceCurrentAddress(const _AXVPB* v) {
    Lock lock(Host::InterruptLock());
    const ax::Decoder& d = S().decoders[v->index];
    return d.started ? d.current : ax::Join(v->pb.addr.currentAddressHi, v->pb.addr.currentAddressLo);
}

// Copies without consuming, and may return fewer than count. As the channels share one read
// position, fetch all of them before calling AXRmtAdvancePtr once.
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

void AXSetCompressor(const std::uint32_t on) {
    Lock lock(Host::InterruptLock());
    S().compressor = on;  // recorded; the host's mix is not compressed
}

void MIXInit() {}
void MIXUpdateSettings() {}

namespace Host::Ax {

// Also restores limit, mode, ring and counters, which AXQuit leaves; the frame sink is kept.
void Reset() {
    Lock lock(Host::InterruptLock());
    ax::State& s = S();
    ax::StopAll(s);
    s.voiceLimit = kVoices;
    s.users = 0;
    s.callback = nullptr;
    s.auxCallback = nullptr;
    s.auxContext = nullptr;
    s.mode = AX_MODE_STEREO;
    s.compressor = 0;
    std::memset(s.ring, 0, sizeof(s.ring));
    s.written = 0;
    s.read = 0;
    s.frames = 0;
}

void RunFrame() {
    Lock lock(Host::InterruptLock());
    ax::State& s = S();
    // Runs first, so that what it sets on the voices is heard in this same frame.
    if (s.callback != nullptr) {
        s.callback();
    }
    static ax::Buses buses;  // one frame at a time, under the lock
    buses = ax::Buses{};
    const bool four = s.mode == AX_MODE_DPL2;
    for (int i = 0; i < kVoices; ++i) {
        _AXVPB& v = s.voices[i];
        if (v.priority != 0) {
            ax::MixVoice(v, s.decoders[i], buses, four);
        }
    }
    // The callback works on the aux buffers in place and the result is added to the main mix.
    // Without a callback the aux sends are dropped. No voice feeds the fourth buffer, but the
    // callback may fill it, and it is added with four channels.
    if (s.auxCallback != nullptr) {
        std::int32_t* const buffers[AX_AUX_BUFFERS] = {buses.aux[0], buses.aux[1], buses.aux[2], buses.aux[3]};
        s.auxCallback(buffers, s.auxContext);
        const int outputs = four ? 4 : 2;
        for (int c = 0; c < outputs; ++c) {
            for (int i = 0; i < ax::kFrame; ++i) {
                buses.main[c][i] += buses.aux[c][i];
            }
        }
    }
    ax::WriteRemotes(s, buses);
    ++s.frames;
    if (s.sink != nullptr) {
        std::int16_t out[ax::kFrame * kOutputChannels];
        for (int i = 0; i < ax::kFrame; ++i) {
            for (int c = 0; c < kOutputChannels; ++c) {
                out[i * kOutputChannels + c] = static_cast<std::int16_t>(std::clamp(buses.main[c][i], -32768, 32767));
            }
        }
        s.sink(out, s.sinkContext);
    }
}

// Hands out decoded source samples with no pitch, volume or mix applied. It advances the same
// decoder as the mixer, so samples read here are not played by RunFrame.
int ReadVoiceSamples(_AXVPB* voice, std::int16_t* out, const int count) {
    Lock lock(Host::InterruptLock());
    ax::State& s = S();
    // std::less orders pointers from different arrays too, where the plain operator gives no
    // guaranteed result.
    const std::less<const _AXVPB*> before;
    if (voice == nullptr || before(voice, s.voices) || !before(voice, s.voices + kVoices) || out == nullptr) {
        return 0;
    }
    AXPB& pb = voice->pb;
    ax::Decoder& d = s.decoders[voice - s.voices];
    ax::Begin(pb, d);
    int n = 0;
    while (n < count && pb.state == AX_PB_STATE_RUN) {
        const std::int16_t sample = ax::Decode(pb, d);
        if (pb.state != AX_PB_STATE_RUN) {
            break;  // the end, or memory it cannot read: no sample
        }
        out[n++] = sample;
    }
    return n;
}

// Limits later acquisitions. Voices already held above the limit go on playing, as RunFrame walks
// all kVoices.
void SetVoiceLimit(int voices) {
    Lock lock(Host::InterruptLock());
    S().voiceLimit = std::clamp(voices, 0, kVoices);
}

void TakeVoice(_AXVPB* voice) {
    if (voice == nullptr) {
        return;
    }
    // AXAcquireVoice calls this with the lock held, so the same thread must be able to take it
    // again.
    Lock lock(Host::InterruptLock());
    const AXVoiceCallback callback = voice->callback;
    void* const context = voice->userContext;
    voice->priority = 0;
    voice->pb.state = AX_PB_STATE_STOP;
    if (callback != nullptr) {
        callback(context);
    }
}

// Counts held voices, including those whose sound has ended but which have not been freed.
int ActiveVoiceCount() {
    Lock lock(Host::InterruptLock());
    int count = 0;
    for (const _AXVPB& v : S().voices) {
        count += v.priority != 0 ? 1 : 0;
    }
    return count;
}

std::uint64_t FramesRun() {
    Lock lock(Host::InterruptLock());
    return S().frames;
}

void SetFrameSink(FrameSink sink, void* context) {
    Lock lock(Host::InterruptLock());
    S().sink = sink;
    S().sinkContext = context;
}

}  // namespace Host::Ax
