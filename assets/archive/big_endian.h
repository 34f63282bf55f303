// Big-endian unsigned values of a given width, as the archive directory stores its fields.
#pragma once
#include <cstdint>

namespace QV::Endian {

// 1 to 4 bytes; 0 for any other width.
[[nodiscard]] std::uint32_t big_get(const void* bytes, long width);
// Any number of bytes; a field wider than 8 bytes keeps its low 64 bits.
[[nodiscard]] std::uint64_t big_get64(const void* bytes, long width);

}  // namespace QV::Endian
