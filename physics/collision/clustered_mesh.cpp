/*
 * Stores a triangle mesh as packed clusters in one memory block and turns its units back into
 * triangle volumes when a query needs them. Initialize lays out the object, the tree and the
 * cluster table. A query walks the tree to a leaf, ReadUnit decodes each unit of the leaf, and
 * MakeUnitTriangle builds the volumes, which go into the pool of the query. The place in the walk
 * is kept with the query, so a call that runs out of room can be continued by the next one.
 */
#include <cfloat>
#include <new>

#include "physics/collision/collision_types.h"
#include "physics/collision/small_numbers.h"
#include "physics/collision/triangle_line_seg.h"
#include "physics/collision/volume_query.h"

namespace zt::collision {

namespace {

using MeshVec = Volume::Vector3;

// Rounds up to a multiple of 16 and leaves exact multiples alone: 17 becomes 32, 32 stays 32.
constexpr std::uint32_t MeshRound16(std::uint32_t n) {
    return (n + 15u) & ~15u;
}

float MeshReadF32(const std::uint8_t* p) {
    float f;
    // The packed data gives no alignment promise, so the bytes are copied instead of being read
    // through a float pointer.
    std::memcpy(&f, p, 4);
    return f;
}
// Put together byte by byte, lowest first, so neither alignment nor the byte order of the machine
// matters.
std::int32_t MeshReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}
std::uint32_t MeshReadU16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

// An edge byte's cosine: 1 − π²/(8·2^k) for k in bits 0 to 4.
float EdgeCosine(std::uint32_t edgeByte) {
    // k = 0 gives about −0.23 and k = 2 about 0.69, nearing 1 as k grows. The mask keeps the shift
    // below 32 and leaves out the upper bits, which ComputeTriangleFlags reads as flags.
    return 1.0f - GetFloatPISquared() / (8.0f * static_cast<float>(1u << (edgeByte & 0x1Fu)));
}

// Header plus 32 bytes per branch node, rounded up to 16. The 64-bit sum keeps a huge node count
// from wrapping to a small size.
std::uint64_t KdTreeArea(std::uint32_t numBranchNodes) {
    return (32u * std::uint64_t{numBranchNodes} + KDTree::kHeaderArea + 15u) & ~std::uint64_t{15};
}

// Builds the tree header in memory the caller has already reserved, with the branch nodes straight
// after it. The node contents are not written here, and a tree without branch nodes gets a null
// pointer.
void PlaceKdTree(KDTree* tree, std::uint32_t numBranchNodes, std::uint32_t numEntries, const AABBox& bbox) {
    new (tree) KDTree();
    tree->m_numBranchNodes = numBranchNodes;
    tree->m_numEntries = numEntries;
    tree->m_bbox = bbox;
    tree->m_branchNodes =
        numBranchNodes != 0
            ? reinterpret_cast<KDTree::BranchNode*>(reinterpret_cast<std::uint8_t*>(tree) + KDTree::kHeaderArea)
            : nullptr;
}

}  // namespace

void TriangleVolumeOps::Init(Volume& volume, const MeshVec& v0, const MeshVec& v1, const MeshVec& v2) {
    volume = Volume();
    volume.vTable = &globalTriangleVTable;
    // A triangle has no placement of its own: the three axis rows hold its vertices, and wAxis
    // caches the normal that GetNormal works out on demand.
    volume.transform.xAxis = v0;
    volume.transform.yAxis = v1;
    volume.transform.zAxis = v2;
    volume.transform.wAxis = MeshVec(0.0f, 0.0f, 0.0f);
    volume.m_flags = 0x1E3;
    SetEdgeCos(volume, -1.0f, -1.0f, -1.0f);
}

// Builds the volume inside the memory of the resource and returns null if there is none. The
// volume lives only as long as that memory.
Volume* TriangleVolumeOps::Initialize(const Resource& resource, const MeshVec& v0, const MeshVec& v1,
                                      const MeshVec& v2) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* volume = new (resource.GetMemory()) Volume();
    Init(*volume, v0, v1, v2);
    return volume;
}

