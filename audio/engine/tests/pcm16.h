// Big-endian 16-bit sample data for the mixer's tests.
#pragma once
#include <cstdint>
#include <vector>

namespace pcm16 {

// Each sample becomes two bytes, high byte first, and bits above the low sixteen are dropped: 1000
// (0x03E8) gives 03 E8, and -2 gives FF FE.
inline std::vector<std::uint8_t> BigEndian(const std::vector<int>& samples) {
    std::vector<std::uint8_t> bytes;
    for (const int s : samples) {
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
    }
    return bytes;
}

inline std::vector<std::uint8_t> Constant(int count, int value) {
    return BigEndian(std::vector<int>(static_cast<std::size_t>(count), value));
}

}  // namespace pcm16
