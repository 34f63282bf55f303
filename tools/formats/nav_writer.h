// Writes navigation bodies, big-endian: a mesh ("NAV_DATA": an 80-byte header, the vertices, their
// untransformed copy for a dynamic mesh, 96-byte triangles, then four lists of local triangle indices) and
// a world map ("NAV_WORLD_DATA": a 48-byte header, 128-byte zones, 80-byte connections, obstruction name
// hashes and their state words). Both can be read from a line-based text form.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct NavPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct NavTriangleSource {
    std::array<std::int16_t, 3> vertices{};
    std::uint32_t flags = 0x1;  // switched on
    // Triangles across edges 0-1, 1-2 and 2-0 as local indices, -1 none. Left empty, each edge names the
    // triangle of the mesh that shares its two vertex indices.
    std::vector<std::int32_t> edges;
};

struct NavMeshSource {
    bool dynamic = false;
    std::vector<NavPoint> vertices;
    std::vector<NavTriangleSource> triangles;
    std::vector<std::int32_t> connections;  // border triangles that may join another mesh
    std::vector<std::int32_t> dynamics;     // triangles that may join a dynamic mesh
    std::vector<std::int32_t> airlocks;
    std::vector<std::int32_t> specials;  // triangles switched on and off at run time
};

// The box, centres, normals and reach values are worked out from the vertices. The reach (in hundredths)
// is what a vertical cast compares with the squared horizontal distance from the centre.
[[nodiscard]] std::vector<std::uint8_t> WriteNavMesh(const NavMeshSource& mesh);

// Text form, one record a line, '#' starts a comment:
//   dynamic                      the mesh may move
//   v X Y Z                      a vertex
//   t A B C [flags F] [edges E0 E1 E2]
//   connection|dynamics|airlock|special I...
// False with "line N: reason" for an unknown record, a malformed number or an index out of range.
[[nodiscard]] bool ReadNavMeshText(std::string_view text, NavMeshSource& mesh, std::string& error);

struct NavZoneSource {
    std::string name;  // the cell "VIZCELL_" + name, at most 47 characters
    NavPoint centre;
};

struct NavConnectionSource {
    std::int32_t fromZone = 0;
    std::int32_t toZone = 0;
    NavPoint from;
    NavPoint to;
    bool open = true;
};

struct NavWorldSource {
    std::vector<NavZoneSource> zones;
    std::vector<NavConnectionSource> connections;  // each listed by its from-zone, at most 16 a zone
    std::vector<std::uint32_t> obstructions;       // name hashes
};

[[nodiscard]] std::vector<std::uint8_t> WriteNavWorld(const NavWorldSource& world);

// Text form:
//   zone NAME X Y Z
//   link FROM TO FX FY FZ TX TY TZ [closed]
//   obstruction HASH
[[nodiscard]] bool ReadNavWorldText(std::string_view text, NavWorldSource& world, std::string& error);

}  // namespace Tools
