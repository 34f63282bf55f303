// Whether a contact with a mesh triangle is the triangle's to make, by the direction it leaves the
// triangle through (face, edge or vertex) and the triangle's side, edge and vertex flags.
#pragma once
#include <cstdint>

#include "physics/collision/gp_instance.h"

namespace zt::collision {

// About 0.99 degrees from the face normal.
inline constexpr float ztc_TriangleFaceNormalTolerance = 0.99985f;
inline constexpr float ztc_TriangleEdgeCullingTolerance = 0.99985f;

// The edges a direction leaves through: bit 0 edge v0-v1, bit 1 v1-v2, bit 2 v2-v0; 0 the face, 5 vertex
// v0, 3 vertex v1, 6 vertex v2.
[[nodiscard]] std::uint32_t ClassifyTriangleFeature(const GPInstance& triangle, const GPInstance::Vector3& d);

enum class TriangleVerdict { kReject, kKeep, kSnap };

// d points from the triangle toward the other primitive. A snap moves the triangle's points so that each
// pair lies along the face normal; the caller then takes the face normal as the contact's.
TriangleVerdict ValidateTriangleContact(const GPInstance& triangle, const GPInstance::Vector3& d,
                                        GPInstance::Vector3* trianglePoints, const GPInstance::Vector3* otherPoints,
                                        std::int32_t numPoints, float maxSnapEdgeCosine, float edgeCosineTolerance);

}  // namespace zt::collision
