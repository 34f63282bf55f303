// The argument and result records of the navigation queries: a segment cast over the meshes and the
// line-of-sight query.
#pragma once
#include <cstdint>

#include "entities/plugins/navigation/nav_format.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

// Keeps the parameters and the answers of a navigation query together in one record, with an
// inline function for each record that puts it into a neutral state. The plain fields have no
// initialisers, so a caller clears the record first and then sets what its query needs.
class PluginNonCombat;

struct NavRayData {
    cVector m_p1;
    cVector m_p2;
    std::uint32_t m_LastCellId;  // the cell to search first; Nav::kNoCell unknown
    bool m_IgnoreDynamic;
    bool m_CanSeeSpecial;
    bool m_OnlyCheckLastCellId;
    cVector m_HitPoint;
    cVector m_HitNormal;
};

// Only 1 is the valid result, and 2 and 3 are non-zero as well, so compare with NavLOS_Valid
// instead of testing for truth.
enum NavLineOfSightResult : std::int32_t {
    NAVLOS_StartingOffNav = 0,
    NavLOS_Valid = 1,
    NavLOS_OffNav = 2,
    NavLOS_Error = 3,
};

struct NavLOSData {
    // These four masks for m_Bits fill its upper half: 0x80 + 0x40 + 0x20 + 0x10 = 0xF0.
    static constexpr std::uint8_t kBlockedByBox = 0x80;
    static constexpr std::uint8_t kObstacleOnWay = 0x40;
    static constexpr std::uint8_t kObstacleOnWayCastable = 0x20;
    static constexpr std::uint8_t kStartTriMustBeValid = 0x10;

    cVector m_From;
    cVector m_To;
    std::int32_t m_StartTri;
    std::uint32_t m_FromCellId;
    std::uint32_t m_ToCellId;
    float m_UpHeight;
    float m_CheckHeight;
    bool m_VerticalsBlock;
    bool m_CliffsBlock;
    bool m_MustReachDestinationTri;
    bool m_CalcHitPointY;
    bool m_GetConnectedNavEdges;
    bool m_UseSpecialConnections;
    bool m_UseBoxConstrain;
    cMatrix m_BoxPosition;
    cVector m_BoxSize;
    cVector m_HitPoint;
    cVector m_HitNormal;
    std::uint8_t m_Bits;  // the four one-bit flags above
    PluginNonCombat* mIntersectedObject;
    std::int32_t m_LastTriangleIndex;
    std::int32_t m_VerticalTriangleIndex;
    cVector m_EdgeV1, m_EdgeV2, m_EdgeV3, m_EdgeV4;
    cVector m_Edge1Normal, m_Edge2Normal, m_Edge3Normal;
    bool m_LeftNavViaSoftEdge;
};

inline void ClearNavRayData(NavRayData& info) {
    info.m_p1.Zero();
    info.m_p2.Zero();
    info.m_HitPoint.Zero();
    info.m_HitNormal.Zero();
    // Set to 0x7FFF because 0 would read as a cell index.
    info.m_LastCellId = Nav::kNoCell;
    info.m_IgnoreDynamic = false;
    info.m_CanSeeSpecial = false;
    info.m_OnlyCheckLastCellId = false;
}

inline void ClearNavLOSData(NavLOSData& los) {
    los.m_From.Zero();
    los.m_To.Zero();
    // Minus one marks no triangle, since 0 is a usable index; the two result indices below start
    // the same way.
    los.m_StartTri = Nav::kNoTriangle;
    los.m_FromCellId = Nav::kNoCell;
    los.m_ToCellId = Nav::kNoCell;
    los.m_UpHeight = 0.5f;
    // The same 2.5 as Nav::kDefaultHeight, but written out here, so changing that constant does
    // not change this.
    los.m_CheckHeight = 2.5f;
    los.m_VerticalsBlock = los.m_CliffsBlock = los.m_MustReachDestinationTri = false;
    los.m_CalcHitPointY = los.m_GetConnectedNavEdges = los.m_UseSpecialConnections = los.m_UseBoxConstrain = false;
    los.m_BoxPosition.BuildIdentity();
    los.m_BoxSize.Zero();
    los.m_HitPoint.Zero();
    los.m_HitNormal.Zero();
    los.m_Bits = 0;
    los.mIntersectedObject = nullptr;
    los.m_LastTriangleIndex = Nav::kNoTriangle;
    los.m_VerticalTriangleIndex = Nav::kNoTriangle;
    // A vector added to NavLOSData needs its own Zero call or a place in this list, or a reused
    // record keeps the earlier query's value.
    for (cVector* v : {&los.m_EdgeV1, &los.m_EdgeV2, &los.m_EdgeV3, &los.m_EdgeV4, &los.m_Edge1Normal,
                       &los.m_Edge2Normal, &los.m_Edge3Normal}) {
        v->Zero();
    }
    los.m_LeftNavViaSoftEdge = false;
}
