/*
 * Checks a navigation mesh or world map body in place and, if it holds together, fills a layout of
 * pointers into it. Both checks go the same way: header size, then counts, then the offsets of the
 * arrays that follow one another, then the indices inside the records. Each step relies on the one
 * before, so a record is read only once its whole array is known to lie inside the body. The
 * layout is emptied at the start and filled at the very end, so a refused body leaves it all null.
 * The body itself is not changed.
 */
#include "world/navigation_manager/nav_validate.h"

#include <cstddef>

#include "platform/os/os_report.h"

namespace Nav {

namespace {

[[nodiscard]] const char* Named(const char* name) {
    return name != nullptr ? name : "(unnamed)";
}

// Returns false in every case, so that a check can report and fail in one return statement.
[[nodiscard]] bool Refuse(const char* kind, const char* name, std::uint64_t offset, const char* what) {
    OSReport("NavigationManager - ERROR %s %s: %s at offset %llu\n", kind, Named(name), what,
             static_cast<unsigned long long>(offset));
    return false;
}

// A local triangle index: the low 16 bits name a triangle of the mesh.
[[nodiscard]] bool LocalIndexOk(std::int32_t id, std::int32_t triangles) {
    // The upper 16 bits are ignored: 0x00070005 is index 5, which needs at least 6 triangles.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id) & 0xFFFFu) < triangles;
}

// Entries up to the first -1 or the count name triangles of the mesh.
[[nodiscard]] bool CheckList(const NavListEntry* list, std::int32_t count, std::int32_t triangles, const char* name,
                             std::uint64_t offset, const char* what) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t tri = list[i].m_TriId;
        if (tri == kNoTriangle) {
            break;
        }
        // List entries are plain indices without a cell in the upper half, so they are compared
        // unmasked. Each entry is 4 bytes, which gives the reported offset.
        if (tri < 0 || tri >= triangles) {
            return Refuse("mesh", name, offset + 4u * static_cast<std::uint64_t>(i), what);
        }
    }
    return true;
}

}  // namespace

bool CheckMesh(void* data, std::uint32_t size, const char* name, MeshLayout& out) {
    out = MeshLayout{};
    auto* const bytes = static_cast<std::uint8_t*>(data);
    if (bytes == nullptr || size < sizeof(NavHeader)) {
        return Refuse("mesh", name, size, "body shorter than its 80-byte header");
    }
    auto* const header = reinterpret_cast<NavHeader*>(bytes);
    const std::int32_t vertices = header->m_NumberOfVertices;
    const std::int32_t triangles = header->m_NumberOfTriangles;
    // The last four counts stand in the order in which their lists follow the triangles; counts[2
    // + i] below depends on it.
    const std::int32_t counts[] = {vertices,
                                   triangles,
                                   header->m_NumberOfConnections,
                                   header->m_NumberOfDynamics,
                                   header->m_NumberOfAirlocks,
                                   header->m_NumberOfSpecialConnections};
    // Must come before the offsets are added up: a negative count cast to 64 bits unsigned would
    // become a huge number and could wrap the sum.
    for (const std::int32_t count : counts) {
        if (count < 0) {
            return Refuse("mesh", name, offsetof(NavHeader, m_NumberOfVertices), "negative count");
        }
    }
    if (triangles > kMaxTriangles) {
        return Refuse("mesh", name, offsetof(NavHeader, m_NumberOfTriangles), "more triangles than an id can name");
    }
    const bool dynamic = header->m_Dynamic != 0;
    // Offsets are summed in 64 bits, so 32-bit counts cannot overflow them. For 4 vertices and 2
    // triangles in a static mesh, the vertices start at 80, the triangles at 144 and the first
    // list at 336. A dynamic mesh has a second vertex array at 144, which moves the triangles to
    // 208 and the lists to 400.
    std::uint64_t at = sizeof(NavHeader);
    const std::uint64_t vertexOffset = at;
    at += std::uint64_t{16} * static_cast<std::uint64_t>(vertices);
    const std::uint64_t dynamicOffset = at;
    if (dynamic) {
        at += std::uint64_t{16} * static_cast<std::uint64_t>(vertices);
    }
    const std::uint64_t triangleOffset = at;
    at += std::uint64_t{96} * static_cast<std::uint64_t>(triangles);
    std::uint64_t listOffsets[4];
    for (int i = 0; i < 4; ++i) {
        listOffsets[i] = at;
        at += std::uint64_t{4} * static_cast<std::uint64_t>(counts[2 + i]);
    }
    // A body longer than its arrays is accepted; only a shorter one is refused.
    if (at > size) {
        return Refuse("mesh", name, size, "counts run past the end of the body");
    }

    auto* const tris = reinterpret_cast<NavTriangle*>(bytes + triangleOffset);
    for (std::int32_t t = 0; t < triangles; ++t) {
        const NavTriangle& tri = tris[t];
        const std::uint64_t offset = triangleOffset + 96u * static_cast<std::uint64_t>(t);
        for (const Image::BeI16& v : tri.m_VertIndex) {
            if (v < 0 || v >= vertices) {
                return Refuse("mesh", name, offset + offsetof(NavTriangle, m_VertIndex), "vertex index out of range");
            }
        }
        // Only the low half is checked, so a body whose ids were tagged with a cell by an earlier
        // registration passes again.
        const std::int32_t self = tri.m_ThisTriangleId;
        if (!LocalIndexOk(self, triangles)) {
            return Refuse("mesh", name, offset, "triangle id out of range");
        }
        for (const Image::BeI32& edge : tri.m_EdgeConnections) {
            const std::int32_t other = edge;
            // An edge joined to another mesh names that mesh's cell; it is looked up, never indexed here.
            const bool sameMesh = ((static_cast<std::uint32_t>(other) ^ static_cast<std::uint32_t>(self)) >> 16) == 0;
            // With self 0x00050002, the edge 0x00050007 has the same upper half and index 7 is
            // checked, while 0x00060007 belongs to another mesh and is left alone. The open-edge
            // value -1 is let through first.
            if (other != kNoTriangle && sameMesh && !LocalIndexOk(other, triangles)) {
                return Refuse("mesh", name, offset + offsetof(NavTriangle, m_EdgeConnections),
                              "edge connection out of range");
            }
        }
    }
    const char* const listNames[] = {"connection list entry out of range", "dynamic list entry out of range",
                                     "airlock list entry out of range", "special-connection list entry out of range"};
    for (int i = 0; i < 4; ++i) {
        if (!CheckList(reinterpret_cast<const NavListEntry*>(bytes + listOffsets[i]), counts[2 + i], triangles, name,
                       listOffsets[i], listNames[i])) {
            return false;
        }
    }

    out.header = header;
    out.vertices = reinterpret_cast<NavVertex*>(bytes + vertexOffset);
    // The null matters later: UpdateNavigation does nothing for a mesh that has no second vertex
    // array.
    out.dynamicVertices = dynamic ? reinterpret_cast<NavVertex*>(bytes + dynamicOffset) : nullptr;
    out.triangles = tris;
    out.connection = reinterpret_cast<NavListEntry*>(bytes + listOffsets[0]);
    out.dynamic = reinterpret_cast<NavListEntry*>(bytes + listOffsets[1]);
    out.airlocks = reinterpret_cast<NavListEntry*>(bytes + listOffsets[2]);
    out.special = reinterpret_cast<NavListEntry*>(bytes + listOffsets[3]);
    return true;
}

