// The queries over the registered meshes: a segment against one triangle, a segment against every loaded
// mesh, and the line-of-sight query.
#include "render/framework/visibility/visibility.h"
#include "world/navigation_manager/navigation_manager.h"

namespace {

constexpr float kParallel = 0.00001f;
constexpr float kMinDistance = 0.00001f;
constexpr float kNearVertical = 0.95f;
constexpr std::uint32_t kSkippedFlags = Nav::NavTriFlag_Wormhole | Nav::NavTriFlag_PortraitWormhole;
constexpr std::uint32_t kNeverHit =
    Nav::NavTriFlag_Wormhole | Nav::NavTriFlag_PortraitWormhole | Nav::NavTriFlag_SpecialConnection;

struct Segment {
    cVector p1;
    cVector p2;
    cVector d;  // unit direction, zero for a degenerate segment
    float length;
    bool nearVertical;
};

[[nodiscard]] Segment MakeSegment(const cVector& p1, const cVector& p2) {
    Segment s{p1, p2, p2 - p1, 0.0f, false};
    s.length = s.d.Length();
    if (s.length != 0.0f) {
        s.d = s.d / s.length;
    }
    s.nearVertical = s.d.y > kNearVertical || s.d.y < -kNearVertical;
    return s;
}

// The segment against one triangle, either face; t must lie in (0.00001, length].
[[nodiscard]] bool Crosses(const Segment& s, const Nav::NavTriangle& tri, const Nav::NavVertex* vertices,
                           cVector& hit) {
    const cVector a = vertices[tri.m_VertIndex[0].Get()].m_Pos.Get();
    const cVector b = vertices[tri.m_VertIndex[1].Get()].m_Pos.Get();
    const cVector c = vertices[tri.m_VertIndex[2].Get()].m_Pos.Get();
    const cVector e1 = c - a;
    const cVector e2 = b - a;
    const cVector p = s.d * e1;
    const float det = e2.Dot(p);
    // Tested before the division: a parallel or degenerate segment is a miss whatever u would be.
    if (det > -kParallel && det < kParallel) {
        return false;
    }
    const float inv = 1.0f / det;
    const cVector sv = s.p1 - a;
    const float u = inv * sv.Dot(p);
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const cVector q = sv * e2;
    const float v = inv * s.d.Dot(q);
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    const float t = inv * e1.Dot(q);
    if (t > kMinDistance && t <= s.length) {
        hit = s.p1 + s.d * t;
        hit.w = s.p1.w;
        return true;
    }
    return false;
}

[[nodiscard]] bool BoxHolds(const Nav::NavHeader& header, const cVector& p) {
    return header.m_Min.x <= p.x && p.x <= header.m_Max.x && header.m_Min.z <= p.z && p.z <= header.m_Max.z;
}

// Reach prefilter of near-vertical casts: the stored reach, in hundredths, against the squared distance.
[[nodiscard]] bool OutOfReach(const Segment& s, const Nav::NavTriangle& tri) {
    if (!s.nearVertical) {
        return false;
    }
    const float dx = s.p1.x - tri.m_Centre.x;
    const float dz = s.p1.z - tri.m_Centre.z;
    return dx * dx + dz * dz >= static_cast<float>(tri.m_MaxRadius.Get()) / 100.0f;
}

// The first triangle of the slot the segment crosses, -1 when none; `skip` flags are not hit.
[[nodiscard]] std::int32_t CastSlot(const NavigationSlot& slot, const Segment& s, std::uint32_t skip, cVector& hit) {
    const std::int32_t count = slot.TriangleCount();
    for (std::int32_t t = 0; t < count; ++t) {
        const Nav::NavTriangle& tri = slot.m_pTriangles[t];
        if ((tri.Flags() & skip) != 0 || OutOfReach(s, tri)) {
            continue;
        }
        if (Crosses(s, tri, slot.m_pVertices, hit)) {
            return tri.m_ThisTriangleId;
        }
    }
    return Nav::kNoTriangle;
}

}  // namespace

