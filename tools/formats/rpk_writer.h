// Writes the compressed ".rpk" form: a 2-byte magic, the uncompressed length, then commands of literal
// runs and back-references within a 16 KB window, closed by an end command.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tools {

enum class RpkHeader : std::uint8_t {
    Short,  // 0x10FB, 3-byte length
    Skip,   // 0x11FB, three skipped bytes, then a 3-byte length
    Long,   // 0x16FB, 4-byte length: the form stream files use
};

struct RpkOutput {
    std::vector<std::uint8_t> bytes;
    // The smallest stream buffer into which the loader can read this file at its far end (rounded down
    // to 128 bytes) and expand it in place without a window block overwriting compressed bytes not yet
    // read. At least the uncompressed length and the file's length.
    std::uint32_t inPlaceBufferSize = 0;
};

// Compresses data; false with a reason when it does not fit the header's length field.
[[nodiscard]] bool WriteRpk(std::span<const std::uint8_t> data, RpkHeader header, RpkOutput& out, std::string& error);

}  // namespace Tools
