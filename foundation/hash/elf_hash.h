// The name hash used for most lookups by name: the ELF object-file hash with A-Z folded to lower case.
#pragma once
#include <cstdint>

class ELFHASH {
public:
    // Ends at the terminating zero or at stop (compared before folding; 0 for none). The top four bits
    // of the result are always zero. Usable at compile time, so that tables of names known then are
    // built by the compiler rather than at start-up.
    [[nodiscard]] static constexpr std::uint32_t BuildHash(const char* name, char stop = 0) {
        // Without branches on the name's letters or the hash's bits, and with the hash kept times 16 (the
        // next step's shift done with this step's fold), so that a character costs four dependent operations.
        std::uint32_t step = 0;     // the last step's sum: the hash times 16, plus the character
        std::uint32_t shifted = 0;  // the hash so far times 16
        for (;; ++name) {
            const auto c = static_cast<signed char>(*name);
            if (c == 0 || c == static_cast<signed char>(stop)) {
                break;
            }
            const std::uint32_t lower =
                static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - std::uint32_t{'A'} < 26u ? 32u : 0u;
            step = shifted + static_cast<std::uint32_t>(static_cast<std::int32_t>(c)) + lower;
            // The top four bits fold back into bits 4-7, that is 8-11 of the next sum, and shift out.
            shifted = (step << 4) ^ ((step >> 20) & 0xF00u);
        }
        return (step ^ ((step >> 24) & 0xF0u)) & 0x0FFFFFFFu;
    }
};

namespace TOLV::Common {
// The SDBM hash of count bytes; 0 for a null pointer or a count of 0 or less.
[[nodiscard]] std::uint32_t HashMem_SDBM(const void* data, std::int32_t count);
}  // namespace TOLV::Common
