// The world's line queries: a segment, or a sphere swept along it, walked through the broad-phase grid;
// the nearest hit among the assemblies the caller's filter admits wins. Thin segments test primitives
// directly and clustered meshes triangle by triangle through their KD-trees.
#include "physics/collision/small_numbers.h"
#include "physics/collision/triangle_line_seg.h"
#include "physics/dynamics/collision_filter.h"
#include "physics/dynamics/collision_flag_filter.h"
#include "physics/dynamics/ztp_world.h"

using zt::collision::ClusteredMesh;
using zt::collision::VolumeLineQuery;
using zt::collision::VolumeLineSegIntersectResult;
using zt::physics::Part;
using zt::physics::Vector3;

namespace {

// The front-face test of a thin segment: the parameter along it on a hit.
bool LineHitsTriangleFront(const Vector3& start, const Vector3& delta, const Vector3& a, const Vector3& b,
                           const Vector3& c, float& t) {
    VolumeLineSegIntersectResult r;
    // The segment is tested with no thickness, and t is written on a hit alone, so a miss leaves
    // the caller's value standing.
    if (zt::collision::TriangleLineSegIntersect(r, start, delta, a, b, c, 0.0f, 0.0f) == 0) {
        return false;
    }
    t = r.lineParam;
    return true;
}

}  // namespace

Part* ZTPWorld::LineQuery(VolumeLineQuery& query, std::uint32_t collisionFilter, VolumeLineSegIntersectResult& result,
                          std::uint32_t& hitCollisionFilter) {
    // With an ignore mask of 0 the mask test below cannot exclude an assembly.
    return LineQueryWithIgnore(query, collisionFilter, 0, result, hitCollisionFilter);
}

Part* ZTPWorld::LineQueryWithIgnore(VolumeLineQuery& query, std::uint32_t collisionFilter, std::uint32_t ignoreFilter,
                                    VolumeLineSegIntersectResult& result, std::uint32_t& hitCollisionFilter) {
    // Starts at the segment's far end, and a hit must be nearer than this to count. On a miss it
    // stays 1, null is returned and hitCollisionFilter is not written.
    result.lineParam = 1.0f;
    Part* best = nullptr;
    const Vector3 pt1 = query.m_pt1;
    const Vector3 pt2 = query.m_pt2;
    const float fatness = query.m_fatness;
    zt::collision::RegularGrid::LineQuery walk(*m_spatialMap, pt1, pt2, fatness);
    std::uint32_t a = 0;
    // Hits do not shorten this walk: an assembly that passes the filters is tested over the whole
    // segment, and the nearest hit is kept.
    while (walk.GetNextEntry(a) != 0) {
        float t0 = 0.0f;
        float t1 = 1.0f;
        // The range check has to come first, since the index is used on the tables right after it.
        // Clipping to the assembly's box then drops those the segment passes by before the
        // costlier tests.
        if (a >= m_maxAssembly || m_assemblyAlloc[a] == 0 ||
            !walk.m_aaLineClipper.ClipToAABBox(t0, t1, m_spatialMap->m_bboxes[a])) {
            continue;
        }
        const zt::physics::Assembly& assembly = *m_assembly[a];
        const std::uint32_t group = assembly.m_groupID;
        // The upper 16 bits of the group are matched against the ignore mask: group 0x00020001
        // gives 2, so a mask of 2 or 3 skips it and a mask of 4 does not.
        if (!zt::physics::ZTPCollisionFlagFilter::isCollisionEnabled(group, collisionFilter) ||
            ((group >> 16) & ignoreFilter) != 0) {
            continue;
        }
        Part& part = *assembly.Part(0);
        const zt::physics::Matrix44Affine tm = zt::physics::PartWorldMatrix(part);
        const zt::collision::Volume& volume = *part.m_volume;
        const zt::collision::Aggregate* const aggregate = volume.GetAggregate();
        const bool mesh = aggregate != nullptr && aggregate->m_vTable != nullptr &&
                          aggregate->m_vTable->m_type == zt::collision::ZTCOBJECTTYPE_CLUSTEREDMESH;
        // The thin paths test into a record of their own: the query's result buffer may be full from an
        // earlier general test.
        VolumeLineSegIntersectResult scratch;
        const VolumeLineSegIntersectResult* candidate = nullptr;
        std::uint32_t candidateFilter = 0;
        // A swept sphere, or an aggregate other than a clustered mesh, goes through the general
        // query, so the two branches below run with a fatness of 0.
        if (fatness != 0.0f || (aggregate != nullptr && !mesh)) {
            const zt::collision::Volume* const inputs[1] = {&volume};
            const zt::collision::Volume::Matrix* const mats[1] = {&tm};
            query.Start(inputs, mats, 1, pt1, pt2, fatness, zt::collision::ALLLINEINTERSECTIONS);
            candidate = query.GetNearestIntersection();
            query.m_inputVols = nullptr;  // the inputs lived on this frame
            query.m_inputMats = nullptr;
            query.m_numInputs = 0;
        } else if (!mesh) {
            // The volume's own function is called directly, so the enabled flag is checked here
            // first.
            if ((volume.m_flags & zt::collision::VOLUME_ENABLED) != 0 &&
                volume.vTable->lineSegIntersect(volume, pt1, pt2, &tm, scratch, 0.0f) != 0) {
                candidate = &scratch;
            }
        } else {
            std::uint32_t groupID = 0;
            std::uint32_t surfaceID = 0;
            float t = 1.0f;
            if (DoClusteredMeshLineTest(*static_cast<const ClusteredMesh*>(aggregate), pt1, pt2 - pt1, fatness,
                                        scratch.position, scratch.normal, t, groupID, surfaceID)) {
                scratch.lineParam = t;
                candidate = &scratch;
                // The surface id's second byte and low byte become the first two arguments: 0x0102
                // gives 1 and 2. A result of 0 makes the code below report the assembly's own
                // group.
                candidateFilter = PhysicsHelper::GetCollisionFilter((surfaceID >> 8) & 0xFFu,
                                                                    static_cast<std::int32_t>(surfaceID & 0xFFu), 0, 0);
            }
        }
        // A hit at the start or within epsilon of it is dropped, and on equal parameters the
        // earlier one stays: of 0.6, 0.3 and 0.3 the second wins.
        if (candidate != nullptr && zt::collision::kFloatEpsilon < candidate->lineParam &&
            candidate->lineParam < result.lineParam) {
            // Copied whole, because scratch ends with this pass and the next Start may reuse the
            // query's records.
            result = *candidate;
            best = &part;
            hitCollisionFilter = candidateFilter != 0 ? candidateFilter : group;
        }
    }
    return best;
}

