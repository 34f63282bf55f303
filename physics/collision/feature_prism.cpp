// Matching point pairs of two facing features: closest points for points and edges, a clip of each
// polygon against the other's sides for two faces.
#include <cfloat>
#include <cmath>

#include "physics/collision/feature.h"
#include "physics/collision/gp_instance.h"
#include "physics/collision/small_numbers.h"

namespace zt::collision {

namespace {

using zt::math::fpu::Abs;
using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using zt::math::fpu::MagnitudeSquared;
using Vector3 = FeatureVector3;


// Turns two facing features into matching point pairs, pointsA belonging to feature a and pointsB
// to feature b. FindFeatureIntersectionPrism sorts both by kind and picks one routine per
// combination, swapping the output arrays when b leads so the caller's order holds. Points and
// edges are matched by projecting and clamping, an edge is clipped against a face's sides, and two
// faces are clipped against each other, with a vertex-to-edge fallback when nothing overlaps. The
// direction d and the edges' dir are taken as unit vectors. sepDirValid is raised here but never
// cleared, so the caller has to clear it first.
Vector3 Normalised(const Vector3& v) { return v * (1.0f / std::sqrt(MagnitudeSquared(v))); }

// p carried along d onto the plane across d through q.
Vector3 CarryAcross(const Vector3& p, const Vector3& d, const Vector3& q) { return p + d * Dot(d, q - p); }

// v moved along the face's own normal onto its plane.
Vector3 OntoFace(const Vector3& v, const Feature& face) {
    // The component along ownNormal is removed, so the sign of ownNormal has no effect; its unit
    // length does matter.
    return v + face.ownNormal * Dot(face.ownNormal, face.edges[0].base - v);
}

}  // namespace

// Since dir is a unit vector, t is a distance along the edge. A degenerate edge has a zero dir, so
// t is 0 and p lands on base. With length 4, t = 5 gives the end point and 3, while t = 1.5 gives
// an inner point and 2.
std::uint32_t FeatureEdge::constrain_point(Vector3& p) const {
    const float t = Dot(p - base, dir);
    if (t <= 0.0f) {
        p = base;
        return 1;
    }
    if (t >= length) {
        p = endpoint();
        return 3;
    }
    p = base + dir * t;
    return 2;
}

// The direction need not be a unit vector, because its length cancels between t and the final
// product. It must not run parallel to the plane, where the divisor is zero. A negative t is
// accepted, so this works on the whole line.
void IntersectRayWithPlane(Vector3& out, const Vector3& origin, const Vector3& direction, const Vector3& planePoint,
                           const Vector3& planeNormal) {
    const float t = Dot(planePoint - origin, planeNormal) / Dot(direction, planeNormal);
    out = origin + direction * t;
}

// Projects onto the infinite line: unlike constrain_point, nothing clamps the result at either
// end. The direction must have unit length.
void ConstrainPointToRay(Vector3& p, const Vector3& origin, const Vector3& direction) {
    p = origin + direction * Dot(p - origin, direction);
}

// Both outputs start as the point, then constrain_point pulls only the edge's copy onto the
// segment. The closest point does not depend on d, so d goes unused.
std::int32_t FindEdgePointPrism(ztc_FeatureIntersectionPrism& prism, Vector3* edgePoints, Vector3* pointPoints,
                                const Feature& edgeFeature, const Feature& pointFeature, const Vector3& /*d*/) {
    pointPoints[0] = pointFeature.pt;
    edgePoints[0] = pointFeature.pt;
    (void)edgeFeature.edges[0].constrain_point(edgePoints[0]);
    prism.numPoints = 1;
    return 1;
}

std::int32_t FindFacePointPrism(ztc_FeatureIntersectionPrism& prism, Vector3* facePoints, Vector3* pointPoints,
                                const Feature& faceFeature, const Feature& pointFeature, const Vector3& d) {
    const Vector3& pt = pointFeature.pt;
    // The point is first carried along d to the level of the face's first vertex, so the side
    // tests below measure only sideways distance.
    Vector3 q = CarryAcross(pt, d, faceFeature.edges[0].base);
    int best = 0;
    float bestValue = 0.0f;
    // Finds the side the point lies farthest beyond. pn points out of the face, so a positive
    // value means outside and the largest value decides; i == 0 seeds the search because all
    // values may be negative.
    for (int i = 0; i < faceFeature.numedges; ++i) {
        const FeatureEdge& e = faceFeature.edges[i];
        const float v = Dot(e.pn, q - e.base);
        if (i == 0 || v > bestValue) {
            best = i;
            bestValue = v;
        }
    }
    // Inside the polygon q stays as carried. Outside, it moves back to the worst side's line and
    // is then clamped to that edge, which also handles points beyond a corner.
    if (bestValue > 0.0f) {
        q = q - faceFeature.edges[best].pn * bestValue;
        (void)faceFeature.edges[best].constrain_point(q);
    }
    facePoints[0] = q;
    pointPoints[0] = pt;
    prism.numPoints = 1;
    return 1;
}

std::int32_t FindEdgeEdgePrism(ztc_FeatureIntersectionPrism& prism, Vector3* pointsA, Vector3* pointsB,
                               const Feature& edgeA, const Feature& edgeB, const Vector3& d) {
    const FeatureEdge& a = edgeA.edges[0];
    const FeatureEdge& b = edgeB.edges[0];
    Vector3 c = Cross(a.dir, b.dir);
    // Edges that are not parallel have one closest pair. The cross product must be long enough
    // here, since Normalised has no guard of its own.
    if (MagnitudeSquared(c) > kFloatEpsilon) {
        c = Normalised(c);
        // across is the normal of the plane that holds edge b and the common perpendicular c, so t
        // is where a's line comes closest to b's line.
        const Vector3 across = Cross(c, b.dir);
        float t = Dot(b.base - a.base, across) / Dot(a.dir, across);
        t = zt::math::fpu::Min(zt::math::fpu::Max(t, 0.0f), a.length);
        // Clamping a, then projecting onto b, then back onto a keeps both points on their
        // segments. Take a from the origin along x with length 4, and b from (6, -1, 1) along y
        // with length 2: t = 6 clamps to 4, onB becomes (6, 0, 1) and onA becomes (4, 0, 0).
        Vector3 onB = a.base + a.dir * t;
        (void)b.constrain_point(onB);
        Vector3 onA = onB;
        (void)a.constrain_point(onA);
        pointsA[0] = onA;
        pointsB[0] = onB;
        prism.numPoints = 1;
        return 1;
    }
    // For parallel edges, both are measured along one shared axis u, the edge direction more
    // nearly perpendicular to d. The edges may run in opposite directions, which is why Interval
    // sorts each pair of coordinates.
    const Vector3 u = Abs(Dot(d, a.dir)) < Abs(Dot(d, b.dir)) ? a.dir : b.dir;
    const Vector3 aEnd = a.endpoint();
    const Vector3 bEnd = b.endpoint();
    const float aBase = Dot(u, a.base);
    const float aTip = Dot(u, aEnd);
    const float bBase = Dot(u, b.base);
    const float bTip = Dot(u, bEnd);
    const Interval ia(aBase, aTip);
    const Interval ib(bBase, bTip);
    const float lo = zt::math::fpu::Max(ia.min, ib.min);
    const float hi = zt::math::fpu::Min(ia.max, ib.max);
    // A strict overlap gives two pairs, one at each end of the shared stretch. Edges that merely
    // touch end to end fall through to the single pair below.
    if (lo < hi) {
        // Each plane contains its edge and the direction across both d and that edge, so a line
        // along d meets it. This needs d not to run along the edges, where the cross product
        // vanishes.
        const Vector3 planeA = Normalised(Cross(Cross(d, a.dir), a.dir));
        const Vector3 planeB = Normalised(Cross(Cross(d, b.dir), b.dir));
        const float ends[2] = {lo, hi};
        for (int i = 0; i < 2; ++i) {
            // u * ends[i] has the right coordinate along u but lies on a line through the origin.
            // Travel along d brings it to the edge's plane, and ConstrainPointToRay then removes
            // the remaining sideways offset.
            IntersectRayWithPlane(pointsA[i], u * ends[i], d, a.base, planeA);
            IntersectRayWithPlane(pointsB[i], u * ends[i], d, b.base, planeB);
            ConstrainPointToRay(pointsA[i], a.base, a.dir);
            ConstrainPointToRay(pointsB[i], b.base, b.dir);
        }
        prism.numPoints = 2;
        return 1;
    }
    // The end with the larger (or smaller) coordinate along u; on a tie the end point, not the base.
    const auto upper = [](const Vector3& base, float baseU, const Vector3& tip, float tipU) {
        return baseU > tipU ? base : tip;
    };
    const auto lower = [](const Vector3& base, float baseU, const Vector3& tip, float tipU) {
        return baseU < tipU ? base : tip;
    };
    // Without overlap, the edge that starts lower along u offers its upper end and the other its
    // lower end, which are the two ends facing each other.
    if (ia.min < ib.min) {
        pointsA[0] = upper(a.base, aBase, aEnd, aTip);
        pointsB[0] = lower(b.base, bBase, bEnd, bTip);
    } else {
        pointsA[0] = lower(a.base, aBase, aEnd, aTip);
        pointsB[0] = upper(b.base, bBase, bEnd, bTip);
    }
    prism.numPoints = 1;
    return 1;
}

// Pulls p into the face as seen along d. Here d x dir points into the polygon, so a negative s is
// outside and the most negative side wins. This relies on the face's winding matching d; the
// opposite winding would turn inside into outside.
void FaceConstrainPoint(const Feature& face, const Vector3& d, Vector3& p) {
    int best = 0;
    float bestS = 0.0f;
    Vector3 bestW;
    for (int i = 0; i < face.numedges; ++i) {
        Vector3 w = Cross(d, face.edges[i].dir);
        const float q = MagnitudeSquared(w);
        // An edge running almost along d gives a near-zero w. It is left unscaled to avoid the
        // division, and its s then stays small.
        if (q > kFloatEpsilon) {
            w = w * (1.0f / std::sqrt(q));
        }
        const float s = Dot(w, p - face.edges[i].base);
        if (i == 0 || s < bestS) {
            best = i;
            bestS = s;
            bestW = w;
        }
    }
    if (face.numedges > 0 && bestS < 0.0f) {
        p = p - bestW * bestS;
        (void)face.edges[best].constrain_point(p);
    }
}

std::int32_t FindFaceEdgePrism(ztc_FeatureIntersectionPrism& prism, Vector3* facePoints, Vector3* edgePoints,
                               const Feature& faceFeature, const Feature& edgeFeature, const Vector3& d) {
    const FeatureEdge& e = edgeFeature.edges[0];
    const Vector3& first = faceFeature.edges[0].base;
    // The edge's parameter range starts as the whole edge and each face side narrows it. The
    // normals n point inward, so points with t * den >= num are inside a side.
    float tmin = 0.0f;
    float tmax = e.length;
    bool blocked = false;
    bool remembered = false;
    Vector3 sideNormal(0.0f, 0.0f, 0.0f);
    Vector3 sidePoint(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < faceFeature.numedges; ++i) {
        Vector3 n = Cross(d, faceFeature.edges[i].dir);
        const float length = std::sqrt(MagnitudeSquared(n));
        if (length < 0.001f) {
            continue;
        }
        n = n / length;
        const float num = Dot(n, faceFeature.edges[i].base - e.base);
        const float den = Dot(e.dir, n);
        // The edge runs within about 3 degrees of this side, where num / den would be unreliable.
        // A positive num puts the edge's base outside, so the side is remembered, and clipping
        // goes on to find the stretch that runs beside it.
        if (Abs(den) < 0.05f) {
            if (num > 0.0f) {
                remembered = true;
                sideNormal = n;
                sidePoint = faceFeature.edges[i].base;
                blocked = true;
            }
            continue;
        }
        const float t = num / den;
        // A positive den means the edge is entering through this side and raises tmin; a negative
        // den means it is leaving and lowers tmax. When the range empties, both limits collapse to
        // one value: for length 10 and t = 12, tmin becomes 10, so the far end is used for a
        // single pair.
        if (den > 0.0f) {
            tmin = zt::math::fpu::Max(tmin, t);
            if (tmin > tmax) {
                tmin = tmax;
                blocked = true;
                break;
            }
        } else {
            tmax = zt::math::fpu::Min(tmax, t);
            if (tmax < tmin) {
                tmax = tmin;
                blocked = true;
                break;
            }
        }
    }
    // Some stretch of the edge lies over the face, so its two limits are carried along d onto the
    // face's own plane. That division needs d not to lie within the face plane.
    if (!blocked) {
        const float ts[2] = {tmin, tmax};
        for (int i = 0; i < 2; ++i) {
            edgePoints[i] = e.base + e.dir * ts[i];
            facePoints[i] = edgePoints[i] + d * (Dot(first - edgePoints[i], faceFeature.ownNormal) /
                                                 Dot(d, faceFeature.ownNormal));
        }
        prism.numPoints = 2;
        return 1;
    }
    // The edge runs beside a face side but outside it, with a usable stretch left. Two pairs are
    // made along that side instead of one, so the contact keeps its length.
    if (remembered && tmax - tmin > 0.001f) {
        Vector3 start = CarryAcross(e.base, d, first);
        // sideNormal is perpendicular to d, so this shift reaches the side's plane without undoing
        // the carry along d.
        start = start + sideNormal * Dot(sideNormal, sidePoint - start);
        const float ts[2] = {tmin, tmax};
        for (int i = 0; i < 2; ++i) {
            facePoints[i] = start + e.dir * ts[i];
            FaceConstrainPoint(faceFeature, d, facePoints[i]);
            edgePoints[i] = facePoints[i];
            (void)e.constrain_point(edgePoints[i]);
        }
        const Vector3 gap = facePoints[0] - edgePoints[0];
        if (MagnitudeSquared(gap) > FLT_MIN * FLT_MIN && std::sqrt(MagnitudeSquared(gap)) > FLT_MIN) {
            // The double cross product keeps only the part of gap perpendicular to the edge. The
            // result points from the edge toward the face, whichever of the two is the prism's A.
            prism.sepDir = Normalised(Cross(e.dir, Cross(gap, e.dir)));
            prism.sepDirValid = 1;
        }
        prism.numPoints = 2;
        return 1;
    }
    // One pair remains, from the collapsed range or a stretch too short to matter. The edge point
    // is projected again from the constrained face point, so the two correspond.
    edgePoints[0] = e.base + e.dir * tmin;
    facePoints[0] = CarryAcross(edgePoints[0], d, first);
    FaceConstrainPoint(faceFeature, d, facePoints[0]);
    edgePoints[0] = facePoints[0];
    (void)e.constrain_point(edgePoints[0]);
    prism.numPoints = 1;
    return 1;
}

// Pairs vertex v of face1 with edge e of face2. If one of the two edges meeting at v is parallel
// to that edge, the result can be two pairs; otherwise it is the vertex and its clamped
// projection. Returns the number of pairs.
std::int32_t FindFaceFaceNonOverlapPrism(Vector3* points1, Vector3* points2, const Feature& face1,
                                         const Feature& face2, std::int32_t v, std::int32_t e) {
    const FeatureEdge& e2 = face2.edges[e];
    const int before = (v + face1.numedges - 1) % face1.numedges;
    const FeatureEdge* e1 = nullptr;
    // An edge is parallel to e2 when its in-plane normal is nearly perpendicular to e2.dir.
    if (Abs(Dot(face1.edges[before].pn, e2.dir)) < 0.05f) {
        e1 = &face1.edges[before];
    } else if (Abs(Dot(face1.edges[v].pn, e2.dir)) < 0.05f) {
        e1 = &face1.edges[v];
    }
    if (e1 == nullptr) {
        const Vector3 p = face1.edges[v].base;
        float t = Dot(e2.dir, p - e2.base);
        t = t < FLT_MIN ? 0.0f : zt::math::fpu::Min(t, e2.length);
        points1[0] = p;
        points2[0] = e2.base + e2.dir * t;
        return 1;
    }
    // The two edges are expected to run in opposite directions, so e2 covers s - l2 to s when
    // measured along e1. With l1 = 4, l2 = 3 and s = 5 it covers 2 to 5, and the pairs below sit
    // at 4 and 2.
    const float s = Dot(e1->dir, e2.base - e1->base);
    const float l1 = e1->length;
    const float l2 = e2.length;
    // e2 lies wholly before e1's base, or wholly past its end in the next test, so just the two
    // nearest ends are paired.
    if (s < FLT_MIN) {
        points1[0] = e1->base;
        points2[0] = e2.base;
        return 1;
    }
    if (l1 + l2 - s < FLT_MIN) {
        points1[0] = e1->endpoint();
        points2[0] = e2.endpoint();
        return 1;
    }
    if (l1 - s < FLT_MIN) {
        points1[0] = e1->endpoint();
        points2[0] = e2.base - e2.dir * (l1 - s);
    } else {
        points1[0] = e1->base + e1->dir * s;
        points2[0] = e2.base;
    }
    if (l2 - s < FLT_MIN) {
        points1[1] = e1->base - e1->dir * (l2 - s);
        points2[1] = e2.endpoint();
    } else {
        points1[1] = e1->base;
        points2[1] = e2.base + e2.dir * s;
    }
    return 2;
}

namespace {

// Clips two face polygons against each other's sides.
std::int32_t FaceFacePrism(ztc_FeatureIntersectionPrism& prism, const Feature& a, const Feature& b) {
    const int nA = a.numedges;
    const int nB = b.numedges;
    bool bOutside[Feature::kMaxEdges] = {};
    bool aOutside[Feature::kMaxEdges] = {};
    // crossing[j] of B: bit i set when B's edge ending at vertex j crosses A's side i.
    std::uint32_t crossing[Feature::kMaxEdges] = {};
    // Tracks the side, over both faces, whose nearest opposing vertex is farthest out. It is used
    // only when clipping finds no point at all.
    float bestSeparation = -FLT_MAX;
    bool bestIsSideOfA = true;
    int bestSide = 0;
    int bestVertex = 0;
    for (int i = 0; i < nA; ++i) {
        const FeatureEdge& side = a.edges[i];
        float prev = Dot(side.pn, b.edges[nB - 1].base - side.base);
        float smallest = prev;
        int smallestVertex = nB - 1;
        for (int j = 0; j < nB; ++j) {
            const float dist = Dot(side.pn, b.edges[j].base - side.base);
            if (dist > kFloatEpsilon) {
                bOutside[j] = true;
            }
            // A product at or below the small tolerance means the edge's ends lie on different
            // sides of the line, or one of them lies on it.
            if (prev * dist <= kFloatEpsilon) {
                crossing[j] |= 1u << i;
            }
            if (dist < smallest) {
                smallest = dist;
                smallestVertex = j;
            }
            prev = dist;
        }
        if (smallest > bestSeparation) {
            bestSeparation = smallest;
            bestIsSideOfA = true;
            bestSide = i;
            bestVertex = smallestVertex;
        }
    }
    int count = 0;
    for (int j = 0; j < nB; ++j) {
        if (!bOutside[j]) {
            prism.pointsB[count] = b.edges[j].base;
            prism.pointsA[count] = OntoFace(b.edges[j].base, a);
            ++count;
        }
    }
    // With all of B inside A, B's vertices already describe the whole overlap.
    if (count == nB) {
        prism.numPoints = count;
        return 1;
    }
    for (int i = 0; i < nB; ++i) {
        const FeatureEdge& side = b.edges[i];
        // B's edge i runs from vertex i to vertex i + 1; it is the edge ending at vertex i + 1.
        const std::uint32_t crossedSides = crossing[(i + 1) % nB];
        int prevIndex = nA - 1;
        float prev = Dot(side.pn, a.edges[prevIndex].base - side.base);
        float smallest = prev;
        int smallestVertex = nA - 1;
        for (int j = 0; j < nA; ++j) {
            const float dist = Dot(side.pn, a.edges[j].base - side.base);
            if (dist > kFloatEpsilon) {
                aOutside[j] = true;
            }
            // Both edges must cross each other's line, otherwise the crossing lies beyond one of
            // the segments. The difference test prevents a zero divisor when A's edge runs along
            // B's side. With prev = -1, dist = 3 and length 8, the crossing is 2 along the edge.
            if (prev * dist <= kFloatEpsilon && (crossedSides & (1u << prevIndex)) != 0 &&
                Abs(prev - dist) > FLT_MIN && count < ztc_FeatureIntersectionPrism::kMaxPoints) {
                const FeatureEdge& edge = a.edges[prevIndex];
                const Vector3 onA = edge.base + edge.dir * (prev * edge.length / (prev - dist));
                prism.pointsA[count] = onA;
                prism.pointsB[count] = OntoFace(onA, b);
                ++count;
            }
            if (dist < smallest) {
                smallest = dist;
                smallestVertex = j;
            }
            prev = dist;
            prevIndex = j;
        }
        if (smallest > bestSeparation) {
            bestSeparation = smallest;
            bestIsSideOfA = false;
            bestSide = i;
            bestVertex = smallestVertex;
        }
    }
    // A's vertices inside B complete the overlap. Duplicates are not removed, so a vertex on the
    // border can also appear as a crossing.
    for (int j = 0; j < nA && count < ztc_FeatureIntersectionPrism::kMaxPoints; ++j) {
        if (!aOutside[j]) {
            prism.pointsA[count] = a.edges[j].base;
            prism.pointsB[count] = OntoFace(a.edges[j].base, b);
            ++count;
        }
    }
    if (count == 0) {
        // A winning side of A comes with a vertex of B, so B is passed as the vertex face and the
        // output arrays are swapped to match.
        count = bestIsSideOfA ? FindFaceFaceNonOverlapPrism(prism.pointsB, prism.pointsA, b, a, bestVertex, bestSide)
                              : FindFaceFaceNonOverlapPrism(prism.pointsA, prism.pointsB, a, b, bestVertex, bestSide);
        const Vector3 gap = prism.pointsB[0] - prism.pointsA[0];
        const float length = std::sqrt(MagnitudeSquared(gap));
        if (length > FLT_MIN) {
            // Points from A toward B, taken from the first pair only.
            prism.sepDir = gap / length;
            prism.sepDirValid = 1;
        }
    }
    prism.numPoints = count;
    return 1;
}

}  // namespace

// Returns 1 on every path; the pair count is in prism.numPoints. Two faces are clipped without
// using d.
std::int32_t FindFeatureIntersectionPrism(ztc_FeatureIntersectionPrism& prism, const Feature& a, const Feature& b,
                                          const Vector3& d) {
    const auto kind = [](const Feature& f) { return f.numedges == 0 ? 0 : (f.numedges == 1 ? 1 : 2); };
    const int ka = kind(a);
    const int kb = kind(b);
    if (ka == 0 && kb == 0) {
        prism.pointsA[0] = a.pt;
        prism.pointsB[0] = b.pt;
        prism.numPoints = 1;
        return 1;
    }
    if (ka == 2 && kb == 2) {
        return FaceFacePrism(prism, a, b);
    }
    if (ka == kb) {
        return FindEdgeEdgePrism(prism, prism.pointsA, prism.pointsB, a, b, d);
    }
    // The feature of higher kind (face over edge over point) leads.
    if (ka > kb) {
        if (ka == 2) {
            return kb == 0 ? FindFacePointPrism(prism, prism.pointsA, prism.pointsB, a, b, d)
                           : FindFaceEdgePrism(prism, prism.pointsA, prism.pointsB, a, b, d);
        }
        return FindEdgePointPrism(prism, prism.pointsA, prism.pointsB, a, b, d);
    }
    if (kb == 2) {
        return ka == 0 ? FindFacePointPrism(prism, prism.pointsB, prism.pointsA, b, a, d)
                       : FindFaceEdgePrism(prism, prism.pointsB, prism.pointsA, b, a, d);
    }
    return FindEdgePointPrism(prism, prism.pointsB, prism.pointsA, b, a, d);
}

}  // namespace zt::collision
