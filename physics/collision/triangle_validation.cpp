/*
 * Decides whether a contact on a mesh triangle is kept, rejected or snapped onto the face normal.
 * ValidateTriangleContact has ClassifyTriangleFeature sort the contact direction into face, edge
 * or vertex, then judges it by the triangle's flags alone or, with TRI_USE_EDGE_COSINES set, by
 * the cosine stored for each edge. The triangle is only read, and trianglePoints is written only
 * for a snap. Direction and face normal must both be of unit length, since their dot product is
 * compared with cosines.
 */
#include "physics/collision/triangle_validation.h"

#include <cmath>

namespace zt::collision {

namespace {

using zt::math::fpu::Cross;
using zt::math::fpu::Dot;
using Vector3 = GPInstance::Vector3;

constexpr std::uint32_t kFace = 0;
constexpr std::uint32_t kEdge01 = 1;
constexpr std::uint32_t kEdge12 = 2;
constexpr std::uint32_t kEdge20 = 4;
constexpr std::uint32_t kVertex0 = 5;
constexpr std::uint32_t kVertex1 = 3;
constexpr std::uint32_t kVertex2 = 6;

struct EdgeInfo {
    std::uint32_t activeBit;
    int cosine;     // index into mEdgeData
    int direction;  // index into mEdgeDirections, negated: from the first-named vertex to the second
};
// Edges v0-v1, v1-v2, v2-v0.
constexpr EdgeInfo kEdges[3] = {
    {TRI_EDGE01_ACTIVE, 0, 2},
    {TRI_EDGE12_ACTIVE, 1, 1},
    {TRI_EDGE20_ACTIVE, 2, 0},
};

int EdgeIndex(std::uint32_t feature) { return feature == kEdge01 ? 0 : (feature == kEdge12 ? 1 : 2); }

bool IsEdge(std::uint32_t feature) { return feature == kEdge01 || feature == kEdge12 || feature == kEdge20; }

// first is the edge that ends at the vertex and second the one that starts there, both as indices
// into kEdges.
struct VertexInfo {
    std::uint32_t disabledBit;
    int first;
    int second;
};
VertexInfo VertexOf(std::uint32_t feature) {
    if (feature == kVertex0) {
        return {TRI_VERTEX0_DISABLED, 2, 0};
    }
    if (feature == kVertex1) {
        return {TRI_VERTEX1_DISABLED, 0, 1};
    }
    return {TRI_VERTEX2_DISABLED, 1, 2};
}

bool Active(const GPInstance& t, int edge) { return (t.mFlags & kEdges[edge].activeBit) != 0; }

// One of a vertex's edges, cosine-tested; a direction on the edge's inner side always passes.
bool VertexEdgePasses(const GPInstance& t, const Vector3& d, int edge, bool oneSided) {
    const Vector3& n = t.mFaceNormals[0];
    const Vector3 w = -t.mEdgeDirections[kEdges[edge].direction];
    const Vector3 outward = Cross(w, n);
    // For an edge along +x and a normal along +z, outward is -y, which points away from a third
    // vertex at +y.
    if (Dot(d, outward) < 0.0f) {
        return true;
    }
    const bool active = Active(t, edge);
    if (oneSided && !active) {
        return false;
    }
    // Removing the part along the edge leaves the tilt around it, which the stored cosine limits:
    // with k = 0.5 an active edge accepts up to 60 degrees from n, an inactive one up to 60
    // degrees from -n.
    Vector3 p = d - w * Dot(d, w);
    p = p * (1.0f / std::sqrt(zt::math::fpu::MagnitudeSquared(p)));
    const float k = t.mEdgeData[kEdges[edge].cosine];
    return active ? Dot(p, n) >= k : Dot(p, -n) >= k;
}

bool VertexPasses(const GPInstance& t, const Vector3& d, std::uint32_t feature, bool oneSided) {
    const VertexInfo v = VertexOf(feature);
    if ((t.mFlags & v.disabledBit) != 0) {
        return false;
    }
    return VertexEdgePasses(t, d, v.first, oneSided) && VertexEdgePasses(t, d, v.second, oneSided);
}

// Without edge cosines: active edges and enabled vertices keep the contact.
bool FeatureAllows(const GPInstance& t, std::uint32_t feature) {
    if (IsEdge(feature)) {
        return Active(t, EdgeIndex(feature));
    }
    return (t.mFlags & VertexOf(feature).disabledBit) == 0;
}

}  // namespace

std::uint32_t ClassifyTriangleFeature(const GPInstance& t, const Vector3& d) {
    const Vector3& n = t.mFaceNormals[0];
    const float dn = Dot(d, n);
    if (std::fabs(dn) >= ztc_TriangleFaceNormalTolerance) {
        return kFace;
    }
    // Near-normal directions have returned already, so for unit inputs this in-plane part is at
    // least about 0.017 long and can be divided by its length.
    Vector3 u = d - n * dn;
    u = u / std::sqrt(zt::math::fpu::MagnitudeSquared(u));
    const float c0 = Dot(u, t.mEdgeDirections[0]);
    const float c1 = Dot(u, t.mEdgeDirections[1]);
    const float c2 = Dot(u, t.mEdgeDirections[2]);
    // Directions 0 and 1 run v0 to v2 and v2 to v1, so going along the first and against the
    // second heads for v2. The 0.05 margin leaves directions within about 2.9 degrees of an edge's
    // perpendicular to the edge tests below.
    if (c0 > 0.05f && c1 < -0.05f) {
        return kVertex2;
    }
    if (c1 > 0.05f && c2 < -0.05f) {
        return kVertex1;
    }
    if (c2 > 0.05f && c0 < -0.05f) {
        return kVertex0;
    }
    if (c0 > -c2 && c0 <= -c1) {
        return kEdge20;
    }
    if (c1 > -c0 && c1 <= -c2) {
        return kEdge12;
    }
    if (c2 > -c1 && c2 <= -c0) {
        return kEdge01;
    }
    return kFace;
}

TriangleVerdict ValidateTriangleContact(const GPInstance& t, const Vector3& d, Vector3* trianglePoints,
                                        const Vector3* otherPoints, std::int32_t numPoints, float maxSnapEdgeCosine,
                                        float edgeCosineTolerance) {
    const Vector3& n = t.mFaceNormals[0];
    const float dn = Dot(d, n);
    const std::uint32_t feature = ClassifyTriangleFeature(t, d);
    const bool oneSided = (t.mFlags & TRI_ONE_SIDED) != 0;
    const auto keepIf = [](bool keep) { return keep ? TriangleVerdict::kKeep : TriangleVerdict::kReject; };
    if ((t.mFlags & TRI_USE_EDGE_COSINES) == 0) {
        if (feature == kFace) {
            return keepIf(!oneSided || dn > 0.0f);
        }
        if (oneSided) {
            if (dn > ztc_TriangleEdgeCullingTolerance) {
                return TriangleVerdict::kKeep;
            }
            if (dn < 0.0f) {
                return TriangleVerdict::kReject;
            }
        } else if (std::fabs(dn) > ztc_TriangleEdgeCullingTolerance) {
            return TriangleVerdict::kKeep;
        }
        return keepIf(FeatureAllows(t, feature));
    }
    if (feature == kFace) {
        return keepIf(!oneSided || dn > 0.0f);
    }
    if (!IsEdge(feature)) {
        return keepIf(VertexPasses(t, d, feature, oneSided));
    }
    const int edge = EdgeIndex(feature);
    const float k = t.mEdgeData[kEdges[edge].cosine];
    const bool active = Active(t, edge);
    if (!oneSided) {
        return keepIf(active ? dn >= k : -dn >= k);
    }
    if (active) {
        return keepIf(dn + edgeCosineTolerance >= k);
    }
    // An inactive edge still snaps when d is close enough to the normal: k = 0.6 needs dn above
    // sqrt(1 - 0.36) = 0.8.
    if (k <= maxSnapEdgeCosine && k > 0.001f && dn > std::sqrt(1.0f - k * k)) {
        for (std::int32_t i = 0; i < numPoints; ++i) {
            // Only the offset along n survives: with n = (0, 0, 1), a point (0.2, 0, 0) paired
            // with (0, 0, 1) moves to (0, 0, 0).
            trianglePoints[i] = otherPoints[i] + n * Dot(trianglePoints[i] - otherPoints[i], n);
        }
        return TriangleVerdict::kSnap;
    }
    return TriangleVerdict::kReject;
}

}  // namespace zt::collision
