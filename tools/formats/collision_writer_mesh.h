// The parts of a written clustered mesh: its units in KD-tree leaf order, the tree over them, and the
// clusters they are gathered into.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/formats/collision_writer.h"

namespace Tools {

struct WrittenKdNode {
    std::uint32_t parent = 0;
    std::uint32_t axis = 0;
    std::uint32_t content[2] = {0, 0};  // 0xFFFFFFFF a branch
    std::uint32_t index[2] = {0, 0};    // branch node, or (until placed) the leaf's first unit in order
    float extents[2] = {0.0f, 0.0f};
};

struct WrittenCluster {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::uint8_t> units;
    std::uint16_t unitCount = 0;
    std::uint32_t storedOffset = 0;
};

struct WrittenMesh {
    std::vector<WrittenKdNode> nodes;
    std::vector<WrittenCluster> clusters;
    std::uint32_t numUnits = 0;
    std::uint32_t clusterDataSize = 0;
    std::uint32_t storedSize = 0;  // the stored layout's mesh block
    CollisionBox box;
    bool ok = true;  // false for what the format cannot hold
};

// Units, tree and clusters of the source; not ok for a vertex mode, id size or cluster size the format does
// not have, or more clusters than narrow unit references reach.
[[nodiscard]] WrittenMesh LayOutCollisionMesh(const CollisionMeshSource& source);

}  // namespace Tools
