// Builds small clustered meshes in memory for tests: clusters of float vertices and hand-written unit
// bytes, behind a tree without branch nodes (one leaf over every unit).
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "physics/collision/collision_types.h"

namespace mesh_fixture {

using Vec3 = zt::collision::Volume::Vector3;

// unitCount is stored as given and is not checked against units, so a caller has to keep the two
// in step by hand.
struct ClusterSource {
    std::vector<Vec3> vertices;
    std::vector<std::uint8_t> units;
    std::uint16_t unitCount;
};

// Rounds up to a multiple of 16 by adding 15 and clearing the low four bits: 36 gives 48, while 48
// and 0 stay as they are.
inline std::uint32_t Round16(std::uint32_t n) {
    return (n + 15u) & ~15u;
}

class MeshBlock {
public:
    MeshBlock(const std::vector<ClusterSource>& clusters, std::uint32_t maxUnits, const zt::collision::AABBox& box,
              std::uint16_t flags = 0x10, std::uint8_t groupIdSize = 1, std::uint8_t surfaceIdSize = 1) {
        // A cluster takes a 16-byte header, then its vertices and its unit bytes, each rounded up
        // to 16. Three vertices and 10 unit bytes give 16 + 48 + 16 = 80. The sum must match the
        // steps of offset in the loop below, or the copies would run past the space asked for.
        std::uint32_t dataSize = 0;
        for (const ClusterSource& c : clusters) {
            dataSize += 16 + Round16(12u * static_cast<std::uint32_t>(c.vertices.size())) +
                        Round16(static_cast<std::uint32_t>(c.units.size()));
        }
        const auto n = static_cast<std::uint32_t>(clusters.size());
        const zt::ResourceDescriptor need =
            zt::collision::ClusteredMesh::GetResourceDescriptor(n, dataSize, 0, maxUnits, box, 0.01f);
        m_memory.reset(new std::uint64_t[need.Size() / 8 + 2]());
        mesh = zt::collision::ClusteredMesh::Initialize(zt::Resource(m_memory.get()), n, dataSize, 0, maxUnits, box,
                                                        0.01f);
        mesh->mClusterParams.mFlags = flags;
        mesh->mClusterParams.mGroupIdSize = groupIdSize;
        mesh->mClusterParams.mSurfaceIdSize = surfaceIdSize;
        auto* base = reinterpret_cast<std::uint8_t*>(mesh);
        // Initialize leaves the byte offset of the first cluster here. It is measured from the
        // start of the mesh object, and later clusters follow on from it.
        std::uint32_t offset = mesh->mCluster[0];
        for (std::uint32_t i = 0; i < n; ++i) {
            const ClusterSource& c = clusters[i];
            mesh->mCluster[i] = offset;
            const auto vertexBytes = Round16(12u * static_cast<std::uint32_t>(c.vertices.size()));
            zt::collision::ClusteredMeshCluster header{};
            header.unitCount = c.unitCount;
            header.unitDataSize = static_cast<std::uint16_t>(c.units.size());
            // Counted in 16-byte steps past the header, not in bytes: three vertices fill 48
            // bytes, so the units start at 3.
            header.unitDataStart = static_cast<std::uint16_t>(vertexBytes / 16);
            header.vertexCount = static_cast<std::uint8_t>(c.vertices.size());
            std::memcpy(base + offset, &header, 16);
            std::memcpy(base + offset + 16, c.vertices.data(), 12 * c.vertices.size());
            std::memcpy(base + offset + 16 + vertexBytes, c.units.data(), c.units.size());
            offset += 16 + vertexBytes + Round16(static_cast<std::uint32_t>(c.units.size()));
            mesh->mNumUnits += c.unitCount;
        }
        mesh->mNumClusters = n;
    }

    zt::collision::ClusteredMesh* mesh = nullptr;

private:
    // mesh points into this block, so it is valid only while the block is held.
    std::unique_ptr<std::uint64_t[]> m_memory;
};

}  // namespace mesh_fixture
