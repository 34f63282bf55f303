/*
 * Holds the nodes of a path, each with the straight distance to the next, and answers queries by
 * the fraction of the summed distance. Tangents are built lazily: AddNode raises a flag, and
 * FindSegment calls the virtual BuildSpline before it turns the fraction into a segment and a
 * position within it. Paths of one or two nodes need no tangents for a position or orientation;
 * they are answered as a point or a straight blend.
 */
#include "animation/spline/non_uniform_spline.h"

#include <algorithm>

namespace {

// (b - a) / d with w 0; a zero-length segment (coincident nodes) gives no slope instead of a division by 0.
cVector Slope(const cVector& a, const cVector& b, float d) {
    return d > 0.0f ? (b - a) * (1.0f / d) : VectorZero;
}

// The tangent at b that the segment from a suggests, given the velocity at a; w 0.
cVector SplineEndTangent(const SplineData& a, const SplineData& b, const cVector& aVelocity) {
    const cVector v = (Slope(a.m_Position, b.m_Position, a.m_Distance) * 3.0f - aVelocity) * 0.5f;
    return cVector(v.x, v.y, v.z, 0.0f);
}

float ClampFraction(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

cQuat Identity() {
    return cQuat(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

void NonUniformSpline::AddNode(const cVector& position, const cQuat& orient) {
    if (IsOnHeap()) {
        m_HeapData.emplace_back();
    } else if (m_NumNodes == kInlineNodes) {
        // Nodes() reads either the inline array or the heap, never both, so node 41 takes the
        // first 40 along with it.
        m_HeapData.assign(m_SplineData.begin(), m_SplineData.end());
        m_HeapData.emplace_back();
    }
    if (m_NumNodes == 0) {
        m_MaxDistance = 0.0f;
    } else {
        SplineData& last = Node(m_NumNodes - 1);
        // A new node gives its predecessor a length and has none itself yet: nodes at x = 0, 3 and
        // 10 hold the distances 3, 7 and 0, with a total of 10.
        last.m_Distance = (position - last.m_Position).Length();
        m_MaxDistance += last.m_Distance;
    }
    SplineData& node = Node(m_NumNodes++);
    node.m_Position = position;
    node.m_Velocity = VectorZero;
    node.m_Orient = orient;
    node.m_Distance = 0.0f;
    m_NeedsRebuild = true;
}

void NonUniformSpline::Clear() {
    // m_MaxDistance keeps its old value until the next first node resets it.
    m_NumNodes = 0;
    m_HeapData.clear();
    m_NeedsRebuild = false;
}

// Gives the start tangent for which the segment's second derivative is zero at node i; node i + 1
// must exist. A slope of 2 with a velocity of 1 at the next node gives (2 * 3 - 1) * 0.5 = 2.5.
cVector NonUniformSpline::GetStartVelocity(std::int32_t i) const {
    const cVector v =
        (Slope(Node(i).m_Position, Node(i + 1).m_Position, Node(i).m_Distance) * 3.0f - Node(i + 1).m_Velocity) * 0.5f;
    return cVector(v.x, v.y, v.z, 0.0f);
}

cVector NonUniformSpline::GetEndVelocity(std::int32_t i) const {
    return SplineEndTangent(Node(i - 1), Node(i), Node(i - 1).m_Velocity);
}

void NonUniformSpline::BuildSpline() {
    if (!m_NeedsRebuild || m_NumNodes < 2) {
        return;
    }
    const std::int32_t n = m_NumNodes;
    // An inner tangent is the normalised difference of the unit directions to both neighbours, so
    // near and far neighbours count alike. The end nodes come afterwards because their tangents
    // are computed from these.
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
    // In place: node i's new velocity reads the old velocities of i - 1 and i + 1, so only the old one of
    // the node before is kept aside.
    cVector before = Node(0).m_Velocity;
    Node(0).m_Velocity = GetStartVelocity(0);
    for (std::int32_t i = 1; i <= n - 2; ++i) {
        const float dBefore = Node(i - 1).m_Distance;
        const float dAfter = Node(i).m_Distance;
        const cVector s = GetStartVelocity(i);
        const cVector e = SplineEndTangent(Node(i - 1), Node(i), before);
        const float total = dBefore + dAfter;
        // The weights are crosswise, so the shorter segment has more say: with dBefore = 1 and
        // dAfter = 3, e counts for 3/4 and s for 1/4.
        const cVector v = total > 0.0f ? (s * dBefore + e * dAfter) * (1.0f / total) : VectorZero;
        before = Node(i).m_Velocity;
        Node(i).m_Velocity = cVector(v.x, v.y, v.z, 0.0f);
    }
    Node(n - 1).m_Velocity = SplineEndTangent(Node(n - 2), Node(n - 1), before);
}

// Needs at least two nodes. With distances 3 and 7, t = 0.5 gives d = 5, which is segment 1 at u =
// (5 - 3) / 7, about 0.286.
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
    // Velocities are per unit of distance while u runs from 0 to 1, so the segment's length scales
    // them.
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
        // A sum equal to d does not count, so a point exactly on a node belongs to the segment
        // before it: distances 5 and 5 with t = 0.5 give 0.
        if (sum < d) {
            ++count;
        }
    }
    return count;
}
