/*
 * Keeps the loaded navigation meshes in a fixed table of slots, joins their triangles across mesh
 * borders, and holds the world map of zones and connections. A mesh is checked, given a slot, has
 * its triangle ids tagged with its cell, and is then joined to its neighbours; unloading cuts the
 * joins before the slot is emptied. A triangle id carries the cell in its upper 16 bits and the
 * index in its lower 16, which is how lookups get from an id to a slot. Slots and world map point
 * into the callers' bodies and write to them, so a body has to stay in memory until it is
 * unregistered.
 */
#include "world/navigation_manager/navigation_manager.h"

#include <cctype>
#include <cstring>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/behaviour/plugin_nav_lock.h"
#include "platform/os/os_report.h"
#include "render/framework/visibility/visibility.h"
#include "world/navigation_manager/nav_validate.h"

NavigationManager gNavManager;

namespace {

// The initializer runs after gNavManager's, which is defined above it in the same file, so a
// constructed manager is installed before use.
const bool s_Installed = [] {
    Service<iNavigationServices>::Install(&gNavManager);
    return true;
}();

using Nav::NavListEntry;
using Nav::NavTriangle;

// The cast to unsigned keeps the shift from copying the sign bit down. 0x00070012 gives cell 7,
// and LocalOf gives index 18.
[[nodiscard]] std::uint32_t CellOf(std::int32_t triangleId) {
    return static_cast<std::uint32_t>(triangleId) >> 16;
}

[[nodiscard]] std::int32_t LocalOf(std::int32_t triangleId) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(triangleId) & 0xFFFFu);
}

// Puts a new cell on an id and keeps its index: 0x00070012 with tag 0x00090000 becomes 0x00090012.
// The low 16 bits of the tag must be zero, or they would mix into the index.
[[nodiscard]] std::int32_t Tagged(std::int32_t id, std::uint32_t tag) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(id) & 0xFFFFu) | tag);
}

// Edge between two vertex indices of a triangle: {0, 1} edge 0, {1, 2} edge 1, any other pair edge 2.
[[nodiscard]] int EdgeOf(int a, int b) {
    if ((a == 0 && b == 1) || (a == 1 && b == 0)) {
        return 0;
    }
    if ((a == 1 && b == 2) || (a == 2 && b == 1)) {
        return 1;
    }
    return 2;
}

// Names are equal only when both end at the same character. The casts to unsigned char are needed
// because tolower is undefined for negative char values.
[[nodiscard]] bool SameNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
}

// Loops over an index list stop at the first -1 or at the count.
template <class Fn>
void ForEachListed(const NavListEntry* list, std::int32_t count, Fn&& fn) {
    if (list == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t tri = list[i].m_TriId;
        if (tri == Nav::kNoTriangle) {
            return;
        }
        fn(tri);
    }
}

[[nodiscard]] bool ValidSlotIndex(std::int32_t slot) {
    return slot >= 0 && slot < NavigationManager::kSlots;
}

// A null name passes, as the callers then skip the copy. The length must stay below kNameSize to
// leave room for the terminating zero.
[[nodiscard]] bool NameFits(const char* name, const char* what) {
    if (name != nullptr && std::strlen(name) >= Nav::kNameSize) {
        OSReport("NavigationManager - ERROR %s name of %u characters, %u at most: %.47s...\n", what,
                 static_cast<unsigned>(std::strlen(name)), static_cast<unsigned>(Nav::kNameSize - 1), name);
        return false;
    }
    return true;
}

}  // namespace

// Gives null for an index out of range and for a free slot alike, so the methods that take a slot
// number need just one test.
NavigationSlot* NavigationManager::InUseSlot(std::int32_t slot) {
    if (!ValidSlotIndex(slot)) {
        return nullptr;
    }
    NavigationSlot& s = m_Slots[static_cast<std::size_t>(slot)];
    return s.m_InUse ? &s : nullptr;
}

