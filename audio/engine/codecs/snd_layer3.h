// The Layer III decoder of the engine's compressed music and speech (codec 23): one MPEG audio Layer III
// granule a packet, each packet behind one separator byte, with a one-byte header in place of the frame
// header and no bit reservoir. Decodes to floats at 16-bit scale, one or two channels.
#pragma once
#include <cstdint>

namespace snd_layer3 {
// A granule's subband samples: a row of its 18 slots for each of the 32 subbands, padded with zeros.
inline constexpr int kSlotRow = 24;
// A granule's synthesis: 18 slots of 32 subband samples into 576 output samples, through a channel's ring
// of 1024 values (written twice over, so that the window's reads do not wrap) whose newest 64 start at
// offset. wide: eight outputs a vector and the wider build of the DCT (only where HasWideLanes), else four;
// the floats are the same either way.
void Synthesize(float* ring, int& offset, const float (*bySubband)[kSlotRow], float* out, bool wide);
// Whether this processor has the eight-float vectors.
[[nodiscard]] bool HasWideLanes();
}  // namespace snd_layer3

namespace Snd {

inline constexpr int kLayer3GranuleSamples = 576;
// The decoder's delay: the samples dropped after every open (a reset), which each segment that starts
// from a reset carries as its lead-in.
inline constexpr int kLayer3LeadIn = 1105;
inline constexpr std::uint8_t kLayer3PatchMark = 0xEE;

// What a packet's header byte says.
struct Layer3Header {
    bool valid;
    bool lsf;  // MPEG-2 or 2.5: one granule a frame, the lower-rate scale factors
    int rateIndex;  // 0..8: MPEG-1 44100, 48000, 32000; MPEG-2 22050, 24000, 16000; MPEG-2.5 11025, 12000, 8000
    int sampleRate;
    int mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int modeExtension;
    int channels;
};
[[nodiscard]] Layer3Header ParseLayer3Header(std::uint8_t header);

// One channel's side information in a granule.
struct Layer3SideInfo {
    int part23;
    int bigValues;
    int globalGain;
    int scalefacCompress;
    int windowSwitching;
    int blockType;
    int mixed;
    int table[3];
    int subblockGain[3];
    int region0;
    int region1;
    int preflag;
    int scalefacScale;
    int count1Table;
};

class CQVLayer3DecF {
public:
    CQVLayer3DecF();

    // 0; -1 while samples of the last feed remain (or, with no sample limit, bytes); -2 when the budget
    // is below 10 bytes. A negative sample count means no limit. Empties the output buffer.
    int Feed(const std::uint8_t* data, int budget, int samples);
    // Writes up to count samples to each channel's output (outputs[1] may be null, and is ignored for a
    // single-channel sound); returns the samples written a channel, 0 once the feed is used up. A packet
    // that cannot be decoded (a bad header or side information, or one running past the budget) ends
    // the feed.
    int Decode(float* const* outputs, int count);
    // The next packet opens the decoder afresh.
    void Reset();

    [[nodiscard]] int Channels() const { return channels_; }

private:
    struct ScaleFactors {
        std::uint8_t longSf[22];
        std::uint8_t shortSf[13][3];
        std::uint8_t illegalLong[22];  // intensity positions the lower rates mark as none
        std::uint8_t illegalShort[13];
    };

    struct GranuleChannel {
        Layer3SideInfo si;
        ScaleFactors sf;
        int spectrum[kLayer3GranuleSamples];
        float xr[kLayer3GranuleSamples];
        int nonzero;  // one past the last line that is not zero
    };

    bool DecodePacket(const std::uint8_t* packet, std::int64_t bytes, int* length);
    void Open();
    void EndFeed();
    void ApplyPatch();
    void Synthesize(int channel, const float (*bySubband)[snd_layer3::kSlotRow]);

    const std::uint8_t* cursor_ = nullptr;
    std::int64_t bytesLeft_ = 0;
    int samplesLeft_ = 0;
    int available_ = 0;
    int readIndex_ = 0;
    int discard_ = 0;
    bool needsOpen_ = true;
    int channels_ = 1;
    ScaleFactors saved_[2] = {};  // the first granule's, for the second granule's shared groups
    float overlap_[2][32][18] = {};
    float synthesis_[2][2048] = {};  // each channel's 1024-value ring, twice over
    int synthesisOffset_[2] = {};
    float output_[2][kLayer3GranuleSamples] = {};
    GranuleChannel granule_[2] = {};
};

}  // namespace Snd
