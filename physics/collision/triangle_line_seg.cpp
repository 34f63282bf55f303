// Triangles against a segment. A thin segment meets only the front face (the side (v1 − v0) × (v2 − v0)
// points to); a padded one meets a slab with edge cylinders and corner spheres from either side: first the
// face, then a walk over the vertex and edge regions of the point where the face was left.
#include <cmath>

#include "physics/collision/line_seg_helpers.h"
#include "physics/collision/triangle_line_seg.h"

namespace zt::collision {

namespace {

using TriVec = Volume::Vector3;

// Lies below the smallest normal float, so tests against it refuse little more than zero and
// negative values.
constexpr float kTriTiny = 2.938736e-39f;
// An absolute limit: det grows with the segment's length and the triangle's area, so very small
// inputs can fall under it.
constexpr float kTriThinDet = 1.0e-8f;
constexpr float kTriThinTolerance = 1.0e-5f;

enum class TriRegion { Vertex0, Vertex1, Vertex2, Edge01, Edge02, Edge12, Interior };

// alpha and beta place the closest point at v0 + alpha * e1 + beta * e2.
struct TriClosest {
    TriRegion region = TriRegion::Interior;
    float alpha = 0.0f;
    float beta = 0.0f;
};

// Clamps a parameter along an edge: 0 at the near vertex, 1 at the far one.
float TriEdgeParam(float along, float lengthSq, bool& nearVertex, bool& farVertex) {
    // along is the edge dotted with near vertex minus point, so it is negative once the point lies
    // ahead of the near vertex. With lengthSq = 4 and along = -2 the result is 0.5. A zero-length
    // edge gives along = 0 and returns here, before the division.
    nearVertex = along >= 0.0f;
    farVertex = !nearVertex && -along >= lengthSq;
    if (nearVertex) {
        return 0.0f;
    }
    return farVertex ? 1.0f : -along / lengthSq;
}

// Minimises the squared distance to v0 + alpha * e1 + beta * e2. The unconstrained solution, still
// multiplied by det, picks the edge to clamp to or the interior; the switch then solves along that
// edge and narrows the region to a vertex if the clamp hit an end.
TriClosest TriClosestPoint(const TriVec& point, const TriVec& v0, const TriVec& e1, const TriVec& e2) {
    using zt::math::fpu::Dot;
    const float a = Dot(e1, e1);
    const float b = Dot(e1, e2);
    const float c = Dot(e2, e2);
    const TriVec w = v0 - point;
    const float dd = Dot(e1, w);
    const float ee = Dot(e2, w);
    const float det = a * c - b * b;
    const float alpha = b * ee - c * dd;
    const float beta = b * dd - a * ee;
    TriRegion region = TriRegion::Interior;
    // The triangle has collapsed to a line or a point. The longest edge stands in for it, a - 2b +
    // c being the squared length of v2 - v1. Choosing an edge here also keeps the division by det
    // out of reach.
    if (det < kTriTiny) {
        if (a > c) {
            region = a > a - 2.0f * b + c ? TriRegion::Edge01 : TriRegion::Edge12;
        } else {
            region = c > a - 2.0f * b + c ? TriRegion::Edge02 : TriRegion::Edge12;
        }
    } else if (alpha + beta > det) {
        // Past the edge v1 v2 and outside a second edge as well: the slope of the distance at the
        // shared corner tells which of the two holds the closest point.
        if (alpha < 0.0f) {
            region = c + ee < b + dd ? TriRegion::Edge02 : TriRegion::Edge12;
        } else if (beta < 0.0f) {
            region = a + dd < b + ee ? TriRegion::Edge01 : TriRegion::Edge12;
        } else {
            region = TriRegion::Edge12;
        }
    } else if (alpha < 0.0f) {
        region = ee < 0.0f ? TriRegion::Edge02 : TriRegion::Edge01;
    } else if (beta < 0.0f) {
        region = dd < 0.0f ? TriRegion::Edge01 : TriRegion::Edge02;
    }
    TriClosest out;
    bool nearVertex = false;
    bool farVertex = false;
    switch (region) {
        case TriRegion::Edge01:
            out.alpha = TriEdgeParam(dd, a, nearVertex, farVertex);
            out.region = nearVertex ? TriRegion::Vertex0 : (farVertex ? TriRegion::Vertex1 : TriRegion::Edge01);
            break;
        case TriRegion::Edge02:
            out.beta = TriEdgeParam(ee, c, nearVertex, farVertex);
            out.region = nearVertex ? TriRegion::Vertex0 : (farVertex ? TriRegion::Vertex2 : TriRegion::Edge02);
            break;
        case TriRegion::Edge12: {
            // g / h runs from 0 at v2 to 1 at v1. A zero-length edge has h = 0, and one of the two
            // clamps takes it before the division.
            const float g = c + ee - b - dd;
            const float h = a - 2.0f * b + c;
            if (g <= 0.0f) {
                out = {TriRegion::Vertex2, 0.0f, 1.0f};
            } else if (g >= h) {
                out = {TriRegion::Vertex1, 1.0f, 0.0f};
            } else {
                out = {TriRegion::Edge12, g / h, 1.0f - g / h};
            }
            break;
        }
        default:
            out = {TriRegion::Interior, alpha / det, beta / det};
            break;
    }
    return out;
}

// The part of the segment still ahead: point is where the walk stands, d is the whole remaining
// vector, and lineParam is the fraction of the full segment already used.
struct TriWalk {
    TriVec point;
    TriVec d;
    float lineParam = 0.0f;

