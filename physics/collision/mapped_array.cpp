#include <new>

#include "physics/collision/collision_types.h"
#include "physics/collision/triangle_line_seg.h"
#include "physics/collision/volume_query.h"

namespace zt::collision {

namespace {

constexpr std::uint32_t ArrayRound16(std::uint64_t n) {
    return n > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<std::uint32_t>((n + 15u) & ~std::uint64_t{15});
}

std::uint32_t ArrayKdTreeArea(std::uint32_t numBranchNodes) {
    return ArrayRound16(32u * std::uint64_t{numBranchNodes} + KDTree::kHeaderArea);
}

KDTree* PlaceArrayTree(std::uint8_t* at, std::uint32_t numBranchNodes, std::uint32_t numEntries, const AABBox& bbox) {
    auto* tree = new (at) KDTree();
    tree->m_numBranchNodes = numBranchNodes;
    tree->m_numEntries = numEntries;
    tree->m_bbox = bbox;
    tree->m_branchNodes =
        numBranchNodes != 0 ? reinterpret_cast<KDTree::BranchNode*>(at + KDTree::kHeaderArea) : nullptr;
    return tree;
}

// The query box in the aggregate's space.
AABBox LocalBox(const AABBox& box, const Volume::Matrix* tm) {
    if (tm == nullptr) {
        return box;
    }
    const Volume::Matrix inverse = zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(*tm);
    return box.Transform(&inverse);
}

std::uint8_t ChildBits(std::uint32_t queryBits, std::uint32_t ownBits) {
    return static_cast<std::uint8_t>((queryBits + ownBits) & 0xFFu);
}

}  // namespace

void MappedArray::UpdateBox() {
    for (std::uint32_t i = 0; i < m_numVolumes; ++i) {
        AABBox box;
        (void)VolumeGetBBox(m_volumes[i], nullptr, 0, box);
        m_AABB = i == 0 ? box : Union(m_AABB, box);
    }
}

bool MappedArray::OfferLineChild(VolumeLineQuery& query, std::uint32_t i, const Volume& volume,
                                 const Matrix* tm) const {
    const std::uint32_t tag = ChildTag(query.m_tag, query.m_numTagBits, i + 1);
    const std::uint8_t bits = ChildBits(query.m_numTagBits, m_numTagBits);
    if (volume.GetType() == VOLUMETYPEAGGREGATE) {
        query.PushAggregateRef(&volume, tm, tag, bits);
        return true;
    }
    return query.AddPrimitiveRef(&volume, tm, tag, bits) != 0;
}

bool MappedArray::OfferBoxChild(VolumeBBoxQuery& query, std::uint32_t i, const Volume& volume, const Matrix* tm) const {
    if ((volume.m_flags & VOLUME_ENABLED) == 0) {
        return true;
    }
    AABBox box;
    (void)VolumeGetBBox(volume, tm, 0, box);
    if (!box.Overlaps(query.m_aabb)) {
        return true;
    }
    const std::uint32_t tag = ChildTag(query.m_tag, query.m_numTagBits, i + 1);
    const std::uint8_t bits = ChildBits(query.m_numTagBits, m_numTagBits);
    if (volume.GetType() == VOLUMETYPEAGGREGATE) {
        query.PushAggregateRef(&volume, tm, tag, bits, &box);
        return true;
    }
    return query.AddPrimitiveRef(&volume, tm, box, tag, bits) != 0;
}

SimpleMappedArray::SimpleMappedArray(std::uint32_t n, const VTable* vTable, std::uint32_t sizeOfThis) {
    m_vTable = vTable;
    m_numVolumes = n;
    m_numTagBits = HowManyBits(n + 1);
    m_volumes = reinterpret_cast<Volume*>(reinterpret_cast<std::uint8_t*>(this) + VolumesOffset(sizeOfThis));
}

ResourceDescriptor SimpleMappedArray::GetResourceDescriptor(std::uint32_t n, const VTable* /*vTable*/,
                                                            std::uint32_t sizeOfThis) {
    const std::uint64_t size = VolumesOffset(sizeOfThis) + std::uint64_t{n} * sizeof(Volume);
    return ResourceDescriptor(size > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<std::uint32_t>(size), alignof(Volume));
}

ResourceDescriptor SimpleMappedArray::GetResourceDescriptor(const ObjectDescriptor& descriptor) {
    return GetResourceDescriptor(descriptor.m_numVols, &sm_vTable, sizeof(SimpleMappedArray));
}

SimpleMappedArray* SimpleMappedArray::Initialize(const Resource& resource, std::uint32_t n, const VTable* vTable,
                                                 std::uint32_t sizeOfThis) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* array = new (resource.GetMemory()) SimpleMappedArray(n, vTable, sizeOfThis);
    for (std::uint32_t i = 0; i < n; ++i) {
        new (&array->m_volumes[i]) Volume();
    }
    return array;
}