// Gives no result: when the cell is already loaded, no slot is free or the body is refused, it
// returns with the table unchanged. FindSlotIndex with the same data pointer tells afterwards
// whether the mesh got a slot. The triangle ids are rewritten inside the body itself.
void NavigationManager::RegisterNavigation(std::uint32_t zone, std::uint32_t cell, bool dynamic, float upHeightDistance,
                                           float height, float advancedHeight, const char* filename, void* data,
                                           std::uint32_t size) {
    // Only static meshes are held to one per zone and cell. Dynamic ones may share both, since
    // each gets a cell id of its own below.
    if (!dynamic && IsLoaded(zone, cell)) {
        return;
    }
    NavigationSlot* slot = nullptr;
    for (NavigationSlot& s : m_Slots) {
        if (!s.m_InUse) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr) {
        return;
    }
    // Both tests run before the slot is written, so a refused mesh leaves it free.
    Nav::MeshLayout layout;
    if (!NameFits(filename, "mesh") || !Nav::CheckMesh(data, size, filename, layout)) {
        return;
    }
    *slot = NavigationSlot{};
    slot->m_InUse = true;
    slot->m_Dynamic = dynamic;
    slot->m_Connected = false;
    slot->m_ZoneId = zone;
    slot->m_CellId = cell;
    if (filename != nullptr) {
        std::strncpy(slot->m_Filename, filename, Nav::kNameSize - 1);
    }
    slot->m_UpHeightDistance = upHeightDistance;
    slot->m_Height = height;
    slot->m_AdvancedHeight = advancedHeight;
    slot->m_pHeader = layout.header;
    slot->m_pVertices = layout.vertices;
    slot->m_pDynamicVertices = layout.dynamicVertices;
    slot->m_pTriangles = layout.triangles;
    slot->m_pConnection = layout.connection;
    slot->m_pDynamic = layout.dynamic;
    slot->m_pAirlocks = layout.airlocks;
    slot->m_pSpecialConnections = layout.special;

    // Cell 7 gives the tag 0x00070000. Cells are told apart by their low 16 bits only, here and in
    // SlotForTriangle.
    std::uint32_t tag = (cell & 0xFFFFu) << 16;
    if (dynamic) {
        // The third dynamic mesh has n = 2 and gets the tag 0x35020000. SlotForTriangle compares
        // the upper half of an id with the low 16 bits of m_CellId, so kDynamicCellBase and this
        // constant have to agree in those bits.
        const std::uint32_t n = m_DynamicCounter;
        slot->m_CellId = Nav::kDynamicCellBase + n;
        tag = (n << 16) + 0x35000000u;
        // The counter goes back to 0 after its maximum, so dynamic cell ids come round again after
        // enough registrations.
        m_DynamicCounter = n + 1 > Nav::kDynamicCellCounterMax ? 0 : n + 1;
    }
    // The tag replaces whatever cell an earlier registration of the same body left, so registering again
    // never tags twice. Edges that name another mesh (joined earlier) keep their cell.
    for (std::int32_t t = 0; t < slot->TriangleCount(); ++t) {
        NavTriangle& tri = slot->m_pTriangles[t];
        const std::int32_t self = tri.m_ThisTriangleId;
        for (Image::BeI32& edge : tri.m_EdgeConnections) {
            const std::int32_t other = edge;
            // The comparison uses the id as it was before tagging. If cell 7 left self 0x00070002
            // and the mesh now goes to cell 9, the edge 0x00070005 becomes 0x00090005, while
            // 0x00040001 stays as it is.
            if (other != Nav::kNoTriangle && CellOf(other) == CellOf(self)) {
                edge = Tagged(other, tag);
            }
        }
        tri.m_ThisTriangleId = Tagged(self, tag);
    }
    // Joining comes after tagging because JoinLists stores the full ids in the neighbours. For a
    // dynamic mesh ConnectSlot returns at once; it is joined by ConnectDynamicSlot when its owner
    // asks for it.
    ConnectSlot(static_cast<std::int32_t>(slot - m_Slots.data()));
    ValidateNetwork();
}

// Empties the slot but frees no memory. The caller must disconnect the mesh first: once m_InUse is
// false and the pointers are gone, the joins can no longer be found from this side.
void NavigationManager::Release(NavigationSlot& slot) {
    slot.m_InUse = false;
    slot.m_Dynamic = true;
    slot.m_Connected = false;
    slot.m_ZoneId = 0xFFFFFFFFu;
    slot.m_CellId = 0xFFFFFFFFu;
    std::memset(slot.m_Filename, 0, sizeof slot.m_Filename);
    slot.m_pHeader = nullptr;
    slot.m_pVertices = nullptr;
    slot.m_pDynamicVertices = nullptr;
    slot.m_pTriangles = nullptr;
    slot.m_pConnection = slot.m_pDynamic = slot.m_pAirlocks = slot.m_pSpecialConnections = nullptr;
    ValidateNetwork();
}

