/*
 * Turns a bit stream into speech one 432-sample frame at a time: pitch prediction plus scaled
 * excitation fills the frame, then an all-pole filter reshapes it in place. Feed comes first, as
 * it aims the bit reader and, on a first frame, reads the header that sets gains and mode. Decode
 * calls DecodeFrame when no decoded samples are pending and hands the frame out in pieces.
 * Excitation history, filter memory and coefficients carry from frame to frame, so frames must be
 * decoded in order. In version 1 ApplyPatch runs after each frame and locates the next one.
 */
#include "audio/engine/codecs/snd_mt.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace snd_mt {

// Magnitudes for indexes 33 to 63. All stay below 1, which keeps the all-pole filter built from
// them stable.
constexpr float kReflectionUpper[31] = {0.051587f, 0.103175f, 0.154762f, 0.206349f, 0.257937f, 0.309524f, 0.361111f,
                                        0.412698f, 0.464286f, 0.515873f, 0.567460f, 0.619048f, 0.670635f, 0.698611f,
                                        0.724405f, 0.750198f, 0.775992f, 0.801786f, 0.827579f, 0.853373f, 0.879167f,
                                        0.904960f, 0.930754f, 0.951637f, 0.958085f, 0.964534f, 0.970982f, 0.977431f,
                                        0.983879f, 0.990327f, 0.996776f};

// The interpolation of the other half of a half-rate excitation.
constexpr float kInterpolation[3] = {0.5973859f, -0.1145916f, 0.01803268f};
constexpr int kMaxEscapeOnes = 64;  // a longer run of ones is not a code: it is read no further

}  // namespace snd_mt

