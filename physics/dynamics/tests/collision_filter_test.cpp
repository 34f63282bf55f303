/*
 * Checks how four collision settings are packed into one 32-bit filter word and read back, and how
 * a group mask becomes the small number stored in that word.
 */
#include "physics/dynamics/collision_filter.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The word holds the group from bit 16, dontCollideGroup from bit 12, dontCollide from bit 8 and
// the identifier below: 1, 5, 2, 3 give 0x00013205. An identifier of 0x100 therefore shows up as a
// dontCollide of 1.
struct FilterCase {
    std::uint32_t group;
    std::int32_t identifier;
    std::int32_t dontCollide;
    std::int32_t dontCollideGroup;
    std::uint32_t word;
};

// Packing and reading back; the last rows show that a wide identifier is not masked but carries on.
constexpr FilterCase kFilterCases[] = {
    {1, 5, 2, 3, 0x00013205u},
    {3, 0, 0, 4, 0x00034000u},
    {0xFFFF, 0xFF, 0xF, 0xF, 0xFFFFFFFFu},
    {1, 0x100, 0, 0, 0x00010100u},
    {1, 0x1FF, 0, 0, 0x000101FFu},
};

TEST(CollisionFilterTest, PacksFieldsAsAPlainSumAndReadsThemBack) {
    for (const FilterCase& c : kFilterCases) {
        const std::uint32_t word =
            PhysicsHelper::GetCollisionFilter(c.group, c.identifier, c.dontCollide, c.dontCollideGroup);
        EXPECT_EQ(word, c.word) << std::hex << c.word;
    }
    CollisionFilterInfo info;
    PhysicsHelper::InterpretCollisionFilter(0x00013205u, info);
    EXPECT_EQ(info.CollisionGroup(), 1u);
    EXPECT_EQ(info.DontCollideGroup(), 3u);
    EXPECT_EQ(info.DontCollide(), 2u);
    EXPECT_EQ(info.CollisionIdentifier(), 5u);
    EXPECT_EQ(CollisionFilterInfo{}.m_Word, 0u);
}

TEST(CollisionFilterTest, DontCollideGroupValueIsTheLowestSetBitOfTheLowHalf) {
    // Bits count from 1, so 0 can mean that none is set: 0xC has bits 2 and 3, and the lower gives
    // 3. In 0x10000 the only bit is above the low half, which gives 0.
    constexpr std::pair<std::uint32_t, std::uint32_t> kCases[] = {
        {0x0u, 0u}, {0x1u, 1u}, {0x8u, 4u}, {0xCu, 3u}, {0x8000u, 16u}, {0x10000u, 0u}, {0x18000u, 16u}};
    for (const auto& [mask, value] : kCases) {
        EXPECT_EQ(PhysicsHelper::GetDontCollideGroupValue(mask), value) << std::hex << mask;
    }
    // Mask 4 has bit 2 set, giving 3, which lands in bits 12 to 15 as 0x3000.
    EXPECT_EQ(PhysicsHelper::GetCollisionFilter(3, 0, 0, PhysicsHelper::GetDontCollideGroupValue(4)), 0x00033000u);
}

}  // namespace