// This overload unloads a static mesh by zone and cell; the one taking a slot number handles
// dynamic meshes only.
void NavigationManager::UnRegisterNavigation(std::uint32_t zone, std::uint32_t cell) {
    for (std::int32_t i = 0; i < kSlots; ++i) {
        NavigationSlot& s = m_Slots[static_cast<std::size_t>(i)];
        if (s.m_InUse && !s.m_Dynamic && s.m_ZoneId == zone && s.m_CellId == cell) {
            DisconnectSlot(i);
            Release(s);
            return;
        }
    }
}

void NavigationManager::UnRegisterNavigation(std::int32_t slot) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || !s->m_Dynamic) {
        return;
    }
    DisconnectDynamicSlot(slot);
    Release(*s);
}

// Moves a dynamic mesh to a new place and recomputes what depends on its vertices. Joins to other
// meshes are neither made nor cut here.
void NavigationManager::UpdateNavigation(std::int32_t slot, const cMatrix& transform) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || !s->m_Dynamic || s->m_pHeader == nullptr || s->m_pVertices == nullptr ||
        s->m_pDynamicVertices == nullptr || s->m_pTriangles == nullptr) {
        return;
    }
    const std::int32_t vertices = s->m_pHeader->m_NumberOfVertices;
    for (std::int32_t v = 0; v < vertices; ++v) {
        // Each update starts from the untouched second vertex array, not from the last result, so
        // rounding errors do not build up over many calls.
        const cVector copy = s->m_pDynamicVertices[v].m_Pos.Get();
        cVector moved = transform.Apply(copy);
        // The transform may change w, so the stored value is put back.
        moved.w = copy.w;
        s->m_pVertices[v].m_Pos.Set(moved);
    }
    for (std::int32_t t = 0; t < s->TriangleCount(); ++t) {
        NavTriangle& tri = s->m_pTriangles[t];
        cVector p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = s->m_pVertices[tri.m_VertIndex[i].Get()].m_Pos.Get();
        }
        // The product of two vectors is their cross product, so the vertex order decides which way
        // the normal points: (0,0,0), (0,0,1), (1,0,0) gives (0,1,0). A triangle without area has
        // length 0 and keeps a zero normal instead of being divided by zero.
        cVector normal = (p[1] - p[0]) * (p[2] - p[0]);
        const float length = normal.Length();
        if (length != 0.0f) {
            normal = normal / length;
        }
        normal.w = 0.0f;
        tri.m_Normal.Set(normal);
        const cVector centre = (p[0] + p[1] + p[2]) / 3.0f;
        tri.m_Centre.Set(centre);
        cVector sum(0.0f, 0.0f, 0.0f, 0.0f);
        int joined = 0;
        for (int e = 0; e < 3; ++e) {
            if (tri.m_EdgeConnections[e] != Nav::kNoTriangle) {
                // Edge e runs from vertex e to the next one, with edge 2 closing back to vertex 0,
                // the same numbering as in EdgeOf.
                sum = sum + (p[e] + p[(e + 1) % 3]) * 0.5f;
                ++joined;
            }
        }
        // With two or three joined edges this is the mean of their midpoints, otherwise the plain
        // centre. For (0,0,0), (2,0,0), (0,0,2) with edges 0 and 1 joined, the midpoints (1,0,0)
        // and (1,0,1) give (1,0,0.5).
        tri.m_IntersectionCentre.Set(joined >= 2 ? sum / static_cast<float>(joined) : centre);
    }
}

// Dynamic meshes keep the zone they were registered with but not the cell, so asking for that
// original cell does not find them.
bool NavigationManager::IsLoaded(std::uint32_t zone, std::uint32_t cell) const {
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && s.m_ZoneId == zone && s.m_CellId == cell) {
            return true;
        }
    }
    return false;
}

bool NavigationManager::IsCellLoaded(std::uint32_t cell) const {
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && s.m_CellId == cell) {
            return true;
        }
    }
    return false;
}

// Dynamic meshes count here too, as their slots keep the zone.
bool NavigationManager::IsZoneLoaded(std::uint32_t zone) const {
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && s.m_ZoneId == zone) {
            return true;
        }
    }
    return false;
}

std::int32_t NavigationManager::FindSlotIndex(const void* data) const {
    // Free slots have a null header, so a null pointer would otherwise match the first of them. A
    // mesh is found by its body because the header is the body's first bytes.
    if (data == nullptr) {
        return -1;
    }
    for (std::int32_t i = 0; i < kSlots; ++i) {
        if (m_Slots[static_cast<std::size_t>(i)].m_pHeader == data) {
            return i;
        }
    }
    return -1;
}

