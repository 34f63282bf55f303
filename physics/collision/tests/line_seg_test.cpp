// Segment tests of the plain volumes: the crossing helpers' edge answers, hand-worked cases per shape, and
// every shape against a brute-force march along many seeded segments (first point within the padding).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "physics/collision/cylinder_line_seg.h"
#include "physics/collision/line_seg_helpers.h"
#include "physics/collision/triangle_line_seg.h"
#include "physics/collision/vol_ref.h"
#include "physics/collision/volume.h"

namespace line_seg_test {

using zt::collision::Fraction;
using zt::collision::Volume;
using zt::collision::VolumeLineSegIntersectResult;
using Vec3 = Volume::Vector3;
using Affine = Volume::Matrix;

// The sizes are half extents, and the radius rounds the box outwards from them. The tables are set
// up in each maker because Cast goes through the volume's vTable, and a test can run alone or in
// any order.
Volume MakeBox(float hx, float hy, float hz, float radius = 0.0f) {
    (void)zt::collision::InitializeVTables();
    Volume v(zt::collision::VOLUMETYPEBOX);
    v.boxData = {hx, hy, hz};
    v.radius = radius;
    return v;
}

// The core is the segment from -hh to hh along local z, so the ends reach hh + radius: 1.25 for a
// half height of 1 and a radius of 0.25.
Volume MakeCapsule(float hh, float radius) {
    (void)zt::collision::InitializeVTables();
    Volume v(zt::collision::VOLUMETYPECAPSULE);
    v.capsuleData.hh = hh;
    v.radius = radius;
    return v;
}

// inner is the radius of the flat-ended core about local z; radius is added all around that core,
// which also rounds the rim.
Volume MakeCylinder(float hh, float inner, float radius = 0.0f) {
    (void)zt::collision::InitializeVTables();
    Volume v(zt::collision::VOLUMETYPECYLINDER);
    v.cylinderData = {hh, inner};
    v.radius = radius;
    return v;
}

Volume MakeSphere(const Vec3& centre, float radius) {
    (void)zt::collision::InitializeVTables();
    Volume v(zt::collision::VOLUMETYPESPHERE);
    v.transform.wAxis = centre;
    v.radius = radius;
    return v;
}

// The three corners are stored as the first three axes of the transform, so here the transform is
// the shape and not a placement. The corner order decides which side is the front.
Volume MakeTriangle(const Vec3& a, const Vec3& b, const Vec3& c, float radius = 0.0f) {
    (void)zt::collision::InitializeVTables();
    Volume v(zt::collision::VOLUMETYPETRIANGLE);
    v.transform = Affine(a, b, c, Vec3(0, 0, 0));
    v.radius = radius;
    return v;
}

// Returns non-zero on a hit, with the contact in out. fatness thickens the line, and tm places the
// volume in the world; null adds no placement to the volume's own transform.
std::uint32_t Cast(const Volume& v, const Vec3& a, const Vec3& b, float fatness, VolumeLineSegIntersectResult& out,
                   const Affine* tm = nullptr) {
    return v.vTable->lineSegIntersect(v, a, b, tm, out, fatness);
}

void ExpectVec(const Vec3& v, const Vec3& want, float tolerance, const char* what) {
    EXPECT_NEAR(v.x, want.x, tolerance) << what;
    EXPECT_NEAR(v.y, want.y, tolerance) << what;
    EXPECT_NEAR(v.z, want.z, tolerance) << what;
}

TEST(LineSegHelpers, PlaneSphereAndQuarticEdgeAnswers) {
    Fraction f;
    EXPECT_EQ(zt::collision::ztcPlaneLineSegIntersect(&f, 1.0f, -1.0f, 1.0f, 1.0f), 1);  // on the plane: inside
    EXPECT_EQ(f.num, 0.0f);
    EXPECT_EQ(f.den, 1.0f);
    EXPECT_EQ(zt::collision::ztcPlaneLineSegIntersect(&f, 2.0f, 0.0f, 1.0f, 1.0f), -1);  // parallel, outside
    // From 2 by -1 meets the plane at 1 at exactly t = 1, which the plane test leaves out while
    // the sphere test below counts it. Twice the step gives 1/2.
    EXPECT_EQ(zt::collision::ztcPlaneLineSegIntersect(&f, 2.0f, -1.0f, 1.0f, 1.0f), 0);  // crossing at the end
    EXPECT_EQ(zt::collision::ztcPlaneLineSegIntersect(&f, 2.0f, -2.0f, 1.0f, 1.0f), 1);
    EXPECT_FLOAT_EQ(f.num / f.den, 0.5f);

    // A start exactly on the sphere is not inside; a contact exactly at the end is a hit.
    EXPECT_EQ(zt::collision::ztcSphereLineSegIntersect(&f, Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 0), 1.0f), 1);
    EXPECT_FLOAT_EQ(f.num / f.den, 0.0f);
    EXPECT_EQ(zt::collision::ztcSphereLineSegIntersect(&f, Vec3(3, 0, 0), Vec3(-2, 0, 0), Vec3(0, 0, 0), 1.0f), 1);
    EXPECT_FLOAT_EQ(f.num / f.den, 1.0f);
    EXPECT_EQ(zt::collision::ztcSphereLineSegIntersect(&f, Vec3(3, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 0), 1.0f), -1);

