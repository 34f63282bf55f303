#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "entities/plugins/collision_asset_client.h"
#include "physics/collision/collision_types.h"
#include "physics/dynamics/buffer_allocator.h"
#include "platform/os/os_report.h"

namespace collision_reader_test {

using zt::collision::Aggregate;
using zt::collision::SimpleMappedArray;
using zt::collision::Volume;

std::uint32_t F(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

std::vector<std::uint8_t> Archive(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes = {'B', 'N', 'R', 'Y', 0, 0, 0, 2, 'L', 'T', 'L', 'E'};
    for (const std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        }
    }
    return bytes;
}

struct Read {
    void* object = nullptr;
    Aggregate* aggregate = nullptr;
    bool good = false;
};

Read ReadHolder(ArchiveType type, const std::vector<std::uint8_t>& bytes, std::uint32_t memorySize = 512) {
    alignas(16) static std::uint8_t memory[512];
    iCollisionArchiveReader* reader = Service<iCollisionArchiveReader>::Get();
    EXPECT_NE(reader, nullptr);
    SimpleStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QV::Serialization::BinaryIArchive archive(stream);
    BufferAllocator allocator(memory, memorySize);
    Read read;
    read.object = reader->ReadObject(type, archive, allocator);
    read.good = archive.IsGood();
    if (read.object != nullptr && read.good) {
        read.aggregate = reader->BuildVolume(type, read.object);
    }
    return read;
}

TEST(CollisionReader, AClusteredMeshStandsForItsDescriptorsBox) {
    // mesh version 2; descriptor version 1: clusters, data size, branch nodes, units, box (min, max)
    const Read read =
        ReadHolder(FILE_MESH, Archive({2, 1, 3, 4096, 7, 90, 1, 1, F(-1), F(-2), F(-3), 1, F(4), F(5), F(6)}));
    ASSERT_TRUE(read.good);
    ASSERT_NE(read.aggregate, nullptr);
    EXPECT_EQ(read.aggregate->m_AABB.m_min.y, -2.0f);
    EXPECT_EQ(read.aggregate->m_AABB.m_max.z, 6.0f);
    Volume volume;
    ASSERT_TRUE(zt::collision::AggregateVolume::Initialize(volume, read.aggregate));
    cMatrix turned;
    turned.BuildRotateY(1.57079633f);  // a quarter turn swaps x and z extents
    turned.wa = cVector(10.0f, 0.0f, 0.0f, 1.0f);
    cVector min;
    cVector max;
    volume.GetBBox(turned, min, max);
    EXPECT_NEAR(max.x - min.x, 9.0f, 1e-4f);
    EXPECT_NEAR(max.z - min.z, 5.0f, 1e-4f);
    EXPECT_NEAR(max.y - min.y, 7.0f, 1e-4f);
}

TEST(CollisionReader, AMappedArrayReadsItsVolumesAndFillsAnEmptyBox) {
    // array version 1; descriptor (1, count 2); sphere r 1; box half (1, 2, 3); box (1, min, max) all zero
    const Read read =
        ReadHolder(FILE_PROP, Archive({1, 1, 2, 1, F(1), 0, 0, 0, 4, 0, F(1), F(2), F(3), 1, 1, 0, 0, 0, 1, 0, 0, 0}));
    ASSERT_TRUE(read.good);
    ASSERT_NE(read.aggregate, nullptr);
    const auto* array = static_cast<const SimpleMappedArray*>(read.object);
    ASSERT_EQ(array->m_numVolumes, 2u);
    EXPECT_EQ(array->m_volumes[0].GetType(), Volume::kTypeSphere);
    EXPECT_EQ(array->m_volumes[1].GetType(), Volume::kTypeBox);
    EXPECT_EQ(read.aggregate->m_AABB.m_min.z, -3.0f);  // recomputed from the volumes
    EXPECT_EQ(read.aggregate->m_AABB.m_max.y, 2.0f);
    EXPECT_EQ(Service<iCollisionArchiveReader>::Get()->VolumeCount(FILE_PROP, read.object), 2u);

    const Read kept = ReadHolder(FILE_PROP, Archive({1, 1, 1, 2, F(1), 0, F(2), 0, 1, 1, F(-5), 0, 0, 1, F(5), 0, 0}));
    ASSERT_NE(kept.aggregate, nullptr);
    EXPECT_EQ(kept.aggregate->m_AABB.m_min.x, -5.0f);  // a filled-in box is kept
}

TEST(CollisionReader, BadArraysAreRefused) {
    Host::ReportCapture capture;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t memory;
    } cases[] = {
        {"triangle in an array", Archive({1, 1, 1, 3, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0}), 512},
        {"unknown type id", Archive({1, 1, 1, 9, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0}), 512},
        {"count past the memory", Archive({1, 1, 0x10000000, 1, 0, 0, 0, 0}), 512},
        {"count past the data", Archive({1, 1, 3, 1, F(1), 0, 0, 0}), 512},
        {"no room for the array", Archive({1, 1, 0}), 8},
        {"array version 2", Archive({2, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0}), 512},
    };
    for (const auto& c : cases) {
        const Read read = ReadHolder(FILE_PROP, c.bytes, c.memory);
        EXPECT_FALSE(read.good && read.object != nullptr) << c.what;
    }
    EXPECT_EQ(ReadHolder(FILE_MESH, Archive({2, 1, 3}), 512).object, nullptr);  // cut short
    EXPECT_EQ(ReadHolder(FILE_EMPTY, Archive({}), 512).object, nullptr);
}

}  // namespace collision_reader_test
