// A clustered mesh's stored record, read into the empty mesh its descriptor sized. Every count and offset
// from the data is checked before it is used: what a query later walks (the tree, the leaves' units and
// their vertex indices) lies inside the mesh's block, and nothing is written outside it.
#include <cmath>
#include <vector>

#include "foundation/serialization/maths_records.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/stored_records.h"

namespace zt::collision {

namespace {

using Archive = QV::Serialization::BinaryIArchive;
using QV::Serialization::MakeNamedValue;

// Fills the branch nodes the descriptor made room for. The stored sizes go into locals and are
// only compared, so the tree's own counts never come from the data.
bool ReadKdTree(Archive& archive, KDTree& tree, std::uint32_t expectedNodes, std::uint32_t expectedEntries) {
    std::uint32_t version = 1;
    archive.ClassBegin(version, "KDTree");
    archive.TrackInternalPointer(tree.m_branchNodes);
    std::uint32_t nodes = 0;
    std::uint32_t entries = 0;
    archive& MakeNamedValue(nodes, "m_numBranchNodes") & MakeNamedValue(entries, "m_numEntries");
    if (!archive.IsGood()) {
        return false;
    }
    // Must come before the loop, which writes one node for each stored count and would otherwise
    // run past the array.
    if (nodes != expectedNodes || entries != expectedEntries) {
        RefuseStored(archive, "the KD-tree's sizes differ from the descriptor's");
        return false;
    }
    std::uint32_t arrayVersion = 1;
    archive.ArrayBegin(arrayVersion, "m_branchNodes");
    for (std::uint32_t i = 0; i < nodes && archive.IsGood(); ++i) {
        KDTree::BranchNode& node = tree.m_branchNodes[i];
        archive& MakeNamedValue(node.m_parent) & MakeNamedValue(node.m_axis);
        std::uint32_t refsVersion = 1;
        archive.ArrayBegin(refsVersion, "m_childRefs");
        for (KDTree::NodeRef& ref : node.m_childRefs) {
            archive& MakeNamedValue(ref.m_content) & MakeNamedValue(ref.m_index);
        }
        archive& MakeNamedValue(node.m_extents[0]) & MakeNamedValue(node.m_extents[1]);
        // Axes 0 to 2 pass. A refusal fails the archive, and that also ends the loop.
        if (archive.IsGood() && node.m_axis > 2) {
            RefuseStored(archive, "a KD-tree node names an axis past z");
        }
    }
    archive& MakeNamedValue(tree.m_bbox, "m_bbox");
    archive.ClassEnd();
    return archive.IsGood();
}

// The tree from its root: every branch reference in range, no node reached twice (no cycles), no path
// deeper than the walks' stacks.
const char* CheckTreeShape(const KDTree& tree) {
    // Without branch nodes the tree is a single leaf, which CheckLeaves covers.
    if (tree.m_numBranchNodes == 0) {
        return nullptr;
    }
    std::vector<bool> seen(tree.m_numBranchNodes, false);
    struct Item {
        std::uint32_t node;
        std::uint32_t depth;
    };
    // An explicit stack keeps a long chain of nodes off the call stack. The root counts as depth
    // 1, so a branch at depth kMaxDepth still passes and one below it is refused; leaves add no
    // depth.
    std::vector<Item> stack{{0, 1}};
    seen[0] = true;
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (item.depth > KDTree::kMaxDepth) {
            return "the KD-tree is deeper than 32";
        }
        for (const KDTree::NodeRef& ref : tree.m_branchNodes[item.node].m_childRefs) {
            if (!ref.IsBranch()) {
                continue;
            }
            if (ref.m_index >= tree.m_numBranchNodes) {
                return "a KD-tree reference lies past the branch nodes";
            }
            // Nodes are marked when pushed, so each is pushed at most once and the loop ends even
            // on cyclic data. A node shared by two parents is refused as well, cycle or not. The
            // range check above must come first, as the index is used on seen here.
            if (seen[ref.m_index]) {
                return "a KD-tree node is reached twice (a cycle)";
            }
            seen[ref.m_index] = true;
            stack.push_back({ref.m_index, item.depth + 1});
        }
    }
    return nullptr;
}

// The unit at offset lies inside its cluster's unit bytes and names only the cluster's vertices; its size.
const char* CheckUnit(const ClusteredMesh& mesh, const ClusteredMeshCluster& cluster, std::uint32_t offset,
                      std::uint32_t& size) {
    const std::uint32_t end = cluster.unitDataSize;
    if (offset >= end) {
        return "a unit lies past its cluster's unit data";
    }
    const std::uint8_t* p = cluster.UnitData() + offset;
    const std::uint32_t kind = p[0] & 0x0Fu;
    // Kind 3 keeps its triangle count in a second byte, which must exist before p[1] is read
    // below.
    if (kind == 3 && offset + 1 >= end) {
        return "a unit lies past its cluster's unit data";
    }
    // The fixed part first, so the unit is read only inside its bytes.
    const std::uint32_t triangles = kind == 2 ? 2u : (kind == 3 ? p[1] : 1u);
    const std::uint32_t head = 1u + (kind == 3 ? 1u : 0u);
    // Neighbouring triangles share an edge, so each one after the first adds a single vertex: 3
    // indices for one triangle, 4 for a pair, 5 for a list of three.
    const std::uint32_t indices = triangles + 2;
    const ClusteredMesh::ClusterParams& params = mesh.GetClusterParams();
    // Flag 0x20 adds one edge byte per index, 0x40 a group id and 0x80 a surface id. A first byte
    // of 0xE1 with a two-byte group id and a one-byte surface id needs 1 + 3 + 3 + 2 + 1 = 10
    // bytes.
    const std::uint32_t need = head + indices + ((p[0] & 0x20u) != 0 ? indices : 0u) +
                               ((p[0] & 0x40u) != 0 ? params.mGroupIdSize : 0u) +
                               ((p[0] & 0x80u) != 0 ? params.mSurfaceIdSize : 0u);
    if (kind == 3 && triangles == 0) {
        return "a triangle list holds no triangle";
    }
    // The subtraction cannot wrap, since offset is below end here. A unit that ends exactly on the
    // last byte passes.
    if (need > end - offset) {
        return "a unit lies past its cluster's unit data";
    }
    for (std::uint32_t i = 0; i < indices; ++i) {
        // Indices count from the cluster's own first vertex, so the bound is this cluster's
        // vertexCount and not a total over the mesh.
        if (p[head + i] >= cluster.vertexCount) {
            return "a unit names a vertex outside its cluster";
        }
    }
    // Written only on success; callers add it to their offset to reach the next unit.
    size = need;
    return nullptr;
}

// Every leaf's run of units, from its first unit on into the following clusters; the run of two sibling
// leaves too, which the box walk takes as one.
const char* CheckLeaves(const ClusteredMesh& mesh) {
    const KDTree& tree = *mesh.GetKDTree();
    std::vector<KDTree::NodeRef> leaves;
    if (tree.m_numBranchNodes == 0) {
        // The whole mesh is one leaf here: all entries, starting at index 0.
        leaves.push_back({tree.m_numEntries, 0});
    } else {
        // Goes over the node array rather than down from the root, so leaves under nodes the root
        // does not reach are checked too.
        for (std::uint32_t i = 0; i < tree.m_numBranchNodes; ++i) {
            const KDTree::NodeRef* refs = tree.m_branchNodes[i].m_childRefs;
            for (int side = 0; side < 2; ++side) {
                if (!refs[side].IsBranch()) {
                    leaves.push_back(refs[side]);
                }
            }
            // Two leaves side by side are walked as one run from the left one's first unit.
            if (!refs[0].IsBranch() && !refs[1].IsBranch()) {
                // Added in 64 bits and capped, because two counts of 0x80000000 would wrap to 0 in
                // 32 bits and the joined run would pass unchecked. A capped run is still stopped
                // by the cluster bound below.
                const std::uint64_t both = std::uint64_t{refs[0].m_content} + refs[1].m_content;
                leaves.push_back(
                    {static_cast<std::uint32_t>(both > 0xFFFFFFFEu ? 0xFFFFFFFEu : both), refs[0].m_index});
            }
        }
    }
    for (const KDTree::NodeRef& leaf : leaves) {
        std::uint32_t cluster = 0;
        std::uint32_t offset = 0;
        mesh.GetClusterIndexAndUnitFromNode(leaf.m_index, cluster, offset);
        for (std::uint32_t n = 0; n < leaf.m_content; ++n) {
            // Tested at each unit, because the run can step into a new cluster after any of them.
            if (cluster >= mesh.mNumClusters) {
                return "a KD-tree leaf names a cluster past the mesh's";
            }
            const ClusteredMeshCluster& c = mesh.GetCluster(cluster);
            std::uint32_t size = 0;
            if (const char* fault = CheckUnit(mesh, c, offset, size)) {
                return fault;
            }
            offset += size;
            // With 11 unit bytes holding units of 5 and 6, the offset goes 0, 5, 11 and the run
            // moves to the next cluster's first unit. A run that ends there never looks at that
            // cluster, so it may finish on the mesh's last one.
            if (offset >= c.unitDataSize) {
                offset = 0;
                ++cluster;
            }
        }
    }
    return nullptr;
}

// One cluster record at its mapped place; its parts must lie inside the block.
bool ReadCluster(Archive& archive, ClusteredMesh& mesh, std::uint32_t place, std::uint32_t blockSize,
                 std::uint32_t meshVersion) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&mesh) + place;
    // The header is built in a local and copied into the block only after the mode and the extents
    // have passed.
    ClusteredMeshCluster header{};
    header.unitCount = ReadStoredU16(archive);
    header.unitDataSize = ReadStoredU16(archive);
    header.unitDataStart = ReadStoredU16(archive);
    header.normalStart = ReadStoredU16(archive);
    header.totalSize = ReadStoredU16(archive);
    header.compressionMode = ReadStoredU8(archive);
    header.vertexCount = ReadStoredU8(archive);
    header.normalCount = ReadStoredU8(archive);
    if (!archive.IsGood()) {
        return false;
    }
    if (header.compressionMode > 2) {
        RefuseStored(archive, "a cluster's vertex mode is unknown");
        return false;
    }
    const bool joined = header.compressionMode == 0 && meshVersion < 2;  // vertices and normals in one array
    // The ends are offsets from the cluster's start, with 16 bytes for the header. In the joined
    // layout 4 vertices and 2 normals end at 16 + 12 * 6 = 88.
    const std::uint64_t vertexEnd =
        16u + (joined ? 12u * (std::uint64_t{header.vertexCount} + header.normalCount)
                      : ClusteredMeshCluster::VertexBytes(header.compressionMode, header.vertexCount));
    const std::uint64_t normalEnd =
        16u + 16u * std::uint64_t{header.normalStart} + 12u * std::uint64_t{header.normalCount};
    // Starts count in 16-byte steps from behind the header: a unitDataStart of 7 with 11 unit
    // bytes ends at 16 + 112 + 11 = 139.
    const std::uint64_t unitEnd = 16u + 16u * std::uint64_t{header.unitDataStart} + header.unitDataSize;
    // The joined layout does not use normalStart, so its normalEnd is left out. The sums are
    // 64-bit, so adding place cannot wrap past the block check.
    const std::uint64_t end = std::max({vertexEnd, joined ? 0u : normalEnd, unitEnd});
    if (place + end > blockSize) {
        RefuseStored(archive, "a cluster runs past the mesh's cluster data");
        return false;
    }
    std::memcpy(bytes, &header, sizeof header);
    std::uint8_t* data = bytes + 16;
    std::uint32_t version = 1;
    // Mode 1 stores three 32-bit base integers and then 16-bit components. Component i lies at 12
    // + 2 * i, so the second vertex's y (i = 4) is at byte 20.
    if (header.compressionMode == 1) {
        auto* base = reinterpret_cast<std::int32_t*>(data);
        for (int i = 0; i < 3; ++i) {
            archive& MakeNamedValue(base[i]);
        }
        for (std::uint32_t i = 0; i < 3u * header.vertexCount && archive.IsGood(); ++i) {
            const std::uint16_t v = ReadStoredU16(archive);
            std::memcpy(data + 12 + 2 * i, &v, 2);
        }
    } else if (header.compressionMode == 2) {
        for (std::uint32_t i = 0; i < 3u * header.vertexCount && archive.IsGood(); ++i) {
            std::int32_t v = 0;
            archive& MakeNamedValue(v);
            std::memcpy(data + 4 * i, &v, 4);
        }
    } else {
        // In the joined layout the normals follow the last vertex directly: with 4 vertices the
        // first normal is at byte 48 of the data.
        const std::uint32_t count = header.vertexCount + (joined ? header.normalCount : 0u);
        archive.ArrayBegin(version, "vertexArray");
        for (std::uint32_t i = 0; i < count && archive.IsGood(); ++i) {
            float v[3] = {0, 0, 0};
            archive& MakeNamedValue(v[0]) & MakeNamedValue(v[1]) & MakeNamedValue(v[2]);
            std::memcpy(data + 12 * i, v, 12);
        }
    }
    if (!joined) {
        // The array is opened even when normalCount is 0, so the record carries it whenever the
        // layout is not joined.
        archive.ArrayBegin(version, "normalArray");
        std::uint8_t* normals = data + 16u * header.normalStart;
        for (std::uint32_t i = 0; i < header.normalCount && archive.IsGood(); ++i) {
            float v[3] = {0, 0, 0};
            archive& MakeNamedValue(v[0]) & MakeNamedValue(v[1]) & MakeNamedValue(v[2]);
            std::memcpy(normals + 12 * i, v, 12);
        }
    }
    (void)archive.ReadBytes(data + 16u * header.unitDataStart, header.unitDataSize);
    if (archive.IsGood()) {
        // Units in a cluster run back to back over its unit bytes.
        std::uint32_t offset = 0;
        const auto& cluster = *reinterpret_cast<const ClusteredMeshCluster*>(bytes);
        // CheckUnit takes the id sizes from the mesh's cluster parameters, so Serialize has to set
        // those before it reads any cluster.
        for (std::uint32_t u = 0; u < header.unitCount; ++u) {
            std::uint32_t size = 0;
            if (const char* fault = CheckUnit(mesh, cluster, offset, size)) {
                RefuseStored(archive, fault);
                return false;
            }
            offset += size;
        }
    }
    return archive.IsGood();
}

}  // namespace

