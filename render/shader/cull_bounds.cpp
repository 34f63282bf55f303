/*
 * Tests bounding boxes against the six clip planes without transforming their corners. A SetMat
 * call stores the combined matrices in shared globals, and Object_CalcVisibility_FromSetMat reads
 * them for each box, so SetMat must run first and again whenever the transform or the active
 * region changes. Being outside one view plane rejects a box; otherwise every tile of the region
 * adds its two bits to the flags.
 */
#include "render/shader/cull_bounds.h"

#include <algorithm>
#include <bit>

#include "render/shader/render_region_manager.h"

namespace {

using namespace RegionFlags;

enum Plane { kLeft, kRight, kBottom, kTop, kNear, kFar, kPlanes };

// A plane as a function of clip coordinates; its inner side is where it is not negative.
float PlaneOf(Plane plane, const cVector& c) {
    switch (plane) {
        case kLeft:
            return c.x + c.w;
        case kRight:
            return c.w - c.x;
        case kBottom:
            return c.y + c.w;
        case kTop:
            return c.w - c.y;
        case kNear:
            return c.z + c.w;
        case kFar:
            return c.w - c.z;
        default:
            return 0.0f;
    }
}

// Negative by its sign bit, so -0.0 counts as negative.
bool SignSet(float v) {
    return (std::bit_cast<std::uint32_t>(v) >> 31) != 0;
}

// Both are false for a box that straddles the plane.
struct PlaneTest {
    bool outside;  // the largest value over the box is negative
    bool inside;   // the smallest value over the box is not negative
};

// Clip coordinates are linear in the box's coordinates, so the plane value is a*x + b*y + c*z + d
// and each axis can pick its extreme end alone. With a = 2, b = c = 0, d = 1 and x from -1 to 3,
// lowest is -1 and highest is 7: neither outside nor inside.
PlaneTest Test(const cMatrix& t, const cBound& box, Plane plane) {
    const float a = PlaneOf(plane, t.GetAxisX());
    const float b = PlaneOf(plane, t.GetAxisY());
    const float c = PlaneOf(plane, t.GetAxisZ());
    const float d = PlaneOf(plane, t.GetAxisW());
    const float lowest = d + std::min(a * box.min.x, a * box.max.x) + std::min(b * box.min.y, b * box.max.y) +
                         std::min(c * box.min.z, c * box.max.z);
    const float highest = d + std::max(a * box.min.x, a * box.max.x) + std::max(b * box.min.y, b * box.max.y) +
                          std::max(c * box.min.z, c * box.max.z);
    return PlaneTest{SignSet(highest), !SignSet(lowest)};
}

// Without an active region there are no tiles; if both flags are set, RR_FLAG_AA2 wins.
int TilesOfActiveRegion() {
    const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
    if (region == nullptr) {
        return 0;
    }
    if ((region->m_dFlags & RR_FLAG_AA2) != 0) {
        return 2;
    }
    return (region->m_dFlags & RR_FLAG_AA4) != 0 ? 4 : 0;
}

}  // namespace

void Object_CalcVisibility_SetMat(const cMatrix& TransformMatrix) {
    const long h = RenderRegionManager::active_RenderRegion;
    // The handle indexes the cull matrix arrays below. When it is out of range the matrices of the
    // previous call stay in place.
    if (h < 0 || h >= RenderRegionManager::kMaxRegions) {
        return;
    }
    TransformScreenCull.Mul(TransformMatrix, RenderRegionManager::ScreenCull[h]);
    const int tiles = TilesOfActiveRegion();
    for (int k = 0; k < tiles; ++k) {
        TransformScreenTileCull[k].Mul(TransformMatrix, RenderRegionManager::ScreenTileCull[h][k]);
    }
}

void Object_CalcVisibility_SetMat(const cMatrix& TransformMatrix, const cMatrix& cullMatrix) {
    TransformScreenCull.Mul(TransformMatrix, cullMatrix);
    const int tiles = TilesOfActiveRegion();
    for (int k = 0; k < tiles; ++k) {
        TransformScreenTileCull[k] = TransformMatrix;
    }
}

// Errs towards visible: a box past a corner of the view may be outside no single plane and still
// returns 1.
std::uint32_t Object_CalcVisibility_FromSetMat(const cBound* bound, std::uint32_t& flags, float&, float&) {
    for (int p = 0; p < kPlanes; ++p) {
        if (Test(TransformScreenCull, *bound, static_cast<Plane>(p)).outside) {
            return 0;
        }
    }
    flags = 0;
    const int tiles = TilesOfActiveRegion();
    for (int k = 0; k < tiles; ++k) {
        bool outside = false;
        bool inside = true;
        for (int p = 0; p < kPlanes; ++p) {
            const PlaneTest t = Test(TransformScreenTileCull[k], *bound, static_cast<Plane>(p));
            outside = outside || t.outside;
            if (p != kFar) {  // the far plane takes no part in being inside a tile
                inside = inside && t.inside;
            }
        }
        // Tile k owns bits 16 + 2k and 17 + 2k, so tile 1 uses 0x40000 for inside and 0x80000 for
        // outside. A box beyond only the far plane of a tile gets both bits, so test the outside
        // bit first.
        flags |= (outside ? kCullTileOutside << (2 * k) : 0u) | (inside ? kCullTileInside << (2 * k) : 0u);
    }
    return 1;
}
