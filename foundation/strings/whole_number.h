// A whole number read from text that must hold nothing else: no blanks, no '+', within a range.
#pragma once
#include <charconv>
#include <string_view>
#include <system_error>

namespace KRELL {

// The whole of `text` as a number from `low` to `high`; on anything else false, and `value` unchanged.
template <class Int>
[[nodiscard]] bool ParseWholeNumber(std::string_view text, Int low, Int high, Int& value) {
    const char* const end = text.data() + text.size();
    Int parsed = 0;
    const auto result = std::from_chars(text.data(), end, parsed);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace KRELL
