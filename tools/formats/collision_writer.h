// Serialized collision assets: the 12-byte envelope ("ZTC" and a zero byte, four unused bytes, the size n
// of the object memory as a big-endian word), n zero bytes in which the reader builds its objects, then a
// little-endian binary archive ("BNRY", its format version, "LTLE") of an object kind word (0 a mapped
// array, 1 a clustered mesh, 2 nothing) and one holder: holder version 1, the object's descriptor, its
// object id, and the object's record.
//
// Meshes are written whole: units (triangles, quads, short lists) with optional edge bytes and ids,
// gathered into clusters of their own vertices (floats, or steps of the granularity from a base or
// whole), behind a KD-tree built here over the units, laid out in the tree's leaf order. Cluster offsets
// count from the 84-byte mesh object of the stored layout.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct CollisionBox {
    float min[3] = {0.0f, 0.0f, 0.0f};
    float max[3] = {0.0f, 0.0f, 0.0f};
};

struct CollisionTriangle {
    std::uint32_t v[3] = {0, 0, 0};
    // Edge bytes, one per edge from each vertex: steps k in bits 0 to 4, 0x20 convex, 0x40 vertex off.
    std::uint8_t edges[3] = {0, 0, 0};
    std::uint16_t groupId = 0;
    std::uint16_t surfaceId = 0;
};

struct CollisionMeshSource {
    std::vector<std::array<float, 3>> vertices;
    std::vector<CollisionTriangle> triangles;
    std::uint32_t vertexMode = 0;  // 0 floats; 1 a base and u16 steps; 2 whole steps
    float granularity = 0.01f;
    std::uint32_t classVersion = 2;  // 1 keeps mode-0 vertices and normals in one array
    // 0 and 1 triangles (0: the flag byte's upper bits are the triangle's flags); 2 quads where two
    // following triangles share their edge as (a, b, c) and (d, c, b); 3 lists of one or two.
    std::uint32_t unitKind = 1;
    bool edgeBytes = false;
    bool ids = false;
    std::uint8_t groupIdSize = 1;
    std::uint8_t surfaceIdSize = 1;
    std::uint16_t flags = 0x10;  // one-sided
    std::uint32_t objectId = 1;
    std::uint32_t leafUnits = 4;
    std::uint32_t clusterVertices = 255;
    std::uint32_t archiveVersion = 2;  // version 1 streams carry the internal-pointer words
    CollisionBox box;                  // the box of a mesh without triangles
};

struct CollisionVolumeSource {
    std::uint32_t type = 4;  // 1 sphere, 2 capsule, 3 triangle, 4 box, 5 cylinder, 6 aggregate
    float radius = 0.0f;
    // Box: half extents. Capsule: y the half length. Cylinder: x the inner radius, y the half length.
    // Triangle: the three edge cosines.
    float dimensions[3] = {0.0f, 0.0f, 0.0f};
    // Rows x, y, z and position; when not placed, capsules and cylinders stand upright along y and the
    // rest sit at the origin unturned. A triangle's vertices are rows 0 to 2.
    bool placed = false;
    float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    std::uint32_t objectId = 0;  // an aggregate's object
    std::uint32_t groupId = 0;
    std::uint32_t surfaceId = 0;
    std::uint32_t flags = 1;
};

struct CollisionPropsSource {
    std::vector<CollisionVolumeSource> volumes;
    CollisionBox box;  // min equal to max: the reader computes it from the volumes
    std::uint32_t objectId = 1;
    std::uint32_t archiveVersion = 2;
};

// Object memory the reader needs on a 64-bit host, with room to spare: a holder, a volume, and the slack
// of a mesh block's alignment.
inline constexpr std::uint32_t kCollisionHolderBytes = 256;
inline constexpr std::uint32_t kCollisionVolumeBytes = 128;

// Empty when the mesh cannot be written (see LayOutCollisionMesh; a mode-1 cluster over 65535 steps).
[[nodiscard]] std::vector<std::uint8_t> WriteCollisionAsset(const CollisionMeshSource& mesh);
[[nodiscard]] std::vector<std::uint8_t> WriteCollisionAsset(const CollisionPropsSource& props);
[[nodiscard]] std::vector<std::uint8_t> WriteEmptyCollisionAsset();

// The archive part alone (after the envelope), for fixtures that edit it.
[[nodiscard]] std::vector<std::uint8_t> WriteCollisionArchive(const CollisionMeshSource& mesh);
[[nodiscard]] std::vector<std::uint8_t> WriteCollisionArchive(const CollisionPropsSource& props);
// Wraps an archive in the envelope with the given object memory.
[[nodiscard]] std::vector<std::uint8_t> CollisionEnvelope(std::uint32_t objectMemory,
                                                          const std::vector<std::uint8_t>& archive);
// The object memory a written asset asks for.
[[nodiscard]] std::uint32_t CollisionObjectMemory(const CollisionMeshSource& mesh);

// A static mesh from our text source, one shape a line ('#' starts a comment):
//   quad X0 Z0 X1 Z1 Y          a level rectangle at height Y, facing up
//   box X0 Y0 Z0 X1 Y1 Z1       a block's top and four sides, facing out (it stands on something)
//   granularity G               the vertex step of the clusters (0.01 unless given)
// False with the line number and what is wrong for an unknown shape, a missing or malformed number, an
// empty or inverted extent, or no shape at all.
[[nodiscard]] bool ParseCollisionMeshText(std::string_view text, CollisionMeshSource& mesh, std::string& error);

// The same, read from a file: false with the file named when it cannot be read or its text is refused.
[[nodiscard]] bool ReadCollisionMeshFile(const std::string& path, CollisionMeshSource& mesh, std::string& error);

// A mapped array of volumes from our text source, one volume a line, in the same grammar:
//   box X0 Y0 Z0 X1 Y1 Z1       an unturned box over that extent
//   sphere R X Y Z              a ball of radius R at X Y Z
// False with the line number and what is wrong, as for meshes.
[[nodiscard]] bool ParseCollisionPropsText(std::string_view text, CollisionPropsSource& props, std::string& error);

}  // namespace Tools
