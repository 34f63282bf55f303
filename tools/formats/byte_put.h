// Whole numbers written into the byte images the format writers build, in either byte order: appended at
// the end, or patched in at a position already there.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

inline void AppendLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline void AppendBe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline void PatchLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline void PatchBe(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
    }
}

inline void AppendFloatBe(std::vector<std::uint8_t>& out, float value) {
    AppendBe(out, std::bit_cast<std::uint32_t>(value), 4);
}

// A text in a fixed field: cut to size - 1 characters and zero-filled to size, so it always ends.
inline void AppendFixedText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    const std::size_t start = out.size();
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out.resize(start + size, 0);
}

}  // namespace Tools
