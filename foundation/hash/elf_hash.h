// The name hash used for most lookups by name: the ELF object-file hash with A-Z folded to lower case.
#pragma once
#include <cstdint>

class ELFHASH {
public:
    // Ends at the terminating zero or at stop (compared before folding; 0 for none). The top four bits
    // of the result are always zero. Usable at compile time, so that tables of names known then are
    // built by the compiler rather than at start-up.
    [[nodiscard]] static constexpr std::uint32_t BuildHash(const char* name, char stop = 0) {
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
};

namespace TOLV::Common {
// The SDBM hash of count bytes; 0 for a null pointer or a count of 0 or less.
[[nodiscard]] std::uint32_t HashMem_SDBM(const void* data, std::int32_t count);
}  // namespace TOLV::Common
