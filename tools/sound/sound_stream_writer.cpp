/*
 * Builds complete stream files in memory for three codecs and lays finished streams end to end in
 * one buffer. The three codec writers share one shape: check the input, append a header chunk, cut
 * the sound into data chunks that each begin with a sample count and one offset a channel, then
 * append an empty end chunk, all through one chunk helper. The tune writer encodes, packs and
 * optionally analyses its samples before it hands them to the Layer III writer. Failure shows as
 * an empty result with the error text set.
 */
#include "tools/sound/sound_stream_writer.h"

#include <algorithm>

#include "audio/engine/codecs/snd_layer3.h"
#include "audio/engine/codecs/snd_mt.h"
#include "tools/formats/byte_put.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_layer3_encoder.h"
#include "tools/sound/sound_layer3_packer.h"
#include "tools/sound/sound_mt_encoder.h"
#include "tools/sound/sound_stretch_analysis.h"

namespace {

// The codec number goes into the header chunk, so it must agree with how the data chunks that
// follow are filled.
constexpr int kStreamCodecPcm16 = 7;
constexpr int kStreamCodecLayer3 = 23;
constexpr int kStreamCodecMt = 22;  // full-rate MT: about 3.2 bits a sample, the rate its data rate assumes
constexpr std::size_t kStreamAlign = 128;
constexpr std::size_t kChunkHeader = 8;

// The body is padded with zeros to a multiple of four before it is measured, so the size field
// covers the padding and the eight header bytes: a body of 5 bytes grows to 8 and the field says
// 16. Stepping by that size lands on the next chunk.
void Chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> padded = body;
    padded.resize((body.size() + 3) & ~std::size_t{3}, 0);
    // The array reference accepts only four-letter literals; the fifth element is the closing NUL
    // and is left out.
    out.insert(out.end(), type, type + 4);
    Tools::AppendLe(out, kChunkHeader + padded.size(), 4);
    out.insert(out.end(), padded.begin(), padded.end());
}

}  // namespace

namespace Tools {

std::vector<std::uint8_t> WriteSoundStream(const std::vector<std::vector<std::int16_t>>& channels, int sampleRate,
                                           int framesPerChunk, std::string& error) {
    error.clear();
    if (channels.empty() || channels.size() > 6) {
        error = "a stream has 1 to 6 channels";
        return {};
    }
    const std::size_t frames = channels[0].size();
    for (const auto& c : channels) {
        if (c.size() != frames) {
            error = "a stream's channels differ in length";
            return {};
        }
    }
    // Keeps the chunk's size below 2^24. The 64 spare bytes cover what surrounds the samples: 8 of
    // chunk header, 4 of count, up to 24 of offsets for six channels and up to 3 of padding, 39 at
    // most. The product is taken in 64 bits, so a large frame count cannot wrap past the test.
    if (framesPerChunk < 1 || static_cast<std::uint64_t>(framesPerChunk) * 2 * channels.size() >= (1u << 24) - 64) {
        error = "a chunk of " + std::to_string(framesPerChunk) + " frames does not fit a chunk's size";
        return {};
    }
    if (sampleRate < 1 || sampleRate > 0xFFFF) {
        error = "a sample rate of " + std::to_string(sampleRate);
        return {};
    }
    std::vector<std::uint8_t> out;
    Chunk(out, "SCHl",
          WriteGenericSoundHeader(static_cast<int>(channels.size()), sampleRate, static_cast<int>(frames),
                                  kStreamCodecPcm16));
    // Channels of no frames pass the checks and give a header and an end chunk with nothing
    // between.
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(framesPerChunk)) {
        const std::size_t n = std::min(frames - at, static_cast<std::size_t>(framesPerChunk));
        std::vector<std::uint8_t> body;
        AppendBe(body, n, 4);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            // Offsets count from the end of this table, where the first channel's samples begin:
            // two channels of 100 frames get 0 and 200. They use n, not framesPerChunk, because
            // the last chunk may be shorter.
            AppendBe(body, c * n * 2, 4);
        }
        for (const auto& channel : channels) {
            for (std::size_t i = at; i < at + n; ++i) {
                // The cast keeps the two's complement bits, so -2 is written as FF FE.
                AppendBe(body, static_cast<std::uint16_t>(channel[i]), 2);
            }
        }
        Chunk(out, "SCDl", body);
    }
    Chunk(out, "SCEl", {});
    return out;
}