// Tries the triangle remembered from an earlier call first, then the leaves of the KD-tree,
// shortening the walk at each nearer hit. The remembered triangle is kept in members of the world,
// so two casts on one world must not run at the same time. The output arguments are written on a
// hit alone.
bool ZTPWorld::DoClusteredMeshLineTest(const ClusteredMesh& cm, const Vector3& lineStart, const Vector3& lineDelta,
                                       float fatness, Vector3& hitPosition, Vector3& hitNormal, float& hitLineParam,
                                       std::uint32_t& groupID, std::uint32_t& surfaceID) {
    float bestDistance = 3.4028235e38f;
    Vector3 bestNormal(0.0f, 0.0f, 0.0f);
    bool hit = false;
    zt::collision::KDTreeLineQuery walk(*cm.GetKDTree(), lineStart, lineStart + lineDelta, fatness);
    float t = 0.0f;
    if (LineHitsTriangleFront(lineStart, lineDelta, m_bestTriangleV0, m_bestTriangleV1, m_bestTriangleV2, t)) {
        hit = true;
        bestDistance = t;
        bestNormal = zt::math::fpu::Cross(m_bestTriangleV1 - m_bestTriangleV0, m_bestTriangleV2 - m_bestTriangleV0);
        // A hit this early lets the walk leave out leaves beyond it, say past 0.4 when t is 0.4.
        walk.ClipEnd(t);
        groupID = m_bestTriangleGroupID;
        surfaceID = m_bestTriangleSurfaceID;
    }
    zt::collision::Volume triangle;
    std::uint32_t first = 0;
    for (std::uint32_t count = walk.GetNextLeaf(first); count != 0; count = walk.GetNextLeaf(first)) {
        std::uint32_t cluster = 0;
        std::uint32_t offset = 0;
        cm.GetClusterIndexAndUnitFromNode(first, cluster, offset);
        // The count is in units and may run on into the next cluster, so the cluster index is
        // checked again for each unit.
        for (; count != 0 && cluster < cm.mNumClusters; --count) {
            const zt::collision::ClusteredMeshCluster& c = cm.GetCluster(cluster);
            const zt::collision::ClusteredMeshUnit unit = cm.ReadUnit(c, offset);
            // Every triangle of the unit, through the mesh's own decoders.
            for (std::uint32_t i = 0; i < unit.triangles; ++i) {
                cm.MakeUnitTriangle(c, unit, i, triangle);
                // MakeUnitTriangle leaves the corners in the first three rows of the volume's
                // transform.
                const Vector3& v0 = triangle.transform.xAxis;
                const Vector3& v1 = triangle.transform.yAxis;
                const Vector3& v2 = triangle.transform.zAxis;
                if (!LineHitsTriangleFront(lineStart, lineDelta, v0, v1, v2, t)) {
                    continue;
                }
                hit = true;
                // The remembered triangle met again gives the same t, not a smaller one, and
                // changes nothing.
                if (t < bestDistance) {
                    bestDistance = t;
                    // Left unnormalised while nearer hits may follow; the winner alone is
                    // normalised at the end.
                    bestNormal = zt::math::fpu::Cross(v1 - v0, v2 - v0);
                    groupID = unit.groupId;
                    surfaceID = unit.surfaceId;
                    m_bestTriangleV0 = v0;
                    m_bestTriangleV1 = v1;
                    m_bestTriangleV2 = v2;
                    m_bestTriangleGroupID = groupID;
                    m_bestTriangleSurfaceID = surfaceID;
                    walk.ClipEnd(t);
                }
            }
            offset += unit.size;
            // Units lie end to end: with 100 bytes of unit data, a unit of 20 at offset 80 brings
            // the offset to 100, and the run goes on at the start of the next cluster.
            if (offset >= c.unitDataSize) {
                offset = 0;
                ++cluster;
            }
        }
    }
    if (hit) {
        hitNormal = zt::math::fpu::Normalize(bestNormal);
        hitPosition = lineStart + lineDelta * bestDistance;
        hitLineParam = bestDistance;
    }
    return hit;
}
