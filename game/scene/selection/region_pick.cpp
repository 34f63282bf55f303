/*
 * Turns a pointer position into a ray and finds which box of a list it enters. PointerRay builds
 * the ray; FirstHit carries it into the local space of one box after another and has
 * RayPlaneIntersection test it against the six faces. No state is kept between calls.
 */
#include "game/scene/selection/region_pick.h"

#include <cmath>

#include "framework/modules/camera.h"

namespace RegionPick {

void PointerRay(const cCamera& camera, const float x, const float y, const float w, const float h, cVector& start,
                cVector& dir) {
    // The cone's corners are named as the camera's planes see them; on the screen its top-right corner is the
    // top-left one, as the view drawn puts the camera's side axis to the left. x = 0 is that corner's edge.
    cVector eye;
    cVector topLeft;
    cVector topRight;
    cVector bottomRight;
    cVector bottomLeft;
    camera.GetViewcone(eye, topLeft, topRight, bottomRight, bottomLeft);
    // The pointer becomes a fraction of the region: (320, 120) in 640 x 480 gives u = 0.5 and v =
    // 0.25. A zero size gives 0, not a division by zero.
    const float u = w > 0.0f ? x / w : 0.0f;
    const float v = h > 0.0f ? y / h : 0.0f;
    start = eye + topRight + (topLeft - topRight) * u + (bottomRight - topRight) * v;
    dir = Normalised(start - camera.mPos);
}

bool RayPlaneIntersection(const cVector& origin, const cVector& dir, const cVector& q, const cVector& n,
                          const cVector& e) {
    const float denominator = dir.Dot(n);
    if (denominator == 0.0f) {
        return false;  // parallel to the face
    }
    const float t = (q - origin).Dot(n) / denominator;
    // The negated test also rejects a NaN t, besides faces behind the start.
    if (!(t > kMinHitDistance)) {
        return false;
    }
    const cVector hit = origin + dir * t;
    // The extent along the normal is there for rounding, as the computed hit may lie slightly off
    // the plane.
    return hit.x >= q.x - e.x && hit.x <= q.x + e.x && hit.y >= q.y - e.y && hit.y <= q.y + e.y && hit.z >= q.z - e.z &&
           hit.z <= q.z + e.z;
}

std::int32_t FirstHit(const cVector& start, const cVector& dir, const std::vector<SelectRegion>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SelectRegion& box = list[i];
        // In box space the faces are axis-aligned. d is not normalised again, so t still measures
        // along the original ray.
        const cMatrix inverse = box.Mat.Invert4x3();
        const cVector o = inverse.Apply(start);
        const cVector d = inverse.ApplyAxes(dir);
        // A width of 2 puts faces at x = 1 and -1. A negative size without fabs would give extents
        // no hit can satisfy.
        const cVector hx(0.5f * std::fabs(box.width), 0.0f, 0.0f);
        const cVector hy(0.0f, 0.5f * std::fabs(box.height), 0.0f);
        const cVector hz(0.0f, 0.0f, 0.5f * std::fabs(box.depth));
        const cVector ex(kFaceThickness, hy.y, hz.z);
        const cVector ey(hx.x, kFaceThickness, hz.z);
        const cVector ez(hx.x, hy.y, kFaceThickness);
        const cVector nx(1.0f, 0.0f, 0.0f);
        const cVector ny(0.0f, 1.0f, 0.0f);
        const cVector nz(0.0f, 0.0f, 1.0f);
        if (RayPlaneIntersection(o, d, hx, nx, ex) || RayPlaneIntersection(o, d, -hx, nx, ex) ||
            RayPlaneIntersection(o, d, hy, ny, ey) || RayPlaneIntersection(o, d, -hy, ny, ey) ||
            RayPlaneIntersection(o, d, hz, nz, ez) || RayPlaneIntersection(o, d, -hz, nz, ez)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace RegionPick