    // False for a step beyond the segment's end.
    bool Advance(const Fraction& f) {
        // t is relative to the remainder, so t = 1 is the segment's end at any stage. From
        // lineParam 0.5 a step of 0.5 leads to 0.75 and halves d, which keeps the next fraction on
        // the same footing.
        const float t = f.num / f.den;
        if (t > 1.0f) {
            return false;
        }
        lineParam = lineParam + t * (1.0f - lineParam);
        point = point + d * t;
        d = d * (1.0f - t);
        return true;
    }
};

}  // namespace

void TriangleVolume::GetPoints(const Volume& volume, Vector3& v0, Vector3& v1, Vector3& v2, const Matrix* tm) {
    // A triangle keeps its vertices in the first three rows of its transform, so they are read as
    // points and just the holder's matrix is applied.
    v0 = volume.transform.xAxis;
    v1 = volume.transform.yAxis;
    v2 = volume.transform.zAxis;
    if (tm != nullptr) {
        v0 = zt::math::fpu::TransformPoint(v0, *tm);
        v1 = zt::math::fpu::TransformPoint(v1, *tm);
        v2 = zt::math::fpu::TransformPoint(v2, *tm);
    }
}

std::uint32_t TriangleVolume::LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                               const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness) {
    Vector3 v0;
    Vector3 v1;
    Vector3 v2;
    GetPoints(volume, v0, v1, v2, tm);
    return TriangleLineSegIntersect(result, pt1, pt2 - pt1, v0, v1, v2, fatness, volume.radius);
}

