/*
 * Expands 4-bit ADPCM blocks into floats for requests of any length. Feed sets the input and the
 * samples owed; Decode first drains what was left of a split block, then has DecodeRun write whole
 * blocks straight to the output, and sends a last partial block through buffer_. The two-sample
 * history in state_ links one run to the next and outlives a feed.
 */
#include "audio/engine/codecs/snd_xa.h"

#include <algorithm>

namespace Snd {

int CQVXABLKDecf::Feed(const std::uint8_t* data, int budget, int samples) {
    if (data == nullptr || remaining_ > 0) {
        return -1;
    }
    input_ = data;
    remaining_ = std::max(samples, 0);
    budget_ = budget;
    return 0;
}

int CQVXABLKDecf::DecodeRun(float* out, int blocks) {
    float p1 = state_.s1;
    float p2 = state_.s2;
    XAFSTATE end = state_;
    int b = 0;
    for (; b < blocks; ++b, out += kXaBlockSamples) {
        if (budget_ < 1) {
            break;
        }
        // Tested before the header is split, since 0xEE would otherwise read as filter 14 and give
        // silence.
        if (input_[0] == kXaRawMark) {
            if (budget_ < kXaRawBlockBytes) {
                break;
            }
            const auto be16 = [](const std::uint8_t* p) { return static_cast<float>(static_cast<std::int16_t>((p[0] << 8) | p[1])); };
            end = {be16(input_ + 1), be16(input_ + 3)};
            for (int i = 0; i < kXaBlockSamples; ++i) {
                out[i] = be16(input_ + 5 + 2 * i);
            }
            // A compressed block after it in this run predicts from the raw samples; the run's history,
            // should it end here, is the block's own header.
            p1 = out[kXaBlockSamples - 1];
            p2 = out[kXaBlockSamples - 2];
            input_ += kXaRawBlockBytes;
            budget_ -= kXaRawBlockBytes;
            continue;
        }
        if (budget_ < kXaBlockBytes) {
            break;
        }
        const int filter = input_[0] >> 4;
        const int shift = input_[0] & 15;
        if (filter > 3) {
            std::fill(out, out + kXaBlockSamples, 0.0f);
            p1 = p2 = 0.0f;
        } else {
            const float k1 = kXaK1[filter];
            const float k2 = kXaK2[filter];
            for (int i = 0; i < kXaBlockSamples; ++i) {
                const int code = (input_[1 + i / 2] >> ((i & 1) != 0 ? 0 : 4)) & 15;
                // Header 0x24 is filter 2, shift 4, so code 15 is -256; after samples 1000 and 500
                // the result is 1796.875 - 256 - 406.25 = 1134.625.
                const float v = (p1 * k1 + XaCodeValue(shift, code)) + p2 * k2;
                out[i] = v;
                p2 = p1;
                p1 = v;
            }
        }
        end = {p1, p2};
        input_ += kXaBlockBytes;
        budget_ -= kXaBlockBytes;
    }
    // With no block decoded this puts back the old history.
    state_ = end;
    return b;
}

int CQVXABLKDecf::Decode(float* out, int count) {
    if (remaining_ <= 0 || count <= 0) {
        return 0;
    }
    count = std::min(count, remaining_);
    int n = std::min(count, leftover_);
    std::copy(buffer_ + leftoverCursor_, buffer_ + leftoverCursor_ + n, out);
    leftover_ -= n;
    leftoverCursor_ += n;
    // With 10 left over and 100 wanted, 90 remain: three blocks give 84, and a fourth gives 6 and
    // leaves 22 in buffer_.
    const int blocks = (count - n) / kXaBlockSamples;
    const int done = DecodeRun(out + n, blocks);
    n += done * kXaBlockSamples;
    bool ok = done == blocks;
    if (ok) {
        const int r = count - n;
        if (r > 0) {
            ok = DecodeRun(buffer_, 1) == 1;
            if (ok) {
                std::copy(buffer_, buffer_ + r, out + n);
                leftover_ = kXaBlockSamples - r;
                leftoverCursor_ = r;
                n += r;
            }
        }
    }
    remaining_ -= n;
    if (!ok) {
        remaining_ = 0;  // the data ended before the count: what it could not give is not owed
    }
    if (remaining_ == 0) {
        // Drops the rest of a split block, so the next feed starts with its own first block.
        leftover_ = 0;
    }
    return n;
}

}  // namespace Snd
