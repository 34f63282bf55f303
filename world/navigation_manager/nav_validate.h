// Checks a navigation body whole before anything points into it: counts, sizes, the vertex and edge
// indices of every triangle, the index lists, and each zone's connections. A refusal names the body and
// the offset of what is wrong.
#pragma once
#include <cstdint>

#include "entities/plugins/navigation/nav_format.h"

namespace Nav {

struct MeshLayout {
    NavHeader* header = nullptr;
    NavVertex* vertices = nullptr;
    NavVertex* dynamicVertices = nullptr;  // null unless the header says the copy is there
    NavTriangle* triangles = nullptr;
    NavListEntry* connection = nullptr;
    NavListEntry* dynamic = nullptr;
    NavListEntry* airlocks = nullptr;
    NavListEntry* special = nullptr;
};

struct WorldLayout {
    WorldHeader* header = nullptr;
    WorldZone* zones = nullptr;
    WorldZoneConnections* connections = nullptr;
    WorldObstruction* obstructions = nullptr;
    Image::BeU32* obstructionState = nullptr;
    std::uint32_t obstructionWords = 0;
};

// Triangle ids carry a 16-bit index.
inline constexpr std::int32_t kMaxTriangles = 0x10000;

[[nodiscard]] bool CheckMesh(void* data, std::uint32_t size, const char* name, MeshLayout& out);
[[nodiscard]] bool CheckWorld(void* data, std::uint32_t size, const char* name, WorldLayout& out);

}  // namespace Nav