// Turns a triangle id into its slot, or null when the id is -1, its mesh is not loaded or the
// index is past the mesh's count. The first slot with the right cell decides.
const NavigationSlot* NavigationManager::SlotForTriangle(std::int32_t triangleId) const {
    if (triangleId == Nav::kNoTriangle) {
        return nullptr;
    }
    const std::uint32_t cell = CellOf(triangleId);
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && (s.m_CellId & 0xFFFFu) == cell) {
            // The index test lets GetNavTriangle and MutableTriangle add the index to the array
            // without checking again.
            return LocalOf(triangleId) < s.TriangleCount() ? &s : nullptr;
        }
    }
    return nullptr;
}

// Makes the same tests as SlotForTriangle, but goes on to later slots when the index is too large
// for the first one that matches.
bool NavigationManager::ValidTriIndex(std::int32_t triangleId) const {
    if (triangleId == Nav::kNoTriangle) {
        return false;
    }
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && (s.m_CellId & 0xFFFFu) == CellOf(triangleId) && LocalOf(triangleId) < s.TriangleCount()) {
            return true;
        }
    }
    return false;
}

const Nav::NavTriangle* NavigationManager::GetNavTriangle(std::int32_t triangleId) const {
    const NavigationSlot* s = SlotForTriangle(triangleId);
    return s != nullptr ? s->m_pTriangles + LocalOf(triangleId) : nullptr;
}

Nav::NavTriangle* NavigationManager::MutableTriangle(std::int32_t triangleId) {
    const NavigationSlot* s = SlotForTriangle(triangleId);
    return s != nullptr ? s->m_pTriangles + LocalOf(triangleId) : nullptr;
}

// Returns the vertex array of the whole mesh, which is what the triangle's m_VertIndex values
// index.
const Nav::NavVertex* NavigationManager::GetNavVertices(std::int32_t triangleId) const {
    const NavigationSlot* s = SlotForTriangle(triangleId);
    return s != nullptr ? s->m_pVertices : nullptr;
}

// A cell without a loaded mesh gets kDefaultHeight, so a caller cannot tell it from a mesh
// registered with that height. The two methods below behave alike.
float NavigationManager::GetUpHeightForCellId(std::uint32_t cell) const {
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && s.m_CellId == cell) {
            return s.m_UpHeightDistance;
        }
    }
    return Nav::kDefaultHeight;
}

float NavigationManager::GetBaseHeightForCellId(std::uint32_t cell) const {
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && s.m_CellId == cell) {
            return s.m_Height;
        }
    }
    return Nav::kDefaultHeight;
}

float NavigationManager::GetAdvancedHeightForCellId(std::uint32_t cell) const {
    for (const NavigationSlot& s : m_Slots) {
        if (s.m_InUse && s.m_CellId == cell) {
            return s.m_AdvancedHeight;
        }
    }
    return Nav::kDefaultHeight;
}

// Joins triangles of two lists that share an edge. For each triangle in the own list, the other
// list is searched for the first one with two corners close to two of its own, and each triangle
// then records the other's id. The limit is compared with squared lengths: 0.25 accepts corners
// less than 0.5 apart.
void NavigationManager::JoinLists(NavigationSlot& a, const NavListEntry* own, std::int32_t ownCount, NavigationSlot& b,
                                  const NavListEntry* other, std::int32_t otherCount, float distanceSq) {
    ForEachListed(own, ownCount, [&](std::int32_t t) {
        NavTriangle& T = a.m_pTriangles[t];
        bool joined = false;
        ForEachListed(other, otherCount, [&](std::int32_t u) {
            // A callback cannot stop ForEachListed, so after a match the remaining entries are
            // passed over here.
            if (joined) {
                return;
            }
            NavTriangle& U = b.m_pTriangles[u];
            int matches = 0;
            int ti[2] = {0, 0};
            int uj[2] = {0, 0};
            for (int i = 0; i < 3 && matches < 2; ++i) {
                const cVector pt = a.m_pVertices[T.m_VertIndex[i].Get()].m_Pos.Get();
                for (int j = 0; j < 3 && matches < 2; ++j) {
                    const cVector pu = b.m_pVertices[U.m_VertIndex[j].Get()].m_Pos.Get();
                    if ((pt - pu).SquaredLength() < distanceSq) {
                        ti[matches] = i;
                        uj[matches] = j;
                        ++matches;
                    }
                }
            }
            // One shared corner is not enough, as the triangles only touch at a point.
            if (matches < 2) {
                return;
            }
            // The matched corners tell which edge is shared on each side. If corners 1 and 2 of T
            // meet corners 2 and 0 of U, T is joined on edge 1 and U on edge 2.
            const int et = EdgeOf(ti[0], ti[1]);
            const int eu = EdgeOf(uj[0], uj[1]);
            T.m_EdgeConnections[et] = U.m_ThisTriangleId.Get();
            T.m_EdgeType[et] = Nav::kEdgeJoined;
            T.SetFlags(Nav::NavTriFlag_Connected);
            U.m_EdgeConnections[eu] = T.m_ThisTriangleId.Get();
            U.m_EdgeType[eu] = Nav::kEdgeJoined;
            U.SetFlags(Nav::NavTriFlag_Connected);
            joined = true;
        });
    });
}

