// The collision filter word every assembly carries: which groups it belongs to, which group and tag it
// ignores, and an identifier for game use. Header-only: the entity plug-ins read words too.
#pragma once
#include <cstdint>

// Fields of a filter word, most significant first: group mask (16 bits), don't-collide group (4, one-based,
// 0 none), don't-collide tag (4), identifier (8).
struct CollisionFilterInfo {
    std::uint32_t m_Word = 0;

    [[nodiscard]] constexpr std::uint32_t CollisionGroup() const { return m_Word >> 16; }
    [[nodiscard]] constexpr std::uint32_t DontCollideGroup() const { return (m_Word >> 12) & 0xFu; }
    [[nodiscard]] constexpr std::uint32_t DontCollide() const { return (m_Word >> 8) & 0xFu; }
    [[nodiscard]] constexpr std::uint32_t CollisionIdentifier() const { return m_Word & 0xFFu; }
};

namespace PhysicsHelper {

// A plain sum: arguments wider than their fields carry into the neighbouring fields.
[[nodiscard]] constexpr std::uint32_t GetCollisionFilter(std::uint32_t collisionGroup, std::int32_t collisionIdentifier,
                                                         std::int32_t dontCollide, std::int32_t dontCollideGroup) {
    return (collisionGroup << 16) + (static_cast<std::uint32_t>(dontCollideGroup) << 12) +
           (static_cast<std::uint32_t>(dontCollide) << 8) + static_cast<std::uint32_t>(collisionIdentifier);
}

constexpr void InterpretCollisionFilter(std::uint32_t filter, CollisionFilterInfo& out) { out.m_Word = filter; }

// The one-based position of the lowest set bit among the mask's low 16 bits; 0 when none is set.
[[nodiscard]] constexpr std::uint32_t GetDontCollideGroupValue(std::uint32_t mask) {
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        if ((mask >> bit & 1u) != 0) {
            return bit + 1;
        }
    }
    return 0;
}


}  // namespace PhysicsHelper
