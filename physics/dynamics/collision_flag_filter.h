// Whether two assemblies may collide, from their collision filter words: they must share a group, neither
// may belong to the group the other ignores, and a shared non-zero tag keeps them apart.
#pragma once
#include <cstdint>

#include "physics/dynamics/assembly.h"
#include "physics/dynamics/collision_filter.h"

namespace zt::physics {

struct ZTPCollisionFlagFilter {
    [[nodiscard]] static constexpr bool isCollisionEnabled(std::uint32_t a, std::uint32_t b) {
        const CollisionFilterInfo infoA{a};
        const CollisionFilterInfo infoB{b};
        if (((a & b) >> 16) == 0) {
            return false;
        }
        const std::uint32_t groupA = infoA.DontCollideGroup();
        if (groupA != 0 && ((infoB.CollisionGroup() >> (groupA - 1)) & 1u) != 0) {
            return false;
        }
        const std::uint32_t groupB = infoB.DontCollideGroup();
        if (groupB != 0 && ((infoA.CollisionGroup() >> (groupB - 1)) & 1u) != 0) {
            return false;
        }
        return infoA.DontCollide() == 0 || infoB.DontCollide() != infoA.DontCollide();
    }
    [[nodiscard]] static bool isCollisionEnabled(const Assembly& a, const Assembly& b) {
        return isCollisionEnabled(a.m_groupID, b.m_groupID);
    }
};

}  // namespace zt::physics
