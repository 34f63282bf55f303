// The aggregates collision data is made of. The clustered mesh holds static triangle geometry in clusters
// (quantised vertices and a byte stream of units) with a KD-tree over the units; the mapped arrays hold
// plain volumes (the simple one side by side, the KD-tree one behind a tree); the procedural triangle
// KD-tree holds an indexed triangle list. Each is built in one block of caller memory and answers the
// query protocol through its table.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/maths/fpu/aabbox.h"
#include "foundation/maths/fpu/matrix44_affine.h"
#include "foundation/maths/fpu/vector3.h"
#include "foundation/resources/resource.h"
#include "foundation/serialization/archive_records.h"
#include "foundation/serialization/binary_iarchive.h"
#include "physics/collision/kd_tree.h"
#include "physics/collision/volume.h"

namespace zt::collision {

// Triangle volumes made on demand: vertices in the transform's first three rows, the cached normal in the
// fourth.
struct TriangleVolumeOps {
    // Identity placement with the three vertices, flags 0x1E3, edge cosines −1; no ids, no padding.
    static void Init(Volume& volume, const Volume::Vector3& v0, const Volume::Vector3& v1, const Volume::Vector3& v2);
    static Volume* Initialize(const Resource& resource, const Volume::Vector3& v0, const Volume::Vector3& v1,
                              const Volume::Vector3& v2);
    static void SetEdgeCos(Volume& volume, float c0, float c1, float c2) { volume.triangleData = {c0, c1, c2}; }
    // The face normal, refreshed when stale, turned by tm when given.
    static void GetNormal(const Volume& volume, Volume::Vector3& out, const Volume::Matrix* tm);
};

// A cluster: a 16-byte header, then its vertices, normals and unit bytes.
struct ClusteredMeshCluster {
    std::uint16_t unitCount;
    std::uint16_t unitDataSize;
    std::uint16_t unitDataStart;  // in 16-byte steps from offset 16
    std::uint16_t normalStart;
    std::uint16_t totalSize;
    std::uint8_t vertexCount;
    std::uint8_t normalCount;
    std::uint8_t compressionMode;
    std::uint8_t padding[3];

    [[nodiscard]] const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
    [[nodiscard]] const std::uint8_t* UnitData() const { return Bytes() + 16 + 16u * unitDataStart; }
    [[nodiscard]] Volume::Vector3 GetVertex(std::uint32_t index, float granularity) const;
    void Get3Vertices(Volume::Vector3* out, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                      float granularity) const;
    void Get4Vertices(Volume::Vector3* out, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t i3,
                      float granularity) const;
    // Bytes the vertex array takes in the given mode.
    [[nodiscard]] static std::uint32_t VertexBytes(std::uint32_t mode, std::uint32_t vertexCount);
};
static_assert(sizeof(ClusteredMeshCluster) == 16);

// One unit read from its bytes: what it holds and how long it is.
struct ClusteredMeshUnit {
    std::uint8_t flags = 0;
    std::uint32_t kind = 0;
    std::uint32_t triangles = 1;  // a quad is two; a list says how many
    const std::uint8_t* indices = nullptr;
    const std::uint8_t* edges = nullptr;  // null without edge bytes
    std::uint32_t groupId = 0;
    std::uint32_t surfaceId = 0;
    std::uint32_t size = 0;

    [[nodiscard]] std::uint32_t NumIndices() const { return triangles + 2; }
    // Triangle i's vertex indices: the unit is a strip, every second triangle turned to keep its winding.
    void TriangleIndices(std::uint32_t i, std::uint32_t out[3]) const;
};

class ClusteredMesh : public Aggregate {
public:
    static constexpr std::uint32_t kSerializeVersion = 2;  // versions 0 to 2 are read
    // The stored layout's mesh object; cluster offsets in stored meshes count on it.
    static constexpr std::uint32_t kStoredObjectSize = 84;
    static constexpr std::uint16_t kWideUnitOffsets = 0x0004;
    static constexpr std::uint16_t kOneSided = 0x0010;

    struct ObjectDescriptor {
        ObjectDescriptor()
            : m_bbox(zt::math::fpu::Vector3Template<float>(0, 0, 0), zt::math::fpu::Vector3Template<float>(0, 0, 0)) {}