    // Coefficients go from the lowest power up: -2 + x = 0. With the three higher ones at zero,
    // the solver has to cope with an equation that is only linear.
    const float linear[5] = {-2.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    float root = 0.0f;
    EXPECT_TRUE(zt::collision::SolveQuarticRoots(linear, root));
    EXPECT_EQ(root, 2.0f);
}

// position is the contact on the volume's padded surface, so the fat line's centre lies fatness
// further along normal. For a miss the fields after hit are fillers.
struct Case {
    const char* name;
    Volume volume;
    Vec3 from;
    Vec3 to;
    float fatness;
    bool hit;
    float lineParam;
    Vec3 normal;
    Vec3 position;  // checked when hit
};

TEST(LineSegVolumes, HandWorkedCases) {
    // Components of the unit diagonals: d for a corner, where three faces meet, e for an edge,
    // where two do. The corner line is 3 - 3t on each axis and must stop 0.5 from (1, 1, 1), so
    // each coordinate is 1 + 0.5d and t = (2 - 0.5d) / 3, about 0.57.
    const float d = 1.0f / std::sqrt(3.0f);
    const float e = 1.0f / std::sqrt(2.0f);
    const Vec3 a(-1, 0, -1);
    const Vec3 b(1, 0, -1);
    const Vec3 c(0, 0, 1);
    // The corners go in as a, c, b because (c - a) x (b - a) = (0, 4, 0) points up; a, b, c would
    // turn the front to -y and swap the thin front and back cases.
    const auto upTriangle = [&](float radius) { return MakeTriangle(a, c, b, radius); };  // front face +y
    // A start already within the padding hits at 0, with position set back from it by fatness: 0.7
    // - 0.25 = 0.45 for the padded cylinder. A thin triangle is hit from its front only; with a
    // padding of 0.5 the line from y = -2 to 2 is stopped from behind at y = -0.5, t = 1.5 / 4 =
    // 0.375.
    const Case cases[] = {
        {"box face", MakeBox(1, 1, 1), Vec3(0, 5, 0), Vec3(0, -5, 0), 0.0f, true, 0.4f, Vec3(0, 1, 0), Vec3(0, 1, 0)},
        {"box start inside: nearest face", MakeBox(1, 1, 1), Vec3(0.2f, 0.5f, 0), Vec3(0, 5, 0), 0.0f, true, 0.0f,
         Vec3(0, 1, 0), Vec3(0.2f, 0.5f, 0)},
        {"box thin through the corner region reaches a face", MakeBox(1, 1, 1), Vec3(2, 2, 2), Vec3(0, 0.5f, 0.8f),
         0.0f, true, 5.0f / 6.0f, Vec3(0, 0, 1), Vec3(1.0f / 3.0f, 0.75f, 1.0f)},
        {"box corner sphere before the planes", MakeBox(1, 1, 1), Vec3(3, 3, 3), Vec3(0, 0, 0), 0.5f, true,
         (3.0f - 1.0f - 0.5f * d) / 3.0f, Vec3(d, d, d), Vec3(1, 1, 1)},
        {"box edge cylinder", MakeBox(1, 1, 1, 0.25f), Vec3(3, 3, 0), Vec3(0, 0, 0), 0.25f, true,
         (3.0f - 1.0f - 0.5f * e) / 3.0f, Vec3(e, e, 0), Vec3(1 + 0.25f * e, 1 + 0.25f * e, 0)},
        {"box miss", MakeBox(1, 1, 1), Vec3(3, 3, 0), Vec3(3, -3, 0), 0.5f, false, 0, Vec3(0, 0, 0), Vec3(0, 0, 0)},
        {"capsule side", MakeCapsule(1, 0.5f), Vec3(2, 0, 0), Vec3(-2, 0, 0), 0.0f, true, 0.375f, Vec3(1, 0, 0),
         Vec3(0.5f, 0, 0)},
        {"capsule cap", MakeCapsule(1, 0.25f), Vec3(0, 0, 3), Vec3(0, 0, 0), 0.25f, true, 0.5f, Vec3(0, 0, 1),
         Vec3(0, 0, 1.25f)},
        {"capsule slab then side", MakeCapsule(1, 0.5f), Vec3(0.5f + 3, 0, 3), Vec3(0.5f - 3, 0, -3), 0.0f, true, 0.5f,
         Vec3(1, 0, 0), Vec3(0.5f, 0, 0)},
        {"capsule start inside", MakeCapsule(1, 0.5f), Vec3(0.25f, 0, 0.5f), Vec3(3, 0, 0.5f), 0.0f, true, 0.0f,
         Vec3(1, 0, 0), Vec3(0.25f, 0, 0.5f)},
        {"capsule miss", MakeCapsule(1, 0.5f), Vec3(2, 0, 0), Vec3(2, 0, 5), 0.5f, false, 0, Vec3(0, 0, 0),
         Vec3(0, 0, 0)},
        {"sphere", MakeSphere(Vec3(0, 1, 0), 0.5f), Vec3(0, 5, 0), Vec3(0, -3, 0), 0.5f, true, 0.375f, Vec3(0, 1, 0),
         Vec3(0, 1.5f, 0)},
        {"sphere start inside", MakeSphere(Vec3(0, 0, 0), 1.0f), Vec3(0, 0.5f, 0), Vec3(0, 3, 0), 0.0f, true, 0.0f,
         Vec3(0, 1, 0), Vec3(0, 0.5f, 0)},
        {"triangle thin front", upTriangle(0.0f), Vec3(0, 2, 0), Vec3(0, -2, 0), 0.0f, true, 0.5f, Vec3(0, 1, 0),
         Vec3(0, 0, 0)},
        {"triangle thin back misses", upTriangle(0.0f), Vec3(0, -2, 0), Vec3(0, 2, 0), 0.0f, false, 0, Vec3(0, 0, 0),
         Vec3(0, 0, 0)},
        {"triangle padded back hits", upTriangle(0.0f), Vec3(0, -2, 0), Vec3(0, 2, 0), 0.5f, true, 0.375f,
         Vec3(0, -1, 0), Vec3(0, 0, 0)},
        {"triangle padded edge", upTriangle(0.25f), Vec3(0, 2, -3), Vec3(0, 2, -1), 0.0f, false, 0, Vec3(0, 0, 0),
         Vec3(0, 0, 0)},
        {"triangle padded edge hit", upTriangle(0.25f), Vec3(0, 0, -3), Vec3(0, 0, -1), 0.25f, true, 0.75f,
         Vec3(0, 0, -1), Vec3(0, 0, -1.25f)},
        {"triangle padded vertex", upTriangle(0.0f), Vec3(0, 0, 4), Vec3(0, 0, 0), 0.5f, true, 0.625f, Vec3(0, 0, 1),
         Vec3(0, 0, 1)},
        {"cylinder thin side", MakeCylinder(1, 0.5f), Vec3(2, 0, 0), Vec3(-2, 0, 0), 0.0f, true, 0.375f, Vec3(1, 0, 0),
         Vec3(0.5f, 0, 0)},
        {"cylinder thin top cap", MakeCylinder(1, 0.5f), Vec3(0.1f, 0, 3), Vec3(0.1f, 0, 0), 0.0f, true, 2.0f / 3.0f,
         Vec3(0, 0, 1), Vec3(0.1f, 0, 1)},
        {"cylinder thin start inside", MakeCylinder(1, 0.5f), Vec3(0.25f, 0, 0), Vec3(0.25f, 0, 3), 0.0f, true, 0.0f,
         Vec3(1, 0, 0), Vec3(0.25f, 0, 0)},
        {"cylinder padded start in the padding", MakeCylinder(1, 0.5f), Vec3(0.7f, 0, 0), Vec3(3, 0, 0), 0.25f, true,
         0.0f, Vec3(1, 0, 0), Vec3(0.45f, 0, 0)},
        {"cylinder padded start within a cap", MakeCylinder(1, 0.5f), Vec3(0.1f, 0, -1.2f), Vec3(0.1f, 0, -3), 0.25f,
         true, 0.0f, Vec3(0, 0, -1), Vec3(0.1f, 0, -0.95f)},
        {"cylinder padded cap", MakeCylinder(1, 0.5f, 0.25f), Vec3(0, 0, 3), Vec3(0, 0, 0), 0.25f, true, 0.5f,
         Vec3(0, 0, 1), Vec3(0, 0, 1.25f)},
        {"cylinder padded side", MakeCylinder(1, 0.5f), Vec3(3, 0, 0), Vec3(0, 0, 0), 0.5f, true, 2.0f / 3.0f,
         Vec3(1, 0, 0), Vec3(0.5f, 0, 0)},
        // Parallel to the axis through the rim band: onto the rim torus, at z = hh + sqrt(R^2 - 0.2^2).
        {"cylinder padded rim", MakeCylinder(1, 0.5f), Vec3(0.7f, 0, 3), Vec3(0.7f, 0, 0), 0.5f, true,
         (2.0f - std::sqrt(0.25f - 0.04f)) / 3.0f, Vec3(0.4f, 0, std::sqrt(0.21f) / 0.5f), Vec3(0.5f, 0, 1)},
    };
    for (const Case& t : cases) {
        VolumeLineSegIntersectResult r;
        const std::uint32_t hit = Cast(t.volume, t.from, t.to, t.fatness, r);
        ASSERT_EQ(hit != 0, t.hit) << t.name;
        if (!t.hit) {
            continue;
        }
        EXPECT_NEAR(r.lineParam, t.lineParam, 1e-4f) << t.name;
        ExpectVec(r.normal, t.normal, 1e-3f, t.name);
        ExpectVec(r.position, t.position, 1e-3f, t.name);
    }
}

TEST(LineSegVolumes, RegionCodesAndPlacement) {
    // A box turned a quarter about z and moved: its long local x lies along y.
    const Volume box = MakeBox(2, 1, 1);
    // Local x goes to world y and local y to world -x, so the half extent of 2 faces up. From y =
    // 5 to -5 the face at 2 is met after 3 of 10 units, t = 0.3.
    const Affine tm(Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(10, 0, 0));
    VolumeLineSegIntersectResult r;
    ASSERT_EQ(Cast(box, Vec3(10, 5, 0), Vec3(10, -5, 0), 0.0f, r, &tm), 1u);
    EXPECT_FLOAT_EQ(r.lineParam, 0.3f);
    ExpectVec(r.normal, Vec3(0, 1, 0), 1e-6f, "turned normal");
    // The normal comes back in world space, while this code still names the local +x face, so the
    // placement must not turn it.
    ExpectVec(r.volParam, Vec3(1, 0, 0), 0.0f, "region code");
    EXPECT_EQ(r.v, &box);

    const Volume capsule = MakeCapsule(1, 0.25f);
    ASSERT_EQ(Cast(capsule, Vec3(0, 0, 3), Vec3(0, 0, 0), 0.25f, r), 1u);
    ExpectVec(r.volParam, Vec3(1, -3, 3), 0.0f, "capsule cap code");

    // Triangle tests leave the hit volume alone; their barycentric answer is the hit's place.
    const Volume tri = MakeTriangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, -1));
    r.v = nullptr;
    ASSERT_EQ(Cast(tri, Vec3(0.25f, 1, -0.5f), Vec3(0.25f, -1, -0.5f), 0.0f, r), 1u);
    EXPECT_EQ(r.v, nullptr);
    ExpectVec(r.volParam, Vec3(0.25f, 0.5f, 0), 1e-6f, "barycentric");
}

