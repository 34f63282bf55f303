#include "tools/formats/collision_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(CollisionWriter, EnvelopeAndArchiveBytes) {
    const std::vector<std::uint8_t> empty = Tools::WriteEmptyCollisionAsset();
    const std::vector<std::uint8_t> expected = {'Z', 'T', 'C', 0,   0, 0, 0, 0, 0, 0, 0, 0,  // n = 0
                                                'B', 'N', 'R', 'Y', 0, 0, 0, 2,              // version 2
                                                'L', 'T', 'L', 'E', 2, 0, 0, 0};             // kind 2
    EXPECT_EQ(empty, expected);

    Tools::CollisionPropsSource props;
    props.volumes.push_back({4, 0.0f, {1.0f, 2.0f, 3.0f}});
    const std::vector<std::uint8_t> bytes = Tools::WriteCollisionAsset(props);
    const std::uint32_t n = Tools::kCollisionHolderBytes + Tools::kCollisionVolumeBytes;
    ASSERT_EQ(bytes.size(), 12u + n + 12u + 4u * (4 + 5 + 9));
    EXPECT_EQ(bytes[8], 0u);
    EXPECT_EQ(bytes[10], static_cast<std::uint8_t>(n >> 8));  // big-endian object memory size
    EXPECT_EQ(bytes[11], static_cast<std::uint8_t>(n));
    const std::size_t words = 12 + n + 12;
    // kind 0, array version 1, descriptor version 1, one volume, then its type id 4
    const std::vector<std::uint8_t> head = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(words),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(words + head.size())),
              head);
    // the half extent 3.0f of the box, little-endian
    const std::vector<std::uint8_t> three = {0x00, 0x00, 0x40, 0x40};
    const std::size_t z = words + head.size() + 12;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(z),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(z + 4)),
              three);
}

}  // namespace
