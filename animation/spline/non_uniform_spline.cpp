#include "animation/spline/non_uniform_spline.h"

#include <algorithm>

namespace {

// (b - a) / d with w 0; a zero-length segment (coincident nodes) gives no slope instead of a division by 0.
cVector Slope(const cVector& a, const cVector& b, float d) {
    return d > 0.0f ? (b - a) * (1.0f / d) : VectorZero;
}

float ClampFraction(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

cQuat Identity() {
    return cQuat(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

bool NonUniformSpline::AddNode(const cVector& position, const cQuat& orient) {
    if (m_NumNodes >= kMaxNodes) {
        return false;
    }
    if (m_NumNodes == 0) {
        m_MaxDistance = 0.0f;
    } else {
        SplineData& last = Node(m_NumNodes - 1);
        last.m_Distance = (position - last.m_Position).Length();
        m_MaxDistance += last.m_Distance;
    }
    SplineData& node = Node(m_NumNodes++);
    node.m_Position = position;
    node.m_Velocity = VectorZero;
    node.m_Orient = orient;
    node.m_Distance = 0.0f;
    m_NeedsRebuild = true;
    return true;
}

void NonUniformSpline::Clear() {
    m_NumNodes = 0;
    m_NeedsRebuild = false;
}

cVector NonUniformSpline::GetStartVelocity(std::int32_t i) const {
    const cVector v =
        (Slope(Node(i).m_Position, Node(i + 1).m_Position, Node(i).m_Distance) * 3.0f - Node(i + 1).m_Velocity) * 0.5f;
    return cVector(v.x, v.y, v.z, 0.0f);
}

cVector NonUniformSpline::GetEndVelocity(std::int32_t i) const {
    const cVector v =
        (Slope(Node(i - 1).m_Position, Node(i).m_Position, Node(i - 1).m_Distance) * 3.0f - Node(i - 1).m_Velocity) *
        0.5f;
    return cVector(v.x, v.y, v.z, 0.0f);
}

void NonUniformSpline::BuildSpline() {
    if (!m_NeedsRebuild || m_NumNodes < 2) {
        return;
    }
    const std::int32_t n = m_NumNodes;
    for (std::int32_t i = 1; i <= n - 2; ++i) {
        const cVector& p = Node(i).m_Position;
        Node(i).m_Velocity =
            Normalised(Normalised(Node(i + 1).m_Position - p) - Normalised(Node(i - 1).m_Position - p));
    }
    Node(0).m_Velocity = GetStartVelocity(0);
    Node(n - 1).m_Velocity = GetEndVelocity(n - 1);
    m_NeedsRebuild = false;
}

void SmoothNonUniformSpline::BuildSpline() {
    NonUniformSpline::BuildSpline();
    for (int pass = 0; pass < 3; ++pass) {
        Smooth();
    }
}

void SmoothNonUniformSpline::Smooth() {
    const std::int32_t n = m_NumNodes;
    if (n < 2) {
        return;
    }
    std::array<cVector, kMaxNodes> next{};
    next[0] = GetStartVelocity(0);
    for (std::int32_t i = 1; i <= n - 2; ++i) {
        const float before = Node(i - 1).m_Distance;
        const float after = Node(i).m_Distance;
        const cVector s = GetStartVelocity(i);
        const cVector e = GetEndVelocity(i);
        const float total = before + after;
        next[static_cast<std::size_t>(i)] = total > 0.0f ? (s * before + e * after) * (1.0f / total) : VectorZero;
    }
    next[static_cast<std::size_t>(n - 1)] = GetEndVelocity(n - 1);
    for (std::int32_t i = 0; i < n; ++i) {
        const cVector& v = next[static_cast<std::size_t>(i)];
        Node(i).m_Velocity = cVector(v.x, v.y, v.z, 0.0f);
    }
}

void NonUniformSpline::FindSegment(float t, std::int32_t& segment, float& u) {
    BuildSpline();
    const float d = ClampFraction(t) * m_MaxDistance;
    float sum = 0.0f;
    std::int32_t i = 0;
    // The last segment holds the end of the path, whatever rounding the sum has.
    while (i < m_NumNodes - 2 && sum + Node(i).m_Distance < d) {
        sum += Node(i).m_Distance;
        ++i;
    }
    segment = i;
    const float length = Node(i).m_Distance;
    u = length > 0.0f ? std::clamp((d - sum) / length, 0.0f, 1.0f) : 0.0f;
}

cVector NonUniformSpline::GetPosition(float t) {
    t = ClampFraction(t);
    if (m_NumNodes == 0) {
        return VectorZero;
    }
    if (m_NumNodes == 1) {
        return Node(0).m_Position;
    }
    if (m_NumNodes == 2) {
        return Node(0).m_Position + (Node(1).m_Position - Node(0).m_Position) * t;
    }
    std::int32_t i = 0;
    float u = 0.0f;
    FindSegment(t, i, u);
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2;
    const float h11 = u3 - u2;
    const SplineData& a = Node(i);
    const SplineData& b = Node(i + 1);
    return a.m_Position * h00 + a.m_Velocity * (h10 * a.m_Distance) + b.m_Position * h01 +
           b.m_Velocity * (h11 * a.m_Distance);
}

cQuat NonUniformSpline::GetOrient(float t) {
    t = ClampFraction(t);
    if (m_NumNodes == 0) {
        return Identity();
    }
    if (m_NumNodes == 1) {
        return Node(0).m_Orient;
    }
    cQuat q = Identity();
    if (m_NumNodes == 2) {
        q.Slerp(Node(0).m_Orient, Node(1).m_Orient, t);
        return q;
    }
    std::int32_t i = 0;
    float u = 0.0f;
    FindSegment(t, i, u);
    q.Slerp(Node(i).m_Orient, Node(i + 1).m_Orient, u);
    return q;
}

std::int32_t NonUniformSpline::GetCurrentNode(float t) {
    t = ClampFraction(t);
    if (t == 0.0f) {
        return 0;
    }
    if (t == 1.0f) {
        return m_NumNodes;
    }
    if (m_NumNodes <= 2) {
        return 0;
    }
    BuildSpline();
    const float d = t * m_MaxDistance;
    float sum = 0.0f;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < m_NumNodes - 1; ++i) {  // the last node has no segment of its own
        sum += Node(i).m_Distance;
        if (sum < d) {
            ++count;
        }
    }
    return count;
}