std::uint32_t TriangleLineSegIntersect(VolumeLineSegIntersectResult& result, const Volume::Vector3& start,
                                       const Volume::Vector3& delta, const Volume::Vector3& v0,
                                       const Volume::Vector3& v1, const Volume::Vector3& v2, float fatness,
                                       float radius) {
    using zt::math::fpu::Cross;
    using zt::math::fpu::Dot;
    using zt::math::fpu::Normalize;
    const float padding = fatness + radius;
    if (padding != 0.0f) {
        // Must be set before the call: the padded test reads its face normal from result.normal.
        // The field is therefore overwritten even when the answer is a miss.
        result.normal = Normalize(Cross(v0 - v1, v0 - v2));
        const std::uint32_t hit = FatTriangleLineSegIntersect(result, start, delta, v0, v1, v2, padding);
        if (hit != 0) {
            // The hit is where the segment's centre line stands. Moving back by fatness alone
            // leaves the radius in place: with fatness 0.2 and radius 0.1, a centre line hit 0.3
            // above the face is reported 0.1 above it.
            result.position = result.position - result.normal * fatness;
        }
        return hit;
    }
    const TriVec e1 = v1 - v0;
    const TriVec e2 = v2 - v0;
    const TriVec p = Cross(delta, e2);
    const float det = Dot(e1, p);
    // det equals -delta · (e1 × e2), so it is positive just for a segment running against the
    // normal. Back faces, parallel segments and degenerate triangles all stop here.
    if (det <= kTriThinDet) {
        return 0;
    }
    // u, v and t below are still multiplied by det, so the tolerance is scaled to match and the
    // division waits until a hit is certain.
    const float tol = kTriThinTolerance * det;
    const TriVec s = start - v0;
    const float u = Dot(s, p);
    if (u < -tol || u > det + tol) {
        return 0;
    }
    const TriVec q = Cross(s, e1);
    const float v = Dot(delta, q);
    if (v < -tol || u + v > det + tol) {
        return 0;
    }
    const float t = Dot(e2, q);
    // The tolerance lets t / det fall up to 1e-5 outside 0 to 1, and lineParam is not clamped
    // afterwards.
    if (t < -tol || t > det + tol) {
        return 0;
    }
    result.lineParam = t / det;
    result.position = start + delta * (t / det);
    result.volParam = TriVec(u / det, v / det, 0.0f);
    result.normal = Normalize(Cross(v0 - v1, v0 - v2));
    return 1;
}

