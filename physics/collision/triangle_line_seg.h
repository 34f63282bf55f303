// Segment tests on triangles given by their vertices, for holders that decode their own triangles.
#pragma once
#include <cstdint>

#include "physics/collision/vol_ref.h"

namespace zt::collision {

// fatness + radius is the combined padding: 0 makes the one-sided thin test.
std::uint32_t TriangleLineSegIntersect(VolumeLineSegIntersectResult& result, const Volume::Vector3& start,
                                       const Volume::Vector3& delta, const Volume::Vector3& v0,
                                       const Volume::Vector3& v1, const Volume::Vector3& v2, float fatness,
                                       float radius);
// The padded part; reads the face normal from result.normal.
std::uint32_t FatTriangleLineSegIntersect(VolumeLineSegIntersectResult& result, const Volume::Vector3& start,
                                          const Volume::Vector3& delta, const Volume::Vector3& v0,
                                          const Volume::Vector3& v1, const Volume::Vector3& v2, float padding);

}  // namespace zt::collision
