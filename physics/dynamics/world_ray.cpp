/*
 * Solves the first entry of a segment into a volume. Spheres are solved in world space from the
 * transform's position alone; for other volumes the segment is taken into the volume's frame and
 * met with the local box, and the face found is turned back into a world normal. The fraction
 * needs no conversion, as an affine transform keeps ratios along a line.
 */
#include "physics/dynamics/world_ray.h"

#include <cmath>
#include <utility>

namespace zt::physics {

namespace {

bool SegmentHitsSphere(const cVector& centre, float radius, const cVector& from, const cVector& to, float& fraction,
                       cVector& normal) {
    const cVector d = to - from;
    const cVector m = from - centre;
    const float a = d.Dot(d);
    const float c = m.Dot(m) - radius * radius;
    if (a == 0.0f || c <= 0.0f) {
        return false;  // no segment, or it starts inside
    }
    const float b = m.Dot(d);
    const float discriminant = b * b - a * c;
    // The start is outside here, so b at or above 0 means the segment does not approach the
    // centre.
    if (b >= 0.0f || discriminant < 0.0f) {
        return false;
    }
    // The smaller root is the entry. Centre at 0, radius 1, from x = 3 to x = -1: a = 16, b = -12,
    // c = 8, so t = (12 - 4) / 16 = 0.5, at x = 1.
    const float t = (-b - std::sqrt(discriminant)) / a;
    if (t < 0.0f || t > 1.0f) {
        return false;
    }
    fraction = t;
    normal = Normalised(from + d * t - centre);
    return true;
}

// The segment in the box's own frame against the box [min, max] by slabs.
bool SegmentHitsBox(const cVector& min, const cVector& max, const cVector& from, const cVector& to, float& fraction,
                    int& axis, float& side) {
    const float start[3] = {from.x, from.y, from.z};
    const float delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    float enter = 0.0f;
    float leave = 1.0f;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (delta[i] == 0.0f) {
            if (start[i] < lo[i] || start[i] > hi[i]) {
                return false;
            }
            continue;
        }
        float t0 = (lo[i] - start[i]) / delta[i];
        float t1 = (hi[i] - start[i]) / delta[i];
        // A segment running up an axis enters by the low face, normal -1; running down, t0 and t1
        // swap and it enters by the high face.
        float s = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        // Strict, so a start lying exactly on a face has t0 = 0 and does not choose that axis.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::fmin(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    if (axis < 0) {
        return false;  // starts inside
    }
    fraction = enter;
    return true;
}

}  // namespace

bool SegmentHitsVolume(const zt::collision::Volume& volume, const cMatrix& transform, const cVector& from,
                       const cVector& to, float& fraction, cVector& normal) {
    if (volume.GetType() == zt::collision::Volume::kTypeSphere) {
        return SegmentHitsSphere(transform.wa, volume.GetRadius(), from, to, fraction, normal);
    }
    cVector min;
    cVector max;
    volume.GetLocalBBox(min, max);
    const cMatrix inverse = transform.Invert4x3();
    int axis = -1;
    float side = 0.0f;
    if (!SegmentHitsBox(min, max, inverse.Apply(from), inverse.Apply(to), fraction, axis, side)) {
        return false;
    }
    const cVector& row = axis == 0 ? transform.xa : (axis == 1 ? transform.ya : transform.za);
    normal = Normalised(row) * side;
    return true;
}

}  // namespace zt::physics
