/*
 * Casts a short vertical segment through the hybrid to find the navigation triangle below it, and
 * puts the hybrid back when there is none. SimUpdate finds the cell, steps a running override
 * fade, takes the cell's distances, applies the zone lock and ends in ProcessNormal; in advanced
 * mode it stops before the lock and leaves the correction to ProcessAdvanced. Both paths share
 * m_LastPosition and m_LastTriangle, the place to return to, and m_CellId, which goes into the ray
 * casts. Init comes first, as it takes the start position and registers with navigation, which
 * DeInit undoes.
 */
#include "entities/plugins/behaviour/plugin_nav_lock.h"

#include "entities/hybrid_system/start_up_types.h"

#include <algorithm>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/navigation_services.h"
#include "entities/plugins/agent/plugin_agent.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "foundation/maths/geometry.h"
#include "framework/clocks/dispatcher.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/visibility/visibility.h"

namespace {

// Compared with squared lengths, so it stands for a move of 0.01 units.
constexpr float kStillSq = 0.0001f;
constexpr std::uint32_t kDynamicTop = 0x35;

// The top byte of the id marks a dynamic triangle: 0x35000012 gives 0x35. The cast to unsigned
// keeps the shift from spreading the sign bit, so kNoTriangle (-1) gives 0xFF and does not count
// as dynamic.
[[nodiscard]] bool IsDynamicTriangle(std::int32_t id) {
    return (static_cast<std::uint32_t>(id) >> 24) == kDynamicTop;
}

[[nodiscard]] cVector Down(const cVector& p, float distance) {
    return cVector(p.x, p.y - distance, p.z, p.w);
}

[[nodiscard]] cVector Up(const cVector& p, float distance) {
    return cVector(p.x, p.y + distance, p.z, p.w);
}

}  // namespace

void HybridPluginSeedNavLock_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* navLock = static_cast<PluginSeedNavLock*>(seed);
    navLock->mActive = 0;
    navLock->mAdvanced = 0;
    navLock->mZoneLocked = 1;
}

// Advanced mode holds only if the navigation service exists and accepts the registration;
// otherwise the plug-in falls back to normal mode. m_OverrideFadeRatio needs no reset, being read
// only during a fade, which FadeOverride starts after setting it.
void PluginNavLock::Init(HybridPluginSeed* seed) {
    const auto* navLock = static_cast<const PluginSeedNavLock*>(seed);
    m_LastPosition = mpHybrid->mPosition.wa;
    m_LastTriangle = kNoTriangle;
    m_CellId = kNoCell;
    m_Active = navLock->mActive != 0;
    m_AdvancedLocking = false;
    if (navLock->mAdvanced != 0) {
        iNavigationServices* nav = Service<iNavigationServices>::Get();
        m_AdvancedLocking = nav != nullptr && nav->RegisterNavLocked(mpHybrid);
    }
    m_ZoneLocked = navLock->mZoneLocked != 0;
    m_HeightOverride = false;
    m_OverrideFadeActive = false;
    m_VerticalTeleportEnabled = true;
    m_OffNavMesh = false;
    m_NavUpStartDistance = 0.5f;
    m_NavCheckDistance = 1.0f;
    m_AdvancedNavCheckDistance = 1.0f;
    m_OverrideNavCheckDistance = 0.0f;
    m_OverrideFadeDuration = 0.0f;
    m_OverrideFadeAccumulator = 0.0f;
}

void PluginNavLock::DeInit() {
    // The flag is set only by an accepted registration, so a refused one is not taken back here.
    if (m_AdvancedLocking) {
        if (iNavigationServices* nav = Service<iNavigationServices>::Get()) {
            nav->UnRegisterNavLocked(mpHybrid);
        }
    }
}

PluginAgent* PluginNavLock::Agent() const {
    return static_cast<PluginAgent*>(gHybridManager.GetpPlugin(mpHybrid, PluginAgent::kEnum));
}

PluginPhysics* PluginNavLock::Physics() const {
    return static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(mpHybrid, PluginPhysics::kEnum));
}

void PluginNavLock::TakeCellDistances(const iNavigationServices& nav, std::uint32_t cell) {
    m_NavUpStartDistance = nav.GetUpHeightForCellId(cell);
    m_NavCheckDistance = nav.GetBaseHeightForCellId(cell);
    m_AdvancedNavCheckDistance = nav.GetAdvancedHeightForCellId(cell);
}

// Replaces just the translation, so the hybrid keeps its present rotation; w is forced to 1 to
// make it a point.
void PluginNavLock::TeleportToLastPosition(PluginPhysics& physics) {
    cMatrix m = mpHybrid->mPosition;
    m.wa = cVector(m_LastPosition.x, m_LastPosition.y, m_LastPosition.z, 1.0f);
    physics.TeleportWithInterpolation(m, TELEPORT_POSITION_AND_ROTATION, true);
}

