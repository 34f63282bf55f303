// Features of a primitive's core along a direction (a point, an edge or a convex face polygon) and the
// prism of matching point pairs that two facing features make.
#pragma once
#include <cstdint>

#include "foundation/maths/fpu/vector3.h"

namespace zt::collision {

struct FeatureEdge {
    using Vector3 = zt::math::fpu::Vector3Template<float>;

    FeatureEdge() = default;
    // From a to b; a degenerate edge has length 0 and a zero direction. pn is not set.
    FeatureEdge(const Vector3& a, const Vector3& b);

    // pn = unit(dir x n); zero when that is too short to normalise.
    void build_plane(const Vector3& n);
    // Replaces p by its projection onto the segment, clamped: 1 at base, 3 at the end, 2 between.
    std::uint32_t constrain_point(Vector3& p) const;
    [[nodiscard]] Vector3 endpoint() const { return base + dir * length; }

    Vector3 base;
    Vector3 dir;
    Vector3 pn;  // unit normal within the face plane, out of the face
    float length;
};

struct Feature {
    using Vector3 = zt::math::fpu::Vector3Template<float>;
    static constexpr int kMaxEdges = 8;

    std::uint32_t region;
    FeatureEdge edges[kMaxEdges];
    Vector3 ownNormal;
    Vector3 pt;
    std::int32_t numedges;  // 0 a point, 1 an edge, 3 to 8 a face polygon (edge k from vertex k)
};

struct ztc_FeatureIntersectionPrism {
    using Vector3 = zt::math::fpu::Vector3Template<float>;
    static constexpr int kMaxPoints = 16;

    Vector3 pointsA[kMaxPoints];
    Vector3 pointsB[kMaxPoints];
    Vector3 sepDir;
    std::int32_t numPoints;
    std::uint32_t sepDirValid;
};

using FeatureVector3 = zt::math::fpu::Vector3Template<float>;

std::int32_t FindFeatureIntersectionPrism(ztc_FeatureIntersectionPrism& prism, const Feature& a, const Feature& b,
                                          const FeatureVector3& d);
std::int32_t FindEdgePointPrism(ztc_FeatureIntersectionPrism& prism, FeatureVector3* edgePoints,
                                FeatureVector3* pointPoints, const Feature& edgeFeature, const Feature& pointFeature,
                                const FeatureVector3& d);
std::int32_t FindEdgeEdgePrism(ztc_FeatureIntersectionPrism& prism, FeatureVector3* pointsA, FeatureVector3* pointsB,
                               const Feature& edgeA, const Feature& edgeB, const FeatureVector3& d);
std::int32_t FindFacePointPrism(ztc_FeatureIntersectionPrism& prism, FeatureVector3* facePoints,
                                FeatureVector3* pointPoints, const Feature& faceFeature, const Feature& pointFeature,
                                const FeatureVector3& d);
std::int32_t FindFaceEdgePrism(ztc_FeatureIntersectionPrism& prism, FeatureVector3* facePoints,
                               FeatureVector3* edgePoints, const Feature& faceFeature, const Feature& edgeFeature,
                               const FeatureVector3& d);
std::int32_t FindFaceFaceNonOverlapPrism(FeatureVector3* points1, FeatureVector3* points2, const Feature& face1,
                                         const Feature& face2, std::int32_t vertex1, std::int32_t edge2);
void FaceConstrainPoint(const Feature& face, const FeatureVector3& d, FeatureVector3& p);
void IntersectRayWithPlane(FeatureVector3& out, const FeatureVector3& origin, const FeatureVector3& direction,
                           const FeatureVector3& planePoint, const FeatureVector3& planeNormal);
void ConstrainPointToRay(FeatureVector3& p, const FeatureVector3& origin, const FeatureVector3& direction);

}  // namespace zt::collision