// Computes the normal on first use and keeps it in wAxis. Whoever changes the vertices must set
// the stale flag again, or the old normal is returned.
void TriangleVolumeOps::GetNormal(const Volume& volume, MeshVec& out, const Volume::Matrix* tm) {
    auto& shape = const_cast<Volume&>(volume);  // the cached normal is refreshable on a const volume
    if ((volume.m_flags & TRI_NORMAL_STALE) != 0) {
        const Volume::Matrix& m = volume.transform;
        MeshVec n = zt::math::fpu::Cross(m.yAxis - m.xAxis, m.zAxis - m.xAxis);
        const float lengthSq = zt::math::fpu::MagnitudeSquared(n);
        // A triangle with almost no area keeps its tiny raw cross product, which avoids dividing
        // by zero but means the result is not of unit length.
        if (lengthSq > kFloatEpsilon) {
            float y = 1.0f / std::sqrt(lengthSq);
            // One Newton step sharpens the reciprocal root: for lengthSq = 4 and y = 0.5 the
            // correction is 0, and any error in y shrinks.
            y = y + 0.5f * y * (1.0f - lengthSq * y * y);
            n = n * y;
        }
        shape.transform.wAxis = n;
        // Cleared for degenerate triangles too, so they are not worked out again on each call.
        shape.m_flags &= ~static_cast<std::uint32_t>(TRI_NORMAL_STALE);
    }
    // Only the output is transformed; the cached normal stays in the space of the vertices.
    out = tm != nullptr ? zt::math::fpu::TransformVector(volume.transform.wAxis, *tm) : volume.transform.wAxis;
}

// Mode 1 stores one 12-byte base and 6 bytes per vertex, the other modes 12 bytes per vertex: ten
// vertices take 72 bytes instead of 120.
std::uint32_t ClusteredMeshCluster::VertexBytes(std::uint32_t mode, std::uint32_t vertexCount) {
    return mode == 1 ? 12u + 6u * vertexCount : 12u * vertexCount;
}

// Decodes one vertex from the data behind the 16-byte cluster header. The index is not checked, so
// it must be below the vertex count of the cluster.
MeshVec ClusteredMeshCluster::GetVertex(std::uint32_t index, float granularity) const {
    const std::uint8_t* data = Bytes() + 16;
    switch (compressionMode) {
        case 1: {
            // Each axis is a 32-bit base shared by the cluster plus an unsigned 16-bit offset, in
            // grid steps: base 1000 and offset 24 at granularity 0.01 give 10.24.
            const std::uint8_t* v = data + 12 + 6u * index;
            const auto axis = [&](int i) {
                // Added as unsigned numbers, because signed overflow would be undefined; the cast
                // below brings the sign back.
                const std::uint32_t sum =
                    static_cast<std::uint32_t>(MeshReadI32(data + 4 * i)) + MeshReadU16(v + 2 * i);
                return granularity * static_cast<float>(static_cast<std::int32_t>(sum));
            };
            return MeshVec(axis(0), axis(1), axis(2));
        }
        // Full 32-bit grid coordinates per axis, with no shared base.
        case 2: {
            const std::uint8_t* v = data + 12u * index;
            return MeshVec(granularity * static_cast<float>(MeshReadI32(v)),
                           granularity * static_cast<float>(MeshReadI32(v + 4)),
                           granularity * static_cast<float>(MeshReadI32(v + 8)));
        }
        // Plain floats, for which granularity plays no part.
        default: {
            const std::uint8_t* v = data + 12u * index;
            return MeshVec(MeshReadF32(v), MeshReadF32(v + 4), MeshReadF32(v + 8));
        }
    }
}

void ClusteredMeshCluster::Get3Vertices(MeshVec* out, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                                        float granularity) const {
    out[0] = GetVertex(i0, granularity);
    out[1] = GetVertex(i1, granularity);
    out[2] = GetVertex(i2, granularity);
}

