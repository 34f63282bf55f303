// Contact points between primitive pairs, and the pieces they are made of: instances, features, prisms,
// the separating-direction search and the triangle checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/collision/contact_points.h"
#include "physics/collision/rim_candidates.h"
#include "physics/collision/separating_direction.h"
#include "physics/collision/triangle_validation.h"

namespace contact_points_test {

using zt::collision::GPInstance;
using zt::collision::Volume;
using Vec3 = zt::math::fpu::Vector3Template<float>;
using Affine = zt::math::fpu::Matrix44AffineTemplate<float>;

Affine At(const Vec3& p) { return zt::math::fpu::Matrix44AffineFromTranslation(p); }

// A quarter-turn-free rotation by angle about y, placed at p.
Affine TurnedY(float angle, const Vec3& p) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Affine(Vec3(c, 0, -s), Vec3(0, 1, 0), Vec3(s, 0, c), p);
}

GPInstance Instance(const Volume& volume, const Affine& tm) {
    GPInstance g{};
    EXPECT_EQ(volume.vTable->createGPInstance(volume, g, &tm), 1u);
    return g;
}

struct Shapes {
    Shapes() { (void)zt::collision::InitializeVTables(); }

    GPInstance Box(const Vec3& half, const Affine& tm, float fatness = 0.0f) {
        box = Volume(zt::collision::VOLUMETYPEBOX);
        box.boxData = {half.x, half.y, half.z};
        box.radius = fatness;
        return Instance(box, tm);
    }
    GPInstance Sphere(float radius, const Vec3& at) {
        sphere = Volume(zt::collision::VOLUMETYPESPHERE);
        sphere.radius = radius;
        return Instance(sphere, At(at));
    }
    GPInstance Capsule(float radius, float hh, const Affine& tm) {
        capsule = Volume(zt::collision::VOLUMETYPECAPSULE);
        capsule.radius = radius;
        capsule.capsuleData.hh = hh;
        return Instance(capsule, tm);
    }
    // Normal from the winding: (v1 - v0) x (v2 - v0).
    GPInstance Triangle(const Vec3& v0, const Vec3& v1, const Vec3& v2, std::uint32_t flags) {
        triangle = Volume(zt::collision::VOLUMETYPETRIANGLE);
        triangle.transform = Affine(v0, v1, v2, Vec3(0, 0, 0));
        triangle.m_flags = flags | zt::collision::TRI_NORMAL_STALE;
        triangle.triangleData = {-1.0f, -1.0f, -1.0f};
        return Instance(triangle, At(Vec3(0, 0, 0)));
    }

    Volume box;
    Volume sphere;
    Volume capsule;
    Volume triangle;
};

constexpr std::uint32_t kAllEdges =
    zt::collision::TRI_EDGE01_ACTIVE | zt::collision::TRI_EDGE12_ACTIVE | zt::collision::TRI_EDGE20_ACTIVE;

std::uint32_t Contacts(const GPInstance& a, const GPInstance& b, float tolerance, GPInstance::ContactPoints& out) {
    return zt::collision::ComputeContactPoints(a, b, tolerance, out, -1.0f, 0.0f);
}