SimpleMappedArray* SimpleMappedArray::Initialize(const Resource& resource, const ObjectDescriptor& descriptor) {
    return Initialize(resource, descriptor.m_numVols);
}

std::uint32_t SimpleMappedArray::LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query, const Matrix* tm) {
    auto& array = static_cast<SimpleMappedArray&>(self);
    while (query->m_aggIndex < array.m_numVolumes) {
        const std::uint32_t i = query->m_aggIndex;
        if (!array.OfferLineChild(*query, i, array.m_volumes[i & 0xFFFFu], tm)) {
            return 0;
        }
        ++query->m_aggIndex;
    }
    return 1;
}

std::uint32_t SimpleMappedArray::BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query, const Matrix* tm) {
    auto& array = static_cast<SimpleMappedArray&>(self);
    while (query->m_aggIndex < array.m_numVolumes) {
        const std::uint32_t i = query->m_aggIndex;
        if (!array.OfferBoxChild(*query, i, array.m_volumes[i & 0xFFFFu], tm)) {
            return 0;
        }
        ++query->m_aggIndex;
    }
    return 1;
}

const Aggregate::VTable SimpleMappedArray::sm_vTable = {
    ZTCOBJECTTYPE_SIMPLEMAPPEDARRAY,
    [](const Aggregate& a) { return static_cast<const SimpleMappedArray&>(a).GetSizeThis(); },
    4,
    0,
    [](Aggregate& a) { static_cast<SimpleMappedArray&>(a).UpdateThis(); },
    &SimpleMappedArray::LineIntersectionQueryThis,
    &SimpleMappedArray::BBoxOverlapQueryThis,
};

ResourceDescriptor KDTreeMappedArray::GetResourceDescriptor(std::uint32_t n, std::uint32_t numBranchNodes,
                                                            const AABBox& /*bbox*/) {
    const std::uint64_t volumes = ArrayRound16(sizeof(KDTreeMappedArray)) + std::uint64_t{n} * sizeof(Volume);
    return ResourceDescriptor(ArrayRound16(ArrayRound16(volumes) + std::uint64_t{ArrayKdTreeArea(numBranchNodes)}), 16);
}

KDTreeMappedArray* KDTreeMappedArray::Initialize(const Resource& resource, std::uint32_t n,
                                                 std::uint32_t numBranchNodes, const AABBox& bbox) {
    auto* base = static_cast<std::uint8_t*>(resource.GetMemory());
    if (base == nullptr) {
        return nullptr;
    }
    auto* array = new (base) KDTreeMappedArray();
    array->m_vTable = &sm_vTable;
    array->m_numVolumes = n;
    array->m_numTagBits = HowManyBits(n + 1);
    array->m_AABB = bbox;
    const std::uint32_t volumesAt = ArrayRound16(sizeof(KDTreeMappedArray));
    array->m_volumes = reinterpret_cast<Volume*>(base + volumesAt);
    for (std::uint32_t i = 0; i < n; ++i) {
        new (&array->m_volumes[i]) Volume();
    }
    array->m_kdtree =
        PlaceArrayTree(base + ArrayRound16(volumesAt + std::uint64_t{n} * sizeof(Volume)), numBranchNodes, n, bbox);
    return array;
}

std::uint32_t KDTreeMappedArray::LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query, const Matrix* tm) {
    auto& array = static_cast<KDTreeMappedArray&>(self);
    auto* walk = static_cast<KDTreeLineQuery*>(query->m_curSpatialMapQuery);
    if (walk == nullptr) {
        const Matrix inverse = tm != nullptr ? zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(*tm)
                                             : zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
        walk =
            query->StartWalk<KDTreeLineQuery>(*array.m_kdtree, zt::math::fpu::TransformPoint(query->m_pt1, inverse),
                                              zt::math::fpu::TransformPoint(query->m_pt2, inverse), query->m_fatness);
    }
    if (query->m_resultsSet != ALLLINEINTERSECTIONS) {
        walk->ClipEnd(query->m_endClipVal);
    }
    std::uint32_t i = 0;
    while (query->m_primNext < query->m_primBufferSize && walk->GetNext(i) != 0) {
        if (i < array.m_numVolumes) {
            (void)array.OfferLineChild(*query, i, array.m_volumes[i], tm);
        }
    }
    return query->m_primNext < query->m_primBufferSize ? 1 : 0;
}

