// Distinct random whole numbers from the shared table of random fractions.
#pragma once
#include <cstdint>

// Fills out[0..count-1] with distinct values from low to high inclusive, in the order drawn. Asking for
// more values than the range holds would never end: that is refused (false, out untouched).
bool GetUniqueRandomList(std::uint32_t* out, std::uint32_t count, std::uint32_t low, std::uint32_t high);