// The mended rim: a root of the torus that lies beyond the clipped piece is no hit.
TEST(LineSegVolumes, RimRootOutsideTheSegmentIsNoHit) {
    // At x = 0.7 the torus is met at z = 1 + sqrt(0.21), about 1.46. The segment ends at 1.6, so
    // that root lies at t = 1.54 / 1.4 = 1.1, past its end.
    const Volume cyl = MakeCylinder(1, 0.5f);
    VolumeLineSegIntersectResult r;
    // Falls through the rim band but stops short of the torus.
    EXPECT_EQ(Cast(cyl, Vec3(0.7f, 0, 3), Vec3(0.7f, 0, 1.6f), 0.5f, r), 0u);
}

// Brute force: the first point along the segment within the padding of the core shape (signed distances,
// negative inside).
using Distance = std::function<float(const Vec3&)>;

// Distance to the nearest point of the axis, with z clamped to the segment. For hh = 0.8, the
// point (0.3, 0, 1.2) clamps to 0.8 and gives sqrt(0.09 + 0.16) = 0.5.
float SegmentDistance(const Vec3& p, float hh) {
    const float z = std::clamp(p.z, -hh, hh);
    return std::sqrt(p.x * p.x + p.y * p.y + (p.z - z) * (p.z - z));
}

