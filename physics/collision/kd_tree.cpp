#include "physics/collision/kd_tree.h"

#include <algorithm>
#include <cmath>

namespace zt::collision {

namespace {

float KdAxis(const Volume::Vector3& v, std::uint32_t axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

std::uint32_t KdRound16(std::uint32_t n) {
    return (n + 15u) & ~15u;
}

}  // namespace

ResourceDescriptor KDTree::GetResourceDescriptor(std::uint32_t numBranchNodes, std::uint32_t /*numEntries*/,
                                                 const AABBox& /*bbox*/) {
    return ResourceDescriptor(KdRound16(32u * numBranchNodes + kHeaderArea), 16);
}

KDTreeBBoxQueryBase::KDTreeBBoxQueryBase(const KDTree& tree, const AABBox& box) : m_kdtree(&tree), m_bbox(box) {
    if (tree.m_numBranchNodes != 0 && tree.m_branchNodes != nullptr) {
        m_stack[0] = 0;
        m_top = 1;
    } else {
        m_resultCount = tree.m_numEntries;
    }
}

// Pushes past the stack's depth are dropped: trees deeper than that are refused when they are read.
void KDTreeBBoxQueryBase::Push(std::uint32_t node) {
    if (m_top < KDTree::kMaxDepth) {
        m_stack[m_top++] = node;
    }
}

bool KDTreeBBoxQueryBase::NextGroup() {
    while (m_resultCount == 0) {
        if (m_top == 0) {
            return false;
        }
        const KDTree::BranchNode& node = m_kdtree->m_branchNodes[m_stack[--m_top]];
        const std::uint32_t axis = node.m_axis;
        const KDTree::NodeRef& right = node.m_childRefs[1];
        const KDTree::NodeRef& left = node.m_childRefs[0];
        if (KdAxis(m_bbox.m_max, axis) >= node.m_extents[1]) {
            if (right.IsBranch()) {
                Push(right.m_index);
            } else {
                m_resultCount = right.m_content;
                m_nextEntry = right.m_index;
            }
        }
        if (KdAxis(m_bbox.m_min, axis) <= node.m_extents[0]) {
            if (left.IsBranch()) {
                Push(left.m_index);
            } else {
                m_resultCount += left.m_content;
                m_nextEntry = left.m_index;
            }
        }
    }
    return true;
}

std::uint32_t KDTreeBBoxQuery::GetNext(std::uint32_t& entry) {
    if (!NextGroup()) {
        return 0;
    }
    entry = m_nextEntry++;
    --m_resultCount;
    return 1;
}

std::uint32_t KDTreeBatchBBoxQuery::GetBatch(KDTreeBatchBBoxQueryResult* results, std::uint32_t max,
                                             std::uint32_t& count) {
    count = 0;
    if (max == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i < max; ++i) {
        if (!NextGroup()) {
            count = i;
            return 1;
        }
        results[i] = {m_nextEntry, m_resultCount};
        m_resultCount = 0;
    }
    count = max;
    return 0;
}

KDTreeLineQueryBase::KDTreeLineQueryBase(const KDTree& tree, const Volume::Vector3& p0, const Volume::Vector3& p1,
                                         float fatness)
    : m_kdtree(&tree) {
    using zt::math::fpu::Abs;
    using zt::math::fpu::Max;
    const Volume::Vector3 pad = Volume::Vector3(fatness, fatness, fatness) + Max(Abs(p0), Abs(p1)) * 1.0e-6f;
    m_lineClipper.Init(p0, p1, pad, tree.m_bbox);
    float pa = 0.0f;
    float pb = 1.0f;
    (void)m_lineClipper.ClipToAABBox(pa, pb, tree.m_bbox);
    m_stack[0] = {{KDTree::kBranch, 0}, pa, pb};
    if (!(pa < pb)) {
        m_top = 0;
    } else if (tree.m_numBranchNodes != 0 && tree.m_branchNodes != nullptr) {
        m_top = 1;
    } else {
        m_leafCount = tree.m_numEntries;
    }
}

void KDTreeLineQueryBase::Push(const KDTree::NodeRef& ref, float pa, float pb) {
    if (m_top < KDTree::kMaxDepth) {
        m_stack[m_top++] = {ref, pa, pb};
    }
}

void KDTreeLineQueryBase::ClipEnd(float end) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_top; ++i) {
        if (m_stack[i].m_pa <= end) {
            m_stack[kept] = m_stack[i];
            m_stack[kept].m_pb = std::min(m_stack[kept].m_pb, end);
            ++kept;
        }
    }
    m_top = kept;
}

std::uint32_t KDTreeLineQuery::GetNextLeaf(std::uint32_t& first) {
    while (m_leafCount == 0) {
        if (m_top == 0) {
            return 0;
        }
        const StackElement element = m_stack[--m_top];
        if (!element.m_nodeRef.IsBranch()) {
            m_leafCount = element.m_nodeRef.m_content;
            m_nextEntry = element.m_nodeRef.m_index;
            continue;
        }
        const KDTree::BranchNode& node = m_kdtree->m_branchNodes[element.m_nodeRef.m_index];
        const std::uint32_t axis = node.m_axis;
        const float o = KdAxis(m_lineClipper.m_origin, axis);
        const float r = KdAxis(m_lineClipper.m_recip, axis);
        const float p = KdAxis(m_lineClipper.m_padding, axis);
        const float t[2] = {r * ((node.m_extents[0] + p) - o), r * ((node.m_extents[1] - p) - o)};
        const int far = r > 0.0f ? 1 : 0;
        const int nearSide = 1 - far;
        if (element.m_pb > t[far]) {
            Push(node.m_childRefs[far], std::max(element.m_pa, t[far]), element.m_pb);
        }
        if (element.m_pa < t[nearSide]) {
            Push(node.m_childRefs[nearSide], element.m_pa, std::min(element.m_pb, t[nearSide]));
        }
    }
    return TakeLeaf(first);
}

std::uint32_t KDTreeLineQuery::GetNext(std::uint32_t& entry) {
    if (m_leafCount == 0) {
        std::uint32_t first = 0;
        const std::uint32_t count = GetNextLeaf(first);
        if (count == 0) {
            return 0;
        }
        m_leafCount = count;
        m_nextEntry = first;
    }
    entry = m_nextEntry++;
    --m_leafCount;
    return 1;
}

}  // namespace zt::collision
