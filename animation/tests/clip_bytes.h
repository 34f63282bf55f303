// Clip bytes written by hand in the tests: big- and little-endian words at given offsets, packed floats,
// so that a decoder is held to the layouts as written down, not to an encoder of ours.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace clip_test {

struct Bytes {
    std::vector<std::uint8_t> b;

    Bytes& U8(std::initializer_list<int> values) {
        for (const int v : values) {
            b.push_back(static_cast<std::uint8_t>(v));
        }
        return *this;
    }
    Bytes& Packed(float v) {  // the float's top three bytes, low byte first
        const auto bits = std::bit_cast<std::uint32_t>(v);
        return U8({static_cast<int>(bits >> 8 & 0xFF), static_cast<int>(bits >> 16 & 0xFF),
                   static_cast<int>(bits >> 24)});
    }
    Bytes& LeF32(float v) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        return U8({static_cast<int>(bits & 0xFF), static_cast<int>(bits >> 8 & 0xFF),
                   static_cast<int>(bits >> 16 & 0xFF), static_cast<int>(bits >> 24)});
    }
    Bytes& LeU16(int v) { return U8({v & 0xFF, v >> 8 & 0xFF}); }
    Bytes& BeU16(int v) { return U8({v >> 8 & 0xFF, v & 0xFF}); }
    Bytes& BeU32(std::uint32_t v) {
        return U8({static_cast<int>(v >> 24), static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                   static_cast<int>(v & 0xFF)});
    }
    Bytes& BeF32(float v) { return BeU32(std::bit_cast<std::uint32_t>(v)); }
    Bytes& Append(const Bytes& other) {
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }
    Bytes& PadTo(std::size_t size) {
        b.resize(std::max(b.size(), size), 0);
        return *this;
    }
    // Header fields written in place.
    void PutBeU16(std::size_t at, int v) {
        PadTo(at + 2);
        b[at] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
    }
    void PutBeU32(std::size_t at, std::uint32_t v) {
        PutBeU16(at, static_cast<int>(v >> 16));
        PutBeU16(at + 2, static_cast<int>(v & 0xFFFF));
    }
};

}  // namespace clip_test
