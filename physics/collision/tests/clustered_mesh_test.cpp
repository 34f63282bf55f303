// The clustered mesh's decoders and its two queries, through the volume queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "physics/collision/collision_types.h"
#include "physics/collision/tests/mesh_fixture.h"
#include "physics/collision/volume_query.h"

namespace clustered_mesh_test {

using mesh_fixture::ClusterSource;
using mesh_fixture::MeshBlock;
using mesh_fixture::Vec3;
using zt::collision::AABBox;
using zt::collision::ClusteredMesh;
using zt::collision::ClusteredMeshCluster;
using zt::collision::Volume;

const AABBox kBox(Vec3(-1, -1, -1), Vec3(2, 2, 2));

// A quad at y = 0 over (0..1, 0..1) in x and z, and a triangle unit at y = 1 (group 7, surface 9); both face +y.
ClusterSource QuadAndTriangle() {
    return {{Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0, 1, 0), Vec3(0, 1, 1), Vec3(1, 1, 0)},
            {0x02, 0, 1, 2, 3, 0xC1, 4, 5, 6, 7, 9},
            2};
}

TEST(ClusteredMeshDecoders, UnitReferencesVerticesAndSizes) {
    MeshBlock narrow({QuadAndTriangle()}, 2, kBox);
    std::uint32_t cluster = 0;
    std::uint32_t offset = 0;
    narrow.mesh->GetClusterIndexAndUnitFromNode(0x00030010u, cluster, offset);
    EXPECT_EQ(cluster, 3u);
    EXPECT_EQ(offset, 16u);
    narrow.mesh->mClusterParams.mFlags |= ClusteredMesh::kWideUnitOffsets;
    narrow.mesh->GetClusterIndexAndUnitFromNode(0x00030010u, cluster, offset);
    EXPECT_EQ(cluster, 0u);
    EXPECT_EQ(offset, 0x30010u);

    // Mode 1: a base of three integers and one u16 triple per vertex, the sum scaled by the granularity.
    alignas(16) std::uint8_t bytes[40] = {};
    bytes[12] = 1;
    const std::int32_t base[3] = {-5, 0, 7};
    const std::uint16_t triple[3] = {5, 1, 65535};
    std::memcpy(bytes + 16, base, 12);
    std::memcpy(bytes + 28, triple, 6);
    const Vec3 v = reinterpret_cast<const ClusteredMeshCluster*>(bytes)->GetVertex(0, 0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.5f);
    EXPECT_EQ(v.z, 32771.0f);

    // Kind 1 with edge bytes and both ids, a two-byte group id: 1 + 3 + 3 + 2 + 1.
    MeshBlock wide({{{Vec3(0, 0, 0)}, {0xE1, 0, 0, 0, 0, 0, 0, 1, 2, 3}, 1}}, 1, kBox, 0x10, 2, 1);
    const auto& c = wide.mesh->GetCluster(0);
    EXPECT_EQ(wide.mesh->GetUnitSize(c, 0), 10u);
    const zt::collision::ClusteredMeshUnit unit = wide.mesh->ReadUnit(c, 0);
    EXPECT_EQ(unit.groupId, 0x0201u);
    EXPECT_EQ(unit.surfaceId, 3u);
}