void PluginNavLock::SimUpdate(const cTime& /*time*/) {
    const cVector position = mpHybrid->mPosition.wa;
    // A hybrid that has barely moved needs no new test, and leaving here also skips the cell
    // lookup and the fade. Advanced mode goes on, because its agent distance is renewed below, and
    // so does a hybrid still without a cell.
    if (m_CellId != kNoCell && !m_AdvancedLocking && (position - m_LastPosition).SquaredLength() < kStillSq) {
        return;
    }
    m_OffNavMesh = false;
    const std::uint32_t previousCell = m_CellId;
    // Looks up a point 0.5 above the origin, so that an origin lying on the floor is not tested
    // right at the cell's lower boundary.
    m_CellId = Visibility::VisibilityModule::msSingleton.CellFromPoint(Up(position, 0.5f), previousCell);

    if (m_OverrideFadeActive) {
        m_OverrideFadeAccumulator += KRELL::Clocks::Dispatcher::GetSimRate();
        if (m_OverrideFadeAccumulator > m_OverrideFadeDuration) {
            m_OverrideFadeAccumulator = m_OverrideFadeDuration;
            m_OverrideFadeActive = false;
            m_HeightOverride = false;
        }
        // Computed after the accumulator is capped, so the last step lands exactly on the normal
        // distance. With a normal distance of 1, an override of 5 and 4 seconds the ratio is 1:
        // after 1 second the distance is 1 + 1 * 3 = 4, at the end 1.
        m_OverrideNavCheckDistance =
            m_NavCheckDistance + m_OverrideFadeRatio * (m_OverrideFadeDuration - m_OverrideFadeAccumulator);
    }

    const iNavigationServices* nav = Service<iNavigationServices>::Get();
    // Taken before m_CellId can be set back below, so it tells what the lookup found.
    const bool cellChanged = m_CellId != previousCell;
    PluginAgent* agent = Agent();
    if (nav != nullptr && (!m_ZoneLocked || m_AdvancedLocking) && cellChanged && m_CellId != kNoCell) {
        if (!nav->IsCellLoaded(m_CellId)) {
            // Forgetting an unloaded cell makes the next update see a change again, so the
            // distances are taken once the cell has loaded.
            m_CellId = kNoCell;
        } else {
            TakeCellDistances(*nav, m_CellId);
            if (m_AdvancedLocking && agent != nullptr) {
                agent->m_NavHeightCheck = m_AdvancedNavCheckDistance;
            }
        }
    }
    // Comes after the cell's distance has been given to the agent, so an override wins.
    if (m_HeightOverride && agent != nullptr) {
        agent->m_NavHeightCheck = m_OverrideNavCheckDistance;
    }
    if (nav == nullptr) {
        return;
    }
    if (mpHybrid->IsOff() || !m_Active || m_AdvancedLocking || m_CellId == kNoCell) {
        return;
    }
    // The first cell found is adopted with its distances. Any later change is refused: going from
    // cell 12 to 13 sends the body back and keeps 12 as the cell.
    if (m_ZoneLocked && cellChanged) {
        if (previousCell == kNoCell) {
            TakeCellDistances(*nav, m_CellId);
        } else {
            if (PluginPhysics* physics = Physics()) {
                TeleportToLastPosition(*physics);
            }
            m_CellId = previousCell;
        }
    }
    ProcessNormal();
}

// Measures the distance to edges 0-1, 1-2 and 2-0 and takes the nearest point, height included.
// Without triangle data m_LastPosition stays as it is.
void PluginNavLock::MoveToTriangleBorder(const iNavigationServices& nav) {
    const Nav::NavTriangle* tri = nav.GetNavTriangle(m_LastTriangle);
    const Nav::NavVertex* vertices = nav.GetNavVertices(m_LastTriangle);
    if (tri == nullptr || vertices == nullptr) {
        return;
    }
    cVector best = m_LastPosition;
    float bestSq = 0.0f;
    for (int e = 0; e < 3; ++e) {
        const cVector a = vertices[tri->m_VertIndex[e].Get()].m_Pos.Get();
        const cVector b = vertices[tri->m_VertIndex[(e + 1) % 3].Get()].m_Pos.Get();
        const cVector nearest = NearestPointOnLineSegment(a, b, m_LastPosition);
        const float sq = (nearest - m_LastPosition).SquaredLength();
        // The first edge is taken unconditionally, so the starting value of bestSq does not
        // matter.
        if (e == 0 || sq < bestSq) {
            best = nearest;
            bestSq = sq;
        }
    }
    m_LastPosition = best;
}