// Joins a static mesh to each other loaded static mesh through their connection lists. JoinLists
// writes both sides, so the meshes loaded earlier need no pass of their own.
void NavigationManager::ConnectSlot(std::int32_t slot) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || s->m_Dynamic) {
        return;
    }
    const Nav::NavHeader& header = *s->m_pHeader;
    // Special triangles start without the On flag; ConnectSpecialTriangles sets it later.
    ForEachListed(s->m_pSpecialConnections, header.m_NumberOfSpecialConnections,
                  [&](std::int32_t t) { s->m_pTriangles[t].ClearFlags(Nav::NavTriFlag_On); });
    for (std::int32_t i = 0; i < kSlots; ++i) {
        NavigationSlot& other = m_Slots[static_cast<std::size_t>(i)];
        if (i == slot || !other.m_InUse || other.m_Dynamic) {
            continue;
        }
        JoinLists(*s, s->m_pConnection, header.m_NumberOfConnections, other, other.m_pConnection,
                  other.m_pHeader->m_NumberOfConnections, kJoinDistanceSq);
    }
}

// Opens the joined edges of one triangle on both sides, so that no neighbour keeps an id leading
// back to it. With onlyOtherCells, edges inside the own mesh stay. With skipSpecial, edges to
// special triangles or to meshes that are not loaded stay.
void NavigationManager::CutEdgesOf(NavigationSlot& slot, NavTriangle& tri, bool onlyOtherCells, bool skipSpecial) {
    const std::int32_t self = tri.m_ThisTriangleId;
    for (int e = 0; e < 3; ++e) {
        const std::int32_t other = tri.m_EdgeConnections[e];
        // Ids hold just 16 bits of the cell, so the slot's cell id is cut to the same width before
        // comparing.
        if (other == Nav::kNoTriangle || (onlyOtherCells && CellOf(other) == (slot.m_CellId & 0xFFFFu))) {
            continue;
        }
        NavTriangle* neighbour = MutableTriangle(other);
        if (skipSpecial) {
            if (neighbour == nullptr || (neighbour->Flags() & Nav::NavTriFlag_SpecialConnection) != 0) {
                continue;
            }
        }
        // If the neighbour's mesh is no longer loaded there is no far side to open, and only this
        // triangle's edge is cleared.
        if (neighbour != nullptr) {
            for (int n = 0; n < 3; ++n) {
                if (neighbour->m_EdgeConnections[n] == self) {
                    neighbour->m_EdgeConnections[n] = Nav::kNoTriangle;
                    neighbour->m_EdgeType[n] = Nav::kEdgeOpen;
                    neighbour->ClearFlags(Nav::NavTriFlag_Connected);
                    break;
                }
            }
        }
        tri.m_EdgeConnections[e] = Nav::kNoTriangle;
        tri.m_EdgeType[e] = Nav::kEdgeOpen;
        tri.ClearFlags(Nav::NavTriFlag_Connected);
    }
}

// Looks only at triangles flagged Connected and cuts only edges leading to other cells. The joins
// inside the mesh survive, so the same body can be registered again.
void NavigationManager::DisconnectSlot(std::int32_t slot) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || s->m_Dynamic) {
        return;
    }
    for (std::int32_t t = 0; t < s->TriangleCount(); ++t) {
        NavTriangle& tri = s->m_pTriangles[t];
        if ((tri.Flags() & Nav::NavTriFlag_Connected) != 0) {
            CutEdgesOf(*s, tri, true, false);
        }
    }
}