namespace Snd {

// The table serves both signs: index 40 reads entry 7 and gives 0.412698, index 24 reads the same
// entry and gives -0.412698. Index 0 has no mirror and gives 0, like 32.
float MtReflection(int index) {
    if (index <= 0 || index == 32 || index > 63) {
        return 0.0f;
    }
    return index > 32 ? snd_mt::kReflectionUpper[index - 33] : -snd_mt::kReflectionUpper[31 - index];
}

CMTBLKDecf::CMTBLKDecf() = default;

void CMTBLKDecf::Load() {
    const std::uint32_t b = byte_ < end_ ? *byte_ : 0u;
    // The pointer advances even past the end, where zeros are loaded, so ApplyPatch can still work
    // out the position from it.
    ++byte_;
    bits_ |= b << count_;
    count_ += 8;
}

std::uint32_t CMTBLKDecf::GetBits(int n) {
    // Bytes are loaded as bits are wanted: nothing past a stream's last bit is read.
    while (count_ < n) {
        Load();
    }
    // The oldest bits sit lowest. Requests here are at most 8 bits, so fewer than 8 are left over
    // and the 32-bit buffer cannot overflow.
    const std::uint32_t v = bits_ & ((1u << n) - 1u);
    bits_ >>= n;
    count_ -= n;
    return v;
}

void CMTBLKDecf::StartReader(const std::uint8_t* at) {
    byte_ = at;
    bits_ = 0;
    count_ = 0;
}

void CMTBLKDecf::ReadStreamHeader() {
    halfRate_ = static_cast<int>(GetBits(1));
    threshold_ = 32 - static_cast<int>(GetBits(4));
    const int c = static_cast<int>(GetBits(4));
    const int d = static_cast<int>(GetBits(6));
    gains_[0] = 8.0f * static_cast<float>(c + 1);
    const float growth = 1.04f + 0.001f * static_cast<float>(d);
    for (int i = 1; i < 64; ++i) {
        // The gains form a geometric series: with c = 1 and d = 10 they run 16, 16.8, 17.64 and so
        // on.
        gains_[i] = gains_[i - 1] * growth;
    }
    std::fill(std::begin(reflection_), std::end(reflection_), 0.0f);
    std::fill(std::begin(memory_), std::end(memory_), 0.0f);
    std::fill(sequence_, sequence_ + kMtHistorySamples, 0.0f);
    firstFrame_ = false;
}

int CMTBLKDecf::Feed(const std::uint8_t* data, int budget, int samples) {
    if (data == nullptr || remaining_ > 0) {
        return -1;
    }
    // A negative count becomes zero, so Decode gives nothing and the next Feed is accepted.
    remaining_ = std::max(samples, 0);
    pending_ = 0;
    end_ = data + std::max(budget, 0);
    patchPending_ = false;
    markerDue_ = false;
    if (version_ == 1) {
        patchPending_ = budget > 0 && data[0] == kMtPatchMark;
        // The first byte is skipped whether or not it is the mark; the frame's bits start after
        // it.
        ++data;
    }
    StartReader(data);
    if (firstFrame_) {
        ReadStreamHeader();
    }
    return 0;
}

MTFSTATE CMTBLKDecf::GetState() const {
    return {bits_, pending_, firstFrame_ ? 1 : 0};
}

void CMTBLKDecf::SetState(const MTFSTATE* state) {
    bits_ = state->bitBuffer;
    // Decode copies from kMtFrameSamples - pending_, so a value outside this range would read
    // outside the frame.
    pending_ = std::clamp(state->pending, 0, kMtFrameSamples);
    firstFrame_ = state->firstFrame != 0;
}

// Fills count positions, step apart. Without full, each takes one or two bits: 0 is 0, 10 is -2,
// 11 is 2. With full, the code set depends on context, which is 1 just after a magnitude of 2 or
// more and 0 otherwise.
void CMTBLKDecf::ReadExcitation(bool full, float* x, int first, int step, int count) {
    int context = 0;
    for (int n = 0; n < count;) {
        const int at = first + n * step;
        if (!full) {
            x[at] = Bit() == 0 ? 0.0f : (Bit() == 0 ? -2.0f : 2.0f);
            ++n;
            continue;
        }
        int ones = 0;
        const int escapeOnes = context == 0 ? 7 : 6;
        const int runOnes = escapeOnes + 1;
        if (context == 1) {
            while (ones < runOnes && Bit() == 1) {
                ++ones;
            }
            if (ones == 0) {
                // 00 is 0; 01 then the sign.
                x[at] = Bit() == 0 ? 0.0f : (Bit() == 0 ? -1.0f : 1.0f);
                context = 0;
                ++n;
                continue;
            }
        } else {
            if (Bit() == 0) {
                x[at] = Bit() == 0 ? 0.0f : -1.0f;  // 00, 01
                ++n;
                continue;
            }
            if (Bit() == 0) {
                x[at] = 1.0f;  // 10
                ++n;
                continue;
            }
            ones = 2;
            while (ones < runOnes && Bit() == 1) {
                ++ones;
            }
        }
        if (ones == runOnes) {
            // A run of zeros, cut at the end of the positions asked for.
            const int zeros = static_cast<int>(GetBits(6)) + 7;
            for (int z = 0; z < zeros && n < count; ++z, ++n) {
                x[first + n * step] = 0.0f;
            }
            context = 0;
            continue;
        }
        // After a large value the codes are one bit shorter, so 110 in context 0 and 10 in context
        // 1 both mean 2, each followed by a sign bit.
        int magnitude = context == 0 ? ones : ones + 1;
        if (ones == escapeOnes) {
            int more = 0;
            while (more < snd_mt::kMaxEscapeOnes && Bit() == 1) {
                ++more;
            }
            // The escape counts on from 7 in unary: in context 0, seven ones, 0, 110 and sign 1
            // give 7 + 2 = 9.
            magnitude = 7 + more;
        }
        x[at] = static_cast<float>(Bit() == 1 ? magnitude : -magnitude);
        context = 1;
        ++n;
    }
}

void CMTBLKDecf::DecodeFrame() {
    float target[12];
    int index[12];
    for (int i = 0; i < 4; ++i) {
        index[i] = static_cast<int>(GetBits(6));
        target[i] = MtReflection(index[i]);
    }
    for (int i = 4; i < 12; ++i) {
        // Five bits cover only the middle indexes, 16 to 47, so these coefficients stay between
        // -0.750198 and 0.724405.
        index[i] = static_cast<int>(GetBits(5)) + 16;
        target[i] = MtReflection(index[i]);
    }
    float step[12];
    for (int i = 0; i < 12; ++i) {
        step[i] = (target[i] - reflection_[i]) / 4.0f;
    }
    const bool full = index[0] < threshold_;
    float* const frame = sequence_ + kMtHistorySamples;
    for (int s = 0; s < 4; ++s) {
        const int lag = static_cast<int>(GetBits(8));
        const float p = static_cast<float>(GetBits(4)) / 15.0f;
        float g = gains_[GetBits(6)];
        float x[kMtSubframeSamples] = {};
        if (halfRate_ == 0) {
            ReadExcitation(full, x, 0, 1, kMtSubframeSamples);
        } else {
            const int phase = static_cast<int>(Bit());
            const int zeroed = static_cast<int>(Bit());
            ReadExcitation(full, x, phase, 2, kMtSubframeSamples / 2);
            if (zeroed == 0) {
                auto at = [&x](int m) { return m >= 0 && m < kMtSubframeSamples ? x[m] : 0.0f; };
                // The gaps have the other parity, so the odd offsets 1, 3 and 5 land on decoded
                // positions and never on values interpolated here.
                for (int m = 1 - phase; m < kMtSubframeSamples; m += 2) {
                    x[m] = snd_mt::kInterpolation[0] * (at(m - 1) + at(m + 1)) + snd_mt::kInterpolation[1] * (at(m - 3) + at(m + 3)) +
                           snd_mt::kInterpolation[2] * (at(m - 5) + at(m + 5));
                }
                g *= 0.5f;
            }
        }
        const int n = kMtHistorySamples + kMtSubframeSamples * s;
        // The delay is at least a whole subframe, so prediction reads only finished excitation. In
        // the first subframe lag 216 starts at sequence_[0], while lag 255 starts at -39 and
        // yields zeros until k reaches 39.
        const int delay = kMtSubframeSamples + lag;
        for (int k = 0; k < kMtSubframeSamples; ++k) {
            // A lag reaching before the history (past 216 in the first subframe) predicts from silence.
            const int from = n + k - delay;
            const float predicted = from >= 0 ? sequence_[from] : 0.0f;
            sequence_[n + k] = p * predicted + g * x[k];
        }
    }
    // Must come before the synthesis, which overwrites the frame with speech: the pitch predictor
    // needs the excitation.
    std::memmove(sequence_, frame + kMtFrameSamples - kMtHistorySamples, sizeof(float) * kMtHistorySamples);
    // Synthesis in place, the coefficients stepping toward their targets over the frame's start.
    const int ends[4] = {12, 24, 36, kMtFrameSamples};
    int from = 0;
    for (int pass = 0; pass < 4; ++pass) {
        float a[13] = {};
        for (int i = 0; i < 12; ++i) {
            // Each pass adds a quarter of the change, so the fourth reaches the target and holds
            // it from sample 36 to the end.
            reflection_[i] += step[i];
        }
        for (int m = 1; m <= 12; ++m) {
            float previous[13];
            // Converts reflection coefficients to direct filter taps, one order at a time. The
            // copy is needed because the update reads a[m - j], which the same loop may already
            // have changed.
            std::copy(a, a + 13, previous);
            a[m] = reflection_[m - 1];
            for (int j = 1; j < m; ++j) {
                a[j] = previous[j] + reflection_[m - 1] * previous[m - j];
            }
        }
        for (int t = from; t < ends[pass]; ++t) {
            float y = frame[t];
            for (int i = 1; i <= 12; ++i) {
                y -= a[i] * memory_[i - 1];
            }
            std::memmove(memory_ + 1, memory_, sizeof(float) * 11);
            memory_[0] = y;
            frame[t] = y;
        }
        from = ends[pass];
    }
    // Stores the exact targets, so rounding in the four additions does not build up over frames.
    std::copy(target, target + 12, reflection_);
}

std::uint8_t CMTBLKDecf::ByteAt(const std::uint8_t* p) const {
    return p < end_ ? *p : std::uint8_t{0};
}

void CMTBLKDecf::ApplyPatch() {
    // The first byte no bit of which has been read; the rest of a partly read byte is padding.
    const std::uint8_t* at = byte_ - count_ / 8;
    auto byteAt = [this](const std::uint8_t* p) { return ByteAt(p); };
    if (patchPending_) {
        const int start = (byteAt(at) << 8) | byteAt(at + 1);
        const int count = (byteAt(at + 2) << 8) | byteAt(at + 3);
        at += 4;
        float* const frame = sequence_ + kMtHistorySamples;
        for (int i = 0; i < count; ++i, at += 2) {
            const int where = start + i;
            // Entries beyond the frame are dropped, but their bytes are still passed over so that
            // next_ lands after the patch. Patched samples reach only the output: filter memory
            // and excitation history keep the decoded values.
            if (where < kMtFrameSamples) {
                frame[where] = static_cast<float>(static_cast<std::int16_t>((byteAt(at) << 8) | byteAt(at + 1)));
            }
        }
        patchPending_ = false;
    }
    // The next frame's marker is read when that frame is wanted.
    next_ = at;
    markerDue_ = true;
}

int CMTBLKDecf::Decode(float* out, int count) {
    if (remaining_ <= 0 || count <= 0) {
        return 0;
    }
    count = std::min(count, remaining_);
    int delivered = 0;
    const float* const frame = sequence_ + kMtHistorySamples;
    while (delivered < count) {
        if (pending_ == 0) {
            if (version_ == 1 && markerDue_) {
                patchPending_ = ByteAt(next_) == kMtPatchMark;
                // Restarting the reader drops the padding bits of the last frame. In version 0
                // this is skipped and frames follow each other bit by bit.
                StartReader(next_ + 1);
                markerDue_ = false;
            }
            DecodeFrame();
            pending_ = kMtFrameSamples;
            if (version_ == 1) {
                ApplyPatch();
            }
        }
        const int n = std::min(count - delivered, pending_);
        // pending_ counts back from the frame's end: a first request for 500 samples takes 432,
        // then 68 of the next frame, leaving 364 pending.
        std::memcpy(out + delivered, frame + (kMtFrameSamples - pending_), sizeof(float) * static_cast<std::size_t>(n));
        pending_ -= n;
        delivered += n;
    }
    remaining_ -= delivered;
    return delivered;
}

}  // namespace Snd
