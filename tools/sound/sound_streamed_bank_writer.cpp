/*
 * Turns sound recipes into sections, and sections into a bank: a big-endian header table and a
 * data block that grow together. The recipe step joins each patch's notes into one run of samples
 * and pairs it with a name hash; the bank step codes each section as a stream of its own, places
 * it on an aligned offset and records that offset in the table. Both stop at the first failure and
 * put the section or patch number, counted from 1, before the error text.
 */
#include "tools/sound/sound_streamed_bank_writer.h"

#include "tools/formats/byte_put.h"
#include "tools/sound/sound_stream_writer.h"

namespace Tools {

namespace {

constexpr std::size_t kStreamedSectionAlign = 32;
constexpr std::uint32_t kStreamedUserDataFormat = 2;

void PadStreamedTo(std::vector<std::uint8_t>& out, std::size_t align) {
    // Rounds the size up with zeros; a size already on the boundary, 0 included, does not change.
    out.resize((out.size() + align - 1) / align * align, 0);
}

// Reads four characters as a big-endian number; the caller must make sure that all four exist. The
// cast to an unsigned byte stops a character above 7F from spreading its sign over the higher
// bits.
std::uint32_t BathWordAt(const std::string& text, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<std::uint8_t>(text[at + i]);
    }
    return value;
}

}  // namespace

bool WriteStreamedBank(const std::vector<StreamedSection>& sections, const int framesPerChunk, StreamedBank& bank,
                       std::string& error) {
    error.clear();
    bank = {};
    if (sections.empty()) {
        error = "a streamed bank of no sections";
        return false;
    }
    AppendBe(bank.header, sections.size(), 4);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const StreamedSection& section = sections[i];
        if (section.userData.size() > kStreamedUserDataMax) {
            error = "section " + std::to_string(i + 1) + ": " + std::to_string(section.userData.size()) +
                    " bytes of user data leave no room for its header";
            return false;
        }
        // The stream is built before the data block is touched, so a section that fails to code
        // adds nothing to it. The stream writers also refuse a rate below 1, which the division
        // for the length further down relies on.
        const std::vector<std::uint8_t> stream =
            section.mt ? WriteMtSoundStream(section.samples, section.sampleRate, framesPerChunk, error)
                       : WriteSoundStream({section.samples}, section.sampleRate, framesPerChunk, error);
        if (!error.empty()) {
            error = "section " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        PadStreamedTo(bank.data, kStreamedSectionAlign);
        // The recorded offset is that of the user-data chunk when there is one, otherwise that of
        // the stream itself.
        const std::size_t start = bank.data.size();
        if (!section.userData.empty()) {
            bank.data.insert(bank.data.end(), {'A', 'D', 'A', 'T'});
            AppendBe(bank.data, kStreamedUserDataFormat, 4);
            // The size counts the text alone, without the 12 bytes before it or the padding after
            // it. With 5 bytes of text the chunk ends 17 bytes past the start and the stream
            // begins at 32.
            AppendBe(bank.data, section.userData.size(), 4);
            bank.data.insert(bank.data.end(), section.userData.begin(), section.userData.end());
            PadStreamedTo(bank.data, kStreamedSectionAlign);
        }
        bank.data.insert(bank.data.end(), stream.begin(), stream.end());
        if (bank.data.size() > 0x7FFFFFFF) {
            error = "a streamed bank past 2 GB";
            return false;
        }
        AppendBe(bank.header, start, 4);
        // Multiplies before dividing to keep the milliseconds, and rounds down: 48000 samples at
        // 32000 Hz give 1500.
        AppendBe(bank.header, section.samples.size() * 1000 / static_cast<std::size_t>(section.sampleRate), 4);
        AppendBe(bank.header, section.nameHash, 4);
    }
    return true;
}

bool StreamedSectionsOfRecipe(const std::vector<SoundPatch>& patches, std::vector<StreamedSection>& sections,
                              std::string& error) {
    error.clear();
    sections.clear();
    std::vector<std::uint32_t> hashes;
    std::size_t first = 0;
    // A first patch whose user text starts with "BATH" is a table of name hashes, not a sound. The
    // hashes are the four-byte words from byte 8 on, so a table of 20 bytes gives three; an
    // incomplete word at the end is ignored.
    if (!patches.empty() && !patches[0].timbres.empty() && patches[0].timbres[0].userData.rfind("BATH", 0) == 0) {
        const std::string& table = patches[0].timbres[0].userData;
        for (std::size_t at = 8; at + 4 <= table.size(); at += 4) {
            hashes.push_back(BathWordAt(table, at));
        }
        first = 1;
    }
    for (std::size_t i = first; i < patches.size(); ++i) {
        int rate = 0;
        StreamedSection section;
        section.samples = SoundRecipeSequence({patches[i]}, rate, error);
        if (!error.empty()) {
            error = "patch " + std::to_string(i + 1 - first) + ": " + error;
            return false;
        }
        section.sampleRate = rate;
        // Hashes go by position among the sounding patches, so the table's patch is not counted.
        // Patches beyond the end of the table get 0.
        section.nameHash = i - first < hashes.size() ? hashes[i - first] : 0;
        // The first timbre exists here, because a patch without any has already failed in
        // SoundRecipeSequence.
        section.userData = patches[i].timbres[0].userData;
        sections.push_back(std::move(section));
    }
    if (sections.empty()) {
        error = "a streamed bank of no sections";
        return false;
    }
    return true;
}

}  // namespace Tools
