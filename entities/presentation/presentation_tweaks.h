// Reading the presentation plug-ins' tweak values: words and floats as stored, flags from the first
// byte, texts as the pointer in the first word.
#pragma once
#include <cstdint>
#include <cstring>

namespace PresentationTweak {

[[nodiscard]] inline std::uint32_t Word(const void* value) {
    std::uint32_t word = 0;
    std::memcpy(&word, value, sizeof word);
    return word;
}

[[nodiscard]] inline float Float(const void* value) {
    float number = 0.0f;
    std::memcpy(&number, value, sizeof number);
    return number;
}

[[nodiscard]] inline const char* Text(const void* value) {
    const char* text = nullptr;
    std::memcpy(&text, value, sizeof text);
    return text;
}

[[nodiscard]] inline bool Flag(const void* value) {
    return *static_cast<const std::uint8_t*>(value) != 0;
}

}  // namespace PresentationTweak
