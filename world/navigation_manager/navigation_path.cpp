/*
 * Turns a stored list of triangle ids into points to walk towards, and finds which triangle lies
 * under a point. The list holds ids rather than pointers, and each query looks them up again
 * through gNavManager, so a mesh that has been unloaded shows up as a null triangle. The public
 * stepping calls all end in NextPoint, which reads the current position but does not advance it.
 * Once the position reaches the path length, the answer is the destination point, which Clear
 * leaves alone.
 */
#include "world/navigation_manager/navigation_path.h"

#include "world/navigation_manager/navigation_manager.h"

NavigationPath::NavigationPath() {
    m_Perfectionist = false;
    m_Flags0 = 0;
    Clear();
    // Clear resets only entry 0, so the remaining entries are filled here.
    m_PathList.fill(Nav::kNoTriangle);
    mIntermediatePointSquaredDistance = 0.09f;
    mLatencyToUpdate = 1;
    mUsedAvoidDir = 0;
    mPreferAvoidDir = 0;
}

void NavigationPath::Clear() {
    m_PathLength = 0;
    m_CurrentPositionAlongPath = 0;
    m_CharacterActualPositionAlongPath = 0;
    m_CharacterActualTriangle = Nav::kNoTriangle;
    m_PathList[0] = Nav::kNoTriangle;
    // Only the overview-map bit survives; kValid is dropped. For example, 0xC0 becomes 0xB0.
    m_Flags0 = static_cast<std::uint8_t>((m_Flags0 & kForOverviewMap) | kComplete | kPerfectPath);
    m_Flags1 = 0;
    m_ObjectOnWay_Ref.UnRegister();
    m_FramesOffExpectedPath = 0;
}

void NavigationPath::SetBehaviour(bool perfectionist, bool forOverviewMap) {
    m_Perfectionist = perfectionist;
    m_Flags0 = static_cast<std::uint8_t>(forOverviewMap ? (m_Flags0 | kForOverviewMap) : (m_Flags0 & ~kForOverviewMap));
}

// True if a listed triangle has at least one of the given bits, including triangles already
// passed. Ids that no longer resolve are skipped.
bool NavigationPath::ContainsFlag(std::uint32_t flags) const {
    for (std::int32_t i = 0; i < m_PathLength && i < kMaxLength; ++i) {
        const Nav::NavTriangle* tri = gNavManager.GetNavTriangle(m_PathList[static_cast<std::size_t>(i)]);
        if (tri != nullptr && (tri->Flags() & flags) != 0) {
            return true;
        }
    }
    return false;
}

bool NavigationPath::NextPoint(cVector& out, const cVector* direction, float fraction) {
    if (m_CurrentPositionAlongPath >= m_PathLength) {
        out = m_DestinationPoint;
        return true;
    }
    // A position outside the list is a path that no longer holds: it is cleared like a lost triangle.
    const std::int32_t at = m_CurrentPositionAlongPath;
    const Nav::NavTriangle* current =
        at >= 0 && at < kMaxLength ? gNavManager.GetNavTriangle(m_PathList[static_cast<std::size_t>(at)]) : nullptr;
    if (current == nullptr) {
        Clear();
        return false;
    }
    const std::int32_t nextAt = at + 1;
    if (nextAt < m_PathLength && nextAt < kMaxLength) {
        const std::int32_t next = m_PathList[static_cast<std::size_t>(nextAt)];
        const Nav::NavVertex* vertices = gNavManager.GetNavVertices(current->m_ThisTriangleId);
        if (gNavManager.GetNavTriangle(next) != nullptr && vertices != nullptr) {
            // Edge i runs from vertex i to vertex (i + 1) % 3, so edge 2 joins vertices 2 and 0.
            // The edge whose connection is the next triangle is the one to cross.
            for (int i = 0; i < 3; ++i) {
                if (current->m_EdgeConnections[i] != next) {
                    continue;
                }
                const cVector a = vertices[current->m_VertIndex[i].Get()].m_Pos.Get();
                const cVector b = vertices[current->m_VertIndex[(i + 1) % 3].Get()].m_Pos.Get();
                if (direction == nullptr) {
                    out = (a + b) * 0.5f;
                } else {
                    // q is the direction turned a quarter in the xz plane. The end farther along q
                    // gets the weight `fraction`, whichever way the edge is wound. With direction
                    // (0, 0, 1), q is (-1, 0, 0); for ends at x = 0 and x = 4 and a fraction of
                    // 0.25, the result is x = 3.
                    const cVector q(-direction->z, 0.0f, direction->x);
                    out = (a - b).Dot(q) > 0.0f ? a * fraction + b * (1.0f - fraction)
                                                : b * fraction + a * (1.0f - fraction);
                }
                out.w = 0.0f;
                return true;
            }
        }
    }
    // Reached on the last triangle, when the next one is not loaded, or when no edge leads to it.
    out = current->m_IntersectionCentre.Get();
    return true;
}