        template <class Archive>
        void Serialize(Archive& archive, std::uint32_t /*version*/) {
            archive& QV::Serialization::MakeNamedValue(m_maxClusters, "m_maxClusters");
            archive& QV::Serialization::MakeNamedValue(m_clusterDataSize, "m_clusterDataSize");
            archive& QV::Serialization::MakeNamedValue(m_numBranchNodes, "m_numBranchNodes");
            archive& QV::Serialization::MakeNamedValue(m_maxUnits, "m_maxUnits");
            archive& QV::Serialization::MakeNamedValue(m_bbox, "m_bbox");
        }

        std::uint32_t m_maxClusters = 0;
        std::uint32_t m_clusterDataSize = 0;
        std::uint32_t m_numBranchNodes = 0;
        std::uint32_t m_maxUnits = 0;
        AABBox m_bbox;
    };

    struct ClusterParams {
        float mVertexCompressionGranularity = 0.0f;
        std::uint16_t mFlags = 0;
        std::uint8_t mGroupIdSize = 1;
        std::uint8_t mSurfaceIdSize = 1;
    };

    // The host's object area: the mesh object here is larger than the stored layout's, so the parts behind
    // it sit further in.
    [[nodiscard]] static constexpr std::uint32_t HostObjectArea() { return (sizeof(ClusteredMesh) + 15u) & ~15u; }
    [[nodiscard]] static constexpr std::uint32_t StoredObjectArea() { return (kStoredObjectSize + 15u) & ~15u; }

    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxClusters, std::uint32_t clusterDataSize,
                                                    std::uint32_t numBranchNodes, std::uint32_t maxUnits,
                                                    const AABBox& bbox, float granularity);
    static ResourceDescriptor GetResourceDescriptor(const ObjectDescriptor& descriptor);
    static ClusteredMesh* Initialize(const Resource& resource, std::uint32_t maxClusters, std::uint32_t clusterDataSize,
                                     std::uint32_t numBranchNodes, std::uint32_t maxUnits, const AABBox& bbox,
                                     float granularity);
    // The empty mesh a stored holder is read into.
    static ClusteredMesh* Initialize(const Resource& resource, const ObjectDescriptor& descriptor);
    // The stored object record, checked as it is read: the fields, the KD-tree, the cluster table (offsets
    // mapped to this host's layout) and the clusters, then every unit a leaf reaches.
    void Serialize(QV::Serialization::BinaryIArchive& archive, std::uint32_t version);

    [[nodiscard]] ObjectDescriptor GetObjectDescriptor() const;
    [[nodiscard]] std::uint32_t GetSizeThis() const { return mSizeOfThis; }
    void UpdateThis() { m_AABB = mKDTree->m_bbox; }

    [[nodiscard]] const ClusteredMeshCluster& GetCluster(std::uint32_t i) const {
        return *reinterpret_cast<const ClusteredMeshCluster*>(reinterpret_cast<const std::uint8_t*>(this) +
                                                              mCluster[i]);
    }
    [[nodiscard]] std::uint8_t* ClusterDataStart() { return reinterpret_cast<std::uint8_t*>(this) + mCluster[0]; }
    void GetClusterIndexAndUnitFromNode(std::uint32_t entry, std::uint32_t& cluster, std::uint32_t& offset) const {
        const std::uint32_t shift = 16u + (mClusterParams.mFlags & kWideUnitOffsets);
        cluster = entry >> shift;
        offset = entry & ((1u << shift) - 1u);
    }
    [[nodiscard]] const ClusterParams& GetClusterParams() const { return mClusterParams; }
    [[nodiscard]] float GetVertexCompressionGranularity() const { return mClusterParams.mVertexCompressionGranularity; }
    [[nodiscard]] const KDTree* GetKDTree() const { return mKDTree; }

