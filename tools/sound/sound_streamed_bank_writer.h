// Streamed banks of the event runtime: a header table ("SDH": a sample count, then per sample its
// section's offset in the bank file, its length in ms and its name hash, big-endian) and the bank file,
// whose sections each start, at a multiple of 32 bytes, with an optional "ADAT" user-data chunk
// (format 2) and then, at the next multiple of 32, a sound stream opening with "SCHl".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/sound_bank_writer.h"

namespace Tools {

struct StreamedSection {
    std::vector<std::int16_t> samples;  // one channel
    int sampleRate = 32000;
    std::uint32_t nameHash = 0;
    std::string userData;  // the user-data payload; empty: no chunk
    bool mt = false;       // coded in MT blocks (speech), else 16-bit PCM
};

struct StreamedBank {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> data;
};

// The user-data chunk and the header search must both fit the block the runtime reads first.
inline constexpr std::size_t kStreamedUserDataMax = 9216 - 32 - 12;

// False, with the error, for no sections, a section that cannot stream or user data that is too long.
[[nodiscard]] bool WriteStreamedBank(const std::vector<StreamedSection>& sections, int framesPerChunk,
                                     StreamedBank& bank, std::string& error);

// A recipe's patches as sections: the names of its "names" line, each patch's timbres one after another,
// the first timbre's "user" text as the user data.
[[nodiscard]] bool StreamedSectionsOfRecipe(const std::vector<SoundPatch>& patches,
                                            std::vector<StreamedSection>& sections, std::string& error);

}  // namespace Tools