bool NavigationPath::GetNextPoint(cVector& out) {
    return NextPoint(out, nullptr, 0.0f);
}

bool NavigationPath::GetNextPointWithOffset(cVector& out, const cVector& direction, float fraction) {
    return NextPoint(out, &direction, fraction);
}

// Looks one step ahead by moving the position for the length of the call. From the last triangle
// this gives the destination and true; when the position is already at the end, the destination is
// still written but the result is false.
bool NavigationPath::GetPointAfterNext(cVector& out, const cVector& direction, float fraction) {
    if (m_CurrentPositionAlongPath < m_PathLength) {
        ++m_CurrentPositionAlongPath;
        const bool result = GetNextPointWithOffset(out, direction, fraction);
        --m_CurrentPositionAlongPath;
        return result;
    }
    out = m_DestinationPoint;
    return false;
}

std::int32_t NavigationPath::GetHalfwayTri() const {
    // A length of 5 gives entry 2; lengths up to 2 have no halfway triangle.
    if ((m_Flags0 & kValid) != 0 && m_PathLength > 2) {
        return m_PathList[static_cast<std::size_t>(m_PathLength / 2)];
    }
    return Nav::kNoTriangle;
}

// `triangle` is both the starting guess and the result: it changes only when a neighbour is hit,
// and keeps its value on failure.
bool NavigationPath::CheckTriangleValidity(const cVector& point, std::int32_t& triangle) const {
    const Nav::NavTriangle* start = gNavManager.GetNavTriangle(triangle);
    if (start == nullptr || gNavManager.GetNavVertices(triangle) == nullptr) {
        return false;
    }
    // The ray spans one unit above the point to four below, so y = 2 tests from 3 down to -2.
    const cVector from(point.x, point.y + 1.0f, point.z, point.w);
    const cVector to(point.x, point.y - 4.0f, point.z, point.w);
    cVector hit;
    if (gNavManager.DoesRayIntersect(from, to, hit, triangle)) {
        return true;
    }
    // Breadth-first over the neighbours, ten tests at most.
    std::array<std::int32_t, 11> queue{triangle};
    std::size_t head = 0;
    std::size_t tail = 1;
    int tests = 0;
    while (head < tail && tests < 10) {
        const Nav::NavTriangle* tri = gNavManager.GetNavTriangle(queue[head++]);
        for (int e = 0; tri != nullptr && e < 3 && tests < 10; ++e) {
            const std::int32_t next = tri->m_EdgeConnections[e];
            // Open edges and triangles already queued do not use up a test.
            bool seen = next == Nav::kNoTriangle;
            for (std::size_t i = 0; i < tail && !seen; ++i) {
                seen = queue[i] == next;
            }
            if (seen) {
                continue;
            }
            ++tests;
            if (gNavManager.DoesRayIntersect(from, to, hit, next)) {
                triangle = next;
                return true;
            }
            if (tail < queue.size()) {
                queue[tail++] = next;
            }
        }
    }
    return false;
}

// Resets every entry to its defaults, unlike the triangle path, which clears only its first.
void NavigationWorldPath::Clear() {
    m_Valid = false;
    m_DestinationZoneId = -1;
    m_PathLength = 0;
    for (NavWorldPathPoint& point : m_PathList) {
        point = NavWorldPathPoint{};
    }
}