    // The unit at offset in the cluster's unit bytes.
    [[nodiscard]] ClusteredMeshUnit ReadUnit(const ClusteredMeshCluster& cluster, std::uint32_t offset) const;
    [[nodiscard]] std::uint32_t GetUnitSize(const ClusteredMeshCluster& cluster, std::uint32_t offset) const {
        return ReadUnit(cluster, offset).size;
    }
    [[nodiscard]] Volume::Vector3 GetVertex(const ClusteredMeshCluster& cluster, std::uint32_t index) const {
        return cluster.GetVertex(index, mClusterParams.mVertexCompressionGranularity);
    }
    [[nodiscard]] static std::uint32_t ComputeTriangleFlags(std::uint32_t e0, std::uint32_t e1, std::uint32_t e2,
                                                            std::uint32_t meshFlags);
    // Makes the unit's triangle volumes when all of them fit in maxVolumes (else none); count is how many the
    // unit holds either way. Returns the unit's size.
    std::uint32_t GetUnitVolumes(const ClusteredMeshCluster& cluster, std::uint32_t offset, Volume* volumes,
                                 std::uint32_t maxVolumes, std::uint32_t& count) const;
    // Triangle i of a unit already read.
    void MakeUnitTriangle(const ClusteredMeshCluster& cluster, const ClusteredMeshUnit& unit, std::uint32_t i,
                          Volume& volume) const;
    // The tag of the unit that ends at endOffset, above the query's own bits.
    [[nodiscard]] std::uint32_t UnitTag(std::uint32_t queryTag, std::uint32_t queryBits, std::uint32_t cluster,
                                        std::uint32_t endOffset) const;

    static std::uint32_t LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query, const Matrix* tm);
    static std::uint32_t BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query, const Matrix* tm);
    static const VTable sm_vTable;

    KDTree* mKDTree = nullptr;
    std::uint32_t* mCluster = nullptr;
    ClusterParams mClusterParams;
    std::uint32_t mNumClusters = 0;
    std::uint32_t mMaxClusters = 0;
    std::uint32_t mNumUnits = 0;
    std::uint32_t mMaxUnits = 0;
    std::uint32_t mSizeOfThis = 0;
    std::uint16_t mDefaultGroupId = 0;
    std::uint16_t mDefaultSurfaceId = 0;
    std::uint8_t mDefaultEdgeAngle = 0;
};

// A clustered mesh's suspended walks, with the place inside the leaf where a full buffer stopped them.
struct ClusteredMeshLeafPlace {
    std::uint32_t cluster = 0;
    std::uint32_t offset = 0;
    std::uint32_t unitsLeft = 0;
    std::uint32_t triangle = 0;  // next triangle of the unit at offset
};
struct ClusteredMeshLineWalk {
    KDTreeLineQuery walk;
    ClusteredMeshLeafPlace place;
};
struct ClusteredMeshBoxWalk {
    KDTreeBatchBBoxQuery walk;
    ClusteredMeshLeafPlace place;
};

class MappedArray : public Aggregate {
public:
    Volume* m_volumes = nullptr;

protected:
    // Each volume's box, merged; an empty array keeps its box.
    void UpdateBox();
    // Routes child i to the query: aggregates onto the stack, the rest into the primitive buffer. False when
    // the buffer is full.
    bool OfferLineChild(VolumeLineQuery& query, std::uint32_t i, const Volume& volume, const Matrix* tm) const;
    bool OfferBoxChild(VolumeBBoxQuery& query, std::uint32_t i, const Volume& volume, const Matrix* tm) const;
};

class SimpleMappedArray : public MappedArray {
public:
    struct ObjectDescriptor {
        template <class Archive>
        void Serialize(Archive& archive, std::uint32_t /*version*/) {
            archive& QV::Serialization::MakeNamedValue(m_numVols, "m_numVols");
        }

        std::uint32_t m_numVols = 0;
    };