bool NavigationManager::DoesRayIntersect(const cVector& p1, const cVector& p2, cVector& hit,
                                         std::int32_t triangleId) const {
    const Nav::NavTriangle* tri = GetNavTriangle(triangleId);
    const Nav::NavVertex* vertices = GetNavVertices(triangleId);
    if (tri == nullptr || vertices == nullptr || (tri->Flags() & kNeverHit) != 0) {
        return false;
    }
    return Crosses(MakeSegment(p1, p2), *tri, vertices, hit);
}

std::int32_t NavigationManager::RayCastDynamicsOnly(std::int32_t /*unused*/, NavRayData& info) const {
    if (info.m_IgnoreDynamic) {
        return Nav::kNoTriangle;
    }
    const Segment s = MakeSegment(info.m_p1, info.m_p2);
    for (const NavigationSlot& slot : m_Slots) {
        if (!slot.m_InUse || !slot.m_Dynamic || !BoxHolds(*slot.m_pHeader, s.p1)) {
            continue;
        }
        cVector hit;
        const std::int32_t found = CastSlot(slot, s, 0, hit);
        if (found != Nav::kNoTriangle) {
            info.m_HitPoint = hit;
            info.m_HitNormal = slot.m_pTriangles[found & 0xFFFF].m_Normal.Get();
            return found;
        }
    }
    return Nav::kNoTriangle;
}

std::int32_t NavigationManager::RayCast(std::int32_t unused, NavRayData& info) const {
    const std::int32_t dynamicHit = RayCastDynamicsOnly(unused, info);
    if (dynamicHit != Nav::kNoTriangle) {
        return dynamicHit;
    }
    const Segment s = MakeSegment(info.m_p1, info.m_p2);
    std::uint32_t cell = info.m_LastCellId;
    if (!info.m_OnlyCheckLastCellId) {
        cell = Visibility::VisibilityModule::msSingleton.CellFromPoint(s.p1, info.m_LastCellId);
    }
    const std::uint32_t skip = kSkippedFlags | (info.m_CanSeeSpecial ? 0u : Nav::NavTriFlag_SpecialConnection);
    auto castPhase = [&](bool searchCell) {
        for (const NavigationSlot& slot : m_Slots) {
            if (!slot.m_InUse) {
                continue;
            }
            if (searchCell ? (cell != Nav::kNoCell && slot.m_CellId != cell)
                           : (slot.m_Dynamic || slot.m_CellId == cell)) {
                continue;
            }
            if (!BoxHolds(*slot.m_pHeader, s.p1) && !BoxHolds(*slot.m_pHeader, s.p2)) {
                continue;
            }
            cVector hit;
            const std::int32_t found = CastSlot(slot, s, skip, hit);
            if (found != Nav::kNoTriangle) {
                info.m_HitPoint = hit;
                info.m_HitNormal = slot.m_pTriangles[found & 0xFFFF].m_Normal.Get();
                return found;
            }
        }
        return Nav::kNoTriangle;
    };
    const std::int32_t found = castPhase(true);
    if (found != Nav::kNoTriangle || info.m_OnlyCheckLastCellId) {
        return found;
    }
    return castPhase(false);
}

NavLineOfSightResult NavigationManager::IsLineOfSight(std::int32_t triangle, NavLOSData& los) const {
    return los.m_UseBoxConstrain ? LineOfSightWithBoxConstrain(triangle, los) : NavLineOfSight(triangle, los);
}

// The walk over the meshes is not part of this game: every query answers with an error, and the callers
// act on that.
NavLineOfSightResult NavigationManager::NavLineOfSight(std::int32_t /*triangle*/, NavLOSData& /*los*/) const {
    return NavLOS_Error;
}

// The box is consulted only when the mesh answers valid or off-mesh, which it never does here.
NavLineOfSightResult NavigationManager::LineOfSightWithBoxConstrain(std::int32_t triangle, NavLOSData& los) const {
    NavLOSData copy = los;
    return NavLineOfSight(triangle, copy);
}