std::vector<std::uint8_t> WriteMtSoundStream(const std::vector<std::int16_t>& samples, const int sampleRate,
                                             const int framesPerChunk, std::string& error) {
    error.clear();
    if (samples.empty()) {
        error = "an MT stream of no samples";
        return {};
    }
    if (sampleRate < 1 || sampleRate > 0xFFFF) {
        error = "a sample rate of " + std::to_string(sampleRate);
        return {};
    }
    // The whole sound is coded first and split afterwards, so a chunk border always falls between
    // two coded frames.
    const MtEncoding coded = EncodeMtSpeech(samples);
    // Rounds the wanted samples to the nearest whole number of coded frames, and to one at least,
    // since a step of zero would never end the loop below.
    const std::size_t perChunk =
        static_cast<std::size_t>(std::max(1, (framesPerChunk + Snd::kMtFrameSamples / 2) / Snd::kMtFrameSamples));
    std::vector<std::uint8_t> out;
    Chunk(out, "SCHl", WriteGenericSoundHeader(1, sampleRate, static_cast<int>(samples.size()), kStreamCodecMt));
    std::size_t left = samples.size();
    for (std::size_t first = 0; first < coded.frames.size(); first += perChunk) {
        const std::size_t n = std::min(coded.frames.size() - first, perChunk);
        const std::vector<MtFrame> frames(coded.frames.begin() + static_cast<std::ptrdiff_t>(first),
                                          coded.frames.begin() + static_cast<std::ptrdiff_t>(first + n));
        // A generic header gives the sound platform version 3, whose MT packets are of codec version 1: a marker
        // byte before each frame, each frame padded to a byte.
        const std::vector<std::uint8_t> bits = WriteMtStream(coded.header, frames, 1, error, first == 0);
        // The error was cleared on entry, so text in it here comes from this packet. The chunks
        // built so far are dropped.
        if (!error.empty()) {
            return {};
        }
        // The last coded frame can reach past the end of the sound. Capping by what is left makes
        // the chunk counts add up to the number of samples given.
        const std::size_t count = std::min(left, n * Snd::kMtFrameSamples);
        left -= count;
        std::vector<std::uint8_t> body;
        AppendBe(body, count, 4);
        // The offset table of a single channel: its data starts right behind the table.
        AppendBe(body, 0, 4);
        body.push_back(0);  // the byte the engine skips
        body.insert(body.end(), bits.begin(), bits.end());
        Chunk(out, "SCDl", body);
    }
    Chunk(out, "SCEl", {});
    return out;
}

std::vector<std::uint8_t> WriteLayer3SoundStream(const Layer3Segment& segment, const int packetsPerChunk,
                                                 const int samples, std::string& error,
                                                 const std::vector<std::uint8_t>& stretch) {
    error.clear();
    const auto packets = static_cast<std::size_t>(segment.packets);
    // Each packet needs its own start in packetAt, because the chunk borders below are looked up
    // there.
    if (packets < 2 || segment.packetAt.size() != packets || segment.bytes.empty()) {
        error = "a Layer III stream needs two packets or more";
        return {};
    }
    if (packetsPerChunk < 2 || packetsPerChunk > 4096) {
        error = "a chunk of " + std::to_string(packetsPerChunk) + " Layer III packets";
        return {};
    }
    if (samples < 1 || samples > segment.Samples()) {
        error = "a Layer III stream of " + std::to_string(samples) + " samples from packets that give " +
                std::to_string(segment.Samples());
        return {};
    }
    std::vector<std::uint8_t> out;
    Chunk(out, "SCHl",
          WriteGenericSoundHeader(segment.channels, segment.sampleRate, samples, kStreamCodecLayer3, stretch));
    const std::size_t perChunk = static_cast<std::size_t>(packetsPerChunk);
    int left = samples;
    // Stops as soon as the wanted samples are counted, so trailing packets that would add only
    // padding are not written.
    for (std::size_t first = 0; first < packets && left > 0; first += perChunk) {
        const std::size_t n = std::min(packets - first, perChunk);
        // The separator after the last packet goes with it: the decoder stops there.
        const std::size_t from = segment.packetAt[first];
        // The byte at the next chunk's first packet is copied into both chunks, as the end of this
        // one and the start of that one. With packets at 0, 50, 100 and 150, two to a chunk, the
        // first chunk takes bytes 0 to 100 and the second begins at 100 again. The last chunk runs
        // to the segment's final byte.
        const std::size_t to = first + n < packets ? segment.packetAt[first + n] : segment.bytes.size() - 1;
        int frames = static_cast<int>(n) * Snd::kLayer3GranuleSamples;
        if (first == 0) {
            // Never lets the first count fall to zero, even if the lead-in takes all its samples.
            frames = std::max(frames - Snd::kLayer3LeadIn, 1);
        }
        frames = std::min(frames, left);
        left -= frames;
        std::vector<std::uint8_t> body;
        AppendBe(body, static_cast<std::uint32_t>(frames), 4);
        // Every channel's offset is 0 because the packets are not split by channel.
        for (int c = 0; c < segment.channels; ++c) {
            AppendBe(body, 0, 4);
        }
        body.insert(body.end(), segment.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    segment.bytes.begin() + static_cast<std::ptrdiff_t>(to + 1));
        Chunk(out, "SCDl", body);
    }
    Chunk(out, "SCEl", {});
    return out;
}

