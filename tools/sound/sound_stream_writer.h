// Writes the sound engine's stream files: an "SCHl" chunk with a generic header of the sound, "SCDl"
// chunks of 16-bit PCM frames, each channel's run behind a table of offsets, and an "SCEl" end chunk.
// Chunk sizes are little-endian and count the whole chunk; everything inside is big-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

// The stream, or nothing with the error.
[[nodiscard]] std::vector<std::uint8_t> WriteSoundStream(const std::vector<std::vector<std::int16_t>>& channels, int sampleRate,
                                                         int framesPerChunk, std::string& error);

struct SoundPatch;

// Every timbre's first channel, patch after patch, as one run of samples at their common rate; nothing,
// with the error, when there is no timbre or the rates differ.
[[nodiscard]] std::vector<std::int16_t> SoundRecipeSequence(const std::vector<SoundPatch>& patches, int& rate,
                                                            std::string& error);

}  // namespace Tools