void PluginNavLock::ProcessNormal() {
    const iNavigationServices* nav = Service<iNavigationServices>::Get();
    if (nav == nullptr) {
        return;
    }
    const cVector p = mpHybrid->mPosition.wa;
    const cVector start = Up(p, m_NavUpStartDistance);
    // With the hybrid at height 10 and distances of 0.5 and 1 the segment runs from 10.5 down to
    // 9.
    const cVector end = Down(p, m_HeightOverride ? m_OverrideNavCheckDistance : m_NavCheckDistance);
    std::int32_t found = kNoTriangle;
    cVector hit;
    // The last triangle is tried first, which spares the full ray cast while the hybrid stays on
    // it.
    if (m_LastTriangle != kNoTriangle && nav->DoesRayIntersect(start, end, hit, m_LastTriangle)) {
        found = m_LastTriangle;
    } else {
        NavRayData ray;
        ClearNavRayData(ray);
        ray.m_p1 = start;
        ray.m_p2 = end;
        ray.m_LastCellId = m_CellId;
        found = nav->RayCast(0, ray);
    }
    if (found != kNoTriangle) {
        m_LastTriangle = found;
        // Stores the hybrid's own position, not the hit point, so normal mode does not change its
        // height.
        m_LastPosition = p;
        return;
    }
    // The hybrid has not been on the mesh since the last reset, so there is no place to return it
    // to.
    if (m_LastTriangle == kNoTriangle) {
        m_OffNavMesh = true;
        return;
    }
    PluginPhysics* physics = Physics();
    if (physics == nullptr) {
        return;
    }
    // A static triangle whose data is gone gives no border, so the body is left alone. A dynamic
    // one skips the border step and sends the body to the last position as it stands.
    if (!IsDynamicTriangle(m_LastTriangle)) {
        if (nav->GetNavTriangle(m_LastTriangle) == nullptr || nav->GetNavVertices(m_LastTriangle) == nullptr) {
            return;
        }
        MoveToTriangleBorder(*nav);
    }
    TeleportToLastPosition(*physics);
}

void PluginNavLock::ProcessAdvanced() {
    PluginPhysics* physics = Physics();
    const iNavigationServices* nav = Service<iNavigationServices>::Get();
    if (physics == nullptr || !m_Active || nav == nullptr) {
        return;
    }
    // The largest of the distances wins: 1 from the cell, 1.5 from the agent and 3 from an
    // override give 3.
    float heightCheck = m_AdvancedNavCheckDistance;
    if (const PluginAgent* agent = Agent(); agent != nullptr && agent->m_NavHeightCheck > heightCheck) {
        heightCheck = agent->m_NavHeightCheck;
    }
    if (m_HeightOverride && m_OverrideNavCheckDistance > heightCheck) {
        heightCheck = m_OverrideNavCheckDistance;
    }
    cMatrix m = mpHybrid->mPosition;  // a plug-in without a body keeps the hybrid's own matrix
    physics->GetTransform(m);
    cVector offset;
    physics->GetOffsetToCentreWS(m, offset);
    // The offset is taken off to compare like with like, and added again when the body is placed
    // below.
    cVector n = m.wa - offset;
    n.w = 1.0f;
    if ((n - m_LastPosition).SquaredLength() < kStillSq) {
        return;
    }
    NavLOSData los;
    ClearNavLOSData(los);
    los.m_From = m_LastPosition;
    los.m_To = n;
    los.m_StartTri = m_LastTriangle;
    los.m_UpHeight = m_NavUpStartDistance;
    los.m_CheckHeight = heightCheck;
    los.m_GetConnectedNavEdges = true;
    m_OffNavMesh = nav->IsLineOfSight(m_LastTriangle, los) == NAVLOS_StartingOffNav;

    NavRayData ray;
    ClearNavRayData(ray);
    ray.m_p1 = Up(n, m_NavUpStartDistance);
    ray.m_p2 = Down(n, heightCheck);
    ray.m_LastCellId = m_CellId;
    std::int32_t found = nav->RayCast(0, ray);
    if (found == kNoTriangle) {
        // The second try starts 0.5 higher and keeps the lower end: 10.5 to 9 becomes 11 to 9. The
        // world cast below then uses the same raised start.
        ray.m_p1 = Up(ray.m_p1, kRetryUpHeightIncrease);
        found = nav->RayCast(0, ray);
    }
    if (found != kNoTriangle) {
        float fraction = 1.0f;
        cVector normal;
        // World geometry gives the height if it is hit, otherwise the mesh does. With a segment
        // from 11 to 9 and a fraction of 0.75 the height is 11 - 1.5 = 9.5. It goes into
        // m_LastPosition; the body is not moved in this branch.
        if (PhysicsHelper::CastRayOnWorldOnly(ray.m_p1, ray.m_p2, fraction, normal)) {
            n.y = ray.m_p1.y + fraction * (ray.m_p2.y - ray.m_p1.y);
        } else {
            n.y = ray.m_HitPoint.y;
        }
    } else {
        // A static triangle that is no longer there cannot hold the hybrid, so it is forgotten and
        // the hybrid may move on freely.
        if (m_LastTriangle != kNoTriangle && !IsDynamicTriangle(m_LastTriangle) &&
            nav->GetNavTriangle(m_LastTriangle) == nullptr) {
            m_LastTriangle = kNoTriangle;
        }
        if (m_LastTriangle != kNoTriangle) {
            if (!IsDynamicTriangle(m_LastTriangle)) {
                MoveToTriangleBorder(*nav);
            }
            n = m_LastPosition;
            // Hybrid and body are both placed, so that they agree, and the velocities are cleared
            // so the body does not carry on over the border.
            mpHybrid->mPosition.wa = cVector(n.x, n.y, n.z, 1.0f);
            physics->SetPosition(n + offset);
            physics->SetLinearVelocity(cVector(0.0f, 0.0f, 0.0f));
            physics->SetAngularVelocity(cVector(0.0f, 0.0f, 0.0f));
        }
    }
    m_LastPosition = n;
}

