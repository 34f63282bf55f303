/*
 * Builds directions between nearest points where one feature is a circle or an axis line. Both
 * iterative searches hold two trial points, replace one per step according to the sign of a
 * residual, and give the end with the smaller residual to NormalSeparation. ProjectOntoRim
 * supplies the partner of each new trial point, which leaves a single parameter to search. The two
 * Add functions fill candidates[count] and advance count on every path, so the caller's array
 * needs a free slot per call.
 */
#include "physics/collision/rim_candidates.h"

#include <cfloat>
#include <cmath>

namespace zt::collision {

namespace {

using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using zt::math::fpu::InvSqrt;
using zt::math::fpu::InvSqrtFast;
using zt::math::fpu::MagnitudeSquared;
using Vector3 = RimVector3;

// Orthogonality of a point on rim 2 and its partner on rim 1; zero where they lie square to each other.
float Orthogonality(const Vector3& p2, const Vector3& p1, const Vector3& c2, const Vector3& n2) {
    // A triple product whose sign tells on which side of the radius through p2 the partner lies.
    // With c2 at the origin, n2 = z and p2 = (1,0,0), p1 = (2,1,0) gives -1 and (2,-1,0) gives 1.
    return Dot(p2 - c2, Cross(n2, p1 - c2));
}

// Mixes the secant estimate with the midpoint, whose weight s the callers halve each step. For fa
// = 3 and fb = -1 the secant gives 0.75, and the blend 0.625 at s = 1, then 0.667 at s = 0.5.
float SecantBlend(float fa, float fb, float s) { return (fa / (fa - fb) + 0.5f * s) / (1.0f + s); }

}  // namespace

void ProjectOntoRim(Vector3& out, const Vector3& v, const Vector3& C, const Vector3& N, const float& r) {
    Vector3 across = v - N * Dot(v, N);
    const float q = MagnitudeSquared(across);
    // On the axis there is no radial direction to normalise, so out stays practically at C;
    // NormalSeparation has a fallback for that.
    if (!(q < FLT_MIN)) {
        across = across * InvSqrtFast(q);
    }
    out = C + across * r;
}

void NormalSeparation(Vector3& out, const Vector3& p, const Vector3& q, const Vector3& C, const Vector3& N,
                      const Vector3& D) {
    const Vector3 d = q - p;
    const float dd = MagnitudeSquared(d);
    if (dd < FLT_MIN) {
        Vector3 f = Cross(Cross(p - C, N), D);
        if (MagnitudeSquared(f) < FLT_MIN) {
            // p is the rim's centre itself (a segment along the axis): any direction across the axis.
            f = Cross(N, N.x > 0.5f ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f));
        }
        out = f * InvSqrtFast(MagnitudeSquared(f));
    } else {
        out = d * InvSqrtFast(dd);
    }
}

void RimToEdge(Vector3& out, const Vector3& C, const Vector3& N, const float& r, const Vector3& E0,
               const Vector3& E1) {
    const Vector3 D = E1 - E0;
    Vector3 a = E0;
    Vector3 b = E1;
    Vector3 pa;
    Vector3 pb;
    ProjectOntoRim(pa, a - C, C, N, r);
    ProjectOntoRim(pb, b - C, C, N, r);
    // The residual is positive when the nearest rim point lies further along D and zero at a
    // closest pair. D is not reversed by the swap below, so residuals stay comparable.
    float fa = Dot(pa - a, D);
    float fb = Dot(pb - b, D);
    if (fb > fa) {
        Swap(a, b);
        Swap(pa, pb);
        Swap(fa, fb);
    }
    float s = 1.0f;
    for (int i = 0; i < 10; ++i) {
        const float t = SecantBlend(fa, fb, s);
        const Vector3 m = a * (1.0f - t) + b * t;
        Vector3 pm;
        ProjectOntoRim(pm, m - C, C, N, r);
        const float fm = Dot(pm - m, D);
        if (fm < 0.0f) {
            b = m;
            pb = pm;
            fb = fm;
        } else {
            a = m;
            pa = pm;
            fa = fm;
        }
        s *= 0.5f;
    }
    if (-fb < fa) {
        NormalSeparation(out, pb, b, C, N, D);
    } else {
        NormalSeparation(out, pa, a, C, N, D);
    }
}