void ClusteredMeshCluster::Get4Vertices(MeshVec* out, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                                        std::uint32_t i3, float granularity) const {
    Get3Vertices(out, i0, i1, i2, granularity);
    out[3] = GetVertex(i3, granularity);
}

// The indices form a strip in which each triangle shares two vertices with the one before. Odd
// triangles are read backwards so that all face the same way: triangle 0 uses entries 0, 1, 2 and
// triangle 1 uses 3, 2, 1.
void ClusteredMeshUnit::TriangleIndices(std::uint32_t i, std::uint32_t out[3]) const {
    if ((i & 1u) == 0) {
        out[0] = indices[i];
        out[1] = indices[i + 1];
        out[2] = indices[i + 2];
    } else {
        out[0] = indices[i + 2];
        out[1] = indices[i + 1];
        out[2] = indices[i];
    }
}

// Adds up the block in the order Initialize fills it: object, tree, table of 4 bytes per cluster,
// cluster data. The two must change together, or the parts would run past the block. Unit count,
// bounds and granularity do not affect the size.
ResourceDescriptor ClusteredMesh::GetResourceDescriptor(std::uint32_t maxClusters, std::uint32_t clusterDataSize,
                                                        std::uint32_t numBranchNodes, std::uint32_t /*maxUnits*/,
                                                        const AABBox& /*bbox*/, float /*granularity*/) {
    // Counts from the data: a block past what a word can say is asked for as the largest, which no
    // allocator gives.
    const std::uint64_t size = std::uint64_t{HostObjectArea()} + KdTreeArea(numBranchNodes) +
                               ((4u * std::uint64_t{maxClusters} + 15u) & ~std::uint64_t{15}) + clusterDataSize;
    return ResourceDescriptor(size > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<std::uint32_t>(size), 16);
}

ResourceDescriptor ClusteredMesh::GetResourceDescriptor(const ObjectDescriptor& d) {
    return GetResourceDescriptor(d.m_maxClusters, d.m_clusterDataSize, d.m_numBranchNodes, d.m_maxUnits, d.m_bbox,
                                 0.01f);
}

// Lays the mesh out in one block and returns null if the resource has no memory. The block must be
// at least as large as GetResourceDescriptor reports for the same counts. Cluster contents and
// branch nodes are left for the caller to fill in.
ClusteredMesh* ClusteredMesh::Initialize(const Resource& resource, std::uint32_t maxClusters,
                                         std::uint32_t clusterDataSize, std::uint32_t numBranchNodes,
                                         std::uint32_t maxUnits, const AABBox& bbox, float granularity) {
    auto* base = static_cast<std::uint8_t*>(resource.GetMemory());
    if (base == nullptr) {
        return nullptr;
    }
    auto* mesh = new (base) ClusteredMesh();
    mesh->m_vTable = &sm_vTable;
    mesh->m_numVolumes = maxUnits;
    mesh->m_numTagBits = HowManyBits(maxUnits + 1);
    std::uint32_t cursor = HostObjectArea();
    mesh->mKDTree = reinterpret_cast<KDTree*>(base + cursor);
    PlaceKdTree(mesh->mKDTree, numBranchNodes, maxUnits, bbox);
    cursor += static_cast<std::uint32_t>(KdTreeArea(numBranchNodes));
    mesh->mCluster = reinterpret_cast<std::uint32_t*>(base + cursor);
    cursor = MeshRound16(cursor + 4u * maxClusters);
    if (maxClusters != 0) {
        // Table entries are byte offsets from the start of the mesh, not pointers. Only the first
        // is known now, since later ones depend on how large each cluster turns out.
        mesh->mCluster[0] = cursor;
    }
    mesh->mSizeOfThis =
        GetResourceDescriptor(maxClusters, clusterDataSize, numBranchNodes, maxUnits, bbox, granularity).Size();
    mesh->m_AABB = bbox;
    mesh->mMaxClusters = maxClusters;
    mesh->mMaxUnits = maxUnits;
    mesh->mClusterParams.mVertexCompressionGranularity = granularity;
    mesh->mClusterParams.mFlags = kOneSided;
    // Up to 65536 clusters, the highest index is 65535 and still fits in 16 bits; one more needs
    // the wide form.
    if (maxClusters > 65536u) {
        mesh->mClusterParams.mFlags |= kWideUnitOffsets;
    }
    mesh->mDefaultEdgeAngle = 128;
    return mesh;
}

