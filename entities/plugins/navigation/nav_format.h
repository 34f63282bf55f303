// The navigation bodies as they come from the disc: a mesh ("NAV_DATA") and a world map of zones
// ("NAV_WORLD_DATA"), big-endian, packed, read and tagged in place.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "foundation/maths/vector.h"

namespace Nav {

using Image::BeF32;
using Image::BeI16;
using Image::BeI32;
using Image::BeU16;
using Image::BeU32;

inline constexpr std::uint32_t kNoCell = 0x7FFF;
inline constexpr std::int32_t kNoTriangle = -1;
inline constexpr std::uint32_t kDynamicCellBase = 0x3500;
inline constexpr std::uint32_t kDynamicCellCounterMax = 250;
inline constexpr float kDefaultHeight = 2.5f;
inline constexpr std::uint32_t kNameSize = 48;
inline constexpr std::int32_t kMaxZoneConnections = 16;

enum NavTriangleFlags : std::uint32_t {
    NavTriFlag_On = 0x1,
    NavTriFlag_ConnectionPoint = 0x2,
    NavTriFlag_Connected = 0x4,
    NavTriFlag_Cliff = 0x8,
    NavTriFlag_Climbable = 0x10,
    NavTriFlag_Sidle = 0x20,
    NavTriFlag_Wormhole = 0x40,
    NavTriFlag_Stair = 0x80,
    NavTriFlag_NoAIHere = 0x100,
    NavTriFlag_DynamicConnection = 0x200,
    NavTriFlag_Airlock = 0x400,
    NavTriFlag_AirlockOccluded = 0x800,
    NavTriFlag_AirlockDest = 0x1000,
    NavTriFlag_SoftEdges = 0x2000,
    NavTriFlag_NarrowArea = 0x4000,
    NavTriFlag_PortraitWormhole = 0x8000,
    NavTriFlag_NoWalking = 0x10000,
    NavTriFlag_SpecialConnection = 0x20000,
    NavTriFlag_StairsWithBannister = 0x40000,
    NavTriFlag_MainStaircase = 0x80000,
    NavTriFlag_RoomOfRewards = 0x100000,
    NavTriFlag_Mask = 0x3FFFF,
    NavTriFlag_SpecialConnection_Disabled = 0x400000,
    NavTriFlag_ConversationInProgress = 0x800000,
    NavTriFlag_CharacterGenerated = 0x1000000,
    NavTriFlag_NoGirls = 0x2000000,
    NavTriFlag_NoBoys = 0x4000000,
    NavTriFlag_NoTeamA = 0x8000000,
    NavTriFlag_NoTeamB = 0x10000000,
    NavTriFlag_NoTeamC = 0x20000000,
    NavTriFlag_NoTeamD = 0x40000000,
    NavTriFlag_UsedByNpcControl = 0x80000000,
};

// Edge types of a triangle's edges.
inline constexpr std::uint8_t kEdgeJoined = 0;
inline constexpr std::uint8_t kEdgeOpen = 1;

struct BeVector {
    BeF32 x, y, z, w;

    [[nodiscard]] cVector Get() const { return cVector(x.Get(), y.Get(), z.Get(), w.Get()); }
    void Set(const cVector& v) {
        x = v.x;
        y = v.y;
        z = v.z;
        w = v.w;
    }
};
static_assert(sizeof(BeVector) == 16);

struct NavHeader {
    BeI32 m_VersionId;                   // 0x00
    std::uint8_t m_FileId[4];            // 0x04
    BeI32 m_Dynamic;                     // 0x08 non-zero: the untransformed vertex copy follows the vertices
    BeI32 m_NumberOfVertices;            // 0x0C
    BeVector m_Min;                      // 0x10
    BeVector m_Max;                      // 0x20
    BeI32 m_NumberOfTriangles;           // 0x30
    BeI32 m_NumberOfConnections;         // 0x34
    BeI32 m_NumberOfDynamics;            // 0x38
    BeI32 m_NumberOfAirlocks;            // 0x3C
    BeI32 m_NumberOfSpecialConnections;  // 0x40
    std::uint8_t m_Unused[12];           // 0x44
};
static_assert(sizeof(NavHeader) == 80 && offsetof(NavHeader, m_NumberOfTriangles) == 0x30 &&
              offsetof(NavHeader, m_NumberOfSpecialConnections) == 0x40);

struct NavVertex {
    BeVector m_Pos;
};
static_assert(sizeof(NavVertex) == 16);

struct NavTriangle {
    BeI32 m_ThisTriangleId;      // 0x00 the local index in the file; the cell tag in the high 16 bits once registered
    BeI16 m_VertIndex[3];        // 0x04
    std::uint8_t m_EdgeType[3];  // 0x0A
    std::uint8_t m_DoorFlags;    // 0x0D
    BeU16 m_MaxRadius;           // 0x0E
    BeVector m_Centre;           // 0x10
    BeVector m_Normal;           // 0x20
    BeVector m_IntersectionCentre;  // 0x30
    BeI32 m_Flags;                  // 0x40
    BeI32 m_EdgeConnections[3];     // 0x44 across edges 0-1, 1-2, 2-0; -1 none
    BeI32 m_ParentNode;             // 0x50
    BeF32 m_CostFromStart;          // 0x54
    BeF32 m_CostToGoal;             // 0x58
    BeF32 m_TotalCost;              // 0x5C