TEST(ContactPoints, PrimitivePairs) {
    const float quarter = 0.78539816f;
    Shapes s1;
    Shapes s2;
    const Vec3 half(0.5f, 0.5f, 0.5f);
    const struct {
        const char* what;
        GPInstance a;
        GPInstance b;
        std::uint32_t points;
        Vec3 normal;
    } cases[] = {
        {"equal boxes face to face", s1.Box(half, At(Vec3(0, 1, 0))), s2.Box(half, At(Vec3(0, 0, 0))), 4, Vec3(0, 1, 0)},
        {"turned 45 degrees about the normal", s1.Box(half, TurnedY(quarter, Vec3(0, 1, 0))),
         s2.Box(half, At(Vec3(0, 0, 0))), 8, Vec3(0, 1, 0)},
        {"small box on a big one", s1.Box(Vec3(0.25f, 0.25f, 0.25f), At(Vec3(0.1f, 0.74f, 0))),
         s2.Box(half, At(Vec3(0, 0, 0))), 4, Vec3(0, 1, 0)},
        {"sphere above a box", s1.Sphere(0.25f, Vec3(0.1f, 0.7f, 0)), s2.Box(half, At(Vec3(0, 0, 0))), 1,
         Vec3(0, 1, 0)},
        {"spheres along their centres", s1.Sphere(0.5f, Vec3(0.6f, 0.8f, 0)), s2.Sphere(0.5f, Vec3(0, 0, 0)), 1,
         Vec3(0.6f, 0.8f, 0)},
        {"coincident spheres", s1.Sphere(0.5f, Vec3(1, 1, 1)), s2.Sphere(0.5f, Vec3(1, 1, 1)), 1, Vec3(0, 0, -1)},
        {"crossed capsules", s1.Capsule(0.25f, 1.0f, At(Vec3(0, 0.4f, 0))),
         s2.Capsule(0.25f, 1.0f, TurnedY(2.0f * quarter, Vec3(0, 0, 0))), 1, Vec3(0, 1, 0)},
        {"parallel capsules side by side", s1.Capsule(0.25f, 1.0f, At(Vec3(0.4f, 0, 0))),
         s2.Capsule(0.25f, 1.0f, At(Vec3(0, 0, 0.5f))), 2, Vec3(1, 0, 0)},
        {"capsule lying on a box", s1.Capsule(0.25f, 0.25f, At(Vec3(0, 0.74f, 0))), s2.Box(half, At(Vec3(0, 0, 0))),
         2, Vec3(0, 1, 0)},
        {"box over a triangle's corner", s1.Box(half, At(Vec3(0, 0.5f, 0))),
         s2.Triangle(Vec3(0.2f, 0, 0.2f), Vec3(0.1f, 0, -3), Vec3(-3, 0, 0.1f), kAllEdges), 4, Vec3(0, 1, 0)},
        // Each side of the triangle cuts off one corner of the box's face: the most a box gets, 7.
        {"box on a triangle", s1.Box(half, At(Vec3(0, 0.5f, 0))),
         s2.Triangle(Vec3(-0.3106f, 0, 1.1591f), Vec3(1.1591f, 0, -0.3106f), Vec3(-0.8485f, 0, -0.8485f), kAllEdges),
         7, Vec3(0, 1, 0)},
    };
    for (const auto& c : cases) {
        GPInstance::ContactPoints out{};
        const std::uint32_t n = Contacts(c.a, c.b, 0.01f, out);
        EXPECT_EQ(n, c.points) << c.what;
        if (n == 0) {
            continue;
        }
        EXPECT_EQ(out.numPoints, n) << c.what;
        EXPECT_NEAR(out.normal.x, c.normal.x, 1e-5f) << c.what;
        EXPECT_NEAR(out.normal.y, c.normal.y, 1e-5f) << c.what;
        EXPECT_NEAR(out.normal.z, c.normal.z, 1e-5f) << c.what;
        EXPECT_EQ(out.volumeTag1, c.a.mVolumeTag) << c.what;
        EXPECT_EQ(out.volumeTag2, c.b.mVolumeTag) << c.what;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Each pair spans the gap along the normal: p1 on a's surface, p2 on b's, never apart by more
            // than the tolerance.
            const float gap = zt::math::fpu::Dot(out.pointPairs[i].p1 - out.pointPairs[i].p2, out.normal);
            EXPECT_LE(gap, 0.01f + 1e-5f) << c.what << " pair " << i;
            EXPECT_TRUE(zt::math::fpu::IsValid(out.pointPairs[i].p1)) << c.what;
        }
    }
}

TEST(ContactPoints, ToleranceAndFatnessBoundTheGap) {
    Shapes a;
    Shapes b;
    const Vec3 half(0.5f, 0.5f, 0.5f);
    const GPInstance lower = b.Box(half, At(Vec3(0, 0, 0)), 0.125f);
    GPInstance::ContactPoints out{};
    // Cores 0.5 apart; tolerance 0.25 plus two fatnesses of 0.125 reaches exactly that.
    EXPECT_EQ(Contacts(a.Box(half, At(Vec3(0, 1.5f, 0)), 0.125f), lower, 0.25f, out), 4u);
    // The surfaces (cores grown by the fatness) are 0.25 apart.
    EXPECT_FLOAT_EQ(out.pointPairs[0].p1.y - out.pointPairs[0].p2.y, 0.25f);
    EXPECT_EQ(Contacts(a.Box(half, At(Vec3(0, std::nextafter(1.5f, 2.0f), 0)), 0.125f), lower, 0.25f, out), 0u);
}

