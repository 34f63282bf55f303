/*
 * Runs a multiply-and-add hash over raw bytes in unsigned 32-bit arithmetic, so overflow wraps;
 * bytes 1, 2 give 65601.
 */
#include "foundation/hash/elf_hash.h"

namespace TOLV::Common {

std::uint32_t HashMem_SDBM(const void* data, std::int32_t count) {
    if (data == nullptr || count <= 0) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t h = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        h = bytes[i] + h * 65599u;
    }
    return h;
}

}  // namespace TOLV::Common