// Works as CheckMesh does, with zones, connections, obstructions and obstruction state words in
// that order after the header. With 2 zones, 3 connections and 5 obstructions they start at 48,
// 304, 544 and 564.
bool CheckWorld(void* data, std::uint32_t size, const char* name, WorldLayout& out) {
    out = WorldLayout{};
    auto* const bytes = static_cast<std::uint8_t*>(data);
    if (bytes == nullptr || size < sizeof(WorldHeader)) {
        return Refuse("world map", name, size, "body shorter than its 48-byte header");
    }
    auto* const header = reinterpret_cast<WorldHeader*>(bytes);
    const std::int32_t zones = header->m_NumOfZones;
    const std::int32_t connections = header->m_NumOfConnections;
    const std::int32_t obstructions = header->m_NumOfObstructions;
    if (zones < 0 || connections < 0 || obstructions < 0) {
        return Refuse("world map", name, offsetof(WorldHeader, m_NumOfZones), "negative count");
    }
    std::uint64_t at = sizeof(WorldHeader);
    const std::uint64_t zoneOffset = at;
    at += std::uint64_t{128} * static_cast<std::uint64_t>(zones);
    const std::uint64_t connectionOffset = at;
    at += std::uint64_t{80} * static_cast<std::uint64_t>(connections);
    const std::uint64_t obstructionOffset = at;
    at += std::uint64_t{4} * static_cast<std::uint64_t>(obstructions);
    const std::uint64_t stateOffset = at;
    // The state words are part of the body, so they count towards its size; RegisterWorldMap later
    // writes to them.
    const std::uint64_t stateWords = ObstructionStateWords(static_cast<std::uint64_t>(obstructions));
    at += 4 * stateWords;
    if (at > size) {
        return Refuse("world map", name, size, "counts run past the end of the body");
    }
    auto* const zoneRecords = reinterpret_cast<WorldZone*>(bytes + zoneOffset);
    for (std::int32_t z = 0; z < zones; ++z) {
        const WorldZone& zone = zoneRecords[z];
        const std::uint64_t offset = zoneOffset + 128u * static_cast<std::uint64_t>(z);
        // The name is used later as a C string, when RegisterWorldMap builds a cell name from it,
        // so a zero must lie within the array.
        bool terminated = false;
        for (const char c : zone.m_Name) {
            terminated = terminated || c == 0;
        }
        if (!terminated) {
            return Refuse("world map", name, offset + offsetof(WorldZone, m_Name), "zone name without its end");
        }
        const std::int32_t count = zone.m_NumConnections;
        // Has to precede the loop below, which would otherwise read past the zone's fixed array of
        // indices.
        if (count < 0 || count > kMaxZoneConnections) {
            return Refuse("world map", name, offset + offsetof(WorldZone, m_NumConnections),
                          "zone connection count outside 0 to 16");
        }
        for (std::int32_t c = 0; c < count; ++c) {
            const std::int32_t index = zone.m_Connections[c];
            // ChangeWorldConnectionStatus and its portrait variant index the connection array with
            // these values and do not check them again.
            if (index < 0 || index >= connections) {
                return Refuse("world map", name, offset + offsetof(WorldZone, m_Connections) + 2u * c,
                              "zone connection index out of range");
            }
        }
    }
    out.header = header;
    out.zones = zoneRecords;
    out.connections = reinterpret_cast<WorldZoneConnections*>(bytes + connectionOffset);
    out.obstructions = reinterpret_cast<WorldObstruction*>(bytes + obstructionOffset);
    out.obstructionState = reinterpret_cast<Image::BeU32*>(bytes + stateOffset);
    out.obstructionWords = static_cast<std::uint32_t>(stateWords);
    return true;
}

}  // namespace Nav
