#include "tools/formats/collision_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t n) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

TEST(CollisionWriter, EnvelopeAndHolderBytes) {
    const std::vector<std::uint8_t> empty = Tools::WriteEmptyCollisionAsset();
    const std::vector<std::uint8_t> expected = {'Z', 'T', 'C', 0,   0, 0, 0, 0, 0, 0, 0, 0,  // n = 0
                                                'B', 'N', 'R', 'Y', 0, 0, 0, 2,              // version 2
                                                'L', 'T', 'L', 'E', 2, 0, 0, 0};             // kind 2
    EXPECT_EQ(empty, expected);

    Tools::CollisionPropsSource props;
    props.volumes.push_back({4, 0.0f, {1.0f, 2.0f, 3.0f}});
    props.objectId = 0x0201;
    const std::vector<std::uint8_t> bytes = Tools::WriteCollisionAsset(props);
    const std::uint32_t n = Tools::kCollisionHolderBytes + Tools::kCollisionVolumeBytes;
    EXPECT_EQ(bytes[10], static_cast<std::uint8_t>(n >> 8));  // big-endian object memory size
    EXPECT_EQ(bytes[11], static_cast<std::uint8_t>(n));
    const std::size_t archive = 12 + n + 12;
    // kind 0, holder version 1, descriptor version 1 with one volume, object id low byte first
    EXPECT_EQ(Slice(bytes, archive, 20),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0}));
    // the volume ends with type 4 and the half extent 3.0f
    EXPECT_EQ(Slice(bytes, bytes.size() - 16, 16),
              (std::vector<std::uint8_t>{4, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40}));
}

TEST(CollisionWriter, MeshesLayOutTheirUnitsAndRefuseWhatTheFormatCannotHold) {
    Tools::CollisionMeshSource mesh;
    mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    mesh.triangles = {{{0, 1, 2}, {0, 0, 0}, 0x1234, 7}, {{3, 2, 1}, {0, 0, 0}, 0x1234, 7}};
    mesh.unitKind = 2;
    mesh.ids = true;
    mesh.groupIdSize = 2;
    const std::vector<std::uint8_t> archive = Tools::WriteCollisionArchive(mesh);
    // One quad unit: flags (kind 2, both ids), four indices, group id 0x1234 low byte first, surface id.
    EXPECT_EQ(Slice(archive, archive.size() - 8, 8), (std::vector<std::uint8_t>{0xC2, 0, 1, 2, 3, 0x34, 0x12, 7}));

    Tools::CollisionMeshSource wide = mesh;
    wide.vertexMode = 1;
    wide.granularity = 0.0001f;
    wide.vertices[3] = {100.0f, 0, 1};  // a million steps from the base
    EXPECT_TRUE(Tools::WriteCollisionAsset(wide).empty());
    Tools::CollisionMeshSource odd = mesh;
    odd.groupIdSize = 3;
    EXPECT_TRUE(Tools::WriteCollisionAsset(odd).empty());
}

}  // namespace