    // The volumes follow the header in the same block.
    [[nodiscard]] static std::uint32_t VolumesOffset(std::uint32_t sizeOfThis) {
        return (sizeOfThis + alignof(Volume) - 1u) & ~static_cast<std::uint32_t>(alignof(Volume) - 1u);
    }
    SimpleMappedArray(std::uint32_t n, const VTable* vTable, std::uint32_t sizeOfThis);
    static ResourceDescriptor GetResourceDescriptor(std::uint32_t n, const VTable* vTable, std::uint32_t sizeOfThis);
    static ResourceDescriptor GetResourceDescriptor(const ObjectDescriptor& descriptor);
    static SimpleMappedArray* Initialize(const Resource& resource, std::uint32_t n, const VTable* vTable = &sm_vTable,
                                         std::uint32_t sizeOfThis = sizeof(SimpleMappedArray));
    static SimpleMappedArray* Initialize(const Resource& resource, const ObjectDescriptor& descriptor);
    // The stored object record: the base, then as many volumes as the descriptor made room for.
    void Serialize(QV::Serialization::BinaryIArchive& archive, std::uint32_t version);
    void Release() {}
    [[nodiscard]] ObjectDescriptor GetObjectDescriptor() const {
        ObjectDescriptor d;
        d.m_numVols = m_numVolumes;
        return d;
    }
    [[nodiscard]] std::uint32_t GetSizeThis() const {
        return GetResourceDescriptor(m_numVolumes, m_vTable, sizeof(SimpleMappedArray)).Size();
    }
    void UpdateThis() { UpdateBox(); }

    static std::uint32_t LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query, const Matrix* tm);
    static std::uint32_t BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query, const Matrix* tm);
    static const VTable sm_vTable;
};

class KDTreeMappedArray : public MappedArray {
public:
    static ResourceDescriptor GetResourceDescriptor(std::uint32_t n, std::uint32_t numBranchNodes, const AABBox& bbox);
    // Volumes after the header, the tree (entries are volume indices) after them; the caller fills both.
    static KDTreeMappedArray* Initialize(const Resource& resource, std::uint32_t n, std::uint32_t numBranchNodes,
                                         const AABBox& bbox);
    [[nodiscard]] std::uint32_t GetSizeThis() const {
        return GetResourceDescriptor(m_numVolumes, m_kdtree->m_numBranchNodes, m_AABB).Size();
    }
    void UpdateThis() { UpdateBox(); }

    static std::uint32_t LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query, const Matrix* tm);
    static std::uint32_t BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query, const Matrix* tm);
    static const VTable sm_vTable;

    KDTree* m_kdtree = nullptr;
};

class TriangleKDTreeProcedural : public Aggregate {
public:
    struct Triangle {
        std::uint32_t vertices[3];
        std::uint32_t id;  // group and surface id of its volume
    };

    static ResourceDescriptor GetResourceDescriptor(std::uint32_t numVertices, std::uint32_t numTriangles,
                                                    std::uint32_t numBranchNodes, const AABBox& bbox);
    // Vertices, triangles and flag words after the header, the tree after them; the caller fills all four.
    static TriangleKDTreeProcedural* Initialize(const Resource& resource, std::uint32_t numVertices,
                                                std::uint32_t numTriangles, std::uint32_t numBranchNodes,
                                                const AABBox& bbox);
    [[nodiscard]] std::uint32_t GetSizeThis() const {
        return GetResourceDescriptor(m_numVertices, m_numVolumes, m_kdtree->m_numBranchNodes, m_AABB).Size();
    }
    void UpdateThis() { m_AABB = m_kdtree->m_bbox; }
    [[nodiscard]] std::uint32_t GetTriangleFlags(std::uint32_t t) const {
        const std::uint32_t nibble = (m_triangleFlags[t >> 3] >> (4u * (t & 7u))) & 0xFu;
        return (nibble << 4) | 0x3u;
    }
    // Triangle t's volume in the aggregate's space.
    void MakeTriangle(std::uint32_t t, Volume& volume) const;

    static std::uint32_t LineIntersectionQueryThis(Aggregate& self, VolumeLineQuery* query, const Matrix* tm);
    static std::uint32_t BBoxOverlapQueryThis(Aggregate& self, VolumeBBoxQuery* query, const Matrix* tm);
    static const VTable sm_vTable;

    std::uint32_t m_numVertices = 0;
    Triangle* m_triangles = nullptr;
    Volume::Vector3* m_vertices = nullptr;
    KDTree* m_kdtree = nullptr;
    std::uint32_t* m_triangleFlags = nullptr;
};

}  // namespace zt::collision
