/*
 * Builds an unsigned number from big-endian bytes read one at a time, so the pointer needs no
 * alignment.
 */
#include "assets/archive/big_endian.h"

namespace QV::Endian {

std::uint32_t big_get(const void* bytes, long width) {
    if (width < 1 || width > 4) {
        return 0;
    }
    return static_cast<std::uint32_t>(big_get64(bytes, width));
}

std::uint64_t big_get64(const void* bytes, long width) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint64_t value = 0;
    for (long i = 0; i < width; ++i) {
        // Bytes 01 02 03 give 0x010203.
        value = (value << 8) | p[i];
    }
    return value;
}

}  // namespace QV::Endian
