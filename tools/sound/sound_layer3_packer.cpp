/*
 * Splits an MP3 into packets of one granule each, which may start at any bit and so are repacked
 * from a byte boundary. NextFrame finds each header, PackLayer3 works out where side information
 * and main data lie, and BitCursor and BitWriter move the bits. A running main data position
 * carries over from one granule to the next within a frame, so granules must be taken in order.
 */
#include "tools/sound/sound_layer3_packer.h"

#include "audio/engine/codecs/snd_layer3.h"

namespace Tools {

namespace {

constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesLsf[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// Indexed by the header's version bits, then its rate bits. Row 1 is the reserved version, which
// ReadFrameHeader rejects before it divides by a rate.
constexpr int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

struct FrameHeader {
    int version;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    bool crc;
    int rateIndex;
    int mode;
    int modeExtension;
    int length;
};

// Also rejects free-format frames (bitrate index 0), whose length the header does not give. The
// fields of h count only when this returns true.
bool ReadFrameHeader(const std::uint8_t* p, std::size_t left, FrameHeader& h) {
    if (left < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
        return false;
    }
    h.version = (p[1] >> 3) & 3;
    const int layer = (p[1] >> 1) & 3;
    h.crc = (p[1] & 1) == 0;
    const int bitrate = p[2] >> 4;
    h.rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    h.mode = p[3] >> 6;
    h.modeExtension = (p[3] >> 4) & 3;
    if (h.version == 1 || layer != 1 || h.rateIndex == 3 || bitrate == 0 || bitrate == 15) {
        return false;
    }
    const int rate = kRates[h.version][h.rateIndex];
    const int kbps = h.version == 3 ? kBitratesMpeg1[bitrate] : kBitratesLsf[bitrate];
    // MPEG-1 frames hold 1152 samples and the others 576, hence the halved factor. 128 kbps at
    // 44100 Hz gives 417 bytes, or 418 with padding.
    h.length = (h.version == 3 ? 144000 : 72000) * kbps / rate + padding;
    return true;
}

class BitCursor {
public:
    explicit BitCursor(const std::uint8_t* data) : data_(data) {}
    // Reads n bits, at most 32, from an absolute bit position, highest bit first.
    std::uint32_t Get(std::size_t at, int n) const {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++at) {
            v = (v << 1) | ((data_[at >> 3] >> (7 - (at & 7))) & 1u);
        }
        return v;
    }

private:
    const std::uint8_t* data_;
};

class BitWriter {
public:
    // Starts a zero byte whenever the last one is full, so a packet's unused final bits stay zero.
    void Put(std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits_ % 8 == 0) {
                bytes.push_back(0);
            }
            bytes.back() = static_cast<std::uint8_t>(bytes.back() | (((v >> i) & 1u) << (7 - bits_ % 8)));
            ++bits_;
        }
    }
    void Copy(const BitCursor& from, std::size_t at, int n) {
        for (; n >= 16; n -= 16, at += 16) {
            Put(from.Get(at, 16), 16);
        }
        // The 0 to 15 bits left over; with none left this writes nothing.
        Put(from.Get(at, n), n);
    }
    std::vector<std::uint8_t> bytes;

private:
    std::size_t bits_ = 0;
};

// The next frame at or after `at`, skipping tags and stray bytes.
std::size_t NextFrame(const std::vector<std::uint8_t>& mp3, std::size_t at, FrameHeader& h) {
    while (at + 4 <= mp3.size()) {
        if (mp3[at] == 'I' && at + 10 <= mp3.size() && mp3[at + 1] == 'D' && mp3[at + 2] == '3') {
            // An ID3 size has 7 bits a byte: 0, 0, 2, 1 means 257. It leaves out the tag's own
            // 10-byte header, added below.
            const std::size_t size = (static_cast<std::size_t>(mp3[at + 6] & 0x7F) << 21) |
                                     (static_cast<std::size_t>(mp3[at + 7] & 0x7F) << 14) |
                                     (static_cast<std::size_t>(mp3[at + 8] & 0x7F) << 7) | (mp3[at + 9] & 0x7F);
            at += 10 + size;
            continue;
        }
        if (ReadFrameHeader(mp3.data() + at, mp3.size() - at, h)) {
            return at;
        }
        ++at;
    }
    return mp3.size();
}

}  // namespace

int Layer3Segment::Samples() const {
    return packets * Snd::kLayer3GranuleSamples - Snd::kLayer3LeadIn;
}

// Gives offset and length of each frame. A frame cut short ends the list quietly, where PackLayer3
// reports an error.
std::vector<std::pair<std::size_t, std::size_t>> Layer3Frames(const std::vector<std::uint8_t>& mp3) {
    std::vector<std::pair<std::size_t, std::size_t>> frames;
    FrameHeader h{};
    for (std::size_t at = NextFrame(mp3, 0, h); at < mp3.size(); at = NextFrame(mp3, at + h.length, h)) {
        if (at + static_cast<std::size_t>(h.length) > mp3.size()) {
            break;
        }
        frames.emplace_back(at, static_cast<std::size_t>(h.length));
    }
    return frames;
}