    [[nodiscard]] std::uint32_t Flags() const { return static_cast<std::uint32_t>(m_Flags.Get()); }
    void SetFlags(std::uint32_t bits) { m_Flags = static_cast<std::int32_t>(Flags() | bits); }
    void ClearFlags(std::uint32_t bits) { m_Flags = static_cast<std::int32_t>(Flags() & ~bits); }
};
static_assert(sizeof(NavTriangle) == 96 && offsetof(NavTriangle, m_EdgeType) == 0x0A &&
              offsetof(NavTriangle, m_MaxRadius) == 0x0E && offsetof(NavTriangle, m_Flags) == 0x40 &&
              offsetof(NavTriangle, m_EdgeConnections) == 0x44);

// One entry of the connection, dynamic, airlock and special-connection lists: a local triangle index, -1 ends.
struct NavListEntry {
    BeI32 m_TriId;
};
static_assert(sizeof(NavListEntry) == 4);

struct WorldHeader {
    BeI32 m_VersionId;          // 0x00
    std::uint8_t m_FileId[4];   // 0x04
    BeI32 m_NumOfZones;         // 0x08
    BeI32 m_NumOfConnections;   // 0x0C
    BeI32 m_NumOfTris;          // 0x10
    BeI32 m_NumOfVerts;         // 0x14
    BeI32 m_Area;               // 0x18
    BeI32 m_NumOfObstructions;  // 0x1C
    std::uint8_t m_Unused[16];  // 0x20
};
static_assert(sizeof(WorldHeader) == 48 && offsetof(WorldHeader, m_NumOfObstructions) == 0x1C);

struct WorldZone {
    BeVector m_CentrePoint;                    // 0x00
    char m_Name[kNameSize];                    // 0x10
    BeI32 m_CellId;                            // 0x40 filled at registration
    BeI32 m_ZoneId;                            // 0x44
    BeI32 m_NumConnections;                    // 0x48 at most 16
    BeI32 m_Pad0;                              // 0x4C
    BeI32 m_ParentZoneId;                      // 0x50
    BeF32 m_CostFromStart;                     // 0x54
    BeF32 m_CostToGoal;                        // 0x58
    BeF32 m_TotalCost;                         // 0x5C
    BeI16 m_Connections[kMaxZoneConnections];  // 0x60 indices into the connection table
};
static_assert(sizeof(WorldZone) == 128 && offsetof(WorldZone, m_CellId) == 0x40 &&
              offsetof(WorldZone, m_Connections) == 0x60);

struct WorldZoneConnections {
    static constexpr std::int32_t kOpen = 0x1;
    static constexpr std::int32_t kPortrait = 0x4;

    BeVector m_From;                   // 0x00
    BeVector m_To;                     // 0x10
    BeVector m_DistanceAdjustmentVec;  // 0x20
    BeI32 m_FromZoneId;                // 0x30
    BeI32 m_ToZoneId;                  // 0x34
    BeF32 m_Distance;                  // 0x38
    BeI32 m_Flags;                     // 0x3C
    BeI32 m_ObstructionIndex;          // 0x40
    BeI32 m_Pad0[3];                   // 0x44
};
static_assert(sizeof(WorldZoneConnections) == 80 && offsetof(WorldZoneConnections, m_Flags) == 0x3C);

struct WorldObstruction {
    BeU32 m_ObstructionNameHash;
};
static_assert(sizeof(WorldObstruction) == 4);

// Words of obstruction state: two bits per obstruction.
[[nodiscard]] constexpr std::uint64_t ObstructionStateWords(std::uint64_t obstructions) {
    return (2 * obstructions + 31) / 32;
}

}  // namespace Nav