ClusteredMesh* ClusteredMesh::Initialize(const Resource& resource, const ObjectDescriptor& d) {
    return Initialize(resource, d.m_maxClusters, d.m_clusterDataSize, d.m_numBranchNodes, d.m_maxUnits, d.m_bbox,
                      0.01f);
}

// Measures the clusters in use to get the data size, while the cluster and unit limits are passed
// on as they were set at creation.
ClusteredMesh::ObjectDescriptor ClusteredMesh::GetObjectDescriptor() const {
    ObjectDescriptor d;
    d.m_maxClusters = mMaxClusters;
    d.m_numBranchNodes = mKDTree->m_numBranchNodes;
    d.m_maxUnits = mMaxUnits;
    d.m_bbox = m_AABB;
    std::uint32_t size = 0;
    for (std::uint32_t i = 0; i < mNumClusters; ++i) {
        const ClusteredMeshCluster& c = GetCluster(i);
        const std::uint32_t vertexBytes =
            c.compressionMode == 1 ? 28u + 6u * c.vertexCount
                                   : (c.compressionMode == 2 ? 16u + 12u * c.vertexCount : 16u + 16u * c.vertexCount);
        // Rounded after the vertices and again after each cluster, so every part starts on a
        // multiple of 16: a mode 1 cluster with 10 vertices has 88 bytes up to there and takes 96.
        size = MeshRound16(size + MeshRound16(vertexBytes) + 16u * c.normalCount + c.unitDataSize);
    }
    d.m_clusterDataSize = size;
    return d;
}

// Decodes the variable-length unit at a byte offset. The first byte holds the kind in its low four
// bits and, in the upper ones, which optional parts follow. The index and edge pointers refer into
// the cluster, so the result must not outlive it.
ClusteredMeshUnit ClusteredMesh::ReadUnit(const ClusteredMeshCluster& cluster, std::uint32_t offset) const {
    const std::uint8_t* p = cluster.UnitData() + offset;
    ClusteredMeshUnit unit;
    unit.flags = p[0];
    unit.kind = p[0] & 0x0Fu;
    std::uint32_t at = 1;
    if (unit.kind == 2) {
        unit.triangles = 2;
    } else if (unit.kind == 3) {
        // Only kind 3 spends a byte on its triangle count; kind 2 implies two.
        unit.triangles = p[at++];
    }
    unit.indices = p + at;
    at += unit.NumIndices();
    // The optional parts carry no markers, so they must be read in exactly this order: edges,
    // group id, surface id.
    if ((unit.flags & 0x20u) != 0) {
        unit.edges = p + at;
        at += unit.NumIndices();
    }
    // Ids take one or two bytes, low byte first, with a width fixed for the whole mesh.
    const auto readId = [&](std::uint32_t size) {
        std::uint32_t id = p[at];
        if (size == 2) {
            id |= static_cast<std::uint32_t>(p[at + 1]) << 8;
        }
        at += size;
        return id;
    };
    if ((unit.flags & 0x40u) != 0) {
        unit.groupId = readId(mClusterParams.mGroupIdSize);
    }
    if ((unit.flags & 0x80u) != 0) {
        unit.surfaceId = readId(mClusterParams.mSurfaceIdSize);
    }
    // The bytes used are also the distance to the next unit. Four indices, four edge bytes and two
    // one-byte ids after the flag byte make 11.
    unit.size = at;
    return unit;
}

