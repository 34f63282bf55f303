// Volumes and their tables, volume references, boxes and the segment clipper.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "physics/collision/aa_line_clipper.h"
#include "physics/collision/feature.h"
#include "physics/collision/gp_instance.h"
#include "physics/collision/vol_ref.h"
#include "physics/collision/volume.h"

namespace volume_test {

using zt::collision::AABBox;
using zt::collision::AALineClipper;
using zt::collision::Volume;
using Vec3 = zt::math::fpu::Vector3Template<float>;
using Affine = zt::math::fpu::Matrix44AffineTemplate<float>;

// EXPECT_NEAR accepts a difference equal to its tolerance, so the default of 0 asks for equal
// floats; cases whose numbers round have to pass a tolerance.
void ExpectVec(const Vec3& v, float x, float y, float z, float tolerance = 0.0f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(Volumes, TablesAfterInitialisationAndTheConstructor) {
    ASSERT_EQ(zt::collision::InitializeVTables(), 1u);
    // The array is indexed by type. Slot 0 stays empty, and the loop below finds a table for each
    // listed type, so none of them can have the value 0.
    EXPECT_EQ(Volume::vTableArray[0], nullptr);
    const struct {
        zt::collision::VolumeType type;
        const char* name;
    } tables[] = {{zt::collision::VOLUMETYPESPHERE, "SphereVolume"},    {zt::collision::VOLUMETYPECAPSULE, "CapsuleVolume"},
                  {zt::collision::VOLUMETYPETRIANGLE, "TriangleVolume"}, {zt::collision::VOLUMETYPEBOX, "BoxVolume"},
                  {zt::collision::VOLUMETYPECYLINDER, "CylinderVolume"}, {zt::collision::VOLUMETYPEAGGREGATE, "AggregateVolume"}};
    // A table stored under the wrong index would still be non-null; its typeID and name are what
    // give it away.
    for (const auto& t : tables) {
        const Volume::VTable* table = Volume::vTableArray[t.type];
        ASSERT_NE(table, nullptr) << t.name;
        EXPECT_EQ(table->typeID, t.type) << t.name;
        EXPECT_STREQ(table->name, t.name);
        EXPECT_EQ(table->flags, 0u) << t.name;
        EXPECT_NE(table->getBBox, nullptr) << t.name;
        EXPECT_NE(table->createGPInstance, nullptr) << t.name;
        EXPECT_NE(table->release, nullptr) << t.name;
    }
    // An aggregate leaves these two entries null, so code that calls them through a table has to
    // deal with aggregates first.
    EXPECT_EQ(zt::collision::globalAggregateVolumeVTable.getInterval, nullptr);
    EXPECT_EQ(zt::collision::globalAggregateVolumeVTable.lineSegIntersect, nullptr);

    // A volume built from a type alone starts with zero radius and ids and an identity placement.
    // The later tests rely on this and set just the fields they need.
    const Volume box(zt::collision::VOLUMETYPEBOX);
    EXPECT_EQ(box.vTable, &zt::collision::globalBoxVTable);
    EXPECT_EQ(box.m_flags, 1u);
    EXPECT_EQ(box.radius, 0.0f);
    EXPECT_EQ(box.groupID, 0u);
    EXPECT_EQ(box.surfaceID, 0u);
    ExpectVec(box.transform.xAxis, 1, 0, 0);
    ExpectVec(box.transform.yAxis, 0, 1, 0);
    ExpectVec(box.transform.zAxis, 0, 0, 1);
    ExpectVec(box.transform.wAxis, 0, 0, 0);
}

TEST(Volumes, InitialisersBuildInTheGivenMemoryOrGiveNull) {
    (void)zt::collision::InitializeVTables();
    // One buffer serves all the shapes in turn. Each Initialize overwrites the volume before it,
    // so a shape's checks must be finished before the next one is built.
    alignas(Volume) unsigned char memory[sizeof(Volume)];
    const zt::Resource none;
    const zt::Resource block(memory);
    EXPECT_EQ(zt::collision::SphereVolume::Initialize(none, 1.0f), nullptr);
    EXPECT_EQ(zt::collision::BoxVolume::Initialize(none, Vec3(1, 1, 1)), nullptr);

    const auto* sphere = zt::collision::SphereVolume::Initialize(block, 0.5f);
    ASSERT_EQ(static_cast<const void*>(sphere), memory);
    EXPECT_EQ(sphere->GetType(), zt::collision::VOLUMETYPESPHERE);
    EXPECT_EQ(sphere->radius, 0.5f);
    const auto* capsule = zt::collision::CapsuleVolume::Initialize(block, 0.25f, 2.0f);
    EXPECT_EQ(capsule->GetType(), zt::collision::VOLUMETYPECAPSULE);
    EXPECT_EQ(capsule->capsuleData.hh, 2.0f);
    ExpectVec(capsule->transform.zAxis, 0, 0, 1);  // the core runs along local z
    const auto* box = zt::collision::BoxVolume::Initialize(block, Vec3(1, 2, 3));
    EXPECT_EQ(box->boxData.hz, 3.0f);
    zt::collision::Aggregate aggregate;
    const auto* agg = zt::collision::AggregateVolume::Initialize(block, &aggregate);
    EXPECT_EQ(agg->GetAggregate(), &aggregate);
}

TEST(Volumes, BoundsOfEachShapeUnderAPlacement) {
    // The rows are the images of the local axes: x goes to -z, y stays, z goes to x, and the last
    // row moves the result by 10 along x.
    Affine turned(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(10, 0, 0));  // quarter turn about y
    Volume capsule;
    capsule.InitCapsule(0.5f, 1.0f);  // upright in its holder
    AABBox b;
    ASSERT_EQ(capsule.GetBBox(&turned, 0, b), 1u);
    // InitCapsule lays the core along y, which this turn leaves in place. The core reaches 1 each
    // way and the radius adds 0.5, giving 1.5 on y and 0.5 across. A core left on local z would
    // come out long on x.
    ExpectVec(b.m_min, 9.5f, -1.5f, -0.5f);
    ExpectVec(b.m_max, 10.5f, 1.5f, 0.5f);

    Volume box;
    box.InitBox(1, 2, 3);
    // The radius pads the box on every side. Local z, half width 3, now lies on x, so 10 plus and
    // minus (3 + 0.5) gives 6.5 and 13.5.
    box.radius = 0.5f;
    (void)box.GetBBox(&turned, 0, b);
    ExpectVec(b.m_min, 6.5f, -2.5f, -1.5f);
    ExpectVec(b.m_max, 13.5f, 2.5f, 1.5f);

    Volume triangle(zt::collision::VOLUMETYPETRIANGLE);
    // The first three rows are the vertices (0,0,0), (1,0,0) and (0,2,0). The bounds are theirs
    // grown by the radius; the last row has no part in them.
    triangle.transform = Affine(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 1));
    triangle.radius = 0.1f;
    (void)triangle.GetBBox(nullptr, 0, b);
    ExpectVec(b.m_min, -0.1f, -0.1f, -0.1f, 1e-6f);
    ExpectVec(b.m_max, 1.1f, 2.1f, 0.1f, 1e-6f);
}

// Bounds and extents of turned and padded shapes. Each case: the volume, an optional holder transform,
// the tight flag, the expected half widths of the bounds around the placed centre, and the extent.
TEST(Volumes, BoundsAndExtentsOfTurnedPaddedShapes) {
    (void)zt::collision::InitializeVTables();
    const float s = std::sqrt(0.5f);
    const Affine turnedZ(Vec3(s, s, 0), Vec3(-s, s, 0), Vec3(0, 0, 1), Vec3(1, 2, 3));  // 45 degrees about z
    const Affine axisOnY(Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(0, 0, 0));  // own z onto y

    Volume box(zt::collision::VOLUMETYPEBOX);
    box.boxData = {1, 1, 1};
    box.radius = 0.1f;
    box.transform = turnedZ;
    Volume cylinder(zt::collision::VOLUMETYPECYLINDER);
    cylinder.cylinderData = {2.0f, 0.5f};  // hh, innerRadius
    cylinder.radius = 0.25f;
    Volume sphere(zt::collision::VOLUMETYPESPHERE);
    sphere.radius = 0.75f;
    Volume capsule(zt::collision::VOLUMETYPECAPSULE);
    capsule.capsuleData.hh = 1.5f;
    capsule.radius = 0.5f;
    capsule.transform = axisOnY;

    // Loose bounds use one half width that fits the cylinder at any rotation: the distance from
    // the centre to the padded rim, the root of (2 + 0.25)² + (0.5 + 0.25)², about 2.37.
    const float loose = std::sqrt(2.25f * 2.25f + 0.75f * 0.75f);
    // At 45 degrees half widths of 1 reach s + s = √2 on x and y. The padding is added after the
    // turn, so it stays 0.1 instead of growing to 0.14.
    const float diagonal = std::sqrt(2.0f) + 0.1f;
    const struct {
        const char* name;
        const Volume* volume;
        const Affine* tm;
        std::uint32_t tight;
        Vec3 centre;
        Vec3 half;
        // The box, sphere and capsule extents include the radius. The cylinder's is twice
        // innerRadius and twice hh, without its radius of 0.25.
        Vec3 extent;
    } cases[] = {
        {"turned padded box", &box, nullptr, 0, Vec3(1, 2, 3), Vec3(diagonal, diagonal, 1.1f),
         Vec3(2 * diagonal, 2 * diagonal, 2.2f)},
        {"loose cylinder", &cylinder, &turnedZ, 0, Vec3(1, 2, 3), Vec3(loose, loose, loose), Vec3(1, 1, 4)},
        {"tight cylinder", &cylinder, nullptr, 1, Vec3(0, 0, 0), Vec3(0.75f, 0.75f, 2.25f), Vec3(1, 1, 4)},
        {"tight cylinder along y", &cylinder, &axisOnY, 1, Vec3(0, 0, 0), Vec3(0.75f, 2.25f, 0.75f), Vec3(1, 1, 4)},
        {"sphere", &sphere, &turnedZ, 1, Vec3(1, 2, 3), Vec3(0.75f, 0.75f, 0.75f), Vec3(1.5f, 1.5f, 1.5f)},
        {"capsule along y", &capsule, nullptr, 0, Vec3(0, 0, 0), Vec3(0.5f, 2, 0.5f), Vec3(1, 4, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AABBox b;
        ASSERT_EQ(c.volume->vTable->getBBox(*c.volume, c.tm, c.tight, b), 1u);
        ExpectVec(b.m_min, c.centre.x - c.half.x, c.centre.y - c.half.y, c.centre.z - c.half.z, 1e-5f);
        ExpectVec(b.m_max, c.centre.x + c.half.x, c.centre.y + c.half.y, c.centre.z + c.half.z, 1e-5f);
        // getBBoxDiag takes no holder transform, so the cylinder has the same extent in all three
        // of its cases.
        ExpectVec(c.volume->vTable->getBBoxDiag(*c.volume), c.extent.x, c.extent.y, c.extent.z, 1e-5f);
    }

    // A triangle's transform holds its vertices: never applied as a matrix.
    Volume triangle(zt::collision::VOLUMETYPETRIANGLE);
    triangle.transform = Affine(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(5, 5, 5));
    triangle.radius = 0.5f;
    // The vertices span 1 by 2 by 0 and the radius adds 0.5 on both sides, hence 2, 3, 1. The
    // fourth row would show up here if it were taken for a vertex.
    ExpectVec(triangle.vTable->getBBoxDiag(triangle), 2, 3, 1);
}

TEST(Volumes, VolumeLevelFeaturesAndIntervals) {
    (void)zt::collision::InitializeVTables();
    const Vec3 dir(0, 1, 0);
    zt::collision::Feature feature{};
    // Seeded with a value that is not expected back, so the 0 below proves that numedges was
    // written.
    feature.numedges = 7;

    Volume box(zt::collision::VOLUMETYPEBOX);
    box.boxData = {1, 1, 1};
    box.transform.wAxis = Vec3(1, 2, 3);
    ASSERT_EQ(box.vTable->getMaximumFeature(box, 0, dir, feature), 1u);
    EXPECT_EQ(feature.numedges, 0);
    // At this level a box is reduced to its centre: a point feature with no edges.
    ExpectVec(feature.pt, 1, 2, 3);

    Volume cylinder(zt::collision::VOLUMETYPECYLINDER);
    cylinder.cylinderData = {2.0f, 0.5f};
    cylinder.transform.wAxis = Vec3(0, 1, 0);
    ASSERT_EQ(cylinder.vTable->getMaximumFeature(cylinder, 0, dir, feature), 1u);
    EXPECT_EQ(feature.numedges, 1);
    // The cylinder answers with its axis as one edge, from the centre plus hh along its own z to
    // the centre minus hh.
    ExpectVec(feature.edges[0].base, 0, 1, 2);
    ExpectVec(feature.edges[0].endpoint(), 0, 1, -2, 1e-6f);

    Volume triangle(zt::collision::VOLUMETYPETRIANGLE);
    triangle.transform = Affine(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 1));
    ASSERT_EQ(triangle.vTable->getMaximumFeature(triangle, 1, dir, feature), 1u);
    EXPECT_EQ(feature.numedges, 3);
    // The edges run round the triangle: edge 1 starts at the second vertex and edge 2 ends at the
    // first, which closes the loop.
    ExpectVec(feature.edges[1].base, 1, 0, 0);
    ExpectVec(feature.edges[2].endpoint(), 0, 0, 0, 1e-6f);

    zt::collision::Aggregate aggregate;
    Volume agg;
    ASSERT_TRUE(zt::collision::AggregateVolume::Initialize(agg, &aggregate));
    // An aggregate reports 0 and must leave the caller's feature as it was, so the result has to
    // be tested before the feature is read.
    feature.numedges = 5;
    EXPECT_EQ(agg.vTable->getMaximumFeature(agg, 0, dir, feature), 0u);
    EXPECT_EQ(feature.numedges, 5);
    zt::collision::GPInstance instance{};
    // The entry exists for an aggregate too but answers 0, so a non-null pointer alone does not
    // mean that an instance was built.
    EXPECT_EQ(agg.vTable->createGPInstance(agg, instance, nullptr), 0u);

    zt::collision::Interval interval{};
    // The box's entry returns 1 but leaves min alone, which the 7 makes visible. That 1 must not
    // be read as a sign that the interval holds the box's range.
    interval.min = 7.0f;
    EXPECT_EQ(box.vTable->getInterval(box, dir, interval), 1u);
    EXPECT_EQ(interval.min, 7.0f);

    const float piSquared = zt::collision::GetFloatPISquared();
    std::uint32_t bits = 0;
    // Comparing bits catches a constant that is off in the last place, which a tolerance would let
    // through. memcpy reads them without breaking the aliasing rules.
    std::memcpy(&bits, &piSquared, sizeof bits);
    EXPECT_EQ(bits, 0x411DE9E7u);
}

TEST(VolRefs, ACopyPlacesThroughItsOwnMatrix) {
    zt::collision::VolRef placed;
    placed.tmContents = Affine(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(4, 5, 6));
    // tm points into its own object. A plain memberwise copy would leave the copy's tm aimed at
    // the original's matrix, dangling once the original is gone, so copying has to redirect it.
    placed.tm = &placed.tmContents;
    placed.tag = 7;
    placed.numTagBits = 3;
    const zt::collision::VolRef copy = placed;
    EXPECT_EQ(copy.tm, &copy.tmContents);
    ExpectVec(copy.tm->wAxis, 4, 5, 6);
    EXPECT_EQ(copy.tag, 7u);
    EXPECT_EQ(copy.numTagBits, 3);

    zt::collision::VolumeLineSegIntersectResult hit;
    hit.vRef = placed;
    zt::collision::VolumeLineSegIntersectResult hitCopy;
    // The result holds a VolRef by value, so assigning the whole result has to redirect the inner
    // pointer as well.
    hitCopy = hit;
    EXPECT_EQ(hitCopy.vRef.tm, &hitCopy.vRef.tmContents);

    zt::collision::VolRef unplaced;
    // tmContents is filled but tm stays null, meaning no placement. Assignment has to keep that
    // null and not point tm at the contents.
    unplaced.tmContents = placed.tmContents;
    zt::collision::VolRef assigned;
    assigned = unplaced;
    EXPECT_EQ(assigned.tm, nullptr);
}

TEST(Intervals, ArraysKeepAStrideOfFourFloats) {
    zt::collision::Interval intervals[3];
    // An interval takes the room of four floats, so element i begins at float 4 * i. Packing it to
    // its two bounds would shift every element after the first.
    EXPECT_EQ(sizeof(intervals), 3 * 4 * sizeof(float));
    // The constructor sorts its arguments, so min <= max holds even when they come in the wrong
    // order.
    const zt::collision::Interval swapped(2.0f, -1.0f);
    EXPECT_EQ(swapped.min, -1.0f);
    EXPECT_EQ(swapped.max, 2.0f);
}

TEST(Boxes, TouchingBoxesOverlap) {
    const AABBox unit(Vec3(0, 0, 0), Vec3(1, 1, 1));
    // Equal bounds count as contact, so a max of 1 against a min of 1 is a hit. 1.0000001f rounds
    // to the next float above 1 and must already miss.
    const struct {
        const char* what;
        AABBox other;
        bool overlaps;
    } cases[] = {
        {"inside", AABBox(Vec3(0.25f, 0.25f, 0.25f), Vec3(0.5f, 0.5f, 0.5f)), true},
        {"shared face", AABBox(Vec3(1, 0, 0), Vec3(2, 1, 1)), true},
        {"shared edge", AABBox(Vec3(1, 1, 0), Vec3(2, 2, 1)), true},
        {"shared corner", AABBox(Vec3(-1, -1, -1), Vec3(0, 0, 0)), true},
        {"a hair apart", AABBox(Vec3(1.0000001f, 0, 0), Vec3(2, 1, 1)), false},
        {"apart on z only", AABBox(Vec3(0, 0, 2), Vec3(1, 1, 3)), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unit.Overlaps(c.other), c.overlaps) << c.what;
        // Asked both ways round, because the answer must not depend on which box is the receiver.
        EXPECT_EQ(c.other.Overlaps(unit), c.overlaps) << c.what;
    }
}

TEST(Boxes, UnionAndTransform) {
    const AABBox a(Vec3(0, 0, 0), Vec3(1, 1, 1));
    const AABBox b(Vec3(-1, 0.5f, 2), Vec3(0.5f, 3, 4));
    // The union takes the smaller minimum and the larger maximum per axis: x runs from -1 (b) to 1
    // (a), y from 0 (a) to 3 (b).
    const AABBox u = zt::collision::Union(a, b);
    ExpectVec(u.m_min, -1, 0, 0);
    ExpectVec(u.m_max, 1, 3, 4);

    EXPECT_EQ(a.Transform(nullptr).m_max.x, 1.0f);
    const float c = std::sqrt(0.5f);
    const Affine turned(Vec3(c, c, 0), Vec3(-c, c, 0), Vec3(0, 0, 1), Vec3(5, 0, 0));  // 45 degrees about z
    // The result is the axis-aligned box around the turned one. With c about 0.707, corner (0,1)
    // lands at x = -c, (1,0) at x = c and (1,1) at y = 2c, all before the shift by 5.
    const AABBox t = a.Transform(&turned);
    ExpectVec(t.m_min, 5.0f - c, 0.0f, 0.0f, 1e-6f);
    ExpectVec(t.m_max, 5.0f + c, 2.0f * c, 1.0f, 1e-6f);
}

TEST(Clippers, SetUpPerAxis) {
    const AABBox reference(Vec3(-10, -10, -10), Vec3(10, 10, 10));
    const Vec3 pad(0.5f, 0.5f, 0.5f);
    // The tolerance A is 1e-6 times the reference box's largest coordinate, here 1e-5.
    const float least = 1.0e-6f * 10.0f;

    // A zero-length segment: half-length A on every axis, centred on p0, padding widened by A.
    const Vec3 p(1, 2, 3);
    const AALineClipper point(p, p, pad, reference);
    ExpectVec(point.m_origin, 1.0f - least, 2.0f - least, 3.0f - least, 1e-6f);
    ExpectVec(point.m_delta, 2.0f * least, 2.0f * least, 2.0f * least, 1e-7f);  // rounding of coordinates near 3
    EXPECT_TRUE(std::isfinite(point.m_recip.x));
    // Three parts add up: the given pad of 0.5, a term relative to the segment's own coordinate
    // (1e-6 × 2), and A.
    EXPECT_NEAR(point.m_padding.y, 0.5f + 1.0e-6f * 2.0f + least, 1e-7f);

    // Parallel to x: lengthened on y and z only by the tolerance; clipping stays finite.
    const AALineClipper parallel(Vec3(-5, 1, 1), Vec3(5, 1, 1), Vec3(0, 0, 0), reference);
    EXPECT_EQ(parallel.m_delta.x, 10.0f);
    EXPECT_NEAR(parallel.m_delta.y, 2.0f * least, 1e-7f);  // within the rounding of coordinates near 1
    float t0 = 0.0f;
    float t1 = 1.0f;
    EXPECT_TRUE(parallel.ClipToAABBox(t0, t1, AABBox(Vec3(0, 0, 0), Vec3(2, 2, 2))));
    // x starts at -5 and covers 10, so it enters at (0 + 5) / 10 = 0.5 and leaves at (2 + 5) / 10
    // = 0.7. y and z stay inside the box throughout.
    EXPECT_NEAR(t0, 0.5f, 1e-5f);
    EXPECT_NEAR(t1, 0.7f, 1e-5f);

    // Init differs from the constructor only in the padding's relative term.
    AALineClipper reduced;
    reduced.Init(Vec3(-5, 1, 1), Vec3(5, 1, 1), Vec3(0, 0, 0), reference);
    EXPECT_EQ(reduced.m_origin.y, parallel.m_origin.y);
    EXPECT_EQ(reduced.m_delta.z, parallel.m_delta.z);
    EXPECT_EQ(reduced.m_recip.x, parallel.m_recip.x);
    EXPECT_NEAR(parallel.m_padding.x - reduced.m_padding.x, 1.0e-6f * 5.0f, 1e-9f);

    // At the origin against a zero box the tolerance would vanish: the delta is clamped, never zero.
    const AABBox nothing(Vec3(0, 0, 0), Vec3(0, 0, 0));
    const AALineClipper origin(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), nothing);
    EXPECT_GT(origin.m_delta.x, 0.0f);
    EXPECT_TRUE(std::isfinite(origin.m_recip.x));
    t0 = 0.0f;
    t1 = 1.0f;
    EXPECT_TRUE(origin.ClipToAABBox(t0, t1, AABBox(Vec3(-1, -1, -1), Vec3(1, 1, 1))));
}

TEST(Clippers, ClipsMissesAndTouches) {
    const AABBox reference(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    const AALineClipper clipper(Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 0, 0), reference);
    const struct {
        const char* what;
        AABBox box;
        bool hit;
    } cases[] = {
        {"contains the segment", AABBox(Vec3(-1, -1, -1), Vec3(5, 1, 1)), true},
        {"missed beside", AABBox(Vec3(1, 2, -1), Vec3(2, 3, 1)), false},
        {"missed beyond the end", AABBox(Vec3(5, -1, -1), Vec3(6, 1, 1)), false},
    };
    for (const auto& c : cases) {
        // t0 and t1 go in as the open range and come out narrowed, so they are reset per case. The
        // containing box would allow -0.25 to 1.25, yet the range must stay 0 to 1.
        float t0 = 0.0f;
        float t1 = 1.0f;
        EXPECT_EQ(clipper.ClipToAABBox(t0, t1, c.box), c.hit) << c.what;
        if (c.hit) {
            EXPECT_EQ(t0, 0.0f) << c.what;
            EXPECT_EQ(t1, 1.0f) << c.what;
        }
    }
    // A box the segment only reaches at t0 = t1 is missed: it starts exactly where the range ends (the
    // reduced tolerance adds no padding to a segment that needs no lengthening).
    AALineClipper exact;
    exact.Init(Vec3(0, 0, 0), Vec3(4, 4, 4), Vec3(0, 0, 0), AABBox(Vec3(0, 0, 0), Vec3(0, 0, 0)));
    float t0 = 0.0f;
    float t1 = 0.5f;
    EXPECT_FALSE(exact.ClipToAABBox(t0, t1, AABBox(Vec3(2, 2, 2), Vec3(3, 3, 3))));
    // A miss can still write the range: t0 has moved from 0 to 0.5. A caller that needs the old
    // range has to save it before the call.
    EXPECT_EQ(t0, 0.5f);
    EXPECT_EQ(t1, 0.5f);
}

}  // namespace volume_test