TEST(ContactPoints, ABoxBehindAOneSidedTriangleLeavesTheRecord) {
    Shapes a;
    Shapes b;
    // Wound so that its normal faces down, away from the box above.
    const GPInstance triangle = b.Triangle(Vec3(-2, 0, -2), Vec3(2, 0, -2), Vec3(0, 0, 2),
                                           kAllEdges | zt::collision::TRI_ONE_SIDED);
    ASSERT_LT(triangle.mFaceNormals[0].y, 0.0f);
    GPInstance::ContactPoints out;
    std::memset(&out, 0xA5, sizeof(out));
    GPInstance::ContactPoints before;
    std::memcpy(&before, &out, sizeof(out));
    EXPECT_EQ(Contacts(a.Box(Vec3(0.5f, 0.5f, 0.5f), At(Vec3(0, 0.5f, 0))), triangle, 0.01f, out), 0u);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
    // The same triangle two-sided touches.
    const GPInstance twoSided = b.Triangle(Vec3(-2, 0, -2), Vec3(2, 0, -2), Vec3(0, 0, 2), kAllEdges);
    EXPECT_GT(Contacts(a.Box(Vec3(0.5f, 0.5f, 0.5f), At(Vec3(0, 0.5f, 0))), twoSided, 0.01f, out), 0u);
}

TEST(ContactPoints, DegenerateShapesGiveNoNaN) {
    Shapes s1;
    Shapes s2;
    const Vec3 half(0.5f, 0.5f, 0.5f);
    const struct {
        const char* what;
        GPInstance a;
        GPInstance b;
    } cases[] = {
        {"flat box on a box", s1.Box(Vec3(0.5f, 0.0f, 0.5f), At(Vec3(0.1f, 0.5f, 0))), s2.Box(half, At(Vec3(0, 0, 0)))},
        {"point box on a box", s1.Box(Vec3(0, 0, 0), At(Vec3(0.1f, 0.5f, 0.2f))), s2.Box(half, At(Vec3(0, 0, 0)))},
        {"zero sphere on a box", s1.Sphere(0.0f, Vec3(0.1f, 0.5f, 0)), s2.Box(half, At(Vec3(0, 0, 0)))},
        {"zero-length capsules", s1.Capsule(0.25f, 0.0f, At(Vec3(0, 0.4f, 0))),
         s2.Capsule(0.25f, 0.0f, At(Vec3(0, 0, 0)))},
        {"box on a triangle of collinear points", s1.Box(half, At(Vec3(0, 0.5f, 0))),
         s2.Triangle(Vec3(-1, 0, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), kAllEdges)},
        {"box on a triangle with two vertices in one", s1.Box(half, At(Vec3(0, 0.5f, 0))),
         s2.Triangle(Vec3(0, 0, 1), Vec3(0, 0, 1), Vec3(1, 0, -1), kAllEdges)},
    };
    for (const auto& c : cases) {
        GPInstance::ContactPoints out{};
        const std::uint32_t n = Contacts(c.a, c.b, 0.01f, out);
        EXPECT_GT(n, 0u) << c.what;  // each pair touches
        EXPECT_TRUE(zt::math::fpu::IsValid(out.normal)) << c.what;
        for (std::uint32_t i = 0; i < n; ++i) {
            EXPECT_TRUE(zt::math::fpu::IsValid(out.pointPairs[i].p1)) << c.what << " pair " << i;
            EXPECT_TRUE(zt::math::fpu::IsValid(out.pointPairs[i].p2)) << c.what << " pair " << i;
        }
    }
}

TEST(SeparatingDirection, EarliestCandidateWinsATie) {
    Shapes a;
    Shapes b;
    const Vec3 half(1, 1, 1);
    // Equal gaps along x and y: a's normals come highest index first (z, y, x), so y is met before x.
    Vec3 dir;
    const float sep = zt::collision::FindBestSeparatingDirection(dir, a.Box(half, At(Vec3(0, 0, 0))),
                                                                 b.Box(half, At(Vec3(3, 3, 0))));
    EXPECT_EQ(sep, 1.0f);
    EXPECT_EQ(dir.y, 1.0f);
    EXPECT_EQ(dir.x, 0.0f);
    // Boxes meeting edge to edge: an edge cross beats every face normal.
    const float c = std::sqrt(0.5f);
    const Affine edgeUp(Vec3(c, c, 0), Vec3(-c, c, 0), Vec3(0, 0, 1), Vec3(0, 4.0f * c + 0.2f, 0));
    const Affine edgeAcross(Vec3(1, 0, 0), Vec3(0, c, c), Vec3(0, -c, c), Vec3(0, 0, 0));
    const float edgeSep = zt::collision::FindBestSeparatingDirection(dir, b.Box(half, edgeUp), a.Box(half, edgeAcross));
    EXPECT_NEAR(edgeSep, 0.2f, 1e-5f);
    EXPECT_NEAR(dir.y, -1.0f, 1e-6f);
}