std::uint32_t ClusteredMesh::ComputeTriangleFlags(std::uint32_t e0, std::uint32_t e1, std::uint32_t e2,
                                                  std::uint32_t meshFlags) {
    // Each edge byte gives two bits: 0x20 goes to 0x20, 0x40 or 0x80 for edges 0, 1 and 2, and
    // 0x40 goes to 0x200, 0x400 or 0x800. With only e1 = 0x60 set, the result is 0x101 + 0x40 +
    // 0x400 = 0x541.
    return 0x101u | (e0 & 0x20u) | ((e1 & 0x20u) << 1) | ((e2 & 0x20u) << 2) | ((e0 & 0x40u) << 3) |
           ((e1 & 0x40u) << 4) | ((e2 & 0x40u) << 5) | (meshFlags & 0x10u);
}

// Builds triangle i of a unit as a full volume, overwriting whatever it held. Edge data is applied
// to units of one or two triangles.
void ClusteredMesh::MakeUnitTriangle(const ClusteredMeshCluster& cluster, const ClusteredMeshUnit& unit,
                                     std::uint32_t i, Volume& volume) const {
    const float g = mClusterParams.mVertexCompressionGranularity;
    const std::uint32_t meshFlags = mClusterParams.mFlags;
    std::uint32_t idx[3];
    unit.TriangleIndices(i, idx);
    MeshVec v[3];
    cluster.Get3Vertices(v, idx[0], idx[1], idx[2], g);
    TriangleVolumeOps::Init(volume, v[0], v[1], v[2]);
    volume.groupID = unit.groupId;
    volume.surfaceID = unit.surfaceId;
    if (unit.triangles == 1) {
        if (unit.kind == 0) {
            volume.m_flags = (volume.m_flags & ~0x1F0u) | (unit.flags & 0xF0u);
        } else if (unit.edges != nullptr) {
            const std::uint8_t* e = unit.edges;
            TriangleVolumeOps::SetEdgeCos(volume, EdgeCosine(e[0]), EdgeCosine(e[1]), EdgeCosine(e[2]));
            // The assignment replaces all flags set by Init, so the stale flag is added back;
            // without it GetNormal would return the zero vector left in wAxis.
            volume.m_flags = ComputeTriangleFlags(e[0], e[1], e[2], meshFlags) | TRI_NORMAL_STALE;
        }
        return;
    }
    // Longer lists keep the plain triangle flags: their edge bytes name no outline.
    if (unit.triangles != 2 || unit.edges == nullptr) {
        return;
    }
    // The two triangles share the diagonal from q[1] to q[2]. Its angle is worked out from the
    // geometry instead of being read from an edge byte.
    MeshVec q[4];
    cluster.Get4Vertices(q, unit.indices[0], unit.indices[1], unit.indices[2], unit.indices[3], g);
    const MeshVec n0 = zt::math::fpu::Cross(q[1] - q[0], q[2] - q[0]);
    // Starts from q[3] to match the reversed order of the odd triangle, so that both normals point
    // to the same side.
    const MeshVec n1 = zt::math::fpu::Cross(q[2] - q[3], q[1] - q[3]);
    const float l0 = zt::math::fpu::MagnitudeSquared(n0);
    const float l1 = zt::math::fpu::MagnitudeSquared(n1);
    // Cosine between the two faces. If either has no area it stays at 1, as if they were flat.
    float shared = 1.0f;
    if (l0 > kFloatMin && l1 > kFloatMin) {
        shared = zt::math::fpu::Dot(n0, n1) * zt::math::fpu::InvSqrt(l0) * zt::math::fpu::InvSqrt(l1);
    }
    // Positive when the faces bend away from their front side. For q = (0,0,0), (1,0,0), (0,1,0),
    // (1,1,−1) the normals are (0,0,1) and (1,1,1), and the product is 2, so the edge is convex.
    const std::uint32_t convex = zt::math::fpu::Dot(q[2] - q[1], zt::math::fpu::Cross(n0, n1)) > 0.0f ? 0x20u : 0u;
    const std::uint8_t* e = unit.edges;
    if (i == 0) {
        TriangleVolumeOps::SetEdgeCos(volume, EdgeCosine(e[0]), shared, EdgeCosine(e[2]));
        volume.m_flags = ComputeTriangleFlags(e[0], (e[1] & 0x40u) | convex, e[2], meshFlags) | TRI_NORMAL_STALE;
    } else {
        // Triangle 1 runs q[3], q[2], q[1], so the diagonal is again its middle edge, and its
        // outer edges take bytes 3 and 1.
        TriangleVolumeOps::SetEdgeCos(volume, EdgeCosine(e[3]), shared, EdgeCosine(e[1]));
        volume.m_flags = ComputeTriangleFlags(e[3], (e[2] & 0x40u) | convex, e[1], meshFlags) | TRI_NORMAL_STALE;
    }
}