bool PackLayer3(const std::vector<std::uint8_t>& mp3, Layer3Segment& segment, std::string& error) {
    segment = {};
    FrameHeader first{};
    int frameNo = 0;
    FrameHeader h{};
    // The search resumes at the frame's end, so payload bytes that look like a header are not
    // examined.
    for (std::size_t at = NextFrame(mp3, 0, h); at < mp3.size(); at = NextFrame(mp3, at + h.length, h), ++frameNo) {
        const std::string where = "frame " + std::to_string(frameNo) + " at byte " + std::to_string(at);
        if (at + static_cast<std::size_t>(h.length) > mp3.size()) {
            error = where + " is cut short";
            return false;
        }
        const bool lsf = h.version != 3;
        const int channels = h.mode == 3 ? 1 : 2;
        if (frameNo == 0) {
            // Only a change to or from mono counts as a channel change; stereo and joint stereo
            // frames may mix.
            first = h;
        } else if (h.version != first.version || h.rateIndex != first.rateIndex || (h.mode == 3) != (first.mode == 3)) {
            error = where + " changes the sample rate or the channels";
            return false;
        }
        // The optional checksum takes two bytes between the header and the side information.
        const std::size_t sideAt = (at + 4 + (h.crc ? 2 : 0)) * 8;
        const BitCursor bits(mp3.data());
        const int sideBits = lsf ? (channels == 1 ? 72 : 136) : (channels == 1 ? 136 : 256);
        // This field says how many bytes back the main data begins. Only 0 will do, as the packets
        // are cut from this frame alone.
        if (bits.Get(sideAt, lsf ? 8 : 9) != 0) {
            error = where + " takes main data from earlier frames (encode without a bit reservoir)";
            return false;
        }
        // These widths must add up to sideBits: for MPEG-1 stereo, 9 + 3 + 8 + 4 * 59 = 256.
        const int privateBits = lsf ? (channels == 1 ? 1 : 2) : (channels == 1 ? 5 : 3);
        const std::size_t scfsiAt = sideAt + (lsf ? 8 : 9) + static_cast<std::size_t>(privateBits);
        const std::size_t granulesAt = scfsiAt + (lsf ? 0 : 4u * static_cast<std::size_t>(channels));
        const int granuleBits = lsf ? 63 : 59;
        std::size_t mainAt = sideAt + static_cast<std::size_t>(sideBits);
        const std::size_t frameEnd = (at + static_cast<std::size_t>(h.length)) * 8;
        for (int g = 0; g < (lsf ? 1 : 2); ++g) {
            BitWriter packet;
            // Puts the header fields a decoder needs into one byte: version 3, rate index 0, mode
            // 1 and extension 2 give 0xC6.
            packet.Put(
                static_cast<std::uint32_t>((h.version << 6) | (h.rateIndex << 4) | (h.mode << 2) | h.modeExtension), 8);
            packet.Put(static_cast<std::uint32_t>(g), 1);
            // The scale factor sharing bits let granule 1 reuse granule 0's factors, so they go
            // only with granule 1.
            if (g == 1) {
                packet.Copy(bits, scfsiAt, 4 * channels);
            }
            int mainBits = 0;
            for (int c = 0; c < channels; ++c) {
                const std::size_t blockAt = granulesAt + static_cast<std::size_t>((g * channels + c) * granuleBits);
                packet.Copy(bits, blockAt, granuleBits);
                // The first 12 bits of a channel's block give the length of its main data in bits.
                mainBits += static_cast<int>(bits.Get(blockAt, 12));
            }
            // Checked before the copy, so a false length cannot pull in bits from beyond the
            // frame.
            if (mainAt + static_cast<std::size_t>(mainBits) > frameEnd) {
                error = where + ": its granules hold more bits than the frame";
                return false;
            }
            packet.Copy(bits, mainAt, mainBits);
            mainAt += static_cast<std::size_t>(mainBits);
            // The recorded offset is that of the separator byte, one before the packet itself.
            segment.packetAt.push_back(segment.bytes.size());
            segment.bytes.push_back(0);  // separator
            segment.bytes.insert(segment.bytes.end(), packet.bytes.begin(), packet.bytes.end());
            ++segment.packets;
        }
        segment.channels = channels;
        segment.sampleRate = kRates[h.version][h.rateIndex];
    }
    if (segment.packets == 0) {
        error = "no Layer III frames";
        return false;
    }
    segment.bytes.push_back(0);  // the separator after the last packet: it carries no patch
    return true;
}

}  // namespace Tools