TEST(Features, BoxFeaturesAlongDirections) {
    Shapes s;
    const GPInstance box = s.Box(Vec3(1, 2, 3), At(Vec3(0, 0, 0)));
    zt::collision::Feature f{};
    box.GetMaximumFeature(1, Vec3(0, 0, 1), f);
    ASSERT_EQ(f.numedges, 4);
    const Vec3 corners[4] = {Vec3(1, 2, 3), Vec3(-1, 2, 3), Vec3(-1, -2, 3), Vec3(1, -2, 3)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.edges[i].base.x, corners[i].x) << i;
        EXPECT_EQ(f.edges[i].base.y, corners[i].y) << i;
        EXPECT_EQ(f.edges[i].base.z, 3.0f) << i;
    }
    EXPECT_EQ(f.ownNormal.z, -1.0f);

    const float r2 = std::sqrt(0.5f);
    box.GetMaximumFeature(1, Vec3(r2, r2, 0), f);
    ASSERT_EQ(f.numedges, 1);  // z is flat: the edge along z through (1, 2)
    EXPECT_EQ(f.edges[0].base.x, 1.0f);
    EXPECT_EQ(f.edges[0].base.y, 2.0f);
    EXPECT_EQ(f.edges[0].length, 6.0f);
    const float r3 = std::sqrt(1.0f / 3.0f);
    box.GetMaximumFeature(1, Vec3(r3, r3, r3), f);
    ASSERT_EQ(f.numedges, 0);
    EXPECT_EQ(f.pt.z, 3.0f);

    const GPInstance capsule = s.Capsule(0.1f, 1.0f, At(Vec3(0, 0, 0)));  // axis along z
    capsule.GetMaximumFeature(1, Vec3(0, std::sqrt(1.0f - 0.049f * 0.049f), 0.049f), f);
    EXPECT_EQ(f.numedges, 1);
    capsule.GetMaximumFeature(1, Vec3(0, std::sqrt(1.0f - 0.051f * 0.051f), 0.051f), f);
    EXPECT_EQ(f.numedges, 0);
    EXPECT_EQ(f.pt.z, 1.0f);
}

TEST(Features, TriangleFaceWindingAndRegion) {
    Shapes s;
    const GPInstance t = s.Triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), 0);  // normal +z
    zt::collision::Feature f{};
    t.GetMaximumFeature(1, Vec3(0, 0, 1), f);
    ASSERT_EQ(f.numedges, 3);
    EXPECT_EQ(f.region, 0u);
    EXPECT_EQ(f.edges[1].base.x, 1.0f);  // v0 -> v1 -> v2
    t.GetMaximumFeature(1, Vec3(0, 0, -1), f);
    EXPECT_EQ(f.region, 8u);
    EXPECT_EQ(f.edges[1].base.y, 1.0f);  // v0 -> v2 -> v1
}