TEST(ClusteredMeshDecoders, TriangleFlagsAndEdgeCosines) {
    const std::vector<Vec3> square = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(1, 0, 1)};
    const std::vector<Vec3> bent = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(1, -1, 1)};
    MeshBlock mesh({{square, {0x01, 0, 1, 2}, 1},
                    {square, {0x21, 0, 1, 2, 0x23, 0x00, 0x40}, 1},
                    {square, {0x22, 0, 1, 2, 3, 0x20, 0x40, 0x00, 0x23}, 1},
                    {bent, {0x22, 0, 1, 2, 3, 0, 0, 0, 0}, 1},
                    {square, {0x03, 3, 0, 1, 2, 3, 0}, 1}},
                   5, kBox);
    Volume vols[3];
    std::uint32_t count = 0;
    const float cos3 = 1.0f - 9.869605f / 64.0f;

    EXPECT_EQ(mesh.mesh->GetUnitVolumes(mesh.mesh->GetCluster(0), 0, vols, 3, count), 4u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(vols[0].m_flags, 0x1E3u);
    EXPECT_EQ(vols[0].triangleData.edgeCos0, -1.0f);

    (void)mesh.mesh->GetUnitVolumes(mesh.mesh->GetCluster(1), 0, vols, 3, count);
    EXPECT_FLOAT_EQ(vols[0].triangleData.edgeCos0, cos3);
    EXPECT_FLOAT_EQ(vols[0].triangleData.edgeCos1, 1.0f - 9.869605f / 8.0f);
    // Convex first edge, third vertex disabled, one-sided from the mesh, normal stale.
    EXPECT_EQ(vols[0].m_flags, 0x101u | 0x20u | 0x800u | 0x10u | 0x2u);

    // A flat quad: the shared edge has cosine 1 and is not convex.
    (void)mesh.mesh->GetUnitVolumes(mesh.mesh->GetCluster(2), 0, vols, 3, count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(vols[0].triangleData.edgeCos1, 1.0f);
    EXPECT_EQ(vols[0].m_flags & 0x40u, 0u);
    EXPECT_EQ(vols[0].m_flags & 0x400u, 0x400u);  // v1's own disable bit comes from e1
    EXPECT_FLOAT_EQ(vols[1].triangleData.edgeCos0, cos3);
    EXPECT_EQ(vols[1].m_flags & 0x20u, 0x20u);   // e3 convex
    EXPECT_EQ(vols[1].transform.xAxis.z, 1.0f);  // the second triangle starts at v3

    // A quad folded down along its shared edge is convex there, its cosine below 1.
    (void)mesh.mesh->GetUnitVolumes(mesh.mesh->GetCluster(3), 0, vols, 3, count);
    EXPECT_LT(vols[0].triangleData.edgeCos1, 0.9f);
    EXPECT_EQ(vols[0].m_flags & 0x40u, 0x40u);
    EXPECT_EQ(vols[1].m_flags & 0x40u, 0x40u);

    // A list of three triangles yields all three, as a strip; too little room yields none.
    EXPECT_EQ(mesh.mesh->GetUnitVolumes(mesh.mesh->GetCluster(4), 0, vols, 3, count), 7u);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(vols[2].transform.xAxis.x, 1.0f);  // the third runs (v2, v3, v0)
    Volume one[1];
    one[0].groupID = 55;
    (void)mesh.mesh->GetUnitVolumes(mesh.mesh->GetCluster(2), 0, one, 1, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(one[0].groupID, 55u);
}

struct LineQueryBlock {
    explicit LineQueryBlock(std::uint32_t stack, std::uint32_t results) {
        const zt::ResourceDescriptor need = zt::collision::VolumeLineQuery::GetResourceDescriptor(stack, results);
        memory.reset(new std::uint64_t[need.Size() / 8 + 2]());
        query = zt::collision::VolumeLineQuery::Initialize(zt::Resource(memory.get()), stack, results);
    }
    std::unique_ptr<std::uint64_t[]> memory;
    zt::collision::VolumeLineQuery* query;
};

TEST(ClusteredMeshQueries, LineHitsResumeInsideALeafAndCarryTheirUnit) {
    MeshBlock block({QuadAndTriangle()}, 2, kBox);
    Volume input;
    ASSERT_TRUE(zt::collision::AggregateVolume::Initialize(input, block.mesh));
    const Volume* inputs[] = {&input};
    const Volume::Matrix moved = zt::math::fpu::Matrix44AffineFromTranslation(Vec3(10, 0, 0));
    const Volume::Matrix* mats[] = {&moved};

    LineQueryBlock one(4, 1);
    one.query->Start(inputs, mats, 1, Vec3(10.2f, 5, 0.2f), Vec3(10.2f, -5, 0.2f), 0.0f,
                     zt::collision::ALLLINEINTERSECTIONS);
    ASSERT_EQ(one.query->GetIntersections(), 1u);
    EXPECT_FLOAT_EQ(one.query->m_resBuffer[0].lineParam, 0.5f);  // the quad comes first in the leaf
    ASSERT_EQ(one.query->GetIntersections(), 1u);                // the rest of the leaf is not lost
    EXPECT_FLOAT_EQ(one.query->m_resBuffer[0].lineParam, 0.4f);
    EXPECT_EQ(one.query->GetIntersections(), 0u);
    EXPECT_TRUE(one.query->IsFinished());

    LineQueryBlock near(4, 8);
    near.query->Start(inputs, mats, 1, Vec3(10.2f, 5, 0.2f), Vec3(10.2f, -5, 0.2f), 0.0f,
                      zt::collision::ALLLINEINTERSECTIONS);
    const zt::collision::VolumeLineSegIntersectResult* hit = near.query->GetNearestIntersection();
    ASSERT_NE(hit, nullptr);
    EXPECT_FLOAT_EQ(hit->lineParam, 0.4f);
    EXPECT_NEAR(hit->position.x, 10.2f, 1e-5f);
    EXPECT_NEAR(hit->position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit->v, &input);
    ASSERT_NE(hit->vRef.volume, nullptr);
    EXPECT_EQ(hit->vRef.volume->groupID, 7u);
    EXPECT_EQ(hit->vRef.volume->surfaceID, 9u);
    EXPECT_EQ(hit->vRef.tm, &hit->vRef.tmContents);
    // Two tag bits for the mesh; cluster 0 above one bit; the triangle unit ends at byte 11.
    EXPECT_EQ(hit->vRef.tag, 11u >> 2);
    EXPECT_EQ(hit->vRef.numTagBits, 2u);

    // The quad's second triangle, with one result slot: decoded without writing past the pool.
    one.query->Start(inputs, mats, 1, Vec3(10.8f, 5, 0.8f), Vec3(10.8f, -5, 0.8f), 0.0f,
                     zt::collision::ALLLINEINTERSECTIONS);
    ASSERT_EQ(one.query->GetIntersections(), 1u);
    EXPECT_FLOAT_EQ(one.query->m_resBuffer[0].lineParam, 0.5f);
    EXPECT_EQ(one.query->m_resBuffer[0].vRef.volume->transform.xAxis.x, 1.0f);
}

TEST(ClusteredMeshQueries, BoxOverlapsComeInBatchesWithoutLosingUnits) {
    MeshBlock block({QuadAndTriangle()}, 2, kBox);
    Volume input;
    ASSERT_TRUE(zt::collision::AggregateVolume::Initialize(input, block.mesh));
    const Volume* inputs[] = {&input};
    const zt::ResourceDescriptor need = zt::collision::VolumeBBoxQuery::GetResourceDescriptor(2, 2, 4);
    std::unique_ptr<std::uint64_t[]> memory(new std::uint64_t[need.Size() / 8 + 2]());
    auto* query = zt::collision::VolumeBBoxQuery::Initialize(zt::Resource(memory.get()), 2, 2, 4);
    ASSERT_NE(query, nullptr);

    query->Start(inputs, nullptr, 1, AABBox(Vec3(-1, -1, -1), Vec3(2, 2, 2)));
    ASSERT_EQ(query->GetOverlaps(), 2u);  // the quad's two triangles
    EXPECT_EQ(query->m_primVRefBuffer[0].volume->transform.yAxis.z, 1.0f);
    EXPECT_EQ(query->m_primVRefBuffer[1].bBox.m_max.x, 1.0f);
    ASSERT_EQ(query->GetOverlaps(), 1u);  // the triangle unit, resumed inside the leaf
    EXPECT_EQ(query->m_primVRefBuffer[0].volume->groupID, 7u);
    EXPECT_EQ(query->m_primVRefBuffer[0].bBox.m_min.y, 1.0f);
    EXPECT_EQ(query->GetOverlaps(), 0u);

    // Only the upper triangle's unit reaches a box above the quad.
    query->Start(inputs, nullptr, 1, AABBox(Vec3(0, 0.5f, 0), Vec3(1, 1.5f, 1)));
    ASSERT_EQ(query->GetOverlaps(), 1u);
    EXPECT_EQ(query->m_primVRefBuffer[0].volume->surfaceID, 9u);
}

TEST(ClusteredMeshLayout, DescriptorAndBlock) {
    MeshBlock block({QuadAndTriangle()}, 2, kBox);
    const ClusteredMesh& mesh = *block.mesh;
    EXPECT_EQ(mesh.m_vTable, &ClusteredMesh::sm_vTable);
    EXPECT_EQ(mesh.m_numTagBits, 2u);
    EXPECT_EQ(mesh.mDefaultEdgeAngle, 128u);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(mesh.mKDTree) - reinterpret_cast<const std::uint8_t*>(&mesh),
              ClusteredMesh::HostObjectArea());
    EXPECT_EQ(mesh.mKDTree->m_numEntries, 2u);
    EXPECT_EQ(mesh.mKDTree->m_branchNodes, nullptr);
    const ClusteredMesh::ObjectDescriptor d = mesh.GetObjectDescriptor();
    EXPECT_EQ(d.m_maxClusters, 1u);
    EXPECT_EQ(d.m_maxUnits, 2u);
    // Mode 0 counts 16 bytes a vertex: 16 + 112, then 11 unit bytes, rounded.
    EXPECT_EQ(d.m_clusterDataSize, 144u);
}

}  // namespace clustered_mesh_test
