/*
 * Builds sound banks in memory, and the short headers of single sounds from the same tagged items.
 * WriteSoundBank makes two passes: the first encodes each timbre and writes its items, with zeros
 * where sample offsets belong; the second appends the encoded samples and patches the offsets in.
 * The two passes are tied by order alone, so timbres and channels must be visited in the same
 * sequence in both.
 */
#include "tools/sound/sound_bank_writer.h"

#include <algorithm>

#include "tools/formats/byte_put.h"
#include "tools/formats/wiiwav_writer.h"
#include "tools/sound/sound_xa_encoder.h"

namespace {

constexpr int kBankHeaderBytes = 20;
constexpr int kCodecPcm16 = 7;
constexpr int kCodecDspAdpcm = 18;
constexpr int kCodecXa = 10;
constexpr int kRenderMainCpu = 4;
constexpr int kAdpcmSamplesPerFrame = 14;
constexpr std::uint8_t kNextTimbre = 0xFE;
constexpr std::uint8_t kEnd = 0xFF;
// The tag tables are indexed by channel. Their six entries are why Encode refuses a timbre with
// more than 6 channels.
constexpr int kOffsetTags[6] = {0x88, 0x89, 0x94, 0x95, 0xA2, 0xA3};
constexpr int kAdpcmTags[6] = {0x8F, 0x90, 0x91, 0xAB, 0xAC, 0xAD};
constexpr int kAdpcmLoopTags[6] = {0x8D, 0x8E, 0x8B, 0xA8, 0xA9, 0xAA};
constexpr int kTimeStretchTag = 0x98;  // channel 0's
constexpr int kPlatformVersionTag = 0x80;
constexpr int kRenderModeTag = 0x8C;

// Writes a tag, the length 4 and a big-endian value: tag 0x84 with 32000 gives 84 04 00 00 7D 00.
// The value is 4 bytes wide even for small numbers, so a caller can patch it later at `out.size()
// - 4`.
void Item(std::vector<std::uint8_t>& out, int tag, std::int64_t value) {
    out.push_back(static_cast<std::uint8_t>(tag));
    out.push_back(4);
    Tools::AppendBe(out, static_cast<std::uint64_t>(value), 4);
}

void DataItem(std::vector<std::uint8_t>& out, int tag, const std::vector<std::uint8_t>& data) {
    out.push_back(static_cast<std::uint8_t>(tag));
    // Lengths up to 254 take one byte. 0xFF announces a four-byte length instead, so 255 itself
    // needs the long form: 33 bytes are written as 21, 300 bytes as FF 00 00 01 2C.
    if (data.size() < 0xFF) {
        out.push_back(static_cast<std::uint8_t>(data.size()));
    } else {
        out.push_back(0xFF);
        Tools::AppendBe(out, data.size(), 4);
    }
    out.insert(out.end(), data.begin(), data.end());
}

// One timbre's sample data, channel after channel, and the items that describe it.
struct Encoded {
    std::vector<std::uint8_t> data;
    // Sixteen coefficients of 2 bytes and the first frame's header byte; one block a channel, and
    // none for PCM or XA.
    std::vector<std::vector<std::uint8_t>> adpcm;      // 33-byte decoder blocks
    std::vector<std::vector<std::uint8_t>> adpcmLoop;  // 5-byte loop contexts
    int frames = 0;
    // Negative means no loop. For ADPCM this may be lower than the timbre's own loopStart.
    int loopStart = -1;
    std::size_t channels = 0;
    std::size_t channelBytes = 0;
    bool xa = false;
};

// Checks a timbre and encodes its channels one after another into `e`, which must be fresh because
// the data is appended. On failure the error lacks the patch number; WriteSoundBank puts it in
// front.
bool Encode(const Tools::SoundTimbre& t, Encoded& e, std::string& error) {
    if (t.channels.empty() || t.channels.size() > 6) {
        error = "a timbre has 1 to 6 channels";
        return false;
    }
    e.frames = static_cast<int>(t.channels[0].size());
    e.loopStart = t.loopStart;
    e.xa = t.xa;
    if (t.xa && t.loopStart >= 0) {
        error = "an XA timbre does not loop";
        return false;
    }
    if (t.adpcm && e.loopStart > 0) {
        // An ADPCM loop is moved back to the start of its frame of 14 samples: a loop at 100
        // becomes 98.
        e.loopStart -= e.loopStart % kAdpcmSamplesPerFrame;
    }
    // Without a loop the start is negative and passes even for empty channels; a loop at 0 with no
    // samples is refused.
    if (e.loopStart >= e.frames) {
        error = "a loop starts past the samples";
        return false;
    }
    e.channels = t.channels.size();
    for (const auto& channel : t.channels) {
        if (static_cast<int>(channel.size()) != e.frames) {
            error = "a timbre's channels differ in length";
            return false;
        }
        // XA is tested before ADPCM, so it wins if both are set; the codec item is chosen in the
        // same order.
        if (t.xa) {
            const std::vector<std::uint8_t> blocks = Tools::EncodeXaBlocks(channel);
            e.data.insert(e.data.end(), blocks.begin(), blocks.end());
            continue;
        }
        if (!t.adpcm) {
            for (const std::int16_t s : channel) {
                Tools::AppendBe(e.data, static_cast<std::uint16_t>(s), 2);
            }
            continue;
        }
        // Without a loop the encoder is given 0. The loop context it then returns is stored but
        // not written to the bank.
        const Tools::DspAdpcm a = Tools::EncodeDspAdpcm(channel, static_cast<std::uint32_t>(std::max(e.loopStart, 0)));
        e.data.insert(e.data.end(), a.frames.begin(), a.frames.end());
        std::vector<std::uint8_t> block;
        for (const std::int16_t c : Tools::kWiiWavCoefficients) {
            Tools::AppendBe(block, static_cast<std::uint16_t>(c), 2);
        }
        block.push_back(a.firstHeader);
        e.adpcm.push_back(block);
        std::vector<std::uint8_t> loop;
        Tools::AppendBe(loop, static_cast<std::uint16_t>(a.loopHist1), 2);
        Tools::AppendBe(loop, static_cast<std::uint16_t>(a.loopHist2), 2);
        loop.push_back(a.loopHeader);
        e.adpcmLoop.push_back(loop);
    }
    // Relies on channels of equal length encoding to equal sizes; the second pass finds each
    // channel by this stride.
    e.channelBytes = e.data.size() / e.channels;
    return true;
}

}  // namespace