TEST(Prisms, ParallelEdgesAndFaces) {
    using zt::collision::Feature;
    using zt::collision::FeatureEdge;
    zt::collision::ztc_FeatureIntersectionPrism prism{};
    Feature a{};
    Feature b{};
    a.numedges = b.numedges = 1;
    const Vec3 down(0, -1, 0);
    // Overlapping along half their length: two pairs at the ends of the shared stretch.
    a.edges[0] = FeatureEdge(Vec3(0, 1, 0), Vec3(2, 1, 0));
    b.edges[0] = FeatureEdge(Vec3(1, 0, 0), Vec3(3, 0, 0));
    ASSERT_EQ(zt::collision::FindFeatureIntersectionPrism(prism, a, b, down), 1);
    ASSERT_EQ(prism.numPoints, 2);
    EXPECT_NEAR(prism.pointsA[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(prism.pointsA[1].x, 2.0f, 1e-6f);
    EXPECT_NEAR(prism.pointsB[1].y, 0.0f, 1e-6f);
    // One after the other: the facing ends.
    b.edges[0] = FeatureEdge(Vec3(3, 0, 0), Vec3(5, 0, 0));
    (void)zt::collision::FindFeatureIntersectionPrism(prism, a, b, down);
    ASSERT_EQ(prism.numPoints, 1);
    EXPECT_EQ(prism.pointsA[0].x, 2.0f);
    EXPECT_EQ(prism.pointsB[0].x, 3.0f);
    // A degenerate edge.
    const FeatureEdge point(Vec3(1, 1, 1), Vec3(1, 1, 1));
    EXPECT_EQ(point.length, 0.0f);
    EXPECT_EQ(point.dir.x, 0.0f);
}

TEST(Prisms, FacesThatMissAndTheirNeighbours) {
    Shapes s1;
    Shapes s2;
    const Vec3 up(0, 1, 0);
    const Vec3 half(0.5f, 0.5f, 0.5f);
    zt::collision::Feature top{};
    s1.Box(half, At(Vec3(0, 0, 0))).GetMaximumFeature(1, up, top);
    ASSERT_EQ(top.numedges, 4);
    zt::collision::ztc_FeatureIntersectionPrism prism{};

    // A face beside the other, their outlines 0.05 apart with the nearest sides parallel: two pairs along
    // the stretch where those sides run side by side, and the separating direction across the gap.
    zt::collision::Feature bottom{};
    s2.Box(half, At(Vec3(1.05f, 1.0f, 0.5f))).GetMaximumFeature(0, -up, bottom);
    prism.sepDirValid = 0;
    (void)zt::collision::FindFeatureIntersectionPrism(prism, top, bottom, up);
    ASSERT_EQ(prism.numPoints, 2);
    ASSERT_EQ(prism.sepDirValid, 1u);
    EXPECT_NEAR(prism.sepDir.x, 1.0f, 1e-6f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(prism.pointsA[i].x, 0.5f, 1e-6f) << i;
        EXPECT_NEAR(prism.pointsB[i].x, 0.55f, 1e-6f) << i;
        EXPECT_NEAR(prism.pointsA[i].z, prism.pointsB[i].z, 1e-6f) << i;
    }
    EXPECT_NEAR(std::fabs(prism.pointsA[0].z - prism.pointsA[1].z), 0.5f, 1e-6f);

    // A point above the corner region: the face point is the corner.
    zt::collision::Feature point{};
    point.numedges = 0;
    point.pt = Vec3(0.8f, 1.0f, 0.9f);
    (void)zt::collision::FindFeatureIntersectionPrism(prism, top, point, up);
    ASSERT_EQ(prism.numPoints, 1);
    EXPECT_NEAR(prism.pointsA[0].x, 0.5f, 1e-6f);
    EXPECT_NEAR(prism.pointsA[0].z, 0.5f, 1e-6f);

    // A segment above the face, parallel to a side but outside it: two pairs on that side, the edge
    // points clamped, the separating direction square to the segment.
    zt::collision::Feature edge{};
    edge.numedges = 1;
    edge.edges[0] = zt::collision::FeatureEdge(Vec3(0.7f, 1.0f, -0.3f), Vec3(0.7f, 1.0f, 0.3f));
    prism.sepDirValid = 0;
    (void)zt::collision::FindFeatureIntersectionPrism(prism, top, edge, up);
    ASSERT_EQ(prism.numPoints, 2);
    ASSERT_EQ(prism.sepDirValid, 1u);
    EXPECT_NEAR(prism.sepDir.z, 0.0f, 1e-6f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(prism.pointsA[i].x, 0.5f, 1e-6f) << i;
        EXPECT_NEAR(prism.pointsB[i].x, 0.7f, 1e-6f) << i;
    }
}

TEST(TriangleChecks, ClassificationAndFlags) {
    Shapes s;
    const GPInstance t = s.Triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), 0);  // normal +z
    const float tilt = std::sin(0.5f * 3.14159265f / 180.0f);
    EXPECT_EQ(zt::collision::ClassifyTriangleFeature(t, Vec3(tilt, 0, std::sqrt(1 - tilt * tilt))), 0u);
    const float r2 = std::sqrt(0.5f);
    EXPECT_EQ(zt::collision::ClassifyTriangleFeature(t, Vec3(0, -r2, r2)), 1u);     // out through v0-v1
    EXPECT_EQ(zt::collision::ClassifyTriangleFeature(t, Vec3(-r2, 0, r2)), 4u);     // out through v2-v0
    EXPECT_EQ(zt::collision::ClassifyTriangleFeature(t, Vec3(-0.6f, -0.6f, 0.529f)), 5u);  // past v0

    Vec3 points[1] = {Vec3(0, 0, 0)};
    const Vec3 others[1] = {Vec3(0, 0, 1)};
    const auto verdict = [&](const GPInstance& tri, const Vec3& d) {
        return zt::collision::ValidateTriangleContact(tri, d, points, others, 1, -1.0f, 0.0f);
    };
    using zt::collision::TriangleVerdict;
    // Two-sided, all edges active, no vertex disabled, no cosines: everything is kept.
    const GPInstance open = s.Triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), kAllEdges);
    for (const Vec3& d : {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(0, -r2, r2), Vec3(-0.6f, -0.6f, 0.529f)}) {
        EXPECT_EQ(verdict(open, d), TriangleVerdict::kKeep);
    }
    // Inactive edge, disabled vertex, and the back of a one-sided triangle reject.
    EXPECT_EQ(verdict(t, Vec3(0, -r2, r2)), TriangleVerdict::kReject);
    const GPInstance noVertex =
        s.Triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), kAllEdges | zt::collision::TRI_VERTEX0_DISABLED);
    EXPECT_EQ(verdict(noVertex, Vec3(-0.6f, -0.6f, 0.529f)), TriangleVerdict::kReject);
    const GPInstance oneSided =
        s.Triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), kAllEdges | zt::collision::TRI_ONE_SIDED);
    EXPECT_EQ(verdict(oneSided, Vec3(tilt, 0, -std::sqrt(1 - tilt * tilt))), TriangleVerdict::kReject);
    EXPECT_EQ(verdict(oneSided, Vec3(0, 0, 1)), TriangleVerdict::kKeep);
}