std::uint32_t KDTreeMappedArray::BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query, const Matrix* tm) {
    auto& array = static_cast<KDTreeMappedArray&>(self);
    auto* walk = static_cast<KDTreeBBoxQuery*>(query->m_curSpatialMapQuery);
    if (walk == nullptr) {
        walk = query->StartWalk<KDTreeBBoxQuery>(*array.m_kdtree, LocalBox(query->m_aabb, tm));
    }
    std::uint32_t i = 0;
    while (query->m_primNext < query->m_primBufferSize && walk->GetNext(i) != 0) {
        if (i < array.m_numVolumes) {
            (void)array.OfferBoxChild(*query, i, array.m_volumes[i], tm);
        }
    }
    return query->m_primNext < query->m_primBufferSize ? 1 : 0;
}

const Aggregate::VTable KDTreeMappedArray::sm_vTable = {
    ZTCOBJECTTYPE_KDTREEMAPPEDARRAY,
    [](const Aggregate& a) { return static_cast<const KDTreeMappedArray&>(a).GetSizeThis(); },
    4,
    0,
    [](Aggregate& a) { static_cast<KDTreeMappedArray&>(a).UpdateThis(); },
    &KDTreeMappedArray::LineIntersectionQueryThis,
    &KDTreeMappedArray::BBoxOverlapQueryThis,
};

ResourceDescriptor TriangleKDTreeProcedural::GetResourceDescriptor(std::uint32_t numVertices,
                                                                   std::uint32_t numTriangles,
                                                                   std::uint32_t numBranchNodes,
                                                                   const AABBox& /*bbox*/) {
    const std::uint64_t body =
        ArrayRound16(sizeof(TriangleKDTreeProcedural)) + std::uint64_t{numVertices} * sizeof(Volume::Vector3) +
        std::uint64_t{numTriangles} * sizeof(Triangle) + 4u * ((std::uint64_t{numTriangles} + 7u) / 8u);
    return ResourceDescriptor(ArrayRound16(ArrayRound16(body) + std::uint64_t{ArrayKdTreeArea(numBranchNodes)}), 16);
}

TriangleKDTreeProcedural* TriangleKDTreeProcedural::Initialize(const Resource& resource, std::uint32_t numVertices,
                                                               std::uint32_t numTriangles, std::uint32_t numBranchNodes,
                                                               const AABBox& bbox) {
    auto* base = static_cast<std::uint8_t*>(resource.GetMemory());
    if (base == nullptr) {
        return nullptr;
    }
    auto* tree = new (base) TriangleKDTreeProcedural();
    tree->m_vTable = &sm_vTable;
    tree->m_numVolumes = numTriangles;
    tree->m_numTagBits = HowManyBits(numTriangles + 1);
    tree->m_numVertices = numVertices;
    tree->m_AABB = bbox;
    std::uint64_t at = ArrayRound16(sizeof(TriangleKDTreeProcedural));
    tree->m_triangles = reinterpret_cast<Triangle*>(base + at);
    at += std::uint64_t{numTriangles} * sizeof(Triangle);
    tree->m_vertices = reinterpret_cast<Volume::Vector3*>(base + at);
    at += std::uint64_t{numVertices} * sizeof(Volume::Vector3);
    tree->m_triangleFlags = reinterpret_cast<std::uint32_t*>(base + at);
    at += 4u * ((std::uint64_t{numTriangles} + 7u) / 8u);
    tree->m_kdtree = PlaceArrayTree(base + ArrayRound16(at), numBranchNodes, numTriangles, bbox);
    return tree;
}

void TriangleKDTreeProcedural::MakeTriangle(std::uint32_t t, Volume& volume) const {
    const Triangle& tri = m_triangles[t];
    TriangleVolumeOps::Init(volume, m_vertices[tri.vertices[0]], m_vertices[tri.vertices[1]],
                            m_vertices[tri.vertices[2]]);
    volume.groupID = tri.id;
    volume.surfaceID = tri.id;
    volume.m_flags = GetTriangleFlags(t);
}

