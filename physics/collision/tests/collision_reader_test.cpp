// Collision holders written whole by the tool writer, read back through the reader service and queried;
// bad input of every kind the reader refuses, with nothing touched outside the object memory.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "entities/plugins/collision_asset_client.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/volume_query.h"
#include "physics/dynamics/buffer_allocator.h"
#include "platform/os/os_report.h"
#include "tools/formats/collision_writer.h"

namespace collision_reader_test {

using zt::collision::Aggregate;
using zt::collision::ClusteredMesh;
using zt::collision::SimpleMappedArray;
using zt::collision::Volume;
using Vec3 = Volume::Vector3;

// An asset read as the clients read it: the envelope's object memory, then the archive's kind and holder.
struct Loaded {
    // Everything read here lives inside the bytes member: the allocator hands out the object
    // memory within it, so object and aggregate are good only as long as this Loaded exists and
    // its vector is not resized. A copy would keep pointers into the original's buffer.
    explicit Loaded(std::vector<std::uint8_t> asset) : bytes(std::move(asset)) {
        guard = bytes.size();
        // The resize may move the buffer, so it has to come before any pointer into bytes is
        // taken.
        bytes.resize(bytes.size() + 64, 0xA5);  // a fence after the asset
        std::uint32_t memorySize = 0;
        // The envelope stores the memory size with its high byte first, so bytes 00 00 02 00 give
        // 512. The words of the archive run the other way; see GetWord.
        for (int i = 8; i < 12; ++i) {
            memorySize = (memorySize << 8) | bytes[static_cast<std::size_t>(i)];
        }
        BufferAllocator memory(bytes.data() + 12, memorySize);
        const std::uint32_t at = 12 + memorySize;
        // The length is counted up to guard and not to the grown size, so the 64 fence bytes are
        // not offered to the reader as archive data.
        SimpleStream stream(bytes.data() + at, static_cast<std::uint32_t>(guard) - at);
        QV::Serialization::BinaryIArchive archive(stream);
        std::uint32_t kind = 0;
        // The kind word stands before the holder and has to be consumed first; it also selects how
        // ReadObject and BuildVolume treat the object.
        archive.SerializeObject(kind);
        type = static_cast<ArchiveType>(kind);
        iCollisionArchiveReader* reader = Service<iCollisionArchiveReader>::Get();
        object = reader->ReadObject(type, archive, memory);
        archive.Close();
        // Asked only after Close, so the verdict takes in the whole read, closing included.
        good = archive.IsGood();
        // BuildVolume runs only on an object that was read in full. After any earlier failure
        // aggregate therefore stays null, which is what the tests of bad input look at.
        if (good && object != nullptr) {
            aggregate = reader->BuildVolume(type, object);
        }
        for (std::size_t i = guard; i < bytes.size(); ++i) {
            fenceIntact = fenceIntact && bytes[i] == 0xA5;
        }
    }
    std::vector<std::uint8_t> bytes;
    // Size of the asset proper, and so the index of the first fence byte.
    std::size_t guard = 0;
    ArchiveType type = FILE_EMPTY;
    void* object = nullptr;
    Aggregate* aggregate = nullptr;
    bool good = false;
    bool fenceIntact = true;
};

// A square grid of n × n cells at height y over (0..n) in x and z, each cell two upward triangles sharing
// their diagonal as a quad would; group id 0x1234, surface id 0x56.
Tools::CollisionMeshSource Grid(std::uint32_t n, float y) {
    // For n = 6 this gives 49 vertices and 72 triangles.
    Tools::CollisionMeshSource mesh;
    for (std::uint32_t z = 0; z <= n; ++z) {
        for (std::uint32_t x = 0; x <= n; ++x) {
            mesh.vertices.push_back({static_cast<float>(x), y, static_cast<float>(z)});
        }
    }
    // Vertices were pushed row by row along x, n + 1 to a row: with n = 6, (x 2, z 1) is vertex 1
    // * 7 + 2 = 9.
    const auto at = [n](std::uint32_t x, std::uint32_t z) { return z * (n + 1) + x; };
    for (std::uint32_t z = 0; z < n; ++z) {
        for (std::uint32_t x = 0; x < n; ++x) {
            // (a, b, c) and (d, c, b): a = (x, z), b = (x, z+1), c = (x+1, z), d = (x+1, z+1); both face +y.
            Tools::CollisionTriangle first{{at(x, z), at(x, z + 1), at(x + 1, z)}, {0x23, 0, 0x40}, 0x1234, 0x56};
            Tools::CollisionTriangle second{{at(x + 1, z + 1), at(x + 1, z), at(x, z + 1)}, {0x23, 0, 0}, 0x1234, 0x56};
            mesh.triangles.push_back(first);
            mesh.triangles.push_back(second);
        }
    }
    return mesh;
}

// The nearest hit of a thin downward ray at (x, z), or null.
const zt::collision::VolumeLineSegIntersectResult* RayDown(Aggregate* aggregate, float x, float z) {
    // The query is built in this buffer and the returned hit belongs to the query, so a hit can be
    // read only until the next RayDown call, which refills the buffer.
    static std::vector<std::uint64_t> memory;
    // The two limits must be the same here and in Initialize below, since this call sizes the
    // memory that the other one uses.
    const zt::ResourceDescriptor need = zt::collision::VolumeLineQuery::GetResourceDescriptor(8, 8);
    // Whole 64-bit words keep the block aligned to eight bytes. The division rounds down, and the
    // two extra words more than make up for it: 100 bytes become 14 words, or 112 bytes.
    memory.assign(need.Size() / 8 + 2, 0);
    auto* query = zt::collision::VolumeLineQuery::Initialize(zt::Resource(memory.data()), 8, 8);
    // Static, like the pointer array below, so that what the query was started on outlives this
    // function along with the hit.
    static Volume input;
    EXPECT_TRUE(zt::collision::AggregateVolume::Initialize(input, aggregate));
    static const Volume* inputs[1];
    inputs[0] = &input;
    query->Start(inputs, nullptr, 1, Vec3(x, 50, z), Vec3(x, -50, z), 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    return query->GetNearestIntersection();
}

TEST(CollisionReader, MeshesRoundTripInEveryEncoding) {
    struct Variant {
        std::uint32_t mode;
        std::uint32_t classVersion;
        std::uint32_t kind;
        bool edges;
        bool ids;
        std::uint8_t groupSize;
        std::uint32_t archiveVersion;
    };
    // Values follow the field order of Variant. The six rows are a selection and not the full
    // product: each vertex mode comes twice, both class versions three times, and every unit kind
    // from 0 to 3 at least once.
    const Variant variants[] = {
        {0, 2, 1, false, false, 1, 2}, {0, 1, 1, true, true, 2, 2},   {1, 2, 2, true, true, 2, 2},
        {2, 2, 3, false, true, 1, 2},  {1, 1, 0, false, false, 1, 1}, {2, 1, 2, true, false, 1, 1},
    };
    for (const Variant& v : variants) {
        Tools::CollisionMeshSource source = Grid(6, 0.5f);
        source.vertexMode = v.mode;
        // Each grid coordinate is a whole number of these steps (0.5 is 2 steps, 6 is 24), so
        // rounding to the step loses nothing and the box below can be compared exactly.
        source.granularity = 0.25f;
        source.classVersion = v.classVersion;
        source.unitKind = v.kind;
        source.edgeBytes = v.edges;
        source.ids = v.ids;
        source.groupIdSize = v.groupSize;
        source.archiveVersion = v.archiveVersion;
        source.clusterVertices = 16;  // several clusters, leaves running across them
        const std::string name = "mode " + std::to_string(v.mode) + " version " + std::to_string(v.classVersion) +
                                 " kind " + std::to_string(v.kind);
        const Loaded loaded(Tools::WriteCollisionAsset(source));
        // An ASSERT leaves the whole test, so the variants after a failing one are not run; the
        // EXPECT checks let the loop go on.
        ASSERT_TRUE(loaded.good) << name;
        ASSERT_NE(loaded.aggregate, nullptr) << name;
        EXPECT_TRUE(loaded.fenceIntact) << name;
        const auto* mesh = static_cast<const ClusteredMesh*>(loaded.object);
        // Guards the test's own reach: 49 vertices at 16 to a cluster need at least four clusters.
        // With fewer, leaves running across clusters would no longer be exercised.
        EXPECT_GT(mesh->mNumClusters, 2u) << name;
        EXPECT_GT(mesh->GetKDTree()->m_numBranchNodes, 0u) << name;
        EXPECT_EQ(mesh->m_AABB.m_max.x, 6.0f) << name;
        // The nine points reach both triangles of a cell: at (0.3, 0.1) the fractions add up to
        // less than 1, which is the first triangle, and at (2.7, 3.4) to 1.1, which is the second.
        // (5.9, 0.1) lies on the diagonal up to rounding; either triangle meets the same checks.
        for (const float x : {0.3f, 2.7f, 5.9f}) {
            for (const float z : {0.1f, 3.4f, 5.6f}) {
                const auto* hit = RayDown(loaded.aggregate, x, z);
                ASSERT_NE(hit, nullptr) << name << " at " << x << ", " << z;
                EXPECT_NEAR(hit->position.y, 0.5f, 1e-5f) << name;
                EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f) << name;
                const Volume& tri = *hit->vRef.volume;
                // An id written in one byte keeps only its low half, so 0x1234 comes back as 0x34.
                // Without ids in the file both fields read as zero.
                EXPECT_EQ(tri.groupID, v.ids ? (v.groupSize == 2 ? 0x1234u : 0x34u) : 0u) << name;
                EXPECT_EQ(tri.surfaceID, v.ids ? 0x56u : 0u) << name;
                // Edge cosines are checked only where edge bytes were written and the unit kind is
                // not 0. Grid gives both triangles the same first edge byte, so one value, about
                // 0.846, serves every point.
                if (v.edges && v.kind != 0) {
                    EXPECT_FLOAT_EQ(tri.triangleData.edgeCos0, 1.0f - 9.869605f / 64.0f) << name;
                }
            }
        }
        // The grid ends at x = 6, so this ray passes beside it.
        EXPECT_EQ(RayDown(loaded.aggregate, 6.5f, 3.0f), nullptr) << name;
    }
}

TEST(CollisionReader, MappedArraysOfEveryVolumeType) {
    Tools::CollisionPropsSource props;
    props.volumes.push_back({1, 0.5f, {0, 0, 0}});
    props.volumes.push_back({2, 0.25f, {0, 1.0f, 0}});
    Tools::CollisionVolumeSource tri{3, 0.0f, {0.5f, 0.25f, -1.0f}};
    tri.placed = true;
    // For a triangle the first three rows are its vertices and not axes, which is why zAxis.x is
    // checked below against the x of the third vertex.
    const float rows[4][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
    std::memcpy(tri.rows, rows, sizeof rows);
    tri.groupId = 4;
    props.volumes.push_back(tri);
    props.volumes.push_back({4, 0.0f, {1.0f, 2.0f, 3.0f}});
    props.volumes.push_back({5, 0.1f, {0.5f, 2.0f, 0}});
    const Loaded loaded(Tools::WriteCollisionAsset(props));
    ASSERT_TRUE(loaded.good);
    ASSERT_NE(loaded.aggregate, nullptr);
    const auto* array = static_cast<const SimpleMappedArray*>(loaded.object);
    ASSERT_EQ(array->m_numVolumes, 5u);
    // Two bits tell four volumes apart, so five need three.
    EXPECT_EQ(array->m_numTagBits, 3u);
    // The volumes must lie in the same block as the array, at the computed offset after its
    // header, and not in an allocation of their own.
    EXPECT_EQ(array->m_volumes,
              reinterpret_cast<const Volume*>(reinterpret_cast<const std::uint8_t*>(array) +
                                              SimpleMappedArray::VolumesOffset(sizeof(SimpleMappedArray))));
    const Volume* v = array->m_volumes;
    EXPECT_EQ(v[0].GetType(), Volume::kTypeSphere);
    EXPECT_EQ(v[1].GetType(), Volume::kTypeCapsule);
    // The three numbers of a source volume mean different things by type: a capsule's half length
    // is the second, a cylinder has its inner radius first and its half length second, and a box's
    // z half size is the third.
    EXPECT_EQ(v[1].capsuleData.hh, 1.0f);
    EXPECT_EQ(v[1].transform.zAxis.y, 1.0f);  // upright
    EXPECT_EQ(v[2].GetType(), Volume::kTypeTriangle);
    EXPECT_EQ(v[2].triangleData.edgeCos2, -1.0f);
    EXPECT_EQ(v[2].transform.zAxis.x, 1.0f);
    EXPECT_EQ(v[2].groupID, 4u);
    EXPECT_EQ(v[3].boxData.hz, 3.0f);
    EXPECT_EQ(v[4].cylinderData.innerRadius, 0.5f);
    EXPECT_EQ(v[4].cylinderData.hh, 2.0f);
    // The box volume reaches 3 along z, further than the other volumes.
    EXPECT_EQ(loaded.aggregate->m_AABB.m_max.z, 3.0f);  // the box filled in from the volumes
    // The cylinder counts with its half diagonal: 2.0 + 0.1 along the axis and 0.5 + 0.1 across
    // give about 2.184. That is more than the 2.0 of the box volume, so it sets the maximum in y.
    EXPECT_NEAR(loaded.aggregate->m_AABB.m_max.y, std::sqrt(2.1f * 2.1f + 0.6f * 0.6f),
                1e-5f);  // the cylinder, loosely

    // No volumes at all is valid input: the read succeeds with a count of zero.
    const Loaded empty(Tools::WriteCollisionAsset(Tools::CollisionPropsSource{}));
    ASSERT_TRUE(empty.good);
    EXPECT_EQ(static_cast<const SimpleMappedArray*>(empty.object)->m_numVolumes, 0u);
}

// Two holders in one archive: an array whose aggregate volume names id 5 before the mesh under that id.
TEST(CollisionReader, AForwardObjectIdResolvesWhenItsObjectArrives) {
    Tools::CollisionPropsSource props;
    Tools::CollisionVolumeSource agg{6, 0.0f, {0, 0, 0}};
    agg.objectId = 5;
    props.volumes.push_back(agg);
    props.objectId = 1;
    Tools::CollisionMeshSource mesh = Grid(1, 0.0f);
    mesh.objectId = 5;
    std::vector<std::uint8_t> archive = Tools::WriteCollisionArchive(props);
    const std::vector<std::uint8_t> second = Tools::WriteCollisionArchive(mesh);
    // The first 12 bytes of the second archive are its own header. They are dropped so that the
    // joined bytes have one header followed by two kind words, each with its holder.
    archive.insert(archive.end(), second.begin() + 12, second.end());  // its kind word and holder

    // 1024 words of eight bytes are the 8192 bytes given to the allocator, and both objects are
    // taken from it.
    std::vector<std::uint64_t> memoryWords(1024, 0);
    BufferAllocator memory(memoryWords.data(), 8192);
    SimpleStream stream(archive.data(), static_cast<std::uint32_t>(archive.size()));
    QV::Serialization::BinaryIArchive in(stream);
    iCollisionArchiveReader* reader = Service<iCollisionArchiveReader>::Get();
    std::uint32_t kind = 9;
    in.SerializeObject(kind);
    // The type is passed outright; kind is read only to step the archive over the word in front of
    // each holder.
    auto* array = static_cast<SimpleMappedArray*>(reader->ReadObject(FILE_PROP, in, memory));
    ASSERT_NE(array, nullptr);
    // A reference to a later object is null after the first read, so the array is not ready for
    // BuildVolume until the mesh has been read too.
    EXPECT_EQ(array->m_volumes[0].GetAggregate(), nullptr);  // still waiting
    in.SerializeObject(kind);
    auto* read = static_cast<ClusteredMesh*>(reader->ReadObject(FILE_MESH, in, memory));
    ASSERT_NE(read, nullptr);
    in.Close();
    ASSERT_TRUE(in.IsGood());
    // Reading the mesh fills in the pointer in the array read earlier, through the same archive.
    EXPECT_EQ(array->m_volumes[0].GetAggregate(), read);
    EXPECT_NE(reader->BuildVolume(FILE_PROP, array), nullptr);
}

// Byte positions in a written mesh archive (format version 2) of a grid.
struct MeshPlaces {
    // A 12-byte archive header and the kind word come first, so the holder starts at 16. The group
    // id size is a single byte, which leaves the positions after it off any four-byte boundary.
    static constexpr std::size_t kHolderVersion = 16;
    static constexpr std::size_t kClassVersion = 80;
    static constexpr std::size_t kNumClusters = 136;
    static constexpr std::size_t kGroupIdSize = 167;
    static constexpr std::size_t kTreeVersion = 169;
    static constexpr std::size_t kFirstNode = 185;
    static constexpr std::size_t kNodeSize = 36;
    // The offsets come after the nodes and 36 more bytes, so they move with the node count: 40
    // nodes put them at 185 + 1440 + 36 = 1661.
    static std::size_t ClusterOffsets(std::size_t nodes) { return kFirstNode + kNodeSize * nodes + 36; }
};

// Writes byte by byte, low byte first, because places such as 169 are not aligned for a word.
// Nothing checks the range: at + 3 has to lie inside the vector.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
// The inverse of PutWord, starting from the highest byte: 34 12 00 00 reads as 0x1234.
std::uint32_t GetWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

TEST(CollisionReader, BadMeshesAreRefusedNamingTheByte) {
    Tools::CollisionMeshSource source = Grid(5, 0.0f);
    // One unit to a leaf makes the tree large enough for the depth case below.
    source.leafUnits = 1;
    const std::vector<std::uint8_t> archive = Tools::WriteCollisionArchive(source);
    const std::uint32_t memory = Tools::CollisionObjectMemory(source);
    const std::uint32_t nodes = GetWord(archive, 32);
    // The depth case strings all nodes into one chain, which passes 32 levels only if there are
    // enough of them.
    ASSERT_GT(nodes, 33u);
    const std::size_t offsets = MeshPlaces::ClusterOffsets(nodes);
    const std::size_t firstCluster = offsets + 4;  // one cluster
    ASSERT_EQ(GetWord(archive, MeshPlaces::kNumClusters), 1u);
    // 36 vertices of 12 bytes each lie between the cluster's leading fields and its units. The
    // assertion after it checks that the sum landed on the first unit's leading byte; if the
    // layout changes, it fails before any edit hits the wrong place.
    const std::size_t firstUnit = firstCluster + 13 + 4 + 12 * 36 + 4;
    ASSERT_EQ(archive[firstUnit], 0x01);
    // Each child of a node takes two words, the left in fields 0 and 1 and the right in 2 and 3.
    // When the first word is 0xFFFFFFFF the second is a branch index; otherwise they are a leaf's
    // unit count and start. The right child's count in node 1 is at 185 + 36 + 12 + 8 = 241.
    const auto node = [&](std::uint32_t i, int field) {
        return MeshPlaces::kFirstNode + MeshPlaces::kNodeSize * i + 12 + 4 * static_cast<std::size_t>(field);
    };

    const struct {
        const char* name;
        const char* message;
        std::function<void(std::vector<std::uint8_t>&)> edit;
    } cases[] = {
        {"holder version 2", "newer version", [](auto& b) { PutWord(b, MeshPlaces::kHolderVersion, 2); }},
        {"mesh version 3", "newer version", [](auto& b) { PutWord(b, MeshPlaces::kClassVersion, 3); }},
        {"tree version 2", "newer version", [](auto& b) { PutWord(b, MeshPlaces::kTreeVersion, 2); }},
        {"more clusters than mMaxClusters", "more clusters", [](auto& b) { PutWord(b, MeshPlaces::kNumClusters, 2); }},
        {"id size 3", "id size", [](auto& b) { b[MeshPlaces::kGroupIdSize] = 3; }},
        {"branch reference out of range", "past the branch nodes",
         [&](auto& b) {
             // The marker makes the left child a branch; a tree over 50 triangles has nowhere near
             // 999 of them.
             PutWord(b, node(0, 0), 0xFFFFFFFFu);
             PutWord(b, node(0, 1), 999);
         }},
        {"cycle", "reached twice",
         [&](auto& b) {
             // Node 1 is made to lead back to node 0, which the walk has already visited.
             PutWord(b, node(1, 0), 0xFFFFFFFFu);
             PutWord(b, node(1, 1), 0);
         }},
        {"deeper than 32", "deeper than 32",
         [&](auto& b) {
             // Every left child is the next node and every right child an empty leaf; the last
             // node has two empty leaves. Each node is reached once, so the depth limit is met and
             // not the check for a node reached twice.
             for (std::uint32_t i = 0; i < nodes; ++i) {
                 const bool last = i + 1 == nodes;
                 PutWord(b, node(i, 0), last ? 0u : 0xFFFFFFFFu);
                 PutWord(b, node(i, 1), last ? 0u : i + 1);
                 PutWord(b, node(i, 2), 0);
                 PutWord(b, node(i, 3), 0);
             }
         }},
        {"leaf past the units", "past its cluster",
         [&](auto& b) {
             // The right child of node 0 becomes a leaf of three units starting at 0xFFF0, far
             // beyond the 200 bytes that 50 units take.
             PutWord(b, node(0, 2), 3);
             PutWord(b, node(0, 3), 0xFFF0);
         }},
        {"cluster offset outside", "cluster offset", [&](auto& b) { PutWord(b, offsets, 0xFFFFFF00u); }},
        {"vertex index outside", "vertex outside", [&](auto& b) { b[firstUnit + 1] = 200; }},
        {"sibling leaves that do not follow each other", "past the mesh's",
         [&](auto& b) {
             // Looks for the first node with leaves on both sides, because the edit concerns how a
             // right leaf stands to its left sibling.
             for (std::uint32_t i = 0; i < nodes; ++i) {
                 if (GetWord(b, node(i, 0)) != 0xFFFFFFFFu && GetWord(b, node(i, 2)) != 0xFFFFFFFFu) {
                     // Units are numbered 0 to 49 and take four bytes, so the last one starts at
                     // 196 and nothing is left after it for the sibling.
                     PutWord(b, node(i, 1), 49 * 4);  // the left leaf moved onto the last unit
                     return;
                 }
             }
         }},
        {"unit data past the block", "runs past",
         [&](auto& b) {
             // Low byte first, the two bytes make 0x7FFF, or 32767.
             b[firstCluster + 2] = 0xFF;
             b[firstCluster + 3] = 0x7F;
         }},
    };
    for (const auto& c : cases) {
        // Each edit works on a fresh copy, so a refusal comes from that one change alone.
        std::vector<std::uint8_t> bad = archive;
        c.edit(bad);
        // Has to exist before Loaded is built, since the reader reports while the constructor
        // runs.
        Host::ReportCapture capture;
        const Loaded loaded(Tools::CollisionEnvelope(memory, bad));
        // Either sign of refusal will do: an archive that is not good, or no aggregate.
        EXPECT_FALSE(loaded.good && loaded.aggregate != nullptr) << c.name;
        EXPECT_TRUE(loaded.fenceIntact) << c.name;
        EXPECT_NE(capture.Text().find(c.message), std::string::npos) << c.name << ": " << capture.Text();
        EXPECT_NE(capture.Text().find("at byte "), std::string::npos) << c.name;
    }
    // Every cut is refused.
    for (std::size_t n = 12; n < archive.size(); n += 7) {
        Host::ReportCapture capture;
        const Loaded loaded(Tools::CollisionEnvelope(
            memory, std::vector<std::uint8_t>(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(n))));
        EXPECT_FALSE(loaded.good && loaded.aggregate != nullptr) << n;
    }
    // Too little object memory for the block.
    Host::ReportCapture capture;
    EXPECT_EQ(Loaded(Tools::CollisionEnvelope(memory / 2, archive)).aggregate, nullptr);
}

TEST(CollisionReader, BadArraysAreRefused) {
    Tools::CollisionPropsSource props;
    props.volumes.push_back({1, 0.5f, {0, 0, 0}});
    const std::vector<std::uint8_t> archive = Tools::WriteCollisionArchive(props);
    // kind, holder, descriptor (2), id, object, MappedArray, Aggregate (3 + box), array version, then the volume:
    // three words, radius, transform (68 bytes), type.
    const std::size_t type = 12 + 4 * 10 + 36 + 4 + 16 + 68;
    ASSERT_EQ(GetWord(archive, type), 1u);
    // Exactly enough for one array and its one volume, so the type cases cannot fail for want of
    // memory.
    const std::uint32_t memory = Tools::kCollisionHolderBytes + Tools::kCollisionVolumeBytes;
    // One below the range, one above the aggregate type 6, and a value that would pass for 1 if
    // its top bit were dropped.
    for (const std::uint32_t bad : {0u, 7u, 0x80000001u}) {
        std::vector<std::uint8_t> bytes = archive;
        PutWord(bytes, type, bad);
        Host::ReportCapture capture;
        const Loaded loaded(Tools::CollisionEnvelope(memory, bytes));
        EXPECT_FALSE(loaded.good) << bad;
        EXPECT_NE(capture.Text().find("volume type"), std::string::npos) << capture.Text();
    }
    for (const std::size_t at : {std::size_t{12 + 4 * 6}, std::size_t{12 + 4 * 7}}) {  // MappedArray, Aggregate
        ASSERT_EQ(GetWord(archive, at), 1u) << at;
        std::vector<std::uint8_t> newer = archive;
        PutWord(newer, at, 2);
        Host::ReportCapture capture;
        EXPECT_FALSE(Loaded(Tools::CollisionEnvelope(memory, newer)).good) << at;
        EXPECT_NE(capture.Text().find("newer version"), std::string::npos) << capture.Text();
    }
    std::vector<std::uint8_t> count = archive;
    // Times any volume size that is a multiple of 16 this count is 0 modulo 2^32, so a size worked
    // out in 32 bits would look small.
    PutWord(count, 12 + 4 * 3, 0x10000000u);  // the descriptor asks for far more volumes than the memory holds
    {
        Host::ReportCapture capture;
        EXPECT_FALSE(Loaded(Tools::CollisionEnvelope(memory, count)).good);
    }

    // An aggregate volume naming an object never stored, and one naming its own array.
    for (const std::uint32_t id : {9u, 1u}) {
        Tools::CollisionPropsSource named;
        Tools::CollisionVolumeSource agg{6, 0.0f, {0, 0, 0}};
        agg.objectId = id;
        named.volumes.push_back(agg);
        Host::ReportCapture capture;
        const Loaded loaded(Tools::WriteCollisionAsset(named));
        // Only the aggregate is checked: the ids themselves can be read, and it is the reference
        // that cannot be used. The id of 300 below has to fail the archive itself.
        EXPECT_EQ(loaded.aggregate, nullptr) << id;
    }
    {
        Tools::CollisionPropsSource far;
        Tools::CollisionVolumeSource agg{6, 0.0f, {0, 0, 0}};
        agg.objectId = 300;  // past the tracker
        far.volumes.push_back(agg);
        Host::ReportCapture capture;
        EXPECT_FALSE(Loaded(Tools::WriteCollisionAsset(far)).good);
        EXPECT_NE(capture.Text().find("object id"), std::string::npos) << capture.Text();
    }
}

}  // namespace collision_reader_test