// Joins a dynamic mesh to the static ones through the lists of dynamic triangles; two dynamic
// meshes are not joined to each other. Corners are compared where they are now, so
// UpdateNavigation has to put the mesh in place before this call.
void NavigationManager::ConnectDynamicSlot(std::int32_t slot) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || !s->m_Dynamic || s->m_pHeader == nullptr || s->m_pVertices == nullptr ||
        s->m_pTriangles == nullptr || s->m_pDynamic == nullptr) {
        return;
    }
    // Set even when no triangle finds a partner: it records that the mesh was asked to connect.
    s->m_Connected = true;
    for (std::int32_t i = 0; i < kSlots; ++i) {
        NavigationSlot& other = m_Slots[static_cast<std::size_t>(i)];
        if (i == slot || !other.m_InUse || other.m_Dynamic) {
            continue;
        }
        JoinLists(*s, s->m_pDynamic, s->m_pHeader->m_NumberOfDynamics, other, other.m_pDynamic,
                  other.m_pHeader->m_NumberOfDynamics, kDynamicConnectionDistance);
    }
}

// Undoes ConnectDynamicSlot and leaves the mesh in its slot, so it can be moved and connected
// again. UnRegisterNavigation calls it before releasing the slot.
void NavigationManager::DisconnectDynamicSlot(std::int32_t slot) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || !s->m_Dynamic || s->m_pHeader == nullptr || s->m_pTriangles == nullptr) {
        return;
    }
    s->m_Connected = false;
    for (std::int32_t t = 0; t < s->TriangleCount(); ++t) {
        NavTriangle& tri = s->m_pTriangles[t];
        if ((tri.Flags() & Nav::NavTriFlag_Connected) != 0) {
            CutEdgesOf(*s, tri, true, false);
        }
    }
}

// Switches on the special triangles of a static mesh and joins them to the dynamic-list triangles
// of the same mesh. These joins stay within one cell, so DisconnectSlot does not cut them;
// DisconnectSpecialTriangles does.
void NavigationManager::ConnectSpecialTriangles(std::int32_t slot) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || s->m_Dynamic || s->m_pHeader == nullptr || s->m_pVertices == nullptr ||
        s->m_pTriangles == nullptr || s->m_pSpecialConnections == nullptr || s->m_pDynamic == nullptr) {
        return;
    }
    const Nav::NavHeader& header = *s->m_pHeader;
    ForEachListed(s->m_pSpecialConnections, header.m_NumberOfSpecialConnections,
                  [&](std::int32_t t) { s->m_pTriangles[t].SetFlags(Nav::NavTriFlag_On); });
    // The same slot is passed on both sides, as both lists belong to this mesh.
    JoinLists(*s, s->m_pSpecialConnections, header.m_NumberOfSpecialConnections, *s, s->m_pDynamic,
              header.m_NumberOfDynamics, kDynamicConnectionDistance);
}

void NavigationManager::DisconnectSpecialTriangles(std::int32_t slot) {
    NavigationSlot* s = InUseSlot(slot);
    if (s == nullptr || s->m_pHeader == nullptr || s->m_pTriangles == nullptr || s->m_pSpecialConnections == nullptr) {
        return;
    }
    ForEachListed(s->m_pSpecialConnections, s->m_pHeader->m_NumberOfSpecialConnections, [&](std::int32_t t) {
        NavTriangle& tri = s->m_pTriangles[t];
        // The first flag is false because the edges to cut lead to the mesh's own cell. The second
        // keeps edges between two special triangles, so these stay joined while switched off.
        CutEdgesOf(*s, tri, false, true);
        tri.ClearFlags(Nav::NavTriFlag_Connected | Nav::NavTriFlag_On);
    });
}

