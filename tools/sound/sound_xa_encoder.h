// Our XA block encoder: 28 samples a block, each block's filter and shift chosen to leave the least
// squared error as the engine's decoder will decode it (the encoder runs the decoder's own arithmetic).
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

// Compressed blocks only, the last one padded with silence; the history starts at zero.
[[nodiscard]] std::vector<std::uint8_t> EncodeXaBlocks(const std::vector<std::int16_t>& samples);

}  // namespace Tools