// Returns the unit size in bytes, so adding it to offset gives the next unit. If the unit has more
// triangles than maxVolumes, no volume is written, but count still tells how many are needed.
std::uint32_t ClusteredMesh::GetUnitVolumes(const ClusteredMeshCluster& cluster, std::uint32_t offset, Volume* volumes,
                                            std::uint32_t maxVolumes, std::uint32_t& count) const {
    const ClusteredMeshUnit unit = ReadUnit(cluster, offset);
    count = unit.triangles;
    if (count <= maxVolumes) {
        for (std::uint32_t i = 0; i < count; ++i) {
            MakeUnitTriangle(cluster, unit, i, volumes[i]);
        }
    }
    return unit.size;
}

// Packs the cluster into the upper bits and the end of the unit into the lower ones: with 10 tag
// bits, 4 of them for clusters, cluster 3 and end 40 give 3 · 64 + 10 = 202. Triangles of one unit
// share a tag.
std::uint32_t ClusteredMesh::UnitTag(std::uint32_t queryTag, std::uint32_t queryBits, std::uint32_t cluster,
                                     std::uint32_t endOffset) const {
    const std::uint32_t clusterBits = HowManyBits(mMaxClusters);
    const std::uint32_t shift = m_numTagBits > clusterBits ? m_numTagBits - clusterBits : 0u;
    // A unit has a flag byte and at least three indices, so ends within a cluster lie 4 or more
    // bytes apart and stay distinct after the shift. The test on shift avoids an undefined shift
    // by 32 or more.
    const std::uint32_t key = (shift < 32 ? cluster << shift : 0u) + (endOffset >> 2);
    return ChildTag(queryTag, queryBits, key);
}

namespace {

// Steps past the unit just handled; a leaf may run on into the next cluster.
void NextUnit(const ClusteredMesh& mesh, ClusteredMeshLeafPlace& place, std::uint32_t unitSize) {
    place.offset += unitSize;
    place.triangle = 0;
    --place.unitsLeft;
    // The new cluster index may lie past the last cluster, so the queries check it before reading
    // on.
    if (place.offset >= mesh.GetCluster(place.cluster).unitDataSize) {
        place.offset = 0;
        ++place.cluster;
    }
}

void StartLeaf(const ClusteredMesh& mesh, ClusteredMeshLeafPlace& place, std::uint32_t first, std::uint32_t count) {
    mesh.GetClusterIndexAndUnitFromNode(first, place.cluster, place.offset);
    place.unitsLeft = count;
    place.triangle = 0;
}

}  // namespace

