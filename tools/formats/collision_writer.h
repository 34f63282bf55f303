// Serialized collision assets: the 12-byte envelope ("ZTC" and a zero byte, four unused bytes, the size n
// of the object memory as a big-endian word), n zero bytes in which the reader builds its objects, then a
// little-endian binary archive ("BNRY", version 2, "LTLE") of an object kind and its holder:
//   kind 1, a clustered mesh:  mesh version 2; descriptor version 1: clusters, cluster data size, branch
//                              nodes, units, box (version 1; min and max, each version 1 and three floats)
//   kind 0, a mapped array:    array version 1; descriptor version 1: volume count; per volume its type id
//                              (1 sphere, 2 capsule, 4 box), radius and three dimensions (box: half
//                              extents; capsule: y is the half length); the array's box as above
//   kind 2: nothing.
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct CollisionBox {
    float min[3] = {0.0f, 0.0f, 0.0f};
    float max[3] = {0.0f, 0.0f, 0.0f};
};

struct CollisionMeshSource {
    std::uint32_t clusters = 1;
    std::uint32_t clusterDataSize = 0;
    std::uint32_t branchNodes = 0;
    std::uint32_t units = 0;
    CollisionBox box;
};

struct CollisionVolumeSource {
    std::uint32_t type = 4;
    float radius = 0.0f;
    float dimensions[3] = {0.0f, 0.0f, 0.0f};
};

struct CollisionPropsSource {
    std::vector<CollisionVolumeSource> volumes;
    CollisionBox box;  // min equal to max: the reader computes it from the volumes
};

// Object memory enough for what the reader builds on a 64-bit host: a holder and each volume.
inline constexpr std::uint32_t kCollisionHolderBytes = 256;
inline constexpr std::uint32_t kCollisionVolumeBytes = 64;

[[nodiscard]] std::vector<std::uint8_t> WriteCollisionAsset(const CollisionMeshSource& mesh);
[[nodiscard]] std::vector<std::uint8_t> WriteCollisionAsset(const CollisionPropsSource& props);
[[nodiscard]] std::vector<std::uint8_t> WriteEmptyCollisionAsset();

}  // namespace Tools