bool RimToRim(const Vector3& C1, const Vector3& N1, const float& r1, const Vector3& C2, const Vector3& N2,
              const float& r2, const Vector3& W, Vector3& out) {
    const float tau = 1e-7f * zt::math::fpu::Min(r1, r2);
    if (tau < FLT_MIN) {
        return false;
    }
    // For W along N1 x N2, p2 is the point of rim 2 furthest against N1, and p1 the point of rim 1
    // furthest against N2.
    Vector3 p2 = C2 + Cross(W, N2) * r2;
    Vector3 p1 = C1 - Cross(W, N1) * r1;
    if (MagnitudeSquared(Cross(N2, Cross(p1 - C2, N2))) < r2 * r2 ||
        MagnitudeSquared(Cross(N1, Cross(p2 - C1, N1))) < r1 * r1) {
        return false;
    }
    // Centres level along W make the layout symmetric about the plane of both axes, so the pair is
    // found there without iterating.
    if (std::fabs(Dot(C1 - C2, W)) < tau) {
        ProjectOntoRim(p1, p2 - C1, C1, N1, r1);
        ProjectOntoRim(p2, p1 - C2, C2, N2, r2);
        const Vector3 d = p2 - p1;
        const float q = MagnitudeSquared(d);
        if (q > FLT_MIN) {
            out = d * InvSqrt(q);
        } else {
            const Vector3 f = Cross(N1 + N2, W);
            out = f * InvSqrt(MagnitudeSquared(f));
        }
        return true;
    }
    Vector3 a1 = C1;
    const Vector3 between = C1 - C2;
    const float dd = MagnitudeSquared(between);
    if (dd < (r1 + r2) * (r1 + r2) && dd > FLT_MIN) {
        const float d = std::sqrt(dd);
        // Heron's formula: sides 3, 4 and 5 give s = 6, area 6 and height 2.4 over the centre
        // line, so a1 starts at 0.8 of r1.
        const float s = (d + r1 + r2) * 0.5f;
        const float area = std::sqrt(s * (s - d) * (s - r1) * (s - r2));
        const float height = 2.0f * area / d;
        a1 = C1 + (p1 - C1) * (height / r1);
    }
    Vector3 a2;
    ProjectOntoRim(a2, a1 - C2, C2, N2, r2);
    Vector3 b2 = p2;
    Vector3 b1;
    ProjectOntoRim(b1, b2 - C1, C1, N1, r1);
    ProjectOntoRim(a1, a2 - C1, C1, N1, r1);
    float fa = Orthogonality(a2, a1, C2, N2);
    float fb = Orthogonality(b2, b1, C2, N2);
    if (fa * fb > 0.0f) {
        b2 = C2 * 2.0f - b2;
        ProjectOntoRim(b1, b2 - C1, C1, N1, r1);
        fb = Orthogonality(b2, b1, C2, N2);
        if (fa * fb > 0.0f) {
            return false;
        }
    }
    if (fb > fa) {
        Swap(a1, b1);
        Swap(a2, b2);
        Swap(fa, fb);
    }
    float s = 1.0f;
    for (int k = 0;; ++k) {
        // Testing before blending also protects the division: going on means both residuals are at
        // least tau from zero.
        if (-fb < fa) {
            if (fb > -tau || k == 10) {
                NormalSeparation(out, b1, b2, C1, N1, Cross(b2 - C2, N2));
                return true;
            }
        } else if (fa < tau || k == 10) {
            NormalSeparation(out, a1, a2, C1, N1, Cross(a2 - C2, N2));
            return true;
        }
        const float t = SecantBlend(fa, fb, s);
        // The blend lies on a chord of rim 2, so it is pushed back out to radius r2.
        const Vector3 m2 = C2 + zt::math::fpu::Normalize(a2 * (1.0f - t) + b2 * t - C2) * r2;
        Vector3 m1;
        ProjectOntoRim(m1, m2 - C1, C1, N1, r1);
        const float fm = Orthogonality(m2, m1, C2, N2);
        if (fm < 0.0f) {
            b2 = m2;
            b1 = m1;
            fb = fm;
        } else {
            a2 = m2;
            a1 = m1;
            fa = fm;
        }
        s *= 0.5f;
    }
}

void AddRimToEdgeCandidate(const Vector3& C, const Vector3& N, const float& r, const Vector3& P, const Vector3& L,
                           float m, float h, Vector3* candidates, std::uint32_t& count) {
    RimToEdge(candidates[count++], C, N, r, P + L * (m + h), P + L * (m - h));
}

void AddLineToEdgeCandidate(const Vector3& P, const Vector3& L, const Vector3& Q, const Vector3& M, float m, float h,
                            Vector3* candidates, std::uint32_t& count) {
    Vector3& slot = candidates[count++];
    const Vector3 c = Cross(L, M);
    const float cc = MagnitudeSquared(c);
    if (cc < FLT_MIN) {
        const Vector3 across = Cross(Cross(L, P - Q), L);
        const float q = MagnitudeSquared(across);
        slot = q < FLT_MIN ? L : across * InvSqrt(q);
        return;
    }
    const Vector3 n = Cross(L, c);
    const float t = Dot(n, P - Q) / Dot(n, M);
    // Past an end of the segment, the direction runs from the axis to that end, square to L.
    if (t - m > h || t - m < -h) {
        const Vector3 end = Q + M * (t - m > h ? m + h : m - h);
        slot = zt::math::fpu::Normalize(Cross(L, Cross(end - P, L)));
        return;
    }
    slot = c * InvSqrt(cc);
}

}  // namespace zt::collision
