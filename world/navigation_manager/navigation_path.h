// Route records for a walking entity: a list of mesh triangles and a list of world-map zones. Nothing in
// this game fills either list, so a cleared path answers every stepping query with its destination.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/plugins/navigation/nav_format.h"
#include "foundation/maths/vector.h"

class Hybrid;

class NavigationPath {
public:
    static constexpr std::int32_t kMaxLength = 64;

    // First byte of flags, from the top bit.
    static constexpr std::uint8_t kForOverviewMap = 0x80;
    static constexpr std::uint8_t kValid = 0x40;
    static constexpr std::uint8_t kComplete = 0x20;
    static constexpr std::uint8_t kPerfectPath = 0x10;

    NavigationPath();

    void Clear();
    void SetBehaviour(bool perfectionist, bool forOverviewMap);
    [[nodiscard]] bool ContainsFlag(std::uint32_t flags) const;
    // False only when the current triangle is gone (the path is then cleared).
    bool GetNextPoint(cVector& out);
    bool GetNextPointWithOffset(cVector& out, const cVector& direction, float fraction);
    bool GetPointAfterNext(cVector& out, const cVector& direction, float fraction);
    [[nodiscard]] std::int32_t GetHalfwayTri() const;
    // Casts down through the point at the triangle and, failing that, at up to ten triangles reached from it.
    bool CheckTriangleValidity(const cVector& point, std::int32_t& triangle) const;
    bool Update(Hybrid* /*hybrid*/, const cVector& /*position*/, bool /*force*/) { return true; }
    void Draw() const {}

    bool m_Perfectionist = false;
    std::uint8_t m_Flags0 = 0;  // kForOverviewMap, kValid, kComplete, kPerfectPath, then four flags of objects
    std::uint8_t m_Flags1 = 0;  // object, door and incomplete flags
    HybridRef m_DoorOnWay_Ref;
    HybridRef m_ObjectOnWay_Ref;
    std::array<std::int32_t, kMaxLength> m_PathList{};
    std::int32_t m_PathLength = 0;
    std::int32_t m_CurrentPositionAlongPath = 0;
    cVector m_DestinationPoint{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_DestinationTriangle = Nav::kNoTriangle;
    std::int32_t m_CharacterActualPositionAlongPath = 0;
    std::int32_t m_CharacterActualTriangle = Nav::kNoTriangle;
    float mIntermediatePointSquaredDistance = 0.09f;
    std::int32_t mLatencyToUpdate = 1;
    cVector mAimingPoint{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mAimingPointExt{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t mUsedAvoidDir = 0;
    std::int32_t mPreferAvoidDir = 0;
    cVector m_AimingPointWait{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_FramesOffExpectedPath = 0;

private:
    // The stepping queries: the midpoint of the edge into the next triangle, or with a direction the point at
    // `fraction` along it.
    [[nodiscard]] bool NextPoint(cVector& out, const cVector* direction, float fraction);
};

struct NavWorldPathPoint {
    cVector m_ZoneCentrePoint{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_ZoneExitFromPoint{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_ZoneExitToPoint{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_ZoneId = -1;
    std::uint32_t m_CellId = Nav::kNoCell;
    float m_DistanceFromStart = 0.0f;
    float m_DistanceFromLast = 0.0f;
    bool m_Teleport = false;
};

class NavigationWorldPath {
public:
    static constexpr std::int32_t kMaxLength = 25;

    NavigationWorldPath() { Clear(); }
    void Clear();
    void DisplayPath(bool /*on*/) const {}

    std::array<NavWorldPathPoint, kMaxLength> m_PathList{};
    bool m_Valid = false;
    std::int32_t m_DestinationZoneId = -1;
    std::int32_t m_PathLength = 0;
};
