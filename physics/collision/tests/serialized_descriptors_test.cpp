/*
 * Feeds hand-assembled bytes to the binary archive reader and checks what the collision types take
 * from them. Each test turns 32-bit words into an archive, puts a stream and a reader over it,
 * reads a record or value and then looks at IsGood() along with the result. Since the words are
 * written out one by one, their order in a test fixes the order in which the fields are read. The
 * rejected inputs also check that the destination keeps its empty value.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/serialization/binary_iarchive.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/volume.h"

namespace collision_descriptors_test {

using QV::Serialization::BinaryIArchive;
using QV::Serialization::MakeMappedValue;
using QV::Serialization::MakeNamedValue;

// Hand-assembled little-endian words after the archive header (version 2).
std::vector<std::uint8_t> Archive(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes = {'B', 'N', 'R', 'Y', 0, 0, 0, 2, 'L', 'T', 'L', 'E'};
    for (const std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i) {
            // Shifting sends the low byte first whatever the host's own byte order: 4096 becomes
            // 00 10 00 00.
            bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        }
    }
    return bytes;
}
// Keeps the exact bit pattern, so -1.0f goes in as 0xBF800000; an ordinary conversion would store
// a whole number instead.
std::uint32_t F(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

TEST(CollisionDescriptors, ClusteredMeshDescriptorFieldOrder) {
    // version; clusters, cluster data size, branch nodes, units; box (version, min, max)
    const auto bytes = Archive({1, 3, 4096, 7, 90, 1, 1, F(-1), F(-2), F(-3), 1, F(1), F(2), F(3)});
    SimpleStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    BinaryIArchive archive(stream);
    zt::collision::ClusteredMesh::ObjectDescriptor d;
    EXPECT_EQ(d.m_maxClusters, 0u);
    archive& MakeNamedValue(d);
    ASSERT_TRUE(archive.IsGood());
    EXPECT_EQ(d.m_maxClusters, 3u);
    EXPECT_EQ(d.m_clusterDataSize, 4096u);
    EXPECT_EQ(d.m_numBranchNodes, 7u);
    EXPECT_EQ(d.m_maxUnits, 90u);
    EXPECT_EQ(d.m_bbox.m_min.y, -2.0f);
    EXPECT_EQ(d.m_bbox.m_max.z, 3.0f);
    // Ending exactly at the end of the stream shows that no word was left unread, which the field
    // checks alone would not reveal.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(CollisionDescriptors, ClassVersionsOfTheMesh) {
    for (const std::uint32_t version : {2u, 3u}) {
        // A mesh's own version is checked against 2, every other record's against 1.
        const auto bytes = Archive({version});
        SimpleStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        BinaryIArchive archive(stream);
        std::uint32_t v = QV::Serialization::Traits::CurrentVersion<zt::collision::ClusteredMesh>();
        archive.ClassBegin(v);
        EXPECT_EQ(archive.IsGood(), version == 2) << version;
    }
    // Version 2 is too new for this record, so the 5 behind it must not reach m_numVols.
    const auto bytes = Archive({2, 5});
    SimpleStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    BinaryIArchive archive(stream);
    zt::collision::SimpleMappedArray::ObjectDescriptor d;
    archive& MakeNamedValue(d);
    EXPECT_FALSE(archive.IsGood());
    EXPECT_EQ(d.m_numVols, 0u);
}

TEST(CollisionDescriptors, VolumeTypeIdsMapOnlyToTableEntries) {
    // Ids 0, 7 and 8 try both sides of the known range 1 to 6.
    for (std::uint32_t id = 0; id < 9; ++id) {
        const auto bytes = Archive({id});
        SimpleStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        BinaryIArchive archive(stream);
        const zt::collision::Volume::VTable* vTable = nullptr;
        archive.SerializeMappedValue(
            MakeMappedValue(vTable, &zt::collision::Volume::VTablePtrToID, &zt::collision::Volume::VTableIDToPtr));
        const bool known = id >= 1 && id <= 6;
        EXPECT_EQ(archive.IsGood(), known) << id;
        if (known) {
            ASSERT_NE(vTable, nullptr);
            EXPECT_EQ(vTable->typeID, id);
            EXPECT_EQ(zt::collision::Volume::VTablePtrToID(vTable), id);
        } else {
            EXPECT_EQ(vTable, nullptr) << id;
        }
    }
}

}  // namespace collision_descriptors_test
