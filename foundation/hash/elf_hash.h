// The name hash used for most lookups by name: the ELF object-file hash with A-Z folded to lower case.
#pragma once
#include <cstdint>

class ELFHASH {
public:
    // Ends at the terminating zero or at stop (compared before folding; 0 for none). The top four bits
    // of the result are always zero.
    [[nodiscard]] static std::uint32_t BuildHash(const char* name, char stop = 0);
};

namespace TOLV::Common {
// The SDBM hash of count bytes; 0 for a null pointer or a count of 0 or less.
[[nodiscard]] std::uint32_t HashMem_SDBM(const void* data, std::int32_t count);
}  // namespace TOLV::Common
