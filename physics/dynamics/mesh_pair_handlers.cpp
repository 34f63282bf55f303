// The narrow phase's handlers of pairs whose part B is an aggregate: primitives and mapped arrays against
// a clustered mesh (the dice on the board), and anything against a simple mapped array.
#include "physics/collision/triangle_filters.h"
#include "physics/dynamics/capsule_mesh.h"
#include "physics/dynamics/pair_handler.h"

namespace zt::collision {

using zt::physics::Pair;
using zt::physics::Part;

// The volume's box under tm, grown by the padding on both sides of each axis.
AABBox MeshPairHandler::PaddedBox(const Volume& volume, const zt::physics::Matrix44Affine& tm, float padding) {
    AABBox box;
    (void)volume.vTable->getBBox(volume, &tm, 0, box);
    return AABBox(box.m_min - padding, box.m_max + padding);
}

// Collects the mesh triangles near a box: the tree query yields runs of units, the units are
// decoded to triangles, and each triangle's own box is tested. The buffer is refilled from its
// start, so the triangles last only until the next call.
std::uint32_t MeshPairHandler::GatherTriangles(const ClusteredMesh& mesh, const AABBox& testBox) {
    const float g = mesh.GetVertexCompressionGranularity();
    // Only the tree query is widened by the granularity; the triangles below are tested against
    // testBox itself.
    KDTreeBatchBBoxQuery query(*mesh.GetKDTree(), AABBox(testBox.m_min - g, testBox.m_max + g));
    std::uint32_t numResults = 0;
    (void)query.GetBatch(m_KDTreeResultsBuffer, m_maxKDTreeResults, numResults);
    std::uint32_t numTriangles = 0;
    Volume triangle;
    for (std::uint32_t r = 0; r < numResults; ++r) {
        std::uint32_t cluster = 0;
        std::uint32_t offset = 0;
        mesh.GetClusterIndexAndUnitFromNode(m_KDTreeResultsBuffer[r].firstEntry, cluster, offset);
        // A result names its first unit and a number of units, and the run may go on into the
        // following clusters. The cluster check ends it at the end of the mesh.
        for (std::uint32_t n = m_KDTreeResultsBuffer[r].count; n != 0 && cluster < mesh.mNumClusters; --n) {
            const ClusteredMeshCluster& c = mesh.GetCluster(cluster);
            const ClusteredMeshUnit unit = mesh.ReadUnit(c, offset);
            // Every triangle of the unit through the mesh's own decoders: quads, lists and packed vertices
            // are read as what they are.
            for (std::uint32_t t = 0; t < unit.triangles; ++t) {
                mesh.MakeUnitTriangle(c, unit, t, triangle);
                // A triangle volume carries its three vertices in the axis rows of its transform.
                const Vector3& v0 = triangle.transform.xAxis;
                const Vector3& v1 = triangle.transform.yAxis;
                const Vector3& v2 = triangle.transform.zAxis;
                const AABBox box(zt::math::fpu::Min(zt::math::fpu::Min(v0, v1), v2),
                                 zt::math::fpu::Max(zt::math::fpu::Max(v0, v1), v2));
                if (!box.Overlaps(testBox)) {
                    continue;
                }
                // A full buffer ends the gathering, and the remaining triangles are left out.
                if (numTriangles == m_maxTriangles) {
                    return numTriangles;
                }
                // The normal follows the vertex order: (0,0,0), (1,0,0), (0,1,0) gives +z.
                const Vector3 normal = zt::math::fpu::NormalizeFast(zt::math::fpu::Cross(v1 - v0, v2 - v0));
                std::uint32_t flags = 0x1E0u;
                Vector3 cosines(0.0f, 0.0f, 0.0f);
                // The stored flags and cosines are used only when the unit has edge data and the
                // triangle says it uses cosines; otherwise the default flags and zero cosines
                // stand.
                if (unit.edges != nullptr && (triangle.m_flags & TRI_USE_EDGE_COSINES) != 0) {
                    // The stale mark is removed because the normal was computed from the vertices
                    // just above.
                    flags = triangle.m_flags & ~static_cast<std::uint32_t>(TRI_NORMAL_STALE);
                    cosines = Vector3(triangle.triangleData.edgeCos0, triangle.triangleData.edgeCos1,
                                      triangle.triangleData.edgeCos2);
                }
                m_triangleBuffer[numTriangles++].Initialize(v0, v1, v2, 0.0f, flags, cosines.x, cosines.y, cosines.z, 0,
                                                            0, normal);
            }
            // Units lie one after another in a cluster. With 40 bytes of unit data, a 10-byte unit
            // at offset 30 leads to 40, so reading continues at offset 0 of the next cluster.
            offset += unit.size;
            if (offset >= c.unitDataSize) {
                offset = 0;
                ++cluster;
            }
        }
    }
    return numTriangles;
}

namespace {

// The clustered mesh behind part B's aggregate volume.
const ClusteredMesh& MeshOf(const Part& part) {
    // The cast is unchecked. It relies on pairs being routed by kind and on the mesh being part B
    // of the pair.
    return *static_cast<const ClusteredMesh*>(part.m_volume->GetAggregate());
}

const SimpleMappedArray& ArrayOf(const Volume& volume) {
    return *static_cast<const SimpleMappedArray*>(volume.GetAggregate());
}

}  // namespace

// Builds one world-space instance of part A per pair and tests it against the gathered triangles.
// Part B's matrix is not applied, so the mesh's vertices must already be in world space.
bool PrimCMPairHandler::ProcessPairs() {
    for (std::uint32_t i = 0; i < m_pairList->m_NumPairs; ++i) {
        const Pair& pair = m_pairList->m_Pairs[i];
        const Part& a = *pair.GetPartA();
        const Part& b = *pair.GetPartB();
        const zt::physics::Matrix44Affine tmA = zt::physics::PartWorldMatrix(a);
        // The cap also limits how far the box reaches and so how many triangles are gathered.
        const float padding = zt::math::fpu::Min(PaddingOf(a, b), kMeshPaddingLimit);
        GPInstance instance{};
        (void)a.m_volume->vTable->createGPInstance(*a.m_volume, instance, &tmA);
        const std::uint32_t n = GatherTriangles(MeshOf(b), PaddedBox(*a.m_volume, tmA, padding));
        for (std::uint32_t t = 0; t < n; ++t) {
            EmitContactPoints(instance, m_triangleBuffer[t], padding, pair);
        }
    }
    return true;
}

bool SMACMPairHandler::ProcessPairs() {
    for (std::uint32_t i = 0; i < m_pairList->m_NumPairs; ++i) {
        const Pair& pair = m_pairList->m_Pairs[i];
        const Part& a = *pair.GetPartA();
        const Part& b = *pair.GetPartB();
        const zt::physics::Matrix44Affine tmA = zt::physics::PartWorldMatrix(a);
        const float padding = PaddingOf(a, b);
        // Gathered once with the box of the whole array, then shared by its volumes: 3 volumes and
        // 20 triangles make 60 tests.
        const std::uint32_t n = GatherTriangles(MeshOf(b), PaddedBox(*a.m_volume, tmA, padding));
        const SimpleMappedArray& array = ArrayOf(*a.m_volume);
        for (std::uint32_t v = 0; v < array.m_numVolumes; ++v) {
            GPInstance instance{};
            (void)array.m_volumes[v].vTable->createGPInstance(array.m_volumes[v], instance, &tmA);
            for (std::uint32_t t = 0; t < n; ++t) {
                EmitContactPoints(instance, m_triangleBuffer[t], padding, pair);
            }
        }
    }
    return true;
}

bool CapCMPairHandler::BeginContact(const Vector3& /*normal*/) const {
    return m_numContacts < m_maxContacts;
}

// Filters one point against the triangle's edges and corners before adding it. It reads
// m_currentTriangle and m_currentPair, which ProcessPairs must have set. The normal points from
// the triangle to the capsule, with point1 on the triangle and point2 on the capsule's surface.
void CapCMPairHandler::AddPoint(const Vector3& normal, const Vector3& point1, const Vector3& point2) {
    using QV::Collision::Mask3;
    using QV::Collision::MaskScalar;
    const GPTriangle& t = *m_currentTriangle;
    Mask3 feature;
    QV::Collision::ComputeFeatureFromDirection_Branching(normal, t.Vertex0(), t.Vertex1(), t.Vertex2(), 0.99985f, 0.05f,
                                                         feature);
    const std::uint32_t flags = t.Flags();
    const Mask3 edges((flags & TRI_EDGE01_ACTIVE) != 0, (flags & TRI_EDGE12_ACTIVE) != 0,
                      (flags & TRI_EDGE20_ACTIVE) != 0);
    // Opposite sense to the edge mask: a set entry here means a disabled vertex, there an active
    // edge.
    const Mask3 vertices((flags & TRI_VERTEX0_DISABLED) != 0, (flags & TRI_VERTEX1_DISABLED) != 0,
                         (flags & TRI_VERTEX2_DISABLED) != 0);
    const MaskScalar oneSided((flags & TRI_ONE_SIDED) != 0);
    // The cosine filter is chosen only for triangles that carry cosines, since the others hold
    // zeros.
    const MaskScalar discard =
        (flags & TRI_USE_EDGE_COSINES) != 0
            ? QV::Collision::FilterTriangleContactByEdgeCosines_Branching(
                  normal, feature, t.Vertex0(), t.Vertex1(), t.Vertex2(), t.EdgeCosines(), edges, vertices, oneSided)
            : QV::Collision::FilterTriangleContact_Branching(normal, feature, t.Vertex0(), t.Vertex1(), t.Vertex2(),
                                                             edges, vertices, oneSided);
    if (!discard.GetBool()) {
        // The normal is reversed and the points are swapped, because the capsule is part A and the
        // contact is given from A's side.
        AddContact(-normal, point2, point1, m_currentPair);
    }
}

bool CapCMPairHandler::ProcessPairs() {
    for (std::uint32_t i = 0; i < m_pairList->m_NumPairs; ++i) {
        const Pair& pair = m_pairList->m_Pairs[i];
        // Kept in a member for AddPoint, whose arguments do not include the pair.
        m_currentPair = &pair;
        const Part& a = *pair.GetPartA();
        const Part& b = *pair.GetPartB();
        const zt::physics::Matrix44Affine tmA = zt::physics::PartWorldMatrix(a);
        const float padding = zt::math::fpu::Min(PaddingOf(a, b), kMeshPaddingLimit);
        const std::uint32_t n = GatherTriangles(MeshOf(b), PaddedBox(*a.m_volume, tmA, padding));
        // The volume's own transform is applied first, then the part's, which puts the capsule's
        // centre and axis in world space.
        const zt::physics::Matrix44Affine frame = zt::math::fpu::Mult(a.m_volume->transform, tmA);
        const CapsuleCore core{frame.wAxis, frame.zAxis, a.m_volume->capsuleData.hh};
        const float radius = a.m_volume->radius;
        // The distance is measured from the capsule's core, so the radius is added to the padding.
        const float reach = padding + radius;
        for (std::uint32_t k = 0; k < n; ++k) {
            const GPTriangle& triangle = m_triangleBuffer[k];
            m_currentTriangle = &triangle;
            const CapsuleTrianglePairs pairs =
                FindCapsuleTrianglePairs(core, triangle.Vertex0(), triangle.Vertex1(), triangle.Vertex2());
            if (pairs.count == 0) {
                continue;
            }
            // The first pair of points sets the distance and the normal for the whole contact; a
            // further pair shares them.
            const Vector3 v = pairs.q[0] - pairs.p[0];
            const float d2 = zt::math::fpu::Dot(v, v);
            // Below 0.001, a distance of about 0.03, the points are too close to give a dependable
            // direction. With radius 0.5 and padding 0.1 the reach is 0.6, so a distance of 0.55
            // passes as 0.3025 against 0.36.
            if (d2 < 0.001f || d2 >= reach * reach) {
                continue;
            }
            const Vector3 normal = v * CapsuleFastInvSqrt(d2);
            if (BeginContact(normal)) {
                for (std::int32_t j = 0; j < pairs.count; ++j) {
                    // Moves the core point back by the radius onto the capsule's surface: a core
                    // point 0.55 above the triangle with radius 0.5 ends up 0.05 above it.
                    AddPoint(normal, pairs.p[j], pairs.q[j] - normal * radius);
                }
                EndContact();
            }
        }
    }
    return true;
}

// Appends a volume's instances from index at and advances it; false means they did not fit. An
// aggregate must be a simple mapped array, and its volumes are instanced directly, without
// descending into nested aggregates.
bool PrimSMAPairHandler::AddInstances(const Volume& volume, const zt::physics::Matrix44Affine& tm, std::uint32_t& at) {
    if (volume.GetType() != VOLUMETYPEAGGREGATE) {
        if (at >= m_maxGPInstances) {
            return false;
        }
        (void)volume.vTable->createGPInstance(volume, m_gpInstanceBuffer[at++], &tm);
        return true;
    }
    const SimpleMappedArray& array = ArrayOf(volume);
    // Tested before writing, so an array that does not fit adds nothing. With 10 slots and 7 used,
    // an array of 4 is refused. The subtraction cannot wrap, because at stays within the maximum.
    if (array.m_numVolumes > m_maxGPInstances - at) {
        return false;
    }
    for (std::uint32_t v = 0; v < array.m_numVolumes; ++v) {
        (void)array.m_volumes[v].vTable->createGPInstance(array.m_volumes[v], m_gpInstanceBuffer[at++], &tm);
    }
    return true;
}

bool PrimSMAPairHandler::ProcessPairs() {
    for (std::uint32_t i = 0; i < m_pairList->m_NumPairs; ++i) {
        const Pair& pair = m_pairList->m_Pairs[i];
        const Part& a = *pair.GetPartA();
        const Part& b = *pair.GetPartB();
        const zt::physics::Matrix44Affine tmA = zt::physics::PartWorldMatrix(a);
        const zt::physics::Matrix44Affine tmB = zt::physics::PartWorldMatrix(b);
        const float padding = PaddingOf(a, b);
        // A pair whose volumes outnumber the buffer is left out this step rather than written past it.
        std::uint32_t count = 0;
        if (!AddInstances(*a.m_volume, tmA, count)) {
            continue;
        }
        // Part A's instances fill the buffer up to numA and part B's follow. One volume against an
        // array of three compares index 0 with 1, 2 and 3.
        const std::uint32_t numA = count;
        if (!AddInstances(*b.m_volume, tmB, count)) {
            continue;
        }
        for (std::uint32_t ia = 0; ia < numA; ++ia) {
            for (std::uint32_t ib = numA; ib < count; ++ib) {
                EmitContactPoints(m_gpInstanceBuffer[ia], m_gpInstanceBuffer[ib], padding, pair);
            }
        }
    }
    return true;
}

}  // namespace zt::collision