// Tests the segment in the space of the mesh, one triangle at a time. Returns 1 when the tree has
// no more leaves, and 0 when results are held but there is no room for another, in which case the
// next call carries on from the stored place.
std::uint32_t ClusteredMesh::LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query, const Matrix* tm) {
    auto& mesh = static_cast<ClusteredMesh&>(self);
    const Matrix placement = tm != nullptr ? *tm : zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    // The shortcut inverse holds only for a placement without scale or shear.
    const Matrix inverse = zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(placement);
    const MeshVec p0 = zt::math::fpu::TransformPoint(query->m_pt1, inverse);
    const MeshVec p1 = zt::math::fpu::TransformPoint(query->m_pt2, inverse);
    const MeshVec d = p1 - p0;
    // Null on the first call of a walk; later calls find the tree position and the place in the
    // leaf here.
    auto* state = static_cast<ClusteredMeshLineWalk*>(query->m_curSpatialMapQuery);
    if (state == nullptr) {
        state = query->StartWalk<ClusteredMeshLineWalk>(ClusteredMeshLineWalk{
            KDTreeLineQuery(*mesh.mKDTree, p0, p1,
                            query->m_fatness + 2.0f * mesh.mClusterParams.mVertexCompressionGranularity),
            {}});
    }
    // Repeated on each call, since the end may have moved closer since the last one.
    if (query->m_resultsSet != ALLLINEINTERSECTIONS) {
        state->walk.ClipEnd(query->m_endClipVal);
    }
    ClusteredMeshLeafPlace& place = state->place;
    Volume scratch;
    while (true) {
        if (place.unitsLeft == 0) {
            std::uint32_t first = 0;
            const std::uint32_t count = state->walk.GetNextLeaf(first);
            if (count == 0) {
                return 1;
            }
            StartLeaf(mesh, place, first, count);
        }
        // The leaf ran past the last cluster, so the rest of it is dropped and the next leaf is
        // fetched.
        if (place.cluster >= mesh.mNumClusters) {
            place.unitsLeft = 0;
            continue;
        }
        const ClusteredMeshCluster& cluster = mesh.GetCluster(place.cluster);
        const ClusteredMeshUnit unit = mesh.ReadUnit(cluster, place.offset);
        for (; place.triangle < unit.triangles; ++place.triangle) {
            // Checked before the triangle is built, and place is left as it is, so a resumed call
            // starts with this same triangle, even in the middle of a unit.
            if (query->m_resCount >= query->m_resMax || query->m_instVolCount >= query->m_instVolMax) {
                return query->m_resCount != 0 ? 0 : 1;
            }
            mesh.MakeUnitTriangle(cluster, unit, place.triangle, scratch);
            // Written straight into the next free slot. The count goes up only on a hit, so a miss
            // leaves the slot to be used again.
            VolumeLineSegIntersectResult& r = query->m_resBuffer[query->m_resCount];
            if (TriangleLineSegIntersect(r, p0, d, scratch.transform.xAxis, scratch.transform.yAxis,
                                         scratch.transform.zAxis, query->m_fatness, 0.0f) == 0) {
                continue;
            }
            Volume& kept = query->m_instVolPool[query->m_instVolCount++];
            // The scratch volume is overwritten by the next triangle, so a hit needs its own copy
            // in the pool.
            kept = scratch;
            ++query->m_resCount;
            // When not all hits are wanted, each closer one shortens the walk, and leaves beyond
            // it need not be visited.
            if (query->m_resultsSet != ALLLINEINTERSECTIONS && r.lineParam < query->m_endClipVal) {
                query->m_endClipVal = r.lineParam;
                state->walk.ClipEnd(r.lineParam);
            }
            query->RecordProceduralHit(
                r, kept, placement,
                mesh.UnitTag(query->m_tag, query->m_numTagBits, place.cluster, place.offset + unit.size),
                static_cast<std::uint8_t>((query->m_numTagBits + mesh.m_numTagBits) & 0xFFu));
        }
        NextUnit(mesh, place, unit.size);
    }
}

