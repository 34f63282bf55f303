#include "foundation/hash/elf_hash.h"

std::uint32_t ELFHASH::BuildHash(const char* name, char stop) {
    std::uint32_t h = 0;
    for (;; ++name) {
        auto c = static_cast<signed char>(*name);
        if (c == 0 || c == static_cast<signed char>(stop)) {
            break;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<signed char>(c + 32);
        }
        h = (h << 4) + static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
        }
        h &= ~g;
    }
    return h;
}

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
