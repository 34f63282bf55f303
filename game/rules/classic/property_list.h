// A set of properties as a bit mask: bit i set means property index i (0-27) is in the set.
#pragma once
#include <bit>
#include <cstdint>

namespace Vant {

class cVNC_PropertyList {
public:
    [[nodiscard]] std::int32_t GetCount() const { return std::popcount(m_PropertyList); }
    [[nodiscard]] bool Contains(std::int32_t property) const {
        return property >= 0 && property < 32 && (m_PropertyList >> property & 1u) != 0;
    }
    void Add(std::int32_t property) {
        if (property >= 0 && property < 32) {
            m_PropertyList |= 1u << property;
        }
    }

    std::uint32_t m_PropertyList = 0;
};

}  // namespace Vant
