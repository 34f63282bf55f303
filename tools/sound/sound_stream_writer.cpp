#include "tools/sound/sound_stream_writer.h"

#include <algorithm>

#include "tools/formats/byte_put.h"
#include "tools/sound/sound_bank_writer.h"

namespace {

constexpr int kStreamCodecPcm16 = 7;
constexpr std::size_t kChunkHeader = 8;

void Chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> padded = body;
    padded.resize((body.size() + 3) & ~std::size_t{3}, 0);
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
    if (framesPerChunk < 1 || static_cast<std::uint64_t>(framesPerChunk) * 2 * channels.size() >= (1u << 24) - 64) {
        error = "a chunk of " + std::to_string(framesPerChunk) + " frames does not fit a chunk's size";
        return {};
    }
    if (sampleRate < 1 || sampleRate > 0xFFFF) {
        error = "a sample rate of " + std::to_string(sampleRate);
        return {};
    }
    std::vector<std::uint8_t> out;
    Chunk(out, "SCHl", WriteGenericSoundHeader(static_cast<int>(channels.size()), sampleRate, static_cast<int>(frames), kStreamCodecPcm16));
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(framesPerChunk)) {
        const std::size_t n = std::min(frames - at, static_cast<std::size_t>(framesPerChunk));
        std::vector<std::uint8_t> body;
        AppendBe(body, n, 4);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            AppendBe(body, c * n * 2, 4);
        }
        for (const auto& channel : channels) {
            for (std::size_t i = at; i < at + n; ++i) {
                AppendBe(body, static_cast<std::uint16_t>(channel[i]), 2);
            }
        }
        Chunk(out, "SCDl", body);
    }
    Chunk(out, "SCEl", {});
    return out;
}

std::vector<std::int16_t> SoundRecipeSequence(const std::vector<SoundPatch>& patches, int& rate, std::string& error) {
    error.clear();
    rate = 0;
    std::vector<std::int16_t> out;
    for (const SoundPatch& patch : patches) {
        for (const SoundTimbre& timbre : patch.timbres) {
            if (rate != 0 && timbre.sampleRate != rate) {
                error = "a tune's notes differ in rate: " + std::to_string(rate) + " and " + std::to_string(timbre.sampleRate);
                return {};
            }
            rate = timbre.sampleRate;
            out.insert(out.end(), timbre.channels[0].begin(), timbre.channels[0].end());
        }
    }
    if (out.empty()) {
        error = "a tune of no notes";
    }
    return out;
}

}  // namespace Tools