// Unsigned, so both sides count alike. A point whose projection falls inside is measured to the
// plane, others to the nearest edge. The corners must not lie on one line, or there is no normal.
float TriangleDistance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    using zt::math::fpu::Cross;
    using zt::math::fpu::Dot;
    const Vec3 n = zt::math::fpu::Normalize(Cross(b - a, c - a));
    const Vec3 proj = p - n * Dot(p - a, n);
    const Vec3 corners[3] = {a, b, c};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (Dot(Cross(corners[(i + 1) % 3] - corners[i], proj - corners[i]), n) < 0.0f) {
            inside = false;
        }
    }
    if (inside) {
        return std::fabs(Dot(p - a, n));
    }
    float best = 1e30f;
    for (int i = 0; i < 3; ++i) {
        const Vec3 e = corners[(i + 1) % 3] - corners[i];
        const float t = std::clamp(Dot(p - corners[i], e) / Dot(e, e), 0.0f, 1.0f);
        best = std::min(best, zt::math::fpu::Magnitude(p - (corners[i] + e * t)));
    }
    return best;
}

// Finds the first contact of each random segment without the code under test, by stepping and then
// bisecting, and compares Cast with it. distance must measure the core without the volume's
// radius, which is added here to the fatness.
void MarchAgainst(const char* name, const Volume& volume, const Distance& distance, float fatness, int count,
                  unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
    std::uniform_real_distribution<float> near(-1.2f, 1.2f);
    const float padding = fatness + volume.radius;
    int hits = 0;
    for (int n = 0; n < count; ++n) {
        const Vec3 from(coord(random), coord(random), coord(random));
        const Vec3 to(near(random), near(random), near(random));
        const auto at = [&](float t) { return from + (to - from) * t; };
        constexpr int kSteps = 1500;
        int first = -1;
        float closest = 1e30f;
        for (int i = 0; i <= kSteps; ++i) {
            const float dist = distance(at(static_cast<float>(i) / kSteps));
            // There is no early exit after the first hit, because the grazing check needs the
            // closest approach over the whole segment.
            closest = std::min(closest, dist - padding);
            if (first < 0 && dist <= padding) {
                first = i;
            }
        }
        VolumeLineSegIntersectResult r;
        const std::uint32_t hit = Cast(volume, from, to, fatness, r);
        if (std::fabs(closest) < 2e-3f) {
            continue;  // grazing: either answer is right
        }
        ASSERT_EQ(hit != 0, first >= 0) << name << " segment " << n;
        if (first < 0) {
            continue;
        }
        ++hits;
        // lo is the last sample outside and hi the first within the padding; thirty halvings close
        // the gap of 1/1500. A start within the padding has no such pair and expects 0.
        float lo = first == 0 ? 0.0f : static_cast<float>(first - 1) / kSteps;
        float hi = static_cast<float>(first) / kSteps;
        for (int i = 0; i < 30 && first > 0; ++i) {
            const float mid = 0.5f * (lo + hi);
            (distance(at(mid)) <= padding ? hi : lo) = mid;
        }
        EXPECT_NEAR(r.lineParam, hi, 2e-3f) << name << " segment " << n;
        // A start inside is left out because its contact is not on the padded surface, so the
        // distance check would not hold.
        if (padding > 0.0f && first > 0) {
            const Vec3 centre = r.position + r.normal * fatness;
            ExpectVec(centre, at(r.lineParam), 1e-3f, name);
            EXPECT_NEAR(zt::math::fpu::Magnitude(r.normal), 1.0f, 1e-3f) << name << " segment " << n;
            // The contact lies on the padded surface, the normal pointing away from the core.
            EXPECT_NEAR(distance(centre - r.normal * padding), 0.0f, 2e-3f) << name << " segment " << n;
        }
    }
    // Guards against a run that compares almost nothing: of 300 segments, more than 30 must be
    // clear hits.
    EXPECT_GT(hits, count / 10) << name;
}