TEST(RimCandidates, Fallbacks) {
    Vec3 out;
    // A segment along the rim's axis through its centre: every projection is the centre, and the
    // fallback of the separation is a direction across the axis rather than a zero vector.
    const float r = 1.0f;
    zt::collision::RimToEdge(out, Vec3(0, 0, 0), Vec3(0, 0, 1), r, Vec3(0, 0, -1), Vec3(0, 0, 1));
    EXPECT_TRUE(zt::math::fpu::IsValid(out));
    // A segment lying on the line: the slot gets the line's direction.
    Vec3 slots[1];
    std::uint32_t count = 0;
    zt::collision::AddLineToEdgeCandidate(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 5), Vec3(0, 0, 1), 0.0f, 1.0f,
                                          slots, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(slots[0].z, 1.0f);
    // Coaxial rims: no perpendicular, no candidate.
    EXPECT_FALSE(zt::collision::RimToRim(Vec3(0, 0, 1), Vec3(0, 0, 1), r, Vec3(0, 0, -1), Vec3(0, 0, 1), r,
                                         Vec3(0, 0, 0), out));
}

TEST(CylinderSearch, ASphereOnTheAxisStillGetsARadialCandidate) {
    (void)zt::collision::InitializeVTables();
    Volume cylinder(zt::collision::VOLUMETYPECYLINDER);
    cylinder.cylinderData = {1.0f, 0.5f};
    const GPInstance cyl = Instance(cylinder, At(Vec3(0, 0, 0)));
    Shapes s;
    const GPInstance sphere = s.Sphere(0.25f, Vec3(0, 0, 1.5f));
    Vec3 dir;
    const float sep = zt::collision::FindBestSepDirWithCylinder(dir, static_cast<const zt::collision::GPCylinder&>(cyl),
                                                                sphere);
    EXPECT_FLOAT_EQ(sep, 0.5f);
    EXPECT_EQ(dir.z, 1.0f);
    GPInstance::ContactPoints out{};
    EXPECT_EQ(Contacts(cyl, s.Sphere(0.25f, Vec3(0, 0, 1.2f)), 0.0f, out), 1u);
    EXPECT_NEAR(out.normal.z, -1.0f, 1e-6f);
}

}  // namespace contact_points_test