std::uint32_t TriangleKDTreeProcedural::LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query,
                                                                  const Matrix* tm) {
    auto& tree = static_cast<TriangleKDTreeProcedural&>(self);
    const Matrix placement = tm != nullptr ? *tm : zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    const Matrix inverse = zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(placement);
    const Volume::Vector3 p0 = zt::math::fpu::TransformPoint(query->m_pt1, inverse);
    const Volume::Vector3 p1 = zt::math::fpu::TransformPoint(query->m_pt2, inverse);
    auto* walk = static_cast<KDTreeLineQuery*>(query->m_curSpatialMapQuery);
    if (walk == nullptr) {
        walk = query->StartWalk<KDTreeLineQuery>(*tree.m_kdtree, p0, p1, query->m_fatness);
    }
    if (query->m_resultsSet != ALLLINEINTERSECTIONS) {
        walk->ClipEnd(query->m_endClipVal);
    }
    std::uint32_t t = 0;
    while (query->m_resCount < query->m_resMax && query->m_instVolCount < query->m_instVolMax &&
           walk->GetNext(t) != 0) {
        if (t >= tree.m_numVolumes) {
            continue;
        }
        const Triangle& tri = tree.m_triangles[t];
        VolumeLineSegIntersectResult& r = query->m_resBuffer[query->m_resCount];
        if (TriangleLineSegIntersect(r, p0, p1 - p0, tree.m_vertices[tri.vertices[0]], tree.m_vertices[tri.vertices[1]],
                                     tree.m_vertices[tri.vertices[2]], query->m_fatness, 0.0f) == 0) {
            continue;
        }
        Volume& kept = query->m_instVolPool[query->m_instVolCount++];
        ++query->m_resCount;
        tree.MakeTriangle(t, kept);
        if (query->m_resultsSet != ALLLINEINTERSECTIONS && r.lineParam < query->m_endClipVal) {
            query->m_endClipVal = r.lineParam;
            walk->ClipEnd(r.lineParam);
        }
        query->RecordProceduralHit(r, kept, placement, ChildTag(query->m_tag, query->m_numTagBits, t + 1),
                                   ChildBits(query->m_numTagBits, tree.m_numTagBits));
    }
    return query->m_resCount < query->m_resMax ? 1 : 0;
}

std::uint32_t TriangleKDTreeProcedural::BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query,
                                                             const Matrix* tm) {
    auto& tree = static_cast<TriangleKDTreeProcedural&>(self);
    auto* walk = static_cast<KDTreeBBoxQuery*>(query->m_curSpatialMapQuery);
    if (walk == nullptr) {
        walk = query->StartWalk<KDTreeBBoxQuery>(*tree.m_kdtree, LocalBox(query->m_aabb, tm));
    }
    std::uint32_t t = 0;
    for (;;) {
        // Out of room in either buffer: the walk waits for the next batch.
        if (query->m_instVolCount >= query->m_instVolMax || query->m_primNext >= query->m_primBufferSize) {
            return 0;
        }
        if (walk->GetNext(t) == 0) {
            return 1;
        }
        if (t >= tree.m_numVolumes) {
            continue;
        }
        Volume& kept = query->m_instVolPool[query->m_instVolCount++];
        tree.MakeTriangle(t, kept);
        AABBox box;
        (void)VolumeGetBBox(kept, tm, 0, box);
        (void)query->AddPrimitiveRef(&kept, tm, box, ChildTag(query->m_tag, query->m_numTagBits, t + 1),
                                     ChildBits(query->m_numTagBits, tree.m_numTagBits));
    }
}

const Aggregate::VTable TriangleKDTreeProcedural::sm_vTable = {
    ZTCOBJECTTYPE_TRIANGLEKDTREEPROCEDURAL,
    [](const Aggregate& a) { return static_cast<const TriangleKDTreeProcedural&>(a).GetSizeThis(); },
    16,
    1,
    [](Aggregate& a) { static_cast<TriangleKDTreeProcedural&>(a).UpdateThis(); },
    &TriangleKDTreeProcedural::LineIntersectionQueryThis,
    &TriangleKDTreeProcedural::BBoxOverlapQueryThis,
};

}  // namespace zt::collision
