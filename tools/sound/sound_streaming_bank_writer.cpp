/*
 * Writes a bank as one buffer, a directory followed by its blobs, and makes such blobs from sound
 * recipes. The bank writer works in two passes, since the directory comes first but holds the
 * offsets of what follows: it computes each offset, checks the total, and only then appends bytes,
 * padding up to the offsets it worked out. The recipe step gives plain PCM samples that can be
 * passed to it directly.
 */
#include "tools/sound/sound_streaming_bank_writer.h"

#include "tools/formats/byte_put.h"
#include "tools/sound/sound_stream_writer.h"

namespace Tools {

namespace {

constexpr std::size_t kStreamingBlobAlign = 32;

}  // namespace

bool WriteStreamingBank(const std::vector<StreamingBankSample>& samples, const int formatBytes,
                        std::vector<std::uint8_t>& out, std::string& error) {
    error.clear();
    out.clear();
    if (samples.empty()) {
        error = "a streaming bank of no samples";
        return false;
    }
    if (formatBytes != 4 && formatBytes != 8) {
        error = "format records are 4 or 8 bytes, not " + std::to_string(formatBytes);
        return false;
    }
    // One more than the samples, for the format table at entry 0. Sample i is therefore entry i +
    // 1 in the names, the offsets and the format records.
    const std::size_t count = samples.size() + 1;
    std::vector<std::string> names = {"formats"};
    for (const StreamingBankSample& sample : samples) {
        // A name ends at its NUL in the table, so one inside it would cut the name short and shift
        // the reading of later records.
        if (sample.name.find('\0') != std::string::npos) {
            error = "a sample name holding a NUL";
            return false;
        }
        names.push_back(sample.name);
    }
    std::size_t tableSize = 0;
    for (const std::string& name : names) {
        // Four bytes of offset, four of size, the name and its NUL. For one sample called
        // "sample_1" the records take 16 and 17 bytes, 33 in all.
        tableSize += 8 + name.size() + 1;
    }
    // The 16 bytes are the fixed fields before the table. With a table of 33 bytes the format
    // records start at 52, and two records of 8 bytes end at 68, so the first blob goes to 96.
    const std::size_t formatsAt = (16 + tableSize + 3) / 4 * 4;
    std::vector<std::size_t> offsets = {formatsAt};
    std::size_t at = formatsAt + count * static_cast<std::size_t>(formatBytes);
    for (const StreamingBankSample& sample : samples) {
        at = (at + kStreamingBlobAlign - 1) / kStreamingBlobAlign * kStreamingBlobAlign;
        offsets.push_back(at);
        at += sample.data.size();
    }
    // Tested before anything is appended, so the output is still empty when this fails.
    if (at > 0x7FFFFFFF) {
        error = "a streaming bank past 2 GB";
        return false;
    }
    out.insert(out.end(), {'S', 'B', 'K', 0, 0, 0, 0, 0});
    AppendBe(out, count, 4);
    AppendBe(out, tableSize, 4);
    for (std::size_t i = 0; i < count; ++i) {
        AppendBe(out, offsets[i], 4);
        AppendBe(out, i == 0 ? count * static_cast<std::size_t>(formatBytes) : samples[i - 1].data.size(), 4);
        out.insert(out.end(), names[i].begin(), names[i].end());
        out.push_back(0);
    }
    out.resize(formatsAt, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // The format table's record for itself is all zeros, which keeps the record index equal to
        // the entry index.
        AppendBe(out, i == 0 ? 0 : static_cast<std::uint32_t>(samples[i - 1].sampleRate), 4);
        if (formatBytes == 8) {
            AppendBe(out, i == 0 ? 0 : static_cast<std::uint32_t>(samples[i - 1].uncompressedSize), 4);
        }
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Only ever grows the buffer, since each offset was rounded up from the end of the blob
        // before it. The directory's sizes leave this padding out.
        out.resize(offsets[i + 1], 0);
        out.insert(out.end(), samples[i].data.begin(), samples[i].data.end());
    }
    return true;
}

bool StreamingSamplesOfRecipe(const std::vector<SoundPatch>& patches, std::vector<StreamingBankSample>& samples,
                              std::string& error) {
    error.clear();
    samples.clear();
    // A first patch that opens with "BATH" holds name hashes instead of sound. It is skipped and
    // its hashes are not used here.
    const bool named =
        !patches.empty() && !patches[0].timbres.empty() && patches[0].timbres[0].userData.rfind("BATH", 0) == 0;
    for (std::size_t i = named ? 1 : 0; i < patches.size(); ++i) {
        int rate = 0;
        const std::vector<std::int16_t> pcm = SoundRecipeSequence({patches[i]}, rate, error);
        if (!error.empty()) {
            error = "patch " + std::to_string(samples.size() + 1) + ": " + error;
            return false;
        }
        StreamingBankSample sample;
        // Numbered by the samples made so far, so the patch after a skipped table is still
        // "sample_1".
        sample.name = "sample_" + std::to_string(samples.size() + 1);
        for (const std::int16_t value : pcm) {
            AppendBe(sample.data, static_cast<std::uint16_t>(value), 2);
        }
        sample.sampleRate = rate;
        // The data is already plain PCM, so both sizes are equal: 100 samples give 200 bytes.
        sample.uncompressedSize = static_cast<int>(sample.data.size());
        samples.push_back(std::move(sample));
    }
    if (samples.empty()) {
        error = "a streaming bank of no samples";
        return false;
    }
    return true;
}

}  // namespace Tools