// Collects the triangles of every unit whose bounds overlap the query box. Returns 1 when the tree
// is done and 0 when the next unit does not fit.
std::uint32_t ClusteredMesh::BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query, const Matrix* tm) {
    auto& mesh = static_cast<ClusteredMesh&>(self);
    auto* state = static_cast<ClusteredMeshBoxWalk*>(query->m_curSpatialMapQuery);
    if (state == nullptr) {
        // The box is taken into mesh space and widened by two grid steps only once; later calls
        // use the one stored in the walk.
        AABBox local = query->m_aabb;
        if (tm != nullptr) {
            const Matrix inverse = zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(*tm);
            local = local.Transform(&inverse);
        }
        const float grow = 2.0f * mesh.mClusterParams.mVertexCompressionGranularity;
        local = AABBox(local.m_min - grow, local.m_max + grow);
        state = query->StartWalk<ClusteredMeshBoxWalk>(
            ClusteredMeshBoxWalk{KDTreeBatchBBoxQuery(*mesh.mKDTree, local), {}});
    }
    ClusteredMeshLeafPlace& place = state->place;
    const float g = mesh.mClusterParams.mVertexCompressionGranularity;
    while (true) {
        if (place.unitsLeft == 0) {
            KDTreeBatchBBoxQueryResult group{};
            std::uint32_t count = 0;
            (void)state->walk.GetBatch(&group, 1, count);
            if (count == 0) {
                return 1;
            }
            StartLeaf(mesh, place, group.firstEntry, group.count);
            continue;
        }
        if (place.cluster >= mesh.mNumClusters) {
            place.unitsLeft = 0;
            continue;
        }
        const ClusteredMeshCluster& cluster = mesh.GetCluster(place.cluster);
        const ClusteredMeshUnit unit = mesh.ReadUnit(cluster, place.offset);
        const std::uint32_t n = unit.triangles;
        // A unit is added whole or not at all, so both buffers need room for all its triangles
        // before any is built.
        if (query->m_primNext + n > query->m_primBufferSize || query->m_instVolCount + n > query->m_instVolMax) {
            return 0;  // resumes at this unit
        }
        // Bounds over all vertices of the unit, so one test in mesh space decides for the whole
        // unit; its triangles are not tested singly.
        MeshVec lo = cluster.GetVertex(unit.indices[0], g);
        MeshVec hi = lo;
        for (std::uint32_t i = 1; i < unit.NumIndices(); ++i) {
            const MeshVec v = cluster.GetVertex(unit.indices[i], g);
            lo = zt::math::fpu::Min(lo, v);
            hi = zt::math::fpu::Max(hi, v);
        }
        if (AABBox(lo, hi).Overlaps(state->walk.Box())) {
            Volume* vols = query->m_instVolPool + query->m_instVolCount;
            // Claims the slots in one go; the references added below point into the pool, so these
            // volumes must stay where they are.
            query->m_instVolCount += n;
            for (std::uint32_t i = 0; i < n; ++i) {
                mesh.MakeUnitTriangle(cluster, unit, i, vols[i]);
                // The box handed on is built with tm, unlike the mesh-space bounds tested above.
                AABBox box;
                (void)VolumeGetBBox(vols[i], tm, 1, box);
                (void)query->AddPrimitiveRef(
                    &vols[i], tm, box,
                    mesh.UnitTag(query->m_tag, query->m_numTagBits, place.cluster, place.offset + unit.size),
                    static_cast<std::uint8_t>((query->m_numTagBits + mesh.m_numTagBits) & 0xFFu));
            }
        }
        NextUnit(mesh, place, unit.size);
    }
}

// Initialize stores this table in the mesh it creates, and the entries cast the aggregate down
// without a check, so it must not be given to another type.
const Aggregate::VTable ClusteredMesh::sm_vTable = {
    ZTCOBJECTTYPE_CLUSTEREDMESH,
    [](const Aggregate& a) { return static_cast<const ClusteredMesh&>(a).GetSizeThis(); },
    16,
    1,
    [](Aggregate& a) { static_cast<ClusteredMesh&>(a).UpdateThis(); },
    &ClusteredMesh::LineIntersectionQueryThis,
    &ClusteredMesh::BBoxOverlapQueryThis,
};

}  // namespace zt::collision
