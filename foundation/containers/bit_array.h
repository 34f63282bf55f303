// A view of an array of bits stored in 32-bit words; bit i is bit i % 32 (from the least significant)
// of word i / 32. The words belong to the caller; nothing is bound-checked.
#pragma once
#include <cstdint>

namespace zt {

class BitArray {
public:
    class Iterator {
    public:
        Iterator(const std::uint32_t* word, std::uint32_t bit) : mWord(word), mBit(bit) {}
        [[nodiscard]] std::uint32_t operator*() const { return (*mWord >> mBit) & 1u; }
        Iterator& operator++() {
            if (++mBit == 32) {
                mBit = 0;
                ++mWord;
            }
            return *this;
        }
        [[nodiscard]] bool operator==(const Iterator& other) const {
            return mWord == other.mWord && mBit == other.mBit;
        }

    private:
        const std::uint32_t* mWord;
        std::uint32_t mBit;
    };

    BitArray() = default;
    BitArray(std::uint32_t* data, std::uint32_t sizeInBits)
        : m_data(data), m_sizeInBits(sizeInBits), m_sizeInWords((sizeInBits + 31) / 32) {}

    [[nodiscard]] static constexpr std::uint32_t WordsFor(std::uint32_t bits) { return (bits + 31) / 32; }

    [[nodiscard]] std::uint32_t operator[](std::uint32_t i) const { return (m_data[i >> 5] >> (i & 31)) & 1u; }
    void Set(std::uint32_t i) { m_data[i >> 5] |= 1u << (i & 31); }
    void Clear(std::uint32_t i) { m_data[i >> 5] &= ~(1u << (i & 31)); }
    void ClearAll() {
        for (std::uint32_t w = 0; w < m_sizeInWords; ++w) {
            m_data[w] = 0;
        }
    }

    // The lowest clear bit, skipping full words whole; m_sizeInBits when every bit is set.
    [[nodiscard]] std::uint32_t FindLowestClear() const {
        for (std::uint32_t w = 0; w < m_sizeInWords; ++w) {
            if (m_data[w] != 0xFFFFFFFFu) {
                const std::uint32_t bit = w * 32 + static_cast<std::uint32_t>(__builtin_ctz(~m_data[w]));
                return bit < m_sizeInBits ? bit : m_sizeInBits;
            }
        }
        return m_sizeInBits;
    }

    // Calls visit(i) for every set bit, in ascending order.
    template <class Visit>
    void ForEachSet(Visit&& visit) const {
        for (std::uint32_t w = 0; w < m_sizeInWords; ++w) {
            for (std::uint32_t bits = m_data[w]; bits != 0; bits &= bits - 1) {
                const std::uint32_t i = w * 32 + static_cast<std::uint32_t>(__builtin_ctz(bits));
                if (i >= m_sizeInBits) {
                    return;
                }
                visit(i);
            }
        }
    }

    [[nodiscard]] Iterator Begin() const { return Iterator(m_data, 0); }
    [[nodiscard]] Iterator End() const { return Iterator(m_data + m_sizeInBits / 32, m_sizeInBits % 32); }

    std::uint32_t* m_data = nullptr;
    std::uint32_t m_sizeInBits = 0;
    std::uint32_t m_sizeInWords = 0;
};

}  // namespace zt
