// The line-list assets ("SKU", "GLY", "FMP"): lines each ended by a 0 byte, read up to a line that
// begins with "EOF" or the end of the asset.
#pragma once
#include <cstdint>
#include <cstring>

namespace KRELL::Text {

[[nodiscard]] inline bool LineIsEnd(const char* line, std::uint32_t available) {
    return available >= 3 && std::memcmp(line, "EOF", 3) == 0;
}

// True when every line before the end is terminated inside the asset; otherwise prints a diagnostic
// naming the asset and the offset of the open line.
[[nodiscard]] bool CheckTextLines(const void* data, std::uint32_t size, const char* assetName, const char* kind);

// Calls visit(line, length) for each line before the end. Only for assets that passed the check.
template <class Char, class Visit>
void ForEachTextLine(Char* data, std::uint32_t size, Visit&& visit) {
    static_assert(sizeof(Char) == 1);
    for (std::uint32_t at = 0; data != nullptr && at < size;) {
        Char* line = data + at;
        if (LineIsEnd(line, size - at)) {
            break;
        }
        const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(line));
        visit(line, length);
        at += length + 1;
    }
}

}  // namespace KRELL::Text
