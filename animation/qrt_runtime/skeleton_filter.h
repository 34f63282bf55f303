// A bit set over bones (or frame slots), least significant bit first in each 32-bit word. It views words
// owned elsewhere; every access is bounded by the bit count, so a mapping entry read from a file never
// reaches past the words.
#pragma once
#include <cstdint>

namespace QV::QRT {

class SkeletonFilter {
public:
    SkeletonFilter() = default;
    SkeletonFilter(std::uint32_t* buffer, std::int32_t boneCount) : m_buffer(buffer), m_boneCount(boneCount) {}

    [[nodiscard]] std::int32_t BoneCount() const { return m_boneCount; }
    [[nodiscard]] std::int32_t WordCount() const { return m_boneCount > 0 ? (m_boneCount + 31) / 32 : 0; }
    [[nodiscard]] bool Has(std::int32_t bit) const {
        return bit >= 0 && bit < m_boneCount && (m_buffer[bit / 32] >> (bit % 32) & 1u) != 0;
    }
    void Set(std::int32_t bit) {
        if (bit >= 0 && bit < m_boneCount) {
            m_buffer[bit / 32] |= 1u << (bit % 32);
        }
    }
    void Clear(std::int32_t bit) {
        if (bit >= 0 && bit < m_boneCount) {
            m_buffer[bit / 32] &= ~(1u << (bit % 32));
        }
    }
    void Assign(std::int32_t bit, bool on) { on ? Set(bit) : Clear(bit); }
    void DisconnectAll() {
        for (std::int32_t w = 0; w < WordCount(); ++w) {
            m_buffer[w] = 0;
        }
    }
    // Equal bit counts and equal words.
    [[nodiscard]] bool operator==(const SkeletonFilter& other) const;

    std::uint32_t* m_buffer = nullptr;
    std::int32_t m_boneCount = 0;
};

// A filter of the character data by its id.
struct SkeletonFilterRef {
    std::int32_t m_ID = 0;
    SkeletonFilter* m_filter = nullptr;
};

}  // namespace QV::QRT
