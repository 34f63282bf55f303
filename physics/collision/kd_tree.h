// The KD-tree that aggregates find their candidate children through, and its three walks: boxes, boxes
// handed out a leaf group at a time, and lines front to back. An entry number means what the owning
// aggregate says (a volume index, a triangle index, a packed cluster and unit offset).
//
// Layout is fixed because stored meshes count on it: a 48-byte header area, then 32-byte branch nodes.
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"
#include "physics/collision/aa_line_clipper.h"
#include "physics/collision/volume.h"

namespace zt::collision {

class KDTree {
public:
    static constexpr std::uint32_t kBranch = 0xFFFFFFFFu;
    static constexpr std::uint32_t kHeaderArea = 48;
    static constexpr std::uint32_t kMaxDepth = 32;

    struct NodeRef {
        std::uint32_t m_content = 0;  // kBranch, or the leaf's entry count
        std::uint32_t m_index = 0;    // branch node index, or the leaf's first entry
        [[nodiscard]] bool IsBranch() const { return m_content == kBranch; }
    };

    struct BranchNode {
        std::uint32_t m_parent;
        std::uint32_t m_axis;
        NodeRef m_childRefs[2];
        float m_extents[2];  // left contents end at or below [0]; right contents begin at or above [1]
    };
    static_assert(sizeof(BranchNode) == 32);

    static ResourceDescriptor GetResourceDescriptor(std::uint32_t numBranchNodes, std::uint32_t numEntries,
                                                    const AABBox& bbox);

    BranchNode* m_branchNodes = nullptr;
    std::uint32_t m_numBranchNodes = 0;
    std::uint32_t m_numEntries = 0;
    AABBox m_bbox{Volume::Vector3(0, 0, 0), Volume::Vector3(0, 0, 0)};
};
static_assert(sizeof(KDTree) <= KDTree::kHeaderArea);

struct KDTreeBatchBBoxQueryResult {
    std::uint32_t firstEntry;
    std::uint32_t count;
};

class KDTreeBBoxQueryBase {
public:
    KDTreeBBoxQueryBase(const KDTree& tree, const AABBox& box);

protected:
    // Finds the next leaf group the box reaches; false when the walk is over.
    bool NextGroup();

    const KDTree* m_kdtree;
    AABBox m_bbox;
    std::uint32_t m_stack[KDTree::kMaxDepth];
    std::uint32_t m_top = 0;
    std::uint32_t m_resultCount = 0;
    std::uint32_t m_nextEntry = 0;

private:
    void Push(std::uint32_t node);
};

class KDTreeBBoxQuery : public KDTreeBBoxQueryBase {
public:
    using KDTreeBBoxQueryBase::KDTreeBBoxQueryBase;
    std::uint32_t GetNext(std::uint32_t& entry);
};

class KDTreeBatchBBoxQuery : public KDTreeBBoxQueryBase {
public:
    using KDTreeBBoxQueryBase::KDTreeBBoxQueryBase;
    [[nodiscard]] const AABBox& Box() const { return m_bbox; }
    // Up to max leaf groups; 1 when the walk is over, 0 when max were written.
    std::uint32_t GetBatch(KDTreeBatchBBoxQueryResult* results, std::uint32_t max, std::uint32_t& count);
};

class KDTreeLineQueryBase {
public:
    KDTreeLineQueryBase(const KDTree& tree, const Volume::Vector3& p0, const Volume::Vector3& p1, float fatness);

    struct StackElement {
        KDTree::NodeRef m_nodeRef;
        float m_pa;
        float m_pb;
    };

    // Forgets every part of the walk that starts beyond end; the leaf being handed out stays.
    void ClipEnd(float end);
    // The leaf being handed out, taken whole: its next entry and how many are left (then none are).
    std::uint32_t TakeLeaf(std::uint32_t& first) {
        first = m_nextEntry;
        const std::uint32_t count = m_leafCount;
        m_leafCount = 0;
        return count;
    }

protected:
    const KDTree* m_kdtree;
    AALineClipper m_lineClipper;
    StackElement m_stack[KDTree::kMaxDepth];
    std::uint32_t m_top = 0;
    std::uint32_t m_leafCount = 0;
    std::uint32_t m_nextEntry = 0;

    void Push(const KDTree::NodeRef& ref, float pa, float pb);
};

class KDTreeLineQuery : public KDTreeLineQueryBase {
public:
    using KDTreeLineQueryBase::KDTreeLineQueryBase;
    std::uint32_t GetNext(std::uint32_t& entry);
    // Moves to the next leaf the line crosses and takes it whole; 0 entries when the walk is over.
    std::uint32_t GetNextLeaf(std::uint32_t& first);
};

}  // namespace zt::collision
