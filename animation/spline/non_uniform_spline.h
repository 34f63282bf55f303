// A position and orientation path through a list of nodes, parametrised by the fraction of the summed
// straight-line distance between them: a cubic Hermite curve between neighbouring nodes and a spherical
// blend of their orientations. The smooth form relaxes the tangents towards continuous curvature.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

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
    // Nodes kept inside the object; more move the whole list to the heap.
    static constexpr std::int32_t kInlineNodes = 40;

    NonUniformSpline() = default;
    virtual ~NonUniformSpline() = default;

    void AddNode(const cVector& position, const cQuat& orient);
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
    [[nodiscard]] const SplineData& GetNode(std::int32_t i) const { return Node(i); }
    [[nodiscard]] float GetMaxDistance() const { return m_MaxDistance; }
    // The nodes have outgrown the inline storage.
    [[nodiscard]] bool IsOnHeap() const { return !m_HeapData.empty(); }

protected:
    [[nodiscard]] SplineData& Node(std::int32_t i) { return Nodes()[i]; }
    [[nodiscard]] const SplineData& Node(std::int32_t i) const { return Nodes()[i]; }
    // Segment index and the fraction u within it.
    void FindSegment(float t, std::int32_t& segment, float& u);

    [[nodiscard]] SplineData* Nodes() { return IsOnHeap() ? m_HeapData.data() : m_SplineData.data(); }
    [[nodiscard]] const SplineData* Nodes() const { return IsOnHeap() ? m_HeapData.data() : m_SplineData.data(); }

    std::array<SplineData, kInlineNodes> m_SplineData{};
    std::vector<SplineData> m_HeapData;  // every node once there are more than fit inside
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