// Takes over a checked world map and replaces the current one; a refused body leaves the current
// map in place. The obstruction bits, the zones' cell ids and later the connection flags are
// written into the body. The level should be loaded already, since the zones are matched to its
// cells here and at no later point.
void NavigationManager::RegisterWorldMap(const char* filename, void* data, std::uint32_t size) {
    Nav::WorldLayout layout;
    if (!NameFits(filename, "world map") || !Nav::CheckWorld(data, size, filename, layout)) {
        return;
    }
    m_WorldMap.m_pHeader = layout.header;
    m_WorldMap.m_pZones = layout.zones;
    m_WorldMap.m_pConnections = layout.connections;
    m_WorldMap.m_pObstructions = layout.obstructions;
    m_WorldMap.m_pObstructionState = layout.obstructionState;
    m_ObstructionBitArray.m_Data = layout.obstructionState;
    m_ObstructionBitArray.m_DataSize = static_cast<std::int32_t>(layout.obstructionWords);
    // One bit per obstruction, 32 to a word: 3 words give 96 indices.
    m_ObstructionBitArray.m_MaxIndex = 32u * layout.obstructionWords;
    // The bits start at zero whatever the body held, so registering a map again also resets its
    // obstructions.
    for (std::uint32_t w = 0; w < layout.obstructionWords; ++w) {
        layout.obstructionState[w] = 0u;
    }
    // Clearing the whole array first guarantees the terminating zero, as strncpy writes at most
    // kNameSize - 1 characters.
    std::memset(m_WorldMap.m_Filename, 0, sizeof m_WorldMap.m_Filename);
    if (filename != nullptr) {
        std::strncpy(m_WorldMap.m_Filename, filename, Nav::kNameSize - 1);
    }
    const std::int32_t zones = layout.header->m_NumOfZones;
    // A map without zones is stored but does not count as in use, so zone lookups find nothing in
    // it.
    m_WorldMap.m_InUse = zones != 0;
    m_WorldMap.m_ObstructionsLoaded = layout.header->m_NumOfObstructions != 0;

    // Each zone's cell is the level's cell named "VIZCELL_" and the zone's name, in any letter case.
    const Visibility::Level* level = Visibility::VisibilityModule::msSingleton.GetLevel();
    for (std::int32_t z = 0; z < zones; ++z) {
        Nav::WorldZone& zone = layout.zones[z];
        // This value stays when no level is loaded or no cell has the wanted name.
        zone.m_CellId = static_cast<std::int32_t>(Nav::kNoCell);
        // The prefix has 8 characters and the name at most kNameSize - 1, which leaves exactly one
        // byte for the terminating zero. A zone "hall" looks for "VIZCELL_hall" and also accepts
        // "vizcell_HALL".
        char wanted[8 + Nav::kNameSize] = "VIZCELL_";
        std::strncat(wanted, zone.m_Name, Nav::kNameSize - 1);
        for (std::uint32_t c = 0; level != nullptr && c < level->mNumCells; ++c) {
            if (SameNoCase(level->Name(level->GetCell(c)->mName), wanted)) {
                zone.m_CellId = static_cast<std::int32_t>(c);
                break;
            }
        }
    }
}

// Drops the pointers into the body without freeing it. From then on GetZoneId answers -1 and
// GetZoneInfo null, which makes the connection methods below return without doing anything.
void NavigationManager::UnRegisterWorldMap() {
    m_WorldMap.m_InUse = false;
    m_WorldMap.m_ObstructionsLoaded = false;
    m_WorldMap.m_pHeader = nullptr;
    m_WorldMap.m_pZones = nullptr;
    m_WorldMap.m_pConnections = nullptr;
    m_WorldMap.m_pObstructions = nullptr;
    m_WorldMap.m_pObstructionState = nullptr;
}

// The result is the zone's index in the map, not a stored id; -1 means none and may be passed
// straight on to GetZoneInfo, which answers it with null.
std::int32_t NavigationManager::GetZoneId(std::uint32_t cell) const {
    if (!m_WorldMap.m_InUse || m_WorldMap.m_pHeader == nullptr) {
        return -1;
    }
    const std::int32_t zones = m_WorldMap.m_pHeader->m_NumOfZones;
    for (std::int32_t z = 0; z < zones; ++z) {
        if (static_cast<std::uint32_t>(m_WorldMap.m_pZones[z].m_CellId.Get()) == cell) {
            return z;
        }
    }
    return -1;
}

Nav::WorldZone* NavigationManager::GetZoneInfo(std::int32_t zoneIndex) const {
    if (!m_WorldMap.m_InUse || m_WorldMap.m_pHeader == nullptr || zoneIndex < 0 ||
        zoneIndex >= m_WorldMap.m_pHeader->m_NumOfZones) {
        return nullptr;
    }
    return m_WorldMap.m_pZones + zoneIndex;
}