TEST(LineSegVolumes, AgreeWithABruteForceMarch) {
    const Volume box = MakeBox(1.0f, 0.5f, 0.75f, 0.1f);
    // Must repeat the box's half extents without its radius. Inside, the least deep axis gives the
    // negative distance; outside, only the positive excesses count: (1.3, 0.9, 0) is over by 0.3
    // and 0.4, so it is 0.5 away.
    const Distance boxDistance = [](const Vec3& p) {
        const Vec3 over(std::fabs(p.x) - 1.0f, std::fabs(p.y) - 0.5f, std::fabs(p.z) - 0.75f);
        const float deepest = std::max({over.x, over.y, over.z});
        return deepest < 0.0f ? deepest : zt::math::fpu::Magnitude(zt::math::fpu::Max(over, Vec3(0, 0, 0)));
    };
    const Volume capsule = MakeCapsule(0.8f, 0.3f);
    const Distance capsuleDistance = [](const Vec3& p) { return SegmentDistance(p, 0.8f); };
    const Vec3 a(-1, -0.2f, -1);
    const Vec3 b(1.2f, 0.1f, -0.8f);
    const Vec3 c(0, 0.3f, 1.1f);
    // The radius keeps the padding above zero even for the thin line. Without it the triangle
    // would be hit from the front only, which the unsigned distance cannot tell.
    const Volume tri = MakeTriangle(a, b, c, 0.1f);
    const Distance triDistance = [&](const Vec3& p) { return TriangleDistance(p, a, b, c); };
    const Volume cylinder = MakeCylinder(0.9f, 0.6f);
    const Distance cylinderDistance = [](const Vec3& p) {
        const float radial = std::sqrt(p.x * p.x + p.y * p.y) - 0.6f;
        const float along = std::fabs(p.z) - 0.9f;
        // The thin cylinder is marched with no padding, so inside distances have to be negative:
        // at zero, every hit would look like a grazing one and be skipped.
        if (radial < 0.0f && along < 0.0f) {
            return std::max(radial, along);
        }
        return std::sqrt(std::max(radial, 0.0f) * std::max(radial, 0.0f) +
                         std::max(along, 0.0f) * std::max(along, 0.0f));
    };
    // Each shape keeps its seed for both values, so the same segments are cast once thin and once
    // fat.
    for (const float fatness : {0.0f, 0.35f}) {
        MarchAgainst("box", box, boxDistance, fatness, 300, 11);
        MarchAgainst("capsule", capsule, capsuleDistance, fatness, 300, 12);
        MarchAgainst("triangle", tri, triDistance, fatness, 300, 13);
    }
    MarchAgainst("thin cylinder", cylinder, cylinderDistance, 0.0f, 300, 14);
    MarchAgainst("padded cylinder", cylinder, cylinderDistance, 0.35f, 300, 15);
}

}  // namespace line_seg_test
