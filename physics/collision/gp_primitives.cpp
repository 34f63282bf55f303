// The five primitive kinds' operations on their core shapes: projection intervals and the maximum feature
// (the point, edge or face polygon reaching farthest along a direction). Padding is the callers'.
#include <cmath>

#include "physics/collision/gp_instance.h"
#include "physics/collision/small_numbers.h"

namespace zt::collision {

namespace {

using zt::math::fpu::Abs;
using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using zt::math::fpu::InvSqrtFast;
using zt::math::fpu::MagnitudeSquared;
using Vector3 = GPInstance::Vector3;


// Answers, for each primitive kind, how far its core shape reaches along a direction and which
// point, edge or face lies farthest that way. The functions are reached through sVolumeMethods,
// indexed by volume type. Each feature function compares the direction with the shape's axes and
// switches between point, edge and face at fixed thresholds, so nearly aligned directions still
// give an edge or a face. The ccw flag sets the winding of face polygons, and the edge normals are
// built to match it, which the prism code depends on. Directions are expected to be unit vectors.
constexpr int other_dir_indices[3][2] = {{1, 2}, {0, 2}, {0, 1}};
// Signs of the four corners in order around a rectangle, so that neighbouring entries differ in
// one sign.
constexpr float axis_corner_signs[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f}};
// The same corner order as axis_corner_signs, written as indices into a {plus, minus} pair: 0
// picks the positive offset, 1 the negative.
constexpr int axis_corner_index[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// half must not be negative: unlike Interval's constructor, this does not sort the two ends.
void CentredInterval(float centre, float half, Interval& interval) {
    interval.min = centre - half;
    interval.max = centre + half;
}

// --- sphere

void SphereInterval(const GPInstance& s, const Vector3& d, Interval& interval) {
    // The core of a sphere is its centre alone, so the interval has zero width and does not
    // include the radius.
    CentredInterval(Dot(s.mPos, d), 0.0f, interval);
}
void SphereIntervals(const GPInstance& s, const Vector3* dirs, std::uint32_t n, Interval* intervals) {
    for (std::uint32_t i = 0; i < n; ++i) {
        SphereInterval(s, dirs[i], intervals[i]);
    }
}
void SphereFeature(const GPInstance& s, std::uint32_t /*ccw*/, const Vector3& /*d*/, Feature& f) {
    f.region = 0;
    f.pt = s.mPos;
    f.numedges = 0;
}

// --- capsule

void CapsuleInterval(const GPInstance& c, const Vector3& d, Interval& interval) {
    // The core is a segment reaching mDimensions.x to either side of mPos along
    // mEdgeDirections[0]. Its reach along d is that half length scaled by the cosine between the
    // two.
    CentredInterval(Dot(c.mPos, d), Abs(Dot(c.mEdgeDirections[0], d)) * c.mDimensions.x, interval);
}
void CapsuleIntervals(const GPInstance& c, const Vector3* dirs, std::uint32_t n, Interval* intervals) {
    for (std::uint32_t i = 0; i < n; ++i) {
        CapsuleInterval(c, dirs[i], intervals[i]);
    }
}
void CapsuleFeature(const GPInstance& c, std::uint32_t /*ccw*/, const Vector3& d, Feature& f) {
    const Vector3& a = c.mEdgeDirections[0];
    const float h = c.mDimensions.x;
    const float s = Dot(a, d);
    f.region = 0;
    // Within about 3 degrees of perpendicular to the axis, both ends reach almost equally far and
    // the whole segment is the feature. Otherwise the end on d's side wins. The edge's pn stays
    // unset, and the prism functions do not read it for a single edge.
    if (Abs(s) < 0.05f) {
        f.edges[0] = FeatureEdge(c.mPos + a * h, c.mPos - a * h);
        f.numedges = 1;
        return;
    }
    f.pt = s > 0.0f ? c.mPos + a * h : c.mPos - a * h;
    f.numedges = 0;
}

// --- box

void BoxIntervals(const GPInstance& b, const Vector3* dirs, std::uint32_t n, Interval* intervals) {
    const Vector3 x = b.mFaceNormals[0] * b.mDimensions.x;
    const Vector3 y = b.mFaceNormals[1] * b.mDimensions.y;
    const Vector3 z = b.mFaceNormals[2] * b.mDimensions.z;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vector3& d = dirs[i];
        CentredInterval(Dot(b.mPos, d), Abs(Dot(x, d)) + Abs(Dot(y, d)) + Abs(Dot(z, d)), intervals[i]);
    }
}
void BoxInterval(const GPInstance& b, const Vector3& d, Interval& interval) {
    const float half = Abs(Dot(b.mFaceNormals[0], d)) * b.mDimensions.x +
                       Abs(Dot(b.mFaceNormals[1], d)) * b.mDimensions.y +
                       Abs(Dot(b.mFaceNormals[2], d)) * b.mDimensions.z;
    CentredInterval(Dot(b.mPos, d), half, interval);
}

float HalfExtent(const GPInstance& b, int axis) {
    return axis == 0 ? b.mDimensions.x : (axis == 1 ? b.mDimensions.y : b.mDimensions.z);
}

// Builds the rectangle on the k axis side facing d. Corners run around it in a fixed order and the
// loop is emitted forward or reversed, as the ccw flag and the chosen side require.
void BoxFaceFeature(const GPInstance& b, std::uint32_t ccw, const Vector3& d, int k, Feature& f) {
    const Vector3* n = b.mFaceNormals;
    const float s = Dot(n[k], d) > 0.0f ? 1.0f : -1.0f;
    const Vector3 c = b.mPos + n[k] * (s * HalfExtent(b, k));
    // The other two axes of axis 1 are listed as 0 and 2, whose cross product is minus axis 1 in a
    // right-handed frame, so its winding sign has to be flipped.
    const float w = k == 1 ? -s : s;
    const int o0 = other_dir_indices[k][0];
    const int o1 = other_dir_indices[k][1];
    const float h0 = HalfExtent(b, o0);
    const float h1 = HalfExtent(b, o1);
    const Vector3 e0[2] = {n[o0] * h0, -(n[o0] * h0)};
    const Vector3 e1[2] = {n[o1] * h1, -(n[o1] * h1)};
    Vector3 corners[4];
    for (int j = 0; j < 4; ++j) {
        corners[j] = c + e0[axis_corner_index[j][0]] + e1[axis_corner_index[j][1]];
    }
    // dirs[j] leads from corner j to corner j + 1, and lengths[j] is the full side length between
    // them.
    const Vector3 dirs[4] = {-n[o1], -n[o0], n[o1], n[o0]};
    const float lengths[4] = {2.0f * h1, 2.0f * h0, 2.0f * h1, 2.0f * h0};
    Vector3 planes[4];
    for (int j = 0; j < 4; ++j) {
        // The cross order follows ccw so that, together with the matching winding, pn points out
        // of the face.
        planes[j] = ccw != 0 ? Cross(dirs[j], d) : Cross(d, dirs[j]);
        const float q = MagnitudeSquared(planes[j]);
        if (q > kFloatEpsilon) {
            planes[j] = planes[j] / std::sqrt(q);
        }
    }
    const bool forward = (w < 0.0f) == (ccw != 0);
    for (int j = 0; j < 4; ++j) {
        // Reversed, edge 3 - j runs from corner j + 1 back to corner j. Opposite sides have
        // opposite directions, so (j + 2) % 4 supplies both the negated direction and its plane.
        FeatureEdge& e = forward ? f.edges[j] : f.edges[3 - j];
        const int vertex = forward ? j : (j + 1) % 4;
        const int along = forward ? j : (j + 2) % 4;
        e.base = corners[vertex];
        e.dir = dirs[along];
        e.pn = planes[along];
        e.length = lengths[j];
    }
    // The prism functions use ownNormal twice in a product or as a ratio, so its sign does not
    // affect them.
    f.ownNormal = n[k] * (-w);
    f.numedges = 4;
}

// Counts the axes lying nearly across d. Two leave one facing axis and give a face, one gives an
// edge along it, none gives a corner. For example, axis dots (0.1, 0.1, 0.99) give a face on axis
// 2, and (0.1, 0.7, 0.7) give an edge along axis 0.
void BoxFeature(const GPInstance& b, std::uint32_t ccw, const Vector3& d, Feature& f) {
    const Vector3* n = b.mFaceNormals;
    int flat = 0;
    int m = 0;
    int k = 0;
    for (int i = 0; i < 3; ++i) {
        if (Abs(Dot(n[i], d)) < 0.2f) {
            ++flat;
            m = i;
        } else {
            k = i;
        }
    }
    f.region = 0;
    if (flat == 2) {
        BoxFaceFeature(b, ccw, d, k, f);
        return;
    }
    if (flat == 1) {
        const int o0 = other_dir_indices[m][0];
        const int o1 = other_dir_indices[m][1];
        Vector3 best;
        float bestDot = 0.0f;
        for (int j = 0; j < 4; ++j) {
            const Vector3 q = b.mPos + n[o0] * (axis_corner_signs[j][0] * HalfExtent(b, o0)) +
                              n[o1] * (axis_corner_signs[j][1] * HalfExtent(b, o1));
            const float qd = Dot(q, d);
            // The first candidate is taken unconditionally, since the dots include the world
            // position and may all be negative.
            if (j == 0 || qd > bestDot) {
                best = q;
                bestDot = qd;
            }
        }
        const Vector3 half = n[m] * HalfExtent(b, m);
        f.edges[0] = FeatureEdge(best - half, best + half);
        f.numedges = 1;
        return;
    }
    float bestDot = 0.0f;
    for (int j = 0; j < 8; ++j) {
        // The first four corners take the negative side of axis 0 and the last four the positive
        // side, each going through the same four sign pairs.
        const float sx = j <= 3 ? -1.0f : 1.0f;
        const Vector3 corner = b.mPos + n[0] * (sx * b.mDimensions.x) +
                               n[1] * (axis_corner_signs[j % 4][0] * b.mDimensions.y) +
                               n[2] * (axis_corner_signs[j % 4][1] * b.mDimensions.z);
        const float cd = Dot(corner, d);
        if (j == 0 || cd > bestDot) {
            f.pt = corner;
            bestDot = cd;
        }
    }
    f.numedges = 0;
}

// --- cylinder

void CylinderInterval(const GPInstance& c, const Vector3& d, Interval& interval) {
    const float a = Dot(c.mEdgeDirections[0], d);
    // The axis contributes the half height times the cosine and the round cap the radius times the
    // sine. With a = 0.6, half height 5 and radius 2, the half width is 3 + 1.6 = 4.6. Abs keeps
    // rounding from putting a negative value under the root.
    CentredInterval(Dot(c.mPos, d), Abs(a) * c.mDimensions.x + c.mDimensions.y * std::sqrt(Abs(1.0f - a * a)),
                    interval);
}
void CylinderIntervals(const GPInstance& c, const Vector3* dirs, std::uint32_t n, Interval* intervals) {
    for (std::uint32_t i = 0; i < n; ++i) {
        CylinderInterval(c, dirs[i], intervals[i]);
    }
}

Vector3 UnitAcross(float x, float y) {
    const float q = x * x + y * y;
    // A direction exactly along the axis has no sideways part, so x stands in for it and the
    // division by zero is avoided.
    return q > 0.0f ? Vector3(x, y, 0.0f) * (1.0f / std::sqrt(q)) : Vector3(1.0f, 0.0f, 0.0f);
}

void CylinderFeature(const GPInstance& c, std::uint32_t ccw, const Vector3& d, Feature& f) {
    // mFaceNormals[0] becomes the local z axis, so all the cases below can be written for an
    // upright cylinder centred at the origin.
    const zt::math::fpu::Matrix44AffineTemplate<float> frame(c.mFaceNormals[2], c.mFaceNormals[1],
                                                             c.mFaceNormals[0], c.mPos);
    const Vector3 local(Dot(d, frame.xAxis), Dot(d, frame.yAxis), Dot(d, frame.zAxis));
    const float r = c.mDimensions.y;
    const float h = c.mDimensions.x;
    const Vector3 up(0.0f, 0.0f, 1.0f);
    // Within about 1.1 degrees of the axis, the cap is the feature, approximated by eight points
    // on its rim.
    if (Abs(local.z) > 0.9998f) {
        Vector3 own = up;
        float zc = h;
        bool wind = ccw != 0;
        if (local.z < 0.0f) {
            zc = -h;
            own = Vector3(0.0f, 0.0f, -1.0f);
            // Seen from below, the same vertex order turns the other way, so the bottom cap
            // reverses the winding.
            wind = !wind;
        }
        const float k = 0.7071068f * r;
        const Vector3 p[8] = {Vector3(0.0f, r, zc),  Vector3(k, k, zc),   Vector3(r, 0.0f, zc),  Vector3(k, -k, zc),
                              Vector3(0.0f, -r, zc), Vector3(-k, -k, zc), Vector3(-r, 0.0f, zc), Vector3(-k, k, zc)};
        for (int i = 0; i < 8; ++i) {
            Vector3 a;
            Vector3 e;
            Vector3 pn;
            // The points are listed clockwise as seen from +z, so counter-clockwise output walks
            // them backwards. The cross order changes as well, which keeps pn pointing out of the
            // octagon.
            if (wind) {
                a = p[7 - i];
                e = p[(6 - i + 8) % 8] - a;
                pn = Cross(e, up);
            } else {
                a = p[i];
                e = p[(i + 1) % 8] - a;
                pn = Cross(up, e);
            }
            const float length = std::sqrt(MagnitudeSquared(e));
            f.edges[i].base = a;
            f.edges[i].dir = e / length;
            // e is perpendicular to up, so the cross product is as long as e and dividing by
            // length makes it a unit vector.
            f.edges[i].pn = pn / length;
            f.edges[i].length = length;
        }
        f.ownNormal = own;
        f.numedges = 8;
    } else if (Abs(local.z) > 0.02f) {
        // For a slanted direction, the farthest point is on the rim of the cap on d's side.
        Vector3 q = UnitAcross(local.x, local.y) * r;
        q.z = local.z >= 0.0f ? h : -h;
        f.pt = q;
        f.ownNormal = local;
        f.numedges = 0;
    } else {
        // Within about 1.1 degrees of perpendicular to the axis, the feature is the straight line
        // down the side, from the top rim to the bottom.
        const Vector3 q = UnitAcross(local.x, local.y) * r;
        f.edges[0].base = Vector3(q.x, q.y, h);
        f.edges[0].dir = Vector3(0.0f, 0.0f, -1.0f);
        f.edges[0].length = 2.0f * h;
        f.ownNormal = local;
        f.numedges = 1;
    }
    // Brings the local results back to world space; base points pick up the position, while
    // directions and normals are only rotated.
    f.pt = zt::math::fpu::TransformPoint(f.pt, frame);
    f.ownNormal = zt::math::fpu::TransformVector(f.ownNormal, frame);
    for (int i = 0; i < f.numedges; ++i) {
        f.edges[i].base = zt::math::fpu::TransformPoint(f.edges[i].base, frame);
        f.edges[i].dir = zt::math::fpu::TransformVector(f.edges[i].dir, frame);
        f.edges[i].pn = zt::math::fpu::TransformVector(f.edges[i].pn, frame);
    }
}

// --- triangle

void TriangleInterval(const GPInstance& t, const Vector3& d, Interval& interval) {
    // The three vertices are stored in world space in mPos, mFaceNormals[1] and mFaceNormals[2];
    // only mFaceNormals[0] holds a normal.
    const float p0 = Dot(t.mPos, d);
    const float p1 = Dot(t.mFaceNormals[1], d);
    const float p2 = Dot(t.mFaceNormals[2], d);
    interval.min = zt::math::fpu::Min(p0, p1, p2);
    interval.max = zt::math::fpu::Max(p0, p1, p2);
}
void TriangleIntervals(const GPInstance& t, const Vector3* dirs, std::uint32_t n, Interval* intervals) {
    for (std::uint32_t i = 0; i < n; ++i) {
        TriangleInterval(t, dirs[i], intervals[i]);
    }
}

// Leaves pn alone; TriangleFeature fills it in with build_plane once the edges are chosen.
void SetEdge(FeatureEdge& e, const Vector3& base, const Vector3& dir, float length) {
    e.base = base;
    e.dir = dir;
    e.length = length;
}

void TriangleFeature(const GPInstance& t, std::uint32_t ccw, const Vector3& d, Feature& f) {
    const Vector3& v0 = t.mPos;
    const Vector3& v1 = t.mFaceNormals[1];
    const Vector3& v2 = t.mFaceNormals[2];
    const Vector3* e = t.mEdgeDirections;
    const float l0 = t.mDimensions.x;
    const float l1 = t.mDimensions.y;
    const float l2 = t.mDimensions.z;
    const float s = Dot(t.mFaceNormals[0], d);
    // Within about 18 degrees of the normal, on either side, the whole triangle is the feature.
    // The stored edges run v0 to v2 to v1 and back, and the other branch negates and reorders them
    // to walk v0, v1, v2.
    if (Abs(s) > 0.95f) {
        if ((s < 0.0f) == (ccw != 0)) {
            SetEdge(f.edges[0], v0, e[0], l0);
            SetEdge(f.edges[1], v2, e[1], l1);
            SetEdge(f.edges[2], v1, e[2], l2);
            f.region = 8;
        } else {
            SetEdge(f.edges[0], v0, -e[2], l2);
            SetEdge(f.edges[1], v1, -e[1], l1);
            SetEdge(f.edges[2], v2, -e[0], l0);
            f.region = 0;
        }
        f.ownNormal = t.mFaceNormals[0];
        f.numedges = 3;
    } else {
        const float p0 = Dot(v0, d);
        const float p1 = Dot(v1, d);
        const float p2 = Dot(v2, d);
        const float a0 = Abs(Dot(e[0], d));
        const float a1 = Abs(Dot(e[1], d));
        const float a2 = Abs(Dot(e[2], d));
        // -1: a point at `point`; 0..2: the edge with that index.
        int edge = -1;
        Vector3 point;
        // Starts from the farthest vertex and considers just the two edges that meet there. An
        // edge qualifies when it is within about 3 degrees of perpendicular to d, and the flatter
        // one wins: a0 = 0.03 and a2 = 0.01 select edge 2. When two vertices tie, the later
        // branches still pick one of them, and their shared edge is flat enough to be found.
        if (p0 > p1 && p0 > p2) {
            edge = (a0 < 0.05f && a0 < a2) ? 0 : (a2 < 0.05f ? 2 : -1);
            point = v0;
        } else if (p1 > p2) {
            edge = (a1 < 0.05f && a1 < a2) ? 1 : (a2 < 0.05f ? 2 : -1);
            point = v1;
        } else {
            edge = (a0 < 0.05f && a0 < a1) ? 0 : (a1 < 0.05f ? 1 : -1);
            point = v2;
        }
        if (edge < 0) {
            f.pt = point;
            f.numedges = 0;
            return;
        }
        // Start vertex of each stored edge, in the order of the edge directions.
        const Vector3 bases[3] = {v0, v2, v1};
        const float lengths[3] = {l0, l1, l2};
        SetEdge(f.edges[0], bases[edge], e[edge], lengths[edge]);
        f.numedges = 1;
    }
    // Reversing d along with the winding keeps pn pointing out of the triangle for either value of
    // ccw.
    const Vector3 side = ccw != 0 ? d : -d;
    for (int i = 0; i < f.numedges; ++i) {
        f.edges[i].build_plane(side);
    }
}

void NoInterval(const GPInstance& /*instance*/, const Vector3& /*dir*/, Interval& /*interval*/) {}
void NoIntervals(const GPInstance& /*instance*/, const Vector3* /*dirs*/, std::uint32_t /*n*/, Interval* /*out*/) {}
void NoFeature(const GPInstance& /*instance*/, std::uint32_t /*ccw*/, const Vector3& /*dir*/, Feature& /*f*/) {}
// Instances leave a box to their volume.
void NoBBox(const GPInstance& /*instance*/, AABBox& /*bbox*/) {}

}  // namespace

