/*
 * Cuts the parameter range of a segment against boxes by intersecting the three axis slabs. The
 * constructor or Init works out origin, delta, reciprocal and padding once, and ClipToAABBox then
 * only reads them for box after box. One of the two must therefore run before the first clip, and
 * t is measured along the lengthened segment.
 */
#include "physics/collision/aa_line_clipper.h"

#include <cfloat>

namespace zt::collision {

namespace {

using zt::math::fpu::Abs;
using zt::math::fpu::Max;
using zt::math::fpu::Min;
using Vector3 = AALineClipper::Vector3;

constexpr float kClipperEpsilon = 1.0e-6f;

}  // namespace

AALineClipper::AALineClipper(const Vector3& p0, const Vector3& p1, const Vector3& padding, const AABBox& bbox) {
    const Vector3 lengthening = Setup(p0, p1, bbox);
    m_padding = padding + Max(Abs(p0), Abs(p1)) * kClipperEpsilon + lengthening;
}

void AALineClipper::Init(const Vector3& p0, const Vector3& p1, const Vector3& padding, const AABBox& bbox) {
    const Vector3 lengthening = Setup(p0, p1, bbox);
    m_padding = padding + lengthening;
}

Vector3 AALineClipper::Setup(const Vector3& p0, const Vector3& p1, const AABBox& bbox) {
    // The least half-length; never below the smallest normal float, so a zero-length segment at the
    // origin against a zero box still gets a finite reciprocal.
    const Vector3 scale = Max(Max(Abs(bbox.m_min), Abs(bbox.m_max)), Abs(p0)) * kClipperEpsilon;
    const Vector3 least = Max(scale, Vector3(FLT_MIN, FLT_MIN, FLT_MIN));
    const Vector3 half = (p1 - p0) * 0.5f;
    // A zero component still needs a sign, or the step below would vanish and delta would stay 0.
    const Vector3 sign(zt::math::fpu::SgnNonZero(half.x), zt::math::fpu::SgnNonZero(half.y),
                       zt::math::fpu::SgnNonZero(half.z));
    // Zero where the half-length is long enough, else the shortfall: a flat axis with largest
    // coordinate 100 gains 0.0001 at each end.
    const Vector3 lengthening = Max(Abs(half), least) - Abs(half);
    const Vector3 step = sign * lengthening;
    m_origin = p0 - step;
    m_delta = (p1 + step) - m_origin;
    m_recip = zt::math::fpu::Reciprocal(m_delta);
    return lengthening;
}

bool AALineClipper::ClipToAABBox(float& t0, float& t1, const AABBox& box) const {
    const Vector3 lo = box.m_min - m_padding;
    const Vector3 hi = box.m_max + m_padding;
    const Vector3 ta = (lo - m_origin) * m_recip;
    const Vector3 tb = (hi - m_origin) * m_recip;
    // A negative delta swaps entry and exit, so they are sorted here.
    const Vector3 nearT = Min(ta, tb);
    const Vector3 farT = Max(ta, tb);
    t0 = Max(t0, Max(nearT.x, nearT.y, nearT.z));
    t1 = Min(t1, Min(farT.x, farT.y, farT.z));
    return t0 < t1;
}

}  // namespace zt::collision