// Without a cell the next SimUpdate passes the standstill test and adopts the cell it finds, so
// the zone lock does not undo a deliberate move.
void PluginNavLock::Reset(const cVector& position) {
    m_LastPosition = position;
    m_LastTriangle = kNoTriangle;
    m_CellId = kNoCell;
    m_OverrideFadeActive = false;
    m_OffNavMesh = false;
}

void PluginNavLock::SetLocking(bool on) {
    m_Active = on;
    if (on) {
        // Starts from the present place; otherwise the first miss could pull the hybrid back to
        // where it was before locking was turned off.
        Reset(mpHybrid->mPosition.wa);
    }
}

void PluginNavLock::SetOverride(bool on, float distance) {
    m_HeightOverride = on;
    m_OverrideNavCheckDistance = distance;
    // A fade still running would overwrite the new distance at the next update.
    m_OverrideFadeActive = false;
}

void PluginNavLock::FadeOverride(float seconds) {
    // Written as a negated range so that a NaN is turned away too.
    if (!m_HeightOverride || !(seconds > 1.0f && seconds < 10.0f)) {
        return;
    }
    m_OverrideFadeActive = true;
    m_OverrideFadeDuration = seconds;
    m_OverrideFadeAccumulator = 0.0f;
    m_OverrideFadeRatio = (m_OverrideNavCheckDistance - m_NavCheckDistance) / seconds;
}

// The three getters limit what callers see, while the steps above use the stored values: 0.2 is
// reported as 0.5 and 20 as 15.
float PluginNavLock::GetUpDistance() const {
    return std::clamp(m_NavUpStartDistance, 0.5f, 15.0f);
}

float PluginNavLock::GetNormalCheckDistance() const {
    return std::clamp(m_NavCheckDistance, 1.0f, 15.0f);
}

float PluginNavLock::GetAdvancedCheckDistance() const {
    return std::clamp(m_AdvancedNavCheckDistance, 1.0f, 15.0f);
}

namespace {

HybridAttributeEntry gPluginNavLockMetaTags[] = {
    AttrU32(0, "Active", SeedOffset(&PluginSeedNavLock::mActive)),
    AttrU32(1, "AdvancedLocking", SeedOffset(&PluginSeedNavLock::mAdvanced)),
    AttrU32(2, "ZoneLocked", SeedOffset(&PluginSeedNavLock::mZoneLocked)),
    AttrEnd(),
};
HybridAttributeTable gPluginNavLockAttributeTable(gPluginNavLockMetaTags);
}  // namespace

// The local static is built on the first call, so whichever start-up path comes first registers
// the plug-in and later calls get the same object.
HybridPluginInfo& PluginNavLockRegistration() {
    static HybridPluginInfo info("PluginNavLock", &PluginNavLock::mBaseID, PluginNavLock::kEnum, sizeof(PluginNavLock),
                                 sizeof(PluginSeedNavLock), &gPluginNavLockAttributeTable,
                                 &HybridPluginSeedNavLock_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridPluginInfo& gPluginNavLockInfo = PluginNavLockRegistration();

}  // namespace
