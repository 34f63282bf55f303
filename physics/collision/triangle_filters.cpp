/*
 * Finds the feature of a triangle that a contact direction points through, and decides from such a
 * feature whether the contact is dropped. ComputeFeatureFromDirection_Branching writes a
 * three-lane mask, and both filters decode a mask of that form through FeatureOf. Edges and normal
 * are rebuilt from the vertices on each call and no state is kept. Neither is normalised: the
 * tests multiply squared lengths across instead, which avoids roots and divisions but takes d to
 * be a unit vector.
 */
#include "physics/collision/triangle_filters.h"

namespace QV::Collision {

namespace {

using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using zt::math::fpu::MagnitudeSquared;

// The sign decides: zero counts as true and a NaN as false.
bool Lane(const Mask3& m, int i) { return (i == 0 ? m.mX : (i == 1 ? m.mY : m.mZ)) >= 0.0f; }
float Lane(const FilterVector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Which feature a mask names: -1 none, 3 the face, 0..2 an edge (lanes i and i + 1) or a vertex.
struct FeatureOf {
    explicit FeatureOf(const Mask3& m) {
        const bool lanes[3] = {Lane(m, 0), Lane(m, 1), Lane(m, 2)};
        const int count = int{lanes[0]} + int{lanes[1]} + int{lanes[2]};
        face = count == 3;
        if (count == 2) {
            // Two set lanes name the edge between those vertices; lanes 2 and 0 are the pair left
            // over, edge 2. With no lane set, face stays false and both indices stay -1.
            edge = lanes[0] && lanes[1] ? 0 : (lanes[1] && lanes[2] ? 1 : 2);
        } else if (count == 1) {
            vertex = lanes[0] ? 0 : (lanes[1] ? 1 : 2);
        }
    }
    bool face = false;
    int edge = -1;
    int vertex = -1;
};

// Squares but keeps the sign, -3 giving -9, so signed values can be compared through their
// squares.
float SignedSquare(float x) { return x * zt::math::fpu::Abs(x); }

struct Triangle {
    // The edges run round the triangle, so e[i] starts at vertex i and e[2] ends at vertex 0. The
    // edge and vertex lanes depend on this order.
    Triangle(const FilterVector3& v0, const FilterVector3& v1, const FilterVector3& v2)
        : e{v1 - v0, v2 - v1, v0 - v2}, n(Cross(e[0], e[1])) {}
    FilterVector3 e[3];
    FilterVector3 n;
};

MaskScalar Verdict(bool discard) { return MaskScalar(discard); }

}  // namespace

void ComputeFeatureFromDirection_Branching(const FilterVector3& d, const FilterVector3& v0, const FilterVector3& v1,
                                           const FilterVector3& v2, float a, float b, Mask3& out) {
    const Triangle t(v0, v1, v2);
    const float nn = MagnitudeSquared(t.n);
    const float dn = Dot(d, t.n);
    // Squaring dn accepts either side of the face. With nn = 4, a = 0.9 and dn = 1.9, 3.61 > 3.24
    // gives the face. A degenerate triangle has 0 on both sides and falls through.
    if (dn * dn > a * a * nn) {
        out = Mask3(true, true, true);
        return;
    }
    const float inPlane = nn - dn * dn;
    bool positive[3];
    bool negative[3];
    float de[3];
    float ee[3];
    for (int i = 0; i < 3; ++i) {
        de[i] = Dot(d, t.e[i]);
        ee[i] = MagnitudeSquared(t.e[i]);
        // Compares the cosine between edge i and the in-plane part of d with b, multiplied out:
        // positive means d runs along the edge, negative against it.
        const float lhs = SignedSquare(de[i]) * nn;
        const float rhs = b * b * ee[i] * inPlane;
        positive[i] = lhs > rhs;
        negative[i] = lhs < -rhs;
    }
    // Edge 2 arrives at vertex 0 and edge 0 leaves it, so running along the first and against the
    // second points out past that vertex. The next two tests are the same, one vertex on.
    if (positive[2] && negative[0]) {
        out = Mask3(true, false, false);
        return;
    }
    if (positive[0] && negative[1]) {
        out = Mask3(false, true, false);
        return;
    }
    if (positive[1] && negative[2]) {
        out = Mask3(false, false, true);
        return;
    }
    // The signs split the remaining directions between the edges. In an equilateral triangle of
    // side 1, d straight out across edge 0 gives de = 0, -0.87, 0.87, so w0 > 0 and w1 < 0 select
    // lanes 0 and 1.
    const bool w0 = de[0] * ee[2] + de[2] * ee[0] > 0.0f;
    const bool w1 = de[1] * ee[0] + de[0] * ee[1] > 0.0f;
    const bool w2 = de[2] * ee[1] + de[1] * ee[2] > 0.0f;
    if (w0 && !w1) {
        out = Mask3(true, true, false);
    } else if (w1 && !w2) {
        out = Mask3(false, true, true);
    } else if (w2 && !w0) {
        out = Mask3(true, false, true);
    } else {
        out = Mask3(false, false, false);
    }
}

MaskScalar FilterTriangleContact_Branching(const FilterVector3& d, const Mask3& featureMask, const FilterVector3& v0,
                                           const FilterVector3& v1, const FilterVector3& v2, const Mask3& edgeMask,
                                           const Mask3& vertexMask, const MaskScalar& oneSided) {
    const Triangle t(v0, v1, v2);
    if (oneSided.GetBool() && Dot(d, t.n) < 0.0f) {
        return Verdict(true);
    }
    const FeatureOf f(featureMask);
    if (f.face) {
        return Verdict(false);
    }
    if (f.edge >= 0) {
        // The two masks read in opposite senses: a set edge lane keeps the contact, while a set
        // vertex lane below discards it.
        return Verdict(!Lane(edgeMask, f.edge));
    }
    if (f.vertex >= 0) {
        return Verdict(Lane(vertexMask, f.vertex));
    }
    return Verdict(false);
}

MaskScalar FilterTriangleContactByEdgeCosines_Branching(const FilterVector3& d, const Mask3& featureMask,
                                                        const FilterVector3& v0, const FilterVector3& v1,
                                                        const FilterVector3& v2, const FilterVector3& k,
                                                        const Mask3& edgeMask, const Mask3& vertexMask,
                                                        const MaskScalar& oneSided) {
    const Triangle t(v0, v1, v2);
    const float dn = Dot(d, t.n);
    const float nn = MagnitudeSquared(t.n);
    const bool sided = oneSided.GetBool();
    const FeatureOf f(featureMask);
    if (f.face) {
        return Verdict(sided && dn < 0.0f);
    }
    if (f.vertex >= 0 && Lane(vertexMask, f.vertex)) {
        return Verdict(true);
    }
    // The sign of dn is kept for a one-sided triangle or a set edge lane and flipped otherwise.
    const auto signedNormal = [&](int i) {
        return sided || Lane(edgeMask, i) ? SignedSquare(dn) : -SignedSquare(dn);
    };
    // e × n lies in the triangle's plane and points away from its interior, so this tests whether
    // d heads outward across edge i.
    const auto leaves = [&](int i) { return Dot(d, Cross(t.e[i], t.n)) > 0.0f; };
    if (f.edge >= 0) {
        const int i = f.edge;
        const float ki = Lane(k, i);
        // The second test is dn / |n| < k multiplied out: with k = 0.5, nn = 4 and dn = 0.8, 0.64
        // < 1 makes a candidate.
        const bool candidate = (sided && !Lane(edgeMask, i)) || signedNormal(i) < SignedSquare(ki) * nn;
        return Verdict(candidate && leaves(i));
    }
    // A vertex, an empty mask counting as vertex V2: its two edges in order.
    const int vertex = f.vertex >= 0 ? f.vertex : 2;
    constexpr int kVertexEdges[3][2] = {{0, 2}, {0, 1}, {2, 1}};
    for (const int i : kVertexEdges[vertex]) {
        const float ki = Lane(k, i);
        const float ee = MagnitudeSquared(t.e[i]);
        const float de = Dot(d, t.e[i]);
        // At a vertex d may lean along the edge. The factor ee - de * de takes that part out, so
        // the cosine is measured in the plane across the edge.
        const bool candidate =
            (sided && !Lane(edgeMask, i)) || signedNormal(i) * ee < SignedSquare(ki) * nn * (ee - de * de);
        if (candidate && leaves(i)) {
            return Verdict(true);
        }
    }
    return Verdict(false);
}

}  // namespace QV::Collision
