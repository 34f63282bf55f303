// Memory primitives of the system library.
#pragma once
#include <cstdint>

// Copies forwards; nothing when the count is 0 or both addresses are equal. Overlapping ranges are
// outside the contract.
void MEM_copy(void* destination, const void* source, std::uint32_t count);
// Fills from the start, aligning on the way: a byte store takes the value's low 8 bits, a half-word
// store its low 16 bits, each aligned word the whole value (in the host's byte order).
void MEM_fill(void* destination, std::uint32_t value, std::uint32_t count);
void MEM_clear(void* destination, std::uint32_t count);
