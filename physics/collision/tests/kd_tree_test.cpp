// KD-tree walks over a small hand-built tree: root splits x at 0/1 into a branch (y at 0/0.5, leaves
// {0,1} and {2,3}) and a leaf {4,5}.
#include <gtest/gtest.h>

#include <vector>

#include "physics/collision/kd_tree.h"

namespace kd_tree_test {

using zt::collision::AABBox;
using zt::collision::KDTree;
using Vec3 = zt::collision::Volume::Vector3;

// The tree points into this struct's own nodes array, so a copied SmallTree would hold a tree that
// still reads the nodes of the original.
struct SmallTree {
    SmallTree() {
        // Splits on axis 0: the left child is branch 1, the right a leaf of two entries starting
        // at 4. The last pair holds where the left side ends (0) and where the right side starts
        // (1), with a gap between them.
        nodes[0] = {0, 0, {{KDTree::kBranch, 1}, {2, 4}}, {0.0f, 1.0f}};
        nodes[1] = {0, 1, {{2, 0}, {2, 2}}, {0.0f, 0.5f}};
        tree.m_branchNodes = nodes;
        tree.m_numBranchNodes = 2;
        tree.m_numEntries = 6;
        // Line walks are held to this box as well as to the nodes: the line at y = 5 below finds
        // nothing because the box ends at y = 2.
        tree.m_bbox = AABBox(Vec3(-2, -2, -2), Vec3(2, 2, 2));
    }
    KDTree::BranchNode nodes[2];
    KDTree tree;
};

std::vector<std::uint32_t> BoxEntries(const KDTree& tree, const AABBox& box) {
    zt::collision::KDTreeBBoxQuery walk(tree, box);
    std::vector<std::uint32_t> out;
    std::uint32_t e = 0;
    while (walk.GetNext(e) != 0) {
        out.push_back(e);
    }
    return out;
}

// Drains what is left of the walk, so a test can take entries or clip it first; entries already
// taken are not in the result.
std::vector<std::uint32_t> LineEntries(zt::collision::KDTreeLineQuery& walk) {
    std::vector<std::uint32_t> out;
    std::uint32_t e = 0;
    while (walk.GetNext(e) != 0) {
        out.push_back(e);
    }
    return out;
}

using Entries = std::vector<std::uint32_t>;

TEST(KDTreeWalks, BoxWalksByTheExtents) {
    const SmallTree t;
    // A box reaches the left side when its min is at or below the first extent, and the right side
    // when its max is at or above the second. With x from 0.2 to 0.8 neither holds, as 0.2 > 0 and
    // 0.8 < 1. When both sides of the root are reached, the right one comes out first.
    const struct {
        const char* name;
        AABBox box;
        Entries want;
    } cases[] = {
        {"left of the left branch", AABBox(Vec3(-1, -1, 0), Vec3(-0.5f, -0.5f, 0)), {0, 1}},
        {"both leaves of the branch, one group", AABBox(Vec3(-1, -1, 0), Vec3(-0.5f, 1, 0)), {0, 1, 2, 3}},
        {"max on the right extent reaches the right", AABBox(Vec3(0.5f, 0.6f, 0), Vec3(1, 1, 0)), {4, 5}},
        {"min on the left extent reaches the left", AABBox(Vec3(0, 0.6f, 0), Vec3(0.5f, 1, 0)), {2, 3}},
        {"between the extents reaches nothing", AABBox(Vec3(0.2f, 0.1f, 0), Vec3(0.8f, 0.4f, 0)), {}},
        {"everything", AABBox(Vec3(-2, -2, -2), Vec3(2, 2, 2)), {4, 5, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxEntries(t.tree, c.box), c.want) << c.name;
    }
    // Without branch nodes every entry comes back whatever the box.
    KDTree flat;
    flat.m_numEntries = 3;
    EXPECT_EQ(BoxEntries(flat, AABBox(Vec3(50, 50, 50), Vec3(51, 51, 51))), (Entries{0, 1, 2}));
}

TEST(KDTreeWalks, BatchesAreLeafGroups) {
    const SmallTree t;
    zt::collision::KDTreeBatchBBoxQuery walk(t.tree, AABBox(Vec3(-2, -2, -2), Vec3(2, 2, 2)));
    zt::collision::KDTreeBatchBBoxQueryResult results[4];
    std::uint32_t count = 9;
    EXPECT_EQ(walk.GetBatch(results, 0, count), 0u);
    EXPECT_EQ(count, 0u);
    // A return of 0 means the walk stopped for lack of room and can go on, 1 that it is finished.
    // The call with no room must not use up a group, so the first one still starts at 4.
    EXPECT_EQ(walk.GetBatch(results, 1, count), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(results[0].firstEntry, 4u);
    EXPECT_EQ(results[0].count, 2u);
    EXPECT_EQ(walk.GetBatch(results, 4, count), 1u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(results[0].firstEntry, 0u);  // both leaves of the branch as one group
    EXPECT_EQ(results[0].count, 4u);
}

TEST(KDTreeWalks, LinesVisitFrontToBackAndClip) {
    const SmallTree t;
    zt::collision::KDTreeLineQuery forward(t.tree, Vec3(-5, -1, 0), Vec3(5, -1, 0), 0.0f);
    EXPECT_EQ(LineEntries(forward), (Entries{0, 1, 4, 5}));
    zt::collision::KDTreeLineQuery backward(t.tree, Vec3(5, -1, 0), Vec3(-5, -1, 0), 0.0f);
    EXPECT_EQ(LineEntries(backward), (Entries{4, 5, 0, 1}));
    zt::collision::KDTreeLineQuery missing(t.tree, Vec3(5, 5, 0), Vec3(-5, 5, 0), 0.0f);
    EXPECT_EQ(LineEntries(missing), Entries{});
    // A fat line reaches the tree's box from outside it.
    zt::collision::KDTreeLineQuery fat(t.tree, Vec3(5, 2.5f, 0), Vec3(-5, 2.5f, 0), 1.0f);
    EXPECT_EQ(LineEntries(fat), (Entries{4, 5, 2, 3}));

    // Clipped at 0.4 after the first leaf began: the left half (crossed from 0.5 on) is forgotten, the
    // leaf being handed out is not.
    zt::collision::KDTreeLineQuery clipped(t.tree, Vec3(5, -1, 0), Vec3(-5, -1, 0), 0.0f);
    std::uint32_t e = 0;
    ASSERT_EQ(clipped.GetNext(e), 1u);
    EXPECT_EQ(e, 4u);
    // x = 5 - 10t falls to 0 at t = 0.5, so the left half starts after the new end.
    clipped.ClipEnd(0.4f);
    EXPECT_EQ(LineEntries(clipped), Entries{5});

    KDTree flat;
    flat.m_numEntries = 2;
    // Unlike the box walk, a line walk over a tree without nodes still tests the tree's box, so y
    // = 0 finds both entries and y = 3 none.
    flat.m_bbox = AABBox(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    zt::collision::KDTreeLineQuery through(flat, Vec3(-5, 0, 0), Vec3(5, 0, 0), 0.0f);
    EXPECT_EQ(LineEntries(through), (Entries{0, 1}));
    zt::collision::KDTreeLineQuery past(flat, Vec3(-5, 3, 0), Vec3(5, 3, 0), 0.0f);
    EXPECT_EQ(LineEntries(past), Entries{});
}

}  // namespace kd_tree_test
