// A position and orientation path through up to 64 nodes, parametrised by the fraction of the summed
// straight-line distance between them: a cubic Hermite curve between neighbouring nodes and a spherical
// blend of their orientations. The smooth form relaxes the tangents towards continuous curvature.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"

struct SplineData {
    cVector m_Position;
    cVector m_Velocity;  // tangent direction, w 0
    cQuat m_Orient;
    float m_Distance = 0.0f;  // to the next node
};

class NonUniformSpline {
public:
    static constexpr std::int32_t kMaxNodes = 64;

    NonUniformSpline() = default;
    virtual ~NonUniformSpline() = default;

    // False, and the spline unchanged, once it holds kMaxNodes nodes.
    bool AddNode(const cVector& position, const cQuat& orient);
    void Clear();
    virtual void BuildSpline();

    // Queries at the path fraction t: 0 the first node, 1 the last; t above 1 counts as 1, below 0 as 0.
    [[nodiscard]] cVector GetPosition(float t);
    [[nodiscard]] cQuat GetOrient(float t);
    // The segment that holds t; the node count at t = 1.
    [[nodiscard]] std::int32_t GetCurrentNode(float t);
    [[nodiscard]] cVector GetStartVelocity(std::int32_t i) const;
    [[nodiscard]] cVector GetEndVelocity(std::int32_t i) const;

    [[nodiscard]] std::int32_t GetNumNodes() const { return m_NumNodes; }
    [[nodiscard]] const SplineData& GetNode(std::int32_t i) const { return m_SplineData[static_cast<std::size_t>(i)]; }
    [[nodiscard]] float GetMaxDistance() const { return m_MaxDistance; }

protected:
    [[nodiscard]] SplineData& Node(std::int32_t i) { return m_SplineData[static_cast<std::size_t>(i)]; }
    [[nodiscard]] const SplineData& Node(std::int32_t i) const { return m_SplineData[static_cast<std::size_t>(i)]; }
    // Segment index and the fraction u within it.
    void FindSegment(float t, std::int32_t& segment, float& u);

    std::array<SplineData, kMaxNodes> m_SplineData{};
    std::int32_t m_NumNodes = 0;
    float m_MaxDistance = 0.0f;
    bool m_NeedsRebuild = false;
};

class SmoothNonUniformSpline : public NonUniformSpline {
public:
    // The plain tangents, then three relaxation passes; every call relaxes further.
    void BuildSpline() override;
    void Smooth();
};
