// Volume line and box queries over primitives and the mapped aggregates, in batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "physics/collision/collision_types.h"
#include "physics/collision/volume_query.h"

namespace volume_query_test {

using zt::collision::AABBox;
using zt::collision::Volume;
using zt::collision::VolumeLineQuery;
using Vec3 = Volume::Vector3;

// The tables are set up before the volume on each call, so a test can start with a sphere and
// needs no set-up of its own. The centre ends up at (x, 0, 0).
Volume Sphere(float x, float radius = 0.5f) {
    (void)zt::collision::InitializeVTables();
    Volume v;
    v.InitSphere(radius);
    v.transform.wAxis = Vec3(x, 0, 0);
    return v;
}

// Owns the block in which a query is built, so the query and its buffers last as long as this
// object.
struct LineQuery {
    LineQuery(std::uint32_t stack, std::uint32_t prims, std::uint32_t results) {
        // The size function takes one count for both buffers, so the larger is passed: with 1
        // pending slot and 8 results the block is sized for 8.
        const std::uint32_t most = prims > results ? prims : results;
        const zt::ResourceDescriptor need = VolumeLineQuery::GetResourceDescriptor(stack, most);
        // The size is in bytes. Dividing by 8 drops a remainder, which the extra words make up
        // for, and the trailing () clears the block.
        memory.reset(new std::uint64_t[need.Size() / 8 + 2]());
        query = new (memory.get()) VolumeLineQuery(stack, prims, results);
    }
    std::unique_ptr<std::uint64_t[]> memory;
    VolumeLineQuery* query;
};

// The segment is 20 long along x, so a hit at x has the line parameter (x + 10) / 20.
const Vec3 kFrom(-10, 0, 0);
const Vec3 kTo(10, 0, 0);

TEST(VolumeLineQueries, PrimitiveInputsInBatches) {
    // Room for two results against three spheres, so that the hits cannot fit in one batch.
    LineQuery q(4, 4, 2);
    // With a count of zero the null arrays are allowed, and the query is finished from the start.
    q.query->Start(nullptr, nullptr, 0, kFrom, kTo, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    EXPECT_EQ(q.query->GetIntersections(), 0u);
    EXPECT_EQ(q.query->GetNearestIntersection(), nullptr);

    const Volume a = Sphere(-4);
    const Volume b = Sphere(0);
    Volume c = Sphere(4);
    const Volume* inputs[] = {&a, &b, &c};
    q.query->Start(inputs, nullptr, 3, kFrom, kTo, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    // Three hits come out as batches of 2, 1 and 0, and the zero marks the end. Each call fills
    // the buffer again from slot 0, so results have to be read before the next call.
    ASSERT_EQ(q.query->GetIntersections(), 2u);
    // Pending references are tested last in, first out.
    EXPECT_EQ(q.query->m_resBuffer[0].vRef.volume, &c);
    EXPECT_EQ(q.query->m_resBuffer[1].vRef.volume, &b);
    ASSERT_EQ(q.query->GetIntersections(), 1u);
    EXPECT_EQ(q.query->m_resBuffer[0].vRef.volume, &a);
    EXPECT_EQ(q.query->GetIntersections(), 0u);

    // The inputs are pointers, so the cleared flag is seen by the next Start without building the
    // array again.
    c.m_flags &= ~static_cast<std::uint32_t>(zt::collision::VOLUME_ENABLED);
    q.query->Start(&inputs[2], nullptr, 1, kFrom, kTo, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    EXPECT_EQ(q.query->GetIntersections(), 0u);
}

TEST(VolumeLineQueries, NearestKeepsTheFirstOfEqualHitsAndItsOwnPlacement) {
    LineQuery q(4, 8, 8);
    const Volume a = Sphere(0);
    const Volume b = Sphere(0);
    const Volume far = Sphere(5);
    const Volume* inputs[] = {&far, &a, &b};
    // A translation by zero leaves the spheres where they are; it is there so that the inputs come
    // with matrices of their own.
    const Volume::Matrix lifted = zt::math::fpu::Matrix44AffineFromTranslation(Vec3(0, 0, 0));
    const Volume::Matrix* mats[] = {&lifted, &lifted, &lifted};
    q.query->Start(inputs, mats, 3, kFrom, kTo, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    const zt::collision::VolumeLineSegIntersectResult* hit = q.query->GetNearestIntersection();
    ASSERT_NE(hit, nullptr);
    // The spheres at 0 are entered at x = -0.5, which is 9.5 along the 20 units. The far one is
    // entered at 4.5 and would give 14.5 / 20.
    EXPECT_FLOAT_EQ(hit->lineParam, 9.5f / 20.0f);
    EXPECT_EQ(hit->vRef.volume, &b);  // the last input is tested first
    // The matrix pointer leads to the copy inside the same result, so the placement stays with the
    // hit it belongs to.
    EXPECT_EQ(hit->vRef.tm, &hit->vRef.tmContents);
}

TEST(VolumeLineQueries, SimpleMappedArrayResumesAndTagsItsChildren) {
    std::unique_ptr<std::uint64_t[]> memory(new std::uint64_t[zt::collision::SimpleMappedArray::GetResourceDescriptor(
                                                                  3, nullptr, sizeof(zt::collision::SimpleMappedArray))
                                                                      .Size() /
                                                                  8 +
                                                              2]());
    auto* array = zt::collision::SimpleMappedArray::Initialize(zt::Resource(memory.get()), 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_numTagBits, 3u);
    for (int i = 0; i < 3; ++i) {
        array->m_volumes[i] = Sphere(static_cast<float>(3 * i));
    }
    // Has to follow the placing of the spheres, since the box is taken from them: centres 0 to 6
    // with radius 0.5 give -0.5 to 6.5.
    array->UpdateThis();
    EXPECT_EQ(array->m_AABB.m_min.x, -0.5f);
    EXPECT_EQ(array->m_AABB.m_max.x, 6.5f);
    Volume input;
    ASSERT_TRUE(zt::collision::AggregateVolume::Initialize(input, array));
    const Volume* inputs[] = {&input};

    // One pending slot: the array stops at its second child and goes on from it.
    LineQuery q(4, 1, 8);
    q.query->Start(inputs, nullptr, 1, kFrom, kTo, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    // The single pending slot limits how many children are gathered at a time, not how many hits a
    // call returns. With room for 8 results, one call goes back to the array until all three are
    // found.
    ASSERT_EQ(q.query->GetIntersections(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // A tag is the child's index plus one. The volume in vRef is the child, while v is the
        // input that was passed to Start.
        EXPECT_EQ(q.query->m_resBuffer[i].vRef.tag, i + 1) << i;
        EXPECT_EQ(q.query->m_resBuffer[i].vRef.volume, &array->m_volumes[i]) << i;
        EXPECT_EQ(q.query->m_resBuffer[i].v, &input) << i;
    }

    // A disabled child reaches the line test (which passes it over) but never the box query.
    array->m_volumes[1].m_flags = 0;
    q.query->Start(inputs, nullptr, 1, kFrom, kTo, 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    EXPECT_EQ(q.query->GetIntersections(), 2u);
    const zt::ResourceDescriptor need = zt::collision::VolumeBBoxQuery::GetResourceDescriptor(2, 4, 4);
    std::unique_ptr<std::uint64_t[]> boxMemory(new std::uint64_t[need.Size() / 8 + 2]());
    auto* box = zt::collision::VolumeBBoxQuery::Initialize(zt::Resource(boxMemory.get()), 2, 4, 4);
    // The box covers all three spheres, so a missing child can only be due to its flags.
    box->Start(inputs, nullptr, 1, AABBox(Vec3(-1, -1, -1), Vec3(7, 1, 1)));
    ASSERT_EQ(box->GetOverlaps(), 2u);
    EXPECT_EQ(box->m_primVRefBuffer[0].volume, &array->m_volumes[0]);
    EXPECT_EQ(box->m_primVRefBuffer[1].volume, &array->m_volumes[2]);
    // The tag follows the child's place in the array and not the order of finding, so the second
    // overlap carries 3.
    EXPECT_EQ(box->m_primVRefBuffer[1].tag, 3u);
    EXPECT_EQ(box->m_primVRefBuffer[1].bBox.m_min.x, 5.5f);

    // An empty array is its header alone, its volumes just past it.
    const zt::ResourceDescriptor empty =
        zt::collision::SimpleMappedArray::GetResourceDescriptor(0, nullptr, sizeof(zt::collision::SimpleMappedArray));
    EXPECT_EQ(empty.Size(), zt::collision::SimpleMappedArray::VolumesOffset(sizeof(zt::collision::SimpleMappedArray)));
}

// A tree of one branch: entries 0 and 1 left of x = 0, entry 2 right of x = 1.
void OneBranch(zt::collision::KDTree& tree) {
    // The inner pairs are a count and a first entry: {2, 0} is entries 0 and 1, {1, 2} is entry 2
    // alone. The last pair says where the left side ends and the right side begins along x.
    // Children placed behind this tree must keep to these bounds, or a query could pass them by.
    tree.m_branchNodes[0] = {0, 0, {{2, 0}, {1, 2}}, {0.0f, 1.0f}};
    tree.m_bbox = AABBox(Vec3(-5, -5, -5), Vec3(5, 5, 5));
}

// A KD-tree mapped array of spheres at x = -3, -1 and 3 and a triangle tree of three upward triangles there,
// each a unit wide around y = 0; triangle 1 one-sided.
struct KdAggregates {
    KdAggregates() {
        const AABBox box(Vec3(-5, -5, -5), Vec3(5, 5, 5));
        arrayMemory.reset(
            new std::uint64_t[zt::collision::KDTreeMappedArray::GetResourceDescriptor(3, 1, box).Size() / 8 + 2]());
        array = zt::collision::KDTreeMappedArray::Initialize(zt::Resource(arrayMemory.get()), 3, 1, box);
        OneBranch(*array->m_kdtree);
        // The spheres reach from -3.25 to -0.75 and from 2.75 to 3.25, so they keep clear of the
        // gap between 0 and 1 in the tree.
        array->m_volumes[0] = Sphere(-3, 0.25f);
        array->m_volumes[1] = Sphere(-1, 0.25f);
        array->m_volumes[2] = Sphere(3, 0.25f);
        array->UpdateThis();
        ready = zt::collision::AggregateVolume::Initialize(arrayInput, array);

        triMemory.reset(
            new std::uint64_t[zt::collision::TriangleKDTreeProcedural::GetResourceDescriptor(9, 3, 1, box).Size() / 8 +
                              2]());
        tris = zt::collision::TriangleKDTreeProcedural::Initialize(zt::Resource(triMemory.get()), 9, 3, 1, box);
        OneBranch(*tris->m_kdtree);
        const float xs[3] = {-3, -1, 3};
        for (std::uint32_t t = 0; t < 3; ++t) {
            // Each triangle has three vertices to itself, hence nine in all. In this order the
            // first edge runs along +z and the second along +x, and their cross product is +y;
            // swapping two vertices would turn the normal down.
            tris->m_vertices[3 * t] = Vec3(xs[t] - 0.5f, 0, -0.5f);
            tris->m_vertices[3 * t + 1] = Vec3(xs[t] - 0.5f, 0, 0.5f);
            tris->m_vertices[3 * t + 2] = Vec3(xs[t] + 0.5f, 0, -0.5f);
            tris->m_triangles[t] = {{3 * t, 3 * t + 1, 3 * t + 2}, 17 + t};
        }
        // Flags are packed four bits to a triangle, lowest first, so 0x10 sets the low bit of
        // triangle 1 and leaves the others at zero.
        tris->m_triangleFlags[0] = 0x00000010u;
        tris->UpdateThis();
        ready = ready && zt::collision::AggregateVolume::Initialize(triInput, tris);
    }
    std::unique_ptr<std::uint64_t[]> arrayMemory;
    std::unique_ptr<std::uint64_t[]> triMemory;
    zt::collision::KDTreeMappedArray* array = nullptr;
    zt::collision::TriangleKDTreeProcedural* tris = nullptr;
    Volume arrayInput;
    Volume triInput;
    // A gtest ASSERT returns from its function and cannot be used in a constructor, so the outcome
    // is kept here for the test to assert.
    bool ready = false;
};

TEST(VolumeLineQueries, KdTreeAggregatesBuiltByHand) {
    KdAggregates k;
    ASSERT_TRUE(k.ready);
    auto* array = k.array;
    auto* tris = k.tris;
    const Volume& arrayInput = k.arrayInput;
    const Volume& triInput = k.triInput;
    // The stored nibble 1 comes back as 0x10, joined by 0x03, which is set even for a triangle
    // whose nibble is zero.
    EXPECT_EQ(tris->GetTriangleFlags(1), 0x13u);

    LineQuery q(4, 4, 4);
    const Volume* arrays[] = {&arrayInput};
    q.query->Start(arrays, nullptr, 1, Vec3(-10, 0, 0), Vec3(10, 0, 0), 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    EXPECT_EQ(q.query->GetIntersections(), 3u);
    // From the other end the sphere at 3 is met first, although it is the last child and sits on
    // the right side of the branch.
    q.query->Start(arrays, nullptr, 1, Vec3(10, 0, 0), Vec3(-10, 0, 0), 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    const zt::collision::VolumeLineSegIntersectResult* nearest = q.query->GetNearestIntersection();
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->vRef.volume, &array->m_volumes[2]);
    EXPECT_EQ(nearest->vRef.tag, 3u);

    const Volume* triangles[] = {&triInput};
    const Volume::Matrix up = zt::math::fpu::Matrix44AffineFromTranslation(Vec3(0, 2, 0));
    const Volume::Matrix* mats[] = {&up};
    // The matrix lifts the triangles to y = 2, and the line falls from 5 to -5, so it meets them
    // after 3 of its 10 units. At x = -1 and z = 0 it passes exactly through the slanted edge of
    // triangle 1, so a point on an edge has to count as a hit.
    q.query->Start(triangles, mats, 1, Vec3(-1, 5, 0), Vec3(-1, -5, 0), 0.0f, zt::collision::ALLLINEINTERSECTIONS);
    const zt::collision::VolumeLineSegIntersectResult* hit = q.query->GetNearestIntersection();
    ASSERT_NE(hit, nullptr);
    EXPECT_FLOAT_EQ(hit->lineParam, 0.3f);
    // The one number 17 + 1 given to triangle 1 comes back as both its group and its surface.
    EXPECT_EQ(hit->vRef.volume->groupID, 18u);
    EXPECT_EQ(hit->vRef.volume->surfaceID, 18u);
    EXPECT_EQ(hit->vRef.volume->m_flags & 0x10u, 0x10u);
    EXPECT_EQ(hit->vRef.tag, 2u);
    // The position is in the space of the line, with the matrix applied; in the tree's own space
    // it would be 0.
    EXPECT_NEAR(hit->position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
}

// A box query whose primitive buffer fills before its pool hands out the rest of the walk in the next batch.
TEST(VolumeBBoxQueries, KdTreeAggregatesHandOutEveryChildInBatches) {
    KdAggregates k;
    ASSERT_TRUE(k.ready);
    // Two primitive slots for three children, so the walk has to stop in the middle and be taken
    // up again.
    const zt::ResourceDescriptor need = zt::collision::VolumeBBoxQuery::GetResourceDescriptor(2, 2, 4);
    std::unique_ptr<std::uint64_t[]> memory(new std::uint64_t[need.Size() / 8 + 2]());
    auto* query = zt::collision::VolumeBBoxQuery::Initialize(zt::Resource(memory.get()), 2, 2, 4);
    ASSERT_NE(query, nullptr);
    for (const Volume* input : {&k.arrayInput, &k.triInput}) {
        const Volume* inputs[] = {input};
        query->Start(inputs, nullptr, 1, AABBox(Vec3(-5, -1, -1), Vec3(5, 1, 1)));
        std::vector<std::uint32_t> tags;
        // The next call reuses the buffer, so the tags are copied out before it. A count of zero
        // ends the loop.
        for (std::uint32_t n = query->GetOverlaps(); n != 0; n = query->GetOverlaps()) {
            EXPECT_LE(n, 2u);
            for (std::uint32_t i = 0; i < n; ++i) {
                tags.push_back(query->m_primVRefBuffer[i].tag);
            }
        }
        // Sorting leaves the order of the walk open, while a child handed out twice or left out
        // would still break the comparison.
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, (std::vector<std::uint32_t>{1, 2, 3})) << (input == &k.triInput ? "triangles" : "spheres");

        // A box over the right-hand child alone.
        query->Start(inputs, nullptr, 1, AABBox(Vec3(2, -1, -1), Vec3(4, 1, 1)));
        ASSERT_EQ(query->GetOverlaps(), 1u);
        EXPECT_EQ(query->m_primVRefBuffer[0].tag, 3u);
        // The triangle starts at 3 - 0.5 = 2.5 and the sphere at 2.75. The bound of 2.49 holds for
        // both and leaves a little room for rounding.
        EXPECT_GE(query->m_primVRefBuffer[0].bBox.m_min.x, 2.49f);
        EXPECT_EQ(query->GetOverlaps(), 0u);
    }
}

TEST(TriangleKDTreeFlags, NibblesByTriangle) {
    std::uint32_t words[2] = {0, 0x000000A0u};
    zt::collision::TriangleKDTreeProcedural tree;
    // The array belongs to the test and the tree merely points at it, so no tree memory has to be
    // built for this check.
    tree.m_triangleFlags = words;
    // Eight nibbles fill a word, so triangle 9 is the second nibble of the second word: 0xA moves
    // up to 0xA0, and 0x03 is added.
    EXPECT_EQ(tree.GetTriangleFlags(9), 0xA3u);  // bits 4 to 7 of word 1
    EXPECT_EQ(tree.GetTriangleFlags(8), 0x03u);
}

}  // namespace volume_query_test
