// Reading a Tweak's value: tweaks carry a pointer to the attribute's native bytes.
#pragma once
#include <cstdint>
#include <cstring>

[[nodiscard]] inline std::uint32_t TweakWord(const void* value) {
    std::uint32_t word = 0;
    std::memcpy(&word, value, sizeof word);
    return word;
}

[[nodiscard]] inline float TweakFloat(const void* value) {
    float number = 0.0f;
    std::memcpy(&number, value, sizeof number);
    return number;
}