// The descriptor has already laid out the block, and its sizes and pointers are saved here before
// the record overwrites the members. The reading order is fixed by the stream: base, parameters,
// tree, cluster offsets, clusters. The leaves are checked last because their runs are decoded from
// the clusters' unit bytes.
void ClusteredMesh::Serialize(QV::Serialization::BinaryIArchive& archive, std::uint32_t version) {
    const std::uint32_t maxClusters = mMaxClusters;
    const std::uint32_t maxUnits = mMaxUnits;
    const std::uint32_t blockSize = mSizeOfThis;
    const std::uint32_t nodes = mKDTree->m_numBranchNodes;
    KDTree* const tree = mKDTree;
    std::uint32_t* const table = mCluster;

    std::uint32_t proceduralVersion = 1;
    archive.ClassBegin(proceduralVersion, "Procedural");
    ReadAggregateBase(archive, *this);
    float granularity = 0.0f;
    std::uint32_t storedSize = 0;
    // The granularity and the stored size go into locals: the first is tested before the mesh
    // takes it, the second is read only to move past it.
    archive& MakeNamedValue(mNumClusters, "mNumClusters") & MakeNamedValue(mMaxClusters, "mMaxClusters") &
        MakeNamedValue(mNumUnits, "mNumUnits") & MakeNamedValue(mMaxUnits, "mMaxUnits") &
        MakeNamedValue(granularity, "mVertexCompressionGranularity") & MakeNamedValue(storedSize, "mSizeOfThis");
    const std::uint16_t flags = ReadStoredU16(archive);
    const std::uint16_t defaultGroup = ReadStoredU16(archive);
    const std::uint16_t defaultSurface = ReadStoredU16(archive);
    const std::uint8_t edgeAngle = ReadStoredU8(archive);
    const std::uint8_t groupIdSize = ReadStoredU8(archive);
    const std::uint8_t surfaceIdSize = ReadStoredU8(archive);
    mSizeOfThis = blockSize;  // the stored size is the other layout's
    if (!archive.IsGood()) {
        return;
    }
    // The block was laid out for these capacities, so they must match exactly, while the used
    // counts below may be smaller.
    if (mMaxClusters != maxClusters || mMaxUnits != maxUnits) {
        RefuseStored(archive, "the mesh's capacities differ from its descriptor's");
        return;
    }
    // The offset loop writes one table entry per cluster, and this keeps it inside the table.
    if (mNumClusters > mMaxClusters) {
        RefuseStored(archive, "more clusters than mMaxClusters");
        return;
    }
    if (mNumUnits > mMaxUnits) {
        RefuseStored(archive, "more units than mMaxUnits");
        return;
    }
    // These sizes enter each unit's length in CheckUnit, so a wrong one would shift all units
    // behind it.
    if ((groupIdSize != 1 && groupIdSize != 2) || (surfaceIdSize != 1 && surfaceIdSize != 2)) {
        RefuseStored(archive, "an id size other than 1 or 2");
        return;
    }
    // Infinities are refused here as well as NaN.
    if (!std::isfinite(granularity)) {
        RefuseStored(archive, "the vertex granularity is not a number");
        return;
    }
    mClusterParams = {granularity, flags, groupIdSize, surfaceIdSize};
    mDefaultGroupId = defaultGroup;
    mDefaultSurfaceId = defaultSurface;
    mDefaultEdgeAngle = edgeAngle;

    archive.TrackInternalPointer(mKDTree);
    // The tree is read through the saved pointer, and its entry count must equal the unit
    // capacity, not the number of units in use.
    if (!ReadKdTree(archive, *tree, nodes, maxUnits)) {
        return;
    }
    if (const char* fault = CheckTreeShape(*tree)) {
        RefuseStored(archive, fault);
        return;
    }
    archive.TrackInternalPointer(mCluster);
    // Stored offsets count on the other layout's 84-byte object: the parts behind it sit further in here.
    const std::uint32_t first = maxClusters != 0 ? table[0] : blockSize;
    // Taken after first, which needs the descriptor's table[0] before the loop overwrites it.
    const std::uint32_t shift = HostObjectArea() - StoredObjectArea();
    for (std::uint32_t i = 0; i < mNumClusters && archive.IsGood(); ++i) {
        std::uint32_t stored = 0;
        archive& MakeNamedValue(stored);
        const std::uint64_t place = std::uint64_t{stored} + shift;
        // The place must not precede the cluster data, must leave room for the 16-byte header and
        // must be a multiple of 16: 0x120 can pass, 0x128 cannot.
        if (archive.IsGood() && (place < first || place + 16 > blockSize || (place & 15u) != 0)) {
            RefuseStored(archive, "a cluster offset lies outside the mesh's cluster data");
        }
        table[i] = static_cast<std::uint32_t>(place);
    }
    // A second pass, because the record holds the whole offset table ahead of the first cluster. A
    // refused offset leaves the archive failed, so its place is never followed.
    for (std::uint32_t i = 0; i < mNumClusters && archive.IsGood(); ++i) {
        (void)ReadCluster(archive, *this, table[i], blockSize, version);
    }
    archive.ClassEnd();
    if (!archive.IsGood()) {
        return;
    }
    if (const char* fault = CheckLeaves(*this)) {
        RefuseStored(archive, fault);
        return;
    }
    // Reached only when all checks have passed; the early returns leave before the function table
    // is set.
    mKDTree = tree;
    mCluster = table;
    m_vTable = &sm_vTable;
}

}  // namespace zt::collision
