// The XA block decoder (codec 10): 4-bit ADPCM in blocks of 28 samples with two-tap prediction, one
// block stream a channel, decoded to floats at 16-bit scale.
//   compressed block, 15 bytes: (filter << 4) | shift, then 28 codes, high nibble first
//   raw block, 61 bytes: 0xEE, the history (last sample, then the one before), 28 samples (big-endian)
#pragma once
#include <cstdint>

namespace Snd {

inline constexpr int kXaBlockSamples = 28;
inline constexpr int kXaBlockBytes = 15;
inline constexpr int kXaRawBlockBytes = 61;
inline constexpr std::uint8_t kXaRawMark = 0xEE;

// Prediction coefficients by filter (K1 for the last sample, K2 for the one before).
inline constexpr float kXaK1[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
inline constexpr float kXaK2[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};
// The value of a code: the code as a signed nibble times 2^(12 - shift); shifts 13 to 15 give 0.
[[nodiscard]] constexpr float XaCodeValue(int shift, int code) {
    if (shift > 12) {
        return 0.0f;
    }
    const int nibble = code & 15;
    return static_cast<float>((nibble >= 8 ? nibble - 16 : nibble) * (1 << (12 - shift)));
}

struct XAFSTATE {
    float s1;  // the last sample
    float s2;  // the sample before
};

class CQVXABLKDecf {
public:
    // 0, or -1 for no data or while samples of the last feed remain. The history carries on.
    int Feed(const std::uint8_t* data, int budget, int samples);
    // Up to count samples to out; 0 once the feed is used up. A block that would run past the byte
    // budget ends the feed; a block with a filter above 3 decodes as silence and clears the history.
    int Decode(float* out, int count);
    [[nodiscard]] XAFSTATE GetState() const { return state_; }
    void SetState(const XAFSTATE* state) { state_ = *state; }

private:
    // Decodes whole blocks to out, predicting from the history, and leaves the history as the blocks
    // end it; the blocks decoded, fewer when the data ends first.
    int DecodeRun(float* out, int blocks);

    int leftover_ = 0;
    int remaining_ = 0;
    std::int64_t budget_ = 0;
    int leftoverCursor_ = 0;
    float buffer_[kXaBlockSamples] = {};
    const std::uint8_t* input_ = nullptr;
    XAFSTATE state_ = {0.0f, 0.0f};
};

}  // namespace Snd
