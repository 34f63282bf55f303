// Streaming bank files: independent sample blobs behind a directory (big-endian): 8 bytes of ours
// ("SBK" and zeros), the entry count n, the entry table's size, then the table, one record an entry
// (offset, size, the name and its terminator). Entry 0 is the format table: each entry's sample rate,
// and with 8-byte records its uncompressed size too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/sound_bank_writer.h"

namespace Tools {

struct StreamingBankSample {
    std::string name;
    std::vector<std::uint8_t> data;
    int sampleRate = 32000;
    int uncompressedSize = 0;
};

// formatBytes: 4 (rates) or 8 (rates and uncompressed sizes). False, with the error, for no samples, a
// name holding a NUL or another record size.
[[nodiscard]] bool WriteStreamingBank(const std::vector<StreamingBankSample>& samples, int formatBytes,
                                      std::vector<std::uint8_t>& out, std::string& error);

// A recipe's patches as samples: each patch's timbres one after another in big-endian 16-bit PCM, named
// "sample_1" upwards.
[[nodiscard]] bool StreamingSamplesOfRecipe(const std::vector<SoundPatch>& patches,
                                            std::vector<StreamingBankSample>& samples, std::string& error);

}  // namespace Tools