// The rows must stay in the order of VolumeType, and the entries in the order of VolumeMethods'
// fields, because nothing but position ties them together.
const GPInstance::VolumeMethods GPInstance::sVolumeMethods[GPInstance::NUMINTERNALTYPES] = {
    {&NoFeature, &NoInterval, &NoIntervals, &NoBBox},
    {&SphereFeature, &SphereInterval, &SphereIntervals, &NoBBox},
    {&CapsuleFeature, &CapsuleInterval, &CapsuleIntervals, &NoBBox},
    {&TriangleFeature, &TriangleInterval, &TriangleIntervals, &NoBBox},
    {&BoxFeature, &BoxInterval, &BoxIntervals, &NoBBox},
    {&CylinderFeature, &CylinderInterval, &CylinderIntervals, &NoBBox},
};

// Comparing the squared length with the tolerance avoids dividing by a near-zero length. The zero
// direction of a degenerate edge makes constrain_point return base for any point.
FeatureEdge::FeatureEdge(const Vector3& a, const Vector3& b) : base(a) {
    const Vector3 t = b - a;
    const float q = MagnitudeSquared(t);
    if (q > kFloatEpsilon) {
        length = std::sqrt(q);
        dir = t / length;
    } else {
        length = 0.0f;
        dir = Vector3(0.0f, 0.0f, 0.0f);
    }
}

// A zero pn puts every point at distance 0 from this side, so the face tests never count a point
// as outside it.
void FeatureEdge::build_plane(const Vector3& n) {
    pn = Cross(dir, n);
    const float q = MagnitudeSquared(pn);
    pn = q > kFloatEpsilon ? pn * InvSqrtFast(q) : Vector3(0.0f, 0.0f, 0.0f);
}

}  // namespace zt::collision