namespace Tools {

std::vector<std::uint8_t> WriteSoundBank(const std::vector<SoundPatch>& patches, std::string& error) {
    error.clear();
    // The patch count has a field of two bytes.
    if (patches.size() > 0xFFFF) {
        error = "more than 65535 patches";
        return {};
    }
    std::vector<std::uint8_t> out = {'B', 'A', 'N', 'K', 'V', 'E', 'R', '5'};
    out.resize(kBankHeaderBytes + 4 * patches.size(), 0);
    PatchBe(out, 6, patches.size(), 2);
    std::vector<Encoded> encoded;
    std::vector<std::size_t> offsetItems;  // where each timbre's sample offset is to be patched in
    for (std::size_t p = 0; p < patches.size(); ++p) {
        // A patch without timbres keeps the zero in its table entry and takes no further space.
        if (patches[p].timbres.empty()) {
            continue;
        }
        const std::size_t entry = kBankHeaderBytes + 4 * p;
        // The offset counts from the entry itself: with two patches the first entry is at 20 and
        // its data at 28, so it holds 8.
        PatchBe(out, entry, out.size() - entry, 4);
        AppendBe(out, 0, 4);
        std::vector<std::pair<std::size_t, const SoundTimbre*>> envelopes;
        for (std::size_t i = 0; i < patches[p].timbres.size(); ++i) {
            const SoundTimbre& t = patches[p].timbres[i];
            // The reference is good for this round only, as the next timbre may move the vector's
            // contents.
            Encoded& e = encoded.emplace_back();
            if (!Encode(t, e, error)) {
                error = "patch " + std::to_string(p) + ": " + error;
                return {};
            }
            const int channels = static_cast<int>(t.channels.size());
            Item(out, 0xA0, t.xa ? kCodecXa : t.adpcm ? kCodecDspAdpcm : kCodecPcm16);
            Item(out, 0x82, channels);
            Item(out, 0x84, t.sampleRate);
            Item(out, 0x85, e.frames);
            if (t.xa) {
                Item(out, 0x8C, kRenderMainCpu);  // XA decodes on the main processor, from main memory
            }
            if (e.loopStart >= 0) {
                Item(out, 0x86, e.loopStart);
                // The loop's end is its last sample, counted in: 1000 frames give 999.
                Item(out, 0x87, e.frames - 1);
            }
            Item(out, 3, t.keyLow);
            Item(out, 4, t.keyHigh);
            Item(out, 7, t.rootKey);
            Item(out, 6, t.priority);
            Item(out, 14, t.volume);
            Item(out, 12, t.pan);
            for (int c = 0; c < channels && t.adpcm && !t.xa; ++c) {
                DataItem(out, kAdpcmTags[c], e.adpcm[static_cast<std::size_t>(c)]);
                if (e.loopStart >= 0) {
                    DataItem(out, kAdpcmLoopTags[c], e.adpcmLoop[static_cast<std::size_t>(c)]);
                }
            }
            if (!t.envelope.empty()) {
                Item(out, 9, static_cast<std::int64_t>(t.envelope.size()));
                Item(out, 8, t.releaseSegment);
                Item(out, 28, t.envelopeStart);
                Item(out, 25, 0);
                // The points are written after the patch's last timbre, so the place of the offset
                // just written as 0 is remembered with its timbre.
                envelopes.emplace_back(out.size() - 4, &t);
            }
            if (!t.userData.empty()) {
                DataItem(out, 20, std::vector<std::uint8_t>(t.userData.begin(), t.userData.end()));
            }
            for (int c = 0; c < channels; ++c) {
                Item(out, kOffsetTags[c], 0);
                offsetItems.push_back(out.size() - 4);
            }
            out.push_back(i + 1 < patches[p].timbres.size() ? kNextTimbre : kEnd);
        }
        // Envelope offsets count from the value being patched: an item value at 100 with points at
        // 160 holds 60. Each point is a tick and a level, 4 bytes each.
        for (const auto& [item, timbre] : envelopes) {
            PatchBe(out, item, out.size() - item, 4);
            for (const auto& [ticks, level] : timbre->envelope) {
                AppendBe(out, static_cast<std::uint32_t>(ticks), 4);
                AppendBe(out, static_cast<std::uint32_t>(level), 4);
            }
        }
    }
    PatchBe(out, 8, out.size(), 4);  // the header; the samples follow as the second size
    const std::size_t header = out.size();
    std::size_t item = 0;
    for (const Encoded& e : encoded) {
        // Rounds up to a multiple of 32 from the start of the bank: 45 becomes 64, and 64 stays.
        out.resize((out.size() + 31) & ~std::size_t{31}, 0);
        if (e.xa) {
            // Packets of XA samples open with the decoder's history, in the word before the data: a gap of
            // ours, so that clearing it touches nothing else.
            out.resize(out.size() + 32, 0);
        }
        for (std::size_t c = 0; c < e.channels; ++c) {
            // Sample offsets count from the start of the bank: data at 4096 with 800 bytes a
            // channel puts the second channel at 4896. `item` runs on across timbres, in the order
            // the first pass noted them.
            PatchBe(out, offsetItems[item++], out.size() + c * e.channelBytes, 4);
        }
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    // This size takes in the padding and XA gaps between the samples.
    PatchBe(out, 12, out.size() - header, 4);
    return out;
}

// Writes only the description of a sound, with no samples or offsets. Giving stretch data changes
// the prefix and adds the version, render mode and stretch items; empty data leaves them out.
std::vector<std::uint8_t> WriteGenericSoundHeader(int channels, int sampleRate, int frames, int codec,
                                                  const std::vector<std::uint8_t>& stretch) {
    std::vector<std::uint8_t> out = stretch.empty() ? std::vector<std::uint8_t>{'G', 'S', 'T', 'R', 0, 0, 0, 0}
                                                    : std::vector<std::uint8_t>{'P', 'T', 0, 0};
    Item(out, 0xA0, codec);
    Item(out, 0x82, channels);
    Item(out, 0x84, sampleRate);
    Item(out, 0x85, frames);
    if (!stretch.empty()) {
        Item(out, kPlatformVersionTag, 3);
        Item(out, kRenderModeTag, kRenderMainCpu);
        DataItem(out, kTimeStretchTag, stretch);
    }
    out.push_back(kEnd);
    return out;
}

}  // namespace Tools