// Opens or closes the connection of the cell's zone whose starting point is nearest to the
// position. Nothing changes when the cell has no zone or the nearest point is farther off than
// kWorldConnectionReach.
void NavigationManager::ChangeWorldConnectionStatus(bool connect, std::uint32_t cell, const cVector& position) {
    const Nav::WorldZone* zone = GetZoneInfo(GetZoneId(cell));
    if (zone == nullptr) {
        return;
    }
    Nav::WorldZoneConnections* best = nullptr;
    float bestDistance = 100000.0f;
    for (std::int32_t c = 0; c < zone->m_NumConnections; ++c) {
        Nav::WorldZoneConnections& connection = m_WorldMap.m_pConnections[zone->m_Connections[c].Get()];
        const float distance = (connection.m_From.Get() - position).Length();
        // On equal distances the first one listed wins: with 4, 2.5 and 2.5 the second connection
        // is chosen.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &connection;
        }
    }
    if (best == nullptr || bestDistance > kWorldConnectionReach) {
        return;
    }
    const std::int32_t flags = best->m_Flags;
    // Only the open bit changes; the other flags of the connection are kept.
    best->m_Flags = connect ? (flags | Nav::WorldZoneConnections::kOpen) : (flags & ~Nav::WorldZoneConnections::kOpen);
}

// The first point only selects the cell, and so the zone; the second selects the connection within
// that zone.
void NavigationManager::ChangeWorldConnectionStatus(bool connect, const cVector& from, const cVector& position) {
    const std::uint32_t cell = Visibility::VisibilityModule::msSingleton.CellFromPoint(from);
    if (cell == Nav::kNoCell) {
        return;
    }
    ChangeWorldConnectionStatus(connect, cell, position);
}

// Differs from ChangeWorldConnectionStatus in that the connection must lead from the start cell's
// zone to the end cell's zone. The position only decides between several such connections, and
// there is no limit on the distance.
void NavigationManager::ChangePortraitWorldConnectionStatus(bool connect, std::uint32_t startCell,
                                                            std::uint32_t endCellId, const cVector& startPosition) {
    const std::int32_t fromZone = GetZoneId(startCell);
    const std::int32_t toZone = GetZoneId(endCellId);
    const Nav::WorldZone* zone = GetZoneInfo(fromZone);
    if (zone == nullptr) {
        return;
    }
    Nav::WorldZoneConnections* best = nullptr;
    float bestDistance = 0.0f;
    for (std::int32_t c = 0; c < zone->m_NumConnections; ++c) {
        Nav::WorldZoneConnections& connection = m_WorldMap.m_pConnections[zone->m_Connections[c].Get()];
        if (connection.m_FromZoneId != fromZone || connection.m_ToZoneId != toZone) {
            continue;
        }
        const float distance = (connection.m_From.Get() - startPosition).SquaredLength();
        // The null test accepts the first candidate, so the starting distance of 0 is never
        // compared. Squared lengths are enough, since only their order counts.
        if (best == nullptr || distance < bestDistance) {
            bestDistance = distance;
            best = &connection;
        }
    }
    if (best == nullptr) {
        return;
    }
    // The portrait mark is set on closing as well as on opening, and nothing here takes it off
    // again.
    const std::int32_t flags = best->m_Flags.Get() | Nav::WorldZoneConnections::kPortrait;
    best->m_Flags = connect ? (flags | Nav::WorldZoneConnections::kOpen) : (flags & ~Nav::WorldZoneConnections::kOpen);
}

// Takes the first unbound reference and returns false when all are bound. It does not look for the
// hybrid first: registered twice, it holds two references and is processed twice per pass.
bool NavigationManager::RegisterNavLocked(Hybrid* hybrid) {
    for (HybridRef& ref : m_NavLockedEntities) {
        if (!ref.IsBound()) {
            ref.Register(hybrid);
            return true;
        }
    }
    return false;
}

// Releases one reference per call, so each successful registration needs its own call.
void NavigationManager::UnRegisterNavLocked(Hybrid* hybrid) {
    for (HybridRef& ref : m_NavLockedEntities) {
        if (ref.GetHybrid() == hybrid) {
            ref.UnRegister();
            return;
        }
    }
}

void NavigationManager::ProcessNavLockedEntities() {
    for (HybridRef& ref : m_NavLockedEntities) {
        Hybrid* hybrid = ref.GetHybrid();
        // A reference without a hybrid and a hybrid that is switched off are passed over; the
        // latter stays registered and is processed again once it is on.
        if (hybrid == nullptr || hybrid->IsOff()) {
            continue;
        }
        // The cast relies on the manager returning the plug-in asked for by kEnum; a null result
        // means there is nothing to process.
        if (auto* lock = static_cast<PluginNavLock*>(gHybridManager.GetpPlugin(hybrid, PluginNavLock::kEnum))) {
            lock->ProcessAdvanced();
        }
    }
}