std::uint32_t FatTriangleLineSegIntersect(VolumeLineSegIntersectResult& result, const Volume::Vector3& start,
                                          const Volume::Vector3& delta, const Volume::Vector3& v0,
                                          const Volume::Vector3& v1, const Volume::Vector3& v2, float padding) {
    using zt::math::fpu::Cross;
    using zt::math::fpu::Dot;
    using zt::math::fpu::Normalize;
    const TriVec n = result.normal;
    const float f = padding;
    const TriVec e1 = v1 - v0;
    const TriVec e2 = v2 - v0;
    TriWalk walk{start, delta};
    TriVec s = start - v0;
    const TriVec p = Cross(delta, e2);
    float det = Dot(e1, p);
    // sigma is -1 for a segment coming from behind. det is made positive, and the products below
    // carry sigma so that one set of comparisons serves both sides.
    float sigma = 1.0f;
    if (det < 0.0f) {
        sigma = -1.0f;
        det = -det;
    }
    // The start is already past the far side of the slab and the segment does not turn back
    // towards it.
    if (sigma * Dot(n, s) < -f) {
        return 0;
    }
    const float u0 = sigma * Dot(s, p);
    const float tu = f * ztc_SumAbs(p);
    const TriVec q = Cross(e1, delta);
    const float v0p = sigma * Dot(s, q);
    const float tv = f * ztc_SumAbs(q);
    // An early refusal with the weights of v1 and v2, their limits widened in proportion to the
    // padding. Passing it is not a hit; the exact tests follow.
    if (u0 < -tu || u0 > det + tu || v0p < -tv || v0p > det + tv || u0 + v0p > det + tu + tv) {
        return 0;
    }
    bool onFacePlane = false;
    if (det > kTriTiny) {
        // Shifting the start by f turns the crossing of the slab's near surface into a crossing of
        // the triangle's plane. Starting 1.1 above with f = 0.1 and going down by 2 gives 1.0 / 2
        // = 0.5, where the true height is 0.1.
        const TriVec sp = s - n * (f * sigma);
        const float tn = -sigma * Dot(sp, Cross(e2, e1));
        if (tn > det) {
            return 0;
        }
        // A negative tn means that the start is already below the near surface, so the walk begins
        // at the start with the full segment.
        if (tn >= 0.0f) {
            walk.lineParam = tn / det;
            // p and q are perpendicular to delta, so these products are the same at the crossing
            // as at the shifted start.
            const float u = sigma * Dot(sp, p);
            const float v = sigma * Dot(sp, q);
            if (u >= 0.0f && u <= det && v >= 0.0f && u + v <= det) {
                result.lineParam = walk.lineParam;
                result.position = start + delta * walk.lineParam;
                result.normal = n * sigma;
                result.volParam = TriVec(u / det, v / det, 0.0f);
                return 1;
            }
            // The surface was met outside the triangle. The walk goes on from that crossing with
            // the remaining part, and can still reach an edge cylinder or a corner sphere.
            s = s + walk.d * walk.lineParam;
            walk.d = walk.d * (1.0f - walk.lineParam);
            walk.point = v0 + s;
            onFacePlane = true;
        }
    }
    TriClosest closest = TriClosestPoint(walk.point, v0, e1, e2);
    TriVec k = v0 + e1 * closest.alpha + e2 * closest.beta;
    // A difference of squares, not a length: f = 0.5 at a distance of 0.3 gives 0.16. Positive
    // means that the walk's point is already within the padding, and the value is handed out in
    // volParam's third component.
    const float depth = f * f - zt::math::fpu::MagnitudeSquared(walk.point - k);
    if (depth > 0.0f) {
        result.lineParam = walk.lineParam;
        result.position = walk.point;
        result.normal = Normalize(walk.point - k);
        result.volParam = TriVec(closest.alpha, closest.beta, depth);
        return 1;
    }
    if (closest.region == TriRegion::Interior) {
        // Over the interior at the padding's distance: the face crossing, refused only by rounding. A
        // segment that never reached the face plane passes the interior more than the padding away.
        if (!onFacePlane) {
            return 0;
        }
        result.lineParam = walk.lineParam;
        result.position = walk.point;
        result.normal = n * sigma;
        result.volParam = TriVec(closest.alpha, closest.beta, 0.0f);
        return 1;
    }
    TriRegion region = closest.region;
    // Edge regions lead on to vertex regions and vertex regions to edges; none leads back over the
    // face. The bound ends the walk, and running out of steps counts as a miss.
    for (int step = 0; step < 5; ++step) {
        const TriVec& point = walk.point;
        const TriVec& d = walk.d;
        if (region == TriRegion::Vertex0 || region == TriRegion::Vertex1 || region == TriRegion::Vertex2) {
            const TriVec kv = region == TriRegion::Vertex0 ? v0 : (region == TriRegion::Vertex1 ? v1 : v2);
            Fraction sphere;
            const std::int32_t sr = ztcSphereLineSegIntersect(&sphere, point, d, kv, f);
            // A negative answer ends the search, a positive one offers a contact, and zero leaves
            // only the crossing into a neighbouring region.
            if (sr < 0) {
                return 0;
            }
            struct {
                TriVec edge;
                TriRegion into;
            } edges[2];
            // Both edges point away from the vertex. The planes through it across these edges
            // bound its region, so moving along an edge past its plane enters that edge's region.
            if (region == TriRegion::Vertex0) {
                edges[0] = {v1 - v0, TriRegion::Edge01};
                edges[1] = {v2 - v0, TriRegion::Edge02};
            } else if (region == TriRegion::Vertex1) {
                edges[0] = {v0 - v1, TriRegion::Edge01};
                edges[1] = {v2 - v1, TriRegion::Edge12};
            } else {
                edges[0] = {v0 - v2, TriRegion::Edge02};
                edges[1] = {v1 - v2, TriRegion::Edge12};
            }
            Fraction best;
            TriRegion next = region;
            for (const auto& candidate : edges) {
                const float along = Dot(d, candidate.edge);
                const float ahead = Dot(kv - point, candidate.edge);
                // The plane has to lie ahead and be approached. With ahead = 2 and along = 4 it is
                // crossed halfway through the remaining segment.
                if (along > kTriTiny && ahead > 0.0f) {
                    const Fraction crossing{ahead, along};
                    // Keeps the nearer crossing; on a tie the second edge wins.
                    if (next == region || !FracLT(best, crossing)) {
                        best = crossing;
                        next = candidate.into;
                    }
                }
            }
            // The vertex sphere counts when it is reached before its region is left; a contact taken only
            // after the crossing would lie inside the padded triangle.
            if (sr > 0 && (next == region || FracLT(sphere, best))) {
                if (!walk.Advance(sphere)) {
                    return 0;
                }
                result.lineParam = walk.lineParam;
                result.position = walk.point;
                // The contact lies on a sphere of radius f around the vertex, so dividing by f
                // gives unit length without a root.
                result.normal = (walk.point - kv) / f;
                result.volParam = region == TriRegion::Vertex1   ? TriVec(1.0f, 0.0f, 0.0f)
                                  : region == TriRegion::Vertex2 ? TriVec(0.0f, 1.0f, 0.0f)
                                                                 : TriVec(0.0f, 0.0f, 0.0f);
                return 1;
            }
            if (next == region || !walk.Advance(best)) {
                return 0;
            }
            region = next;
            continue;
        }
        // u is measured from c0 along edge. Edge12 starts at v1, the other two at v0, and the
        // vertex choices and volParam below depend on that.
        const TriVec c0 = region == TriRegion::Edge12 ? v1 : v0;
        const TriVec edge = region == TriRegion::Edge01 ? v1 - v0 : (region == TriRegion::Edge02 ? v2 - v0 : v2 - v1);
        const float lengthSq = Dot(edge, edge);
        Fraction cyl;
        const std::int32_t cr = ztcCylinderLineSegIntersect(&cyl, point, d, c0, edge, lengthSq, f, 0, 0);
        if (cr < 0) {
            return 0;
        }
        const float along = Dot(d, edge);
        Fraction crossing;
        TriRegion next = region;
        // Moving along the edge can leave past its far end, moving against it past its near end.
        // Both fractions are kept positive, and a segment across the edge has no crossing.
        if (along > kTriTiny && Dot(c0 + edge - point, edge) > 0.0f) {
            crossing = {Dot(c0 + edge - point, edge), along};
            next = region == TriRegion::Edge01 ? TriRegion::Vertex1 : TriRegion::Vertex2;
        } else if (-along > kTriTiny && Dot(point - c0, edge) > 0.0f) {
            crossing = {Dot(point - c0, edge), -along};
            next = region == TriRegion::Edge12 ? TriRegion::Vertex1 : TriRegion::Vertex0;
        }
        // The cylinder's contact counts when it comes strictly before the crossing. On a tie the
        // walk moves on and leaves the decision to the vertex sphere.
        if (next != region && cr > 0 && FracLT(cyl, crossing)) {
            next = region;
        }
        if (next == region && cr <= 0) {
            return 0;
        }
        if (next != region) {
            if (!walk.Advance(crossing)) {
                return 0;
            }
            region = next;
            continue;
        }
        if (!walk.Advance(cyl)) {
            return 0;
        }
        // The foot of the contact on the edge, as a fraction from c0. The normal runs from there,
        // and dividing by f makes it a unit vector.
        const float u = Dot(walk.point - c0, edge) / lengthSq;
        result.lineParam = walk.lineParam;
        result.position = walk.point;
        result.normal = (walk.point - (c0 + edge * u)) / f;
        // volParam holds the weights of v1 and v2. A quarter of the way from v1 to v2 this is
        // (0.75, 0.25).
        result.volParam = region == TriRegion::Edge01   ? TriVec(u, 0.0f, 0.0f)
                          : region == TriRegion::Edge02 ? TriVec(0.0f, u, 0.0f)
                                                        : TriVec(1.0f - u, u, 0.0f);
        return 1;
    }
    return 0;
}

}  // namespace zt::collision
