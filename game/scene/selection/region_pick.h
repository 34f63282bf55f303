// The geometry of a pointer pick: the ray through a pointer into the scene and the first of a list of boxes
// that it enters. Boxes are tried in the order given and the first hit wins, not the nearest; hits nearer
// than 0.1 to the ray's start are ignored.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

class cCamera;

// One selectable box: its world transform (centre and axes) and its size along those axes.
struct SelectRegion {
    SelectRegion() { Mat.BuildIdentity(); }

    cMatrix Mat;
    float width = 1.0f;
    float height = 1.0f;
    float depth = 1.0f;
    bool rumbleOver = true;  // the remote rumbles when the pointer moves onto this box
    void* pUserData = nullptr;
};

namespace RegionPick {

inline constexpr float kMinHitDistance = 0.1f;
inline constexpr float kFaceThickness = 0.1f;  // half the depth of a face's rectangle

// The ray through a pointer at (x, y) of a region w x h pixels: its start on the camera's view cone and
// its direction away from the camera.
void PointerRay(const cCamera& camera, float x, float y, float w, float h, cVector& start, cVector& dir);
// The first box of the list that the ray enters, or -1.
[[nodiscard]] std::int32_t FirstHit(const cVector& start, const cVector& dir, const std::vector<SelectRegion>& list);
// The ray meets the face rectangle of half-extents e about q, normal n, beyond kMinHitDistance; a ray
// parallel to the face never does.
[[nodiscard]] bool RayPlaneIntersection(const cVector& origin, const cVector& dir, const cVector& q, const cVector& n,
                                        const cVector& e);

}  // namespace RegionPick
