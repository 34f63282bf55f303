// The MT block speech decoder (codecs 4 and 22): a 12th-order linear-prediction vocoder with a pitch
// predictor and entropy-coded excitation, in frames of 432 samples (four subframes of 108), bits read
// least significant first. Decodes to floats at 16-bit scale.
#pragma once
#include <cstdint>

namespace Snd {

inline constexpr int kMtFrameSamples = 432;
inline constexpr int kMtSubframeSamples = 108;
inline constexpr int kMtHistorySamples = 324;
inline constexpr int kMtMaxLag = 216;  // the longest lag whose pitch predictor stays inside the history
inline constexpr std::uint8_t kMtPatchMark = 0xEE;

// The reflection coefficients by index (entry 32 - j is the negative of entry 32 + j).
[[nodiscard]] float MtReflection(int index);

struct MTFSTATE {
    std::uint32_t bitBuffer;
    std::int32_t pending;
    std::int32_t firstFrame;
};

class CMTBLKDecf {
public:
    CMTBLKDecf();
    // 0, or -1 for no data or while samples of the last feed remain. Version 1 takes the first byte as
    // the first frame's marker. With the first-frame flag set the stream header is read and the filters
    // start from silence; otherwise the stream carries on.
    int Feed(const std::uint8_t* data, int budget, int samples);
    // Up to count samples to out; 0 once the feed is used up. Bits past the byte budget read as zeros,
    // and no byte past a stream's last frame (and its patch) is read.
    int Decode(float* out, int count);
    [[nodiscard]] MTFSTATE GetState() const;
    void SetState(const MTFSTATE* state);
    void SetCodecVersion(int version) { version_ = version != 0 ? 1 : 0; }
    // The excitation gain table of the stream header (for tests and tools).
    [[nodiscard]] const float* Gains() const { return gains_; }

private:
    std::uint32_t GetBits(int n);
    std::uint32_t Bit() { return GetBits(1); }
    void Load();
    void StartReader(const std::uint8_t* at);
    void ReadStreamHeader();
    void DecodeFrame();
    void ReadExcitation(bool full, float* x, int first, int step, int count);
    void ApplyPatch();
    [[nodiscard]] std::uint8_t ByteAt(const std::uint8_t* p) const;

    // The bit reader.
    const std::uint8_t* byte_ = nullptr;
    std::uint32_t bits_ = 0;
    int count_ = 0;
    const std::uint8_t* end_ = nullptr;
    // Stream parameters.
    int halfRate_ = 0;
    int threshold_ = 32;
    float gains_[64] = {};
    // Filters.
    float reflection_[12] = {};
    float memory_[12] = {};
    float sequence_[kMtHistorySamples + kMtFrameSamples] = {};  // the excitation history, then the frame
    int pending_ = 0;
    int remaining_ = 0;
    bool firstFrame_ = true;
    bool patchPending_ = false;
    bool markerDue_ = false;  // version 1: the next frame's marker byte is at next_
    const std::uint8_t* next_ = nullptr;
    int version_ = 1;
};

}  // namespace Snd