std::vector<std::uint8_t> WriteLayer3TuneStream(const std::vector<std::int16_t>& tune, const int rate, const int kbps,
                                                const int packetsPerChunk, std::string& error, const bool stretch) {
    const std::vector<std::uint8_t> mp3 = EncodeLayer3({tune}, rate, kbps);
    if (mp3.empty()) {
        error = "libmp3lame cannot encode " + std::to_string(rate) + " Hz at " + std::to_string(kbps) + " kbps";
        return {};
    }
    Layer3Segment segment;
    if (!PackLayer3(mp3, segment, error)) {
        return {};
    }
    std::vector<std::uint8_t> analysis;
    if (stretch) {
        // The decoder's samples line up with the tune's (the stream counts off its lead-in), so the analysis
        // is made of the tune itself.
        analysis = WriteStretchAnalysis(tune, kStretchHalfFrame, error);
        // A finished analysis has at least its six leading bytes, even for a short tune, so an
        // empty one can only mean failure.
        if (analysis.empty()) {
            return {};
        }
    }
    return WriteLayer3SoundStream(segment, packetsPerChunk, static_cast<int>(tune.size()), error, analysis);
}

std::vector<std::uint8_t> PackSoundStreams(const std::vector<std::vector<std::uint8_t>>& streams,
                                           std::vector<std::uint32_t>& positions) {
    std::vector<std::uint8_t> out;
    positions.clear();
    for (const std::vector<std::uint8_t>& stream : streams) {
        // Pads before each stream, not after it, so the file ends with the last stream's own last
        // byte. A buffer of 300 bytes grows to 384 and the next position is 3; one already on a
        // boundary stays as it is.
        out.resize((out.size() + kStreamAlign - 1) / kStreamAlign * kStreamAlign, 0);
        positions.push_back(static_cast<std::uint32_t>(out.size() / kStreamAlign));
        out.insert(out.end(), stream.begin(), stream.end());
    }
    return out;
}

std::vector<std::int16_t> SoundRecipeSequence(const std::vector<SoundPatch>& patches, int& rate, std::string& error) {
    error.clear();
    rate = 0;
    std::vector<std::int16_t> out;
    for (const SoundPatch& patch : patches) {
        for (const SoundTimbre& timbre : patch.timbres) {
            // A rate of 0 means no timbre has been met yet, so the first one sets the rate that
            // the others must share.
            if (rate != 0 && timbre.sampleRate != rate) {
                error = "a tune's notes differ in rate: " + std::to_string(rate) + " and " +
                        std::to_string(timbre.sampleRate);
                return {};
            }
            rate = timbre.sampleRate;
            // Each timbre must have at least one channel, as the first is read without a test.
            out.insert(out.end(), timbre.channels[0].begin(), timbre.channels[0].end());
        }
    }
    // Also reached when there are timbres but none of them holds a sample.
    if (out.empty()) {
        error = "a tune of no notes";
    }
    return out;
}

}  // namespace Tools
