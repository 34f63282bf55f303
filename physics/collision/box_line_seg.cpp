// The rounded box (the box grown by the padding: faces, edge cylinders, corner spheres) against a segment,
// walked through the core box's regions one step at a time. A region is told by r: per axis −1 below the
// core, +1 above it, 0 within; N counts the axes within (0 corner, 1 edge, 2 face, 3 inside).
#include <cfloat>
#include <cmath>

#include "physics/collision/line_seg_helpers.h"

namespace zt::collision {

namespace {

using BoxVec = Volume::Vector3;

float& BoxAxis(BoxVec& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
float BoxAxis(const BoxVec& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

BoxVec BoxUnitAxis(int i, float sign) {
    BoxVec e(0.0f, 0.0f, 0.0f);
    BoxAxis(e, i) = sign;
    return e;
}

// The part of the segment still to be walked: p moves forward, q stays at the far end, and d is
// what lies between them. lineParam is the position of p on the whole segment.
struct BoxWalk {
    BoxVec p;
    BoxVec q;
    BoxVec d;
    float lineParam = 0.0f;

    void Advance(const Fraction& f) {
        const float t = f.num / f.den;
        // f is a fraction of the remaining piece, so it is scaled by what is left: at 0.5, a
        // further half gives 0.5 + 0.5 · 0.5 = 0.75.
        lineParam = lineParam + t * (1.0f - lineParam);
        p = p + d * t;
        // Taken afresh from q, so the walk keeps aiming at the true end point however many steps
        // it makes.
        d = q - p;
    }
};

}  // namespace

// Classifies the start point by region, then moves from region to region, testing in each only the
// sphere, cylinder or face that belongs to it. Returns 1 with result filled in at the first
// contact, or 0 with result untouched.
std::uint32_t BoxVolume::LineSegIntersect(const Volume& volume, const Vector3& pt1, const Vector3& pt2,
                                          const Matrix* tm, VolumeLineSegIntersectResult& result, float fatness) {
    using zt::math::fpu::Normalize;
    const float radius = fatness + volume.radius;
    const LocalSegment local(volume, pt1, pt2, tm);
    BoxWalk walk{local.p, local.q, local.q - local.p};
    const float h[3] = {volume.boxData.hx, volume.boxData.hy, volume.boxData.hz};
    float s[3];
    float r[3];
    int inside = 0;
    for (int i = 0; i < 3; ++i) {
        const float pi = BoxAxis(walk.p, i);
        s[i] = BoxAxis(walk.d, i) >= 0.0f ? 1.0f : -1.0f;
        // The comparisons are strict, so a point exactly on a face plane counts as within.
        r[i] = pi < -h[i] ? -1.0f : (pi > h[i] ? 1.0f : 0.0f);
        inside += r[i] == 0.0f ? 1 : 0;
    }
    // The face nearest a start inside the core.
    float nearest = -FLT_MAX;
    int nearestAxis = 0;
    float nearestSign = 1.0f;
    // Both distances are negative inside the core, so the largest is the closest face: with h = 1
    // and x = 0.8, the upper x face scores −0.2 and the lower one −1.8. On a tie the face tried
    // first stays.
    for (int i = 0; i < 3; ++i) {
        const float below = -h[i] - BoxAxis(walk.p, i);
        if (below > nearest) {
            nearest = below;
            nearestAxis = i;
            nearestSign = -1.0f;
        }
        const float above = BoxAxis(walk.p, i) - h[i];
        if (above > nearest) {
            nearest = above;
            nearestAxis = i;
            nearestSign = 1.0f;
        }
    }
    // The meaning of k depends on the region: beside an edge it is the axis the edge runs along,
    // beside a face it is the axis of the face normal. Each region change below has to set it
    // again.
    int k = 0;
    for (int i = 0; i < 3; ++i) {
        if ((inside == 1 && r[i] == 0.0f) || (inside == 2 && r[i] != 0.0f)) {
            k = i;
        }
    }

    BoxVec normal(0.0f, 0.0f, 0.0f);
    bool hit = false;
    // Every pass either ends the query or crosses one region boundary. Running out of passes
    // leaves hit false, which is reported as a miss.
    for (int step = 0; step < 6 && !hit; ++step) {
        const BoxVec& p = walk.p;
        const BoxVec& d = walk.d;
        if (inside == 0) {
            const BoxVec c(r[0] * h[0], r[1] * h[1], r[2] * h[2]);
            Fraction sphere;
            std::int32_t sr = ztcSphereLineSegIntersect(&sphere, p, d, c, radius);
            // A negative result settles the whole query as a miss; zero only rules out the sphere,
            // and the walk may still go on.
            if (sr < 0) {
                return 0;
            }
            // With no radius there is no sphere to touch, and dropping the result also keeps the
            // division by radius below from being reached.
            if (radius <= 0.0f) {
                sr = 0;
            }
            // The start already touches the sphere, so p and lineParam stay put and the normal
            // points from the corner to p. It is normalized because p may lie deeper than the
            // radius.
            if (sr > 0 && sphere.num == 0.0f) {
                normal = Normalize(p - c);
                hit = true;
                break;
            }
            Fraction best;
            int bestAxis = -1;
            for (int i = 0; i < 3; ++i) {
                // Only an axis on which the segment heads back towards the core can bring it into
                // another region.
                if (s[i] * r[i] >= 0.0f) {
                    continue;
                }
                Fraction plane;
                if (ztcPlaneLineSegIntersect(&plane, BoxAxis(p, i), BoxAxis(d, i), r[i], h[i]) > 0 &&
                    (bestAxis < 0 || !FracLT(best, plane))) {
                    best = plane;
                    bestAxis = i;
                }
            }
            // The corner sphere counts when it is reached before the region is left; a contact taken only
            // after the crossing would lie inside the padded box.
            if (sr > 0 && (bestAxis < 0 || FracLT(sphere, best))) {
                walk.Advance(sphere);
                normal = (walk.p - c) / radius;
                hit = true;
                break;
            }
            if (bestAxis < 0) {
                return 0;
            }
            // Crossing one plane puts that axis within, so the walk is now beside the edge running
            // along it.
            r[bestAxis] = 0.0f;
            inside = 1;
            k = bestAxis;
            walk.Advance(best);
        } else if (inside == 1) {
            BoxVec c(r[0] * h[0], r[1] * h[1], r[2] * h[2]);
            BoxAxis(c, k) = 0.0f;
            Fraction cyl;
            std::int32_t cr = ztcCylinderLineSegIntersect(&cyl, p, d, c, BoxUnitAxis(k, 1.0f), 1.0f, radius, 0, 0);
            if (cr < 0) {
                return 0;
            }
            if (radius <= 0.0f) {
                cr = 0;
            }
            // Without its part along the edge, the offset is square to the edge, as a cylinder
            // normal must be.
            BoxVec radial = p - c;
            BoxAxis(radial, k) = 0.0f;
            if (cr > 0 && cyl.num == 0.0f) {
                normal = Normalize(radial);
                hit = true;
                break;
            }
            const float sigma = BoxAxis(d, k) > 0.0f ? 1.0f : -1.0f;
            Fraction best{h[k] - sigma * BoxAxis(p, k), sigma * BoxAxis(d, k)};
            if (best.den < FLT_MIN) {
                best.den = 1.0f;
            }
            // The end of the slab counts only if the segment reaches it: h = 2, p = 1 and d = −4
            // give 3/4, while d = −2 gives 3/2 and is out of reach.
            bool valid = best.num <= best.den;
            int bestAxis = -1;  // -1: the end of the edge's slab
            for (int n = 1; n <= 2; ++n) {
                const int j = (k + n) % 3;
                if (s[j] * r[j] >= 0.0f) {
                    continue;
                }
                Fraction plane;
                if (ztcPlaneLineSegIntersect(&plane, BoxAxis(p, j), BoxAxis(d, j), r[j], h[j]) > 0 &&
                    (!valid || !FracLT(best, plane))) {
                    best = plane;
                    valid = true;
                    bestAxis = j;
                }
            }
            // Unlike the corner sphere, the cylinder also wins a tie with the region boundary.
            if (cr > 0 && (!valid || !FracLT(best, cyl))) {
                walk.Advance(cyl);
                BoxVec at = walk.p - c;
                BoxAxis(at, k) = 0.0f;
                normal = at / radius;
                hit = true;
                break;
            }
            if (!valid) {
                return 0;
            }
            // Running off the end of the edge leads to the corner on the side of travel.
            if (bestAxis < 0) {
                r[k] = s[k];
                inside = 0;
            } else {
                r[bestAxis] = 0.0f;
                // The axis numbers add up to 3, so this picks the one that is neither the old edge
                // axis nor the one just crossed: k = 0 and bestAxis = 1 give 2. It is the only
                // axis still outside, hence the face normal.
                k = 3 - bestAxis - k;
                inside = 2;
            }
            walk.Advance(best);
        } else if (inside == 2) {
            Fraction face;
            // The face is pushed out by the radius, so a flat contact is found on the padded
            // surface and not on the core.
            const std::int32_t fr = ztcPlaneLineSegIntersect(&face, BoxAxis(p, k), BoxAxis(d, k), r[k], h[k] + radius);
            if (fr < 0) {
                return 0;
            }
            if (fr > 0 && face.num == 0.0f) {
                normal = BoxUnitAxis(k, r[k]);
                hit = true;
                break;
            }
            Fraction best = face;
            std::int32_t bestResult = fr;
            int bestAxis = -1;  // -1: the face itself
            for (int n = 1; n <= 2; ++n) {
                const int j = (k + n) % 3;
                Fraction leave;
                // Both signs are flipped to aim at the side the segment leaves by: s = 1 and h = 2
                // give (−1) · (−2) = 2. On a tie leaving wins, so the face must be reached
                // strictly earlier.
                if (ztcPlaneLineSegIntersect(&leave, BoxAxis(p, j), BoxAxis(d, j), -s[j], -h[j]) > 0 &&
                    (bestResult <= 0 || !FracLT(best, leave))) {
                    best = leave;
                    bestResult = 1;
                    bestAxis = j;
                }
            }
            if (bestResult <= 0) {
                return 0;
            }
            if (bestAxis < 0) {
                walk.Advance(face);
                normal = BoxUnitAxis(k, r[k]);
                hit = true;
                break;
            }
            r[bestAxis] = s[bestAxis];
            // The axis left over is the one still within, and the new edge runs along it.
            k = 3 - bestAxis - k;
            inside = 1;
            walk.Advance(best);
        } else {
            // No step leads into this region, so it is met only on the first pass, when the
            // segment starts inside the core. The hit is the start point itself, with lineParam 0.
            normal = BoxUnitAxis(nearestAxis, nearestSign);
            hit = true;
            break;
        }
    }
    if (!hit) {
        return 0;
    }
    result.v = &volume;
    result.lineParam = walk.lineParam;
    // The region code of the contact, for example (1, 0, −1) for an edge along y.
    result.volParam = Vector3(r[0], r[1], r[2]);
    FinishLocalHit(result, local.frame, walk.p, normal, fatness);
    return 1;
}

}  // namespace zt::collision
