// The frames a run writes as pictures when it is given their numbers ("-frameat=120,900,4000"), counted
// from the run's first frame as -frameevery counts them.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace ZTS::StartUp {

inline constexpr const char* kFrameAtOption = "frameat";
// Without -frames: draws every nth frame as -frameevery would write it, writing none ("-drawevery=1" draws
// what a window shows).
inline constexpr const char* kDrawEveryOption = "drawevery";

// Frame numbers joined by commas, in any order, in ascending order without repeats; false, with
// `frames` unchanged, for anything else (an empty list, an empty entry, a number that is not whole).
[[nodiscard]] bool ParseFrameList(std::string_view text, std::vector<std::uint32_t>& frames);

}  // namespace ZTS::StartUp
