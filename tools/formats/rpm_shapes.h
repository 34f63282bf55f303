// The solids of the model source: boxes, lathed solids (a profile turned about an upright axis) and
// extruded outlines (a flat figure given depth), as lit, textured triangles wound as the console's front
// faces are (clockwise seen from outside).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/formats/rpm7_writer.h"

namespace Tools {

// Which part of the texture a box face shows: the whole texture, or one cell of a grid (faces +x, -x, +y,
// -y, +z, -z in that order take cells 0 to 5, row by row).
struct RpmBoxAtlas {
    std::uint16_t columns = 1;
    std::uint16_t rows = 1;
};
void AddBox(RpmPrimitive& prim, const RpmBound& b, std::uint32_t colour, const RpmBoxAtlas& atlas = {});

// How a lathed solid takes its texture: wrapped round it (u round the axis, v up the profile), or seen from
// above (the texture lies over the solid's disc, as a coin's face or a lid's top shows it).
enum class RpmLatheUv { Wrap, Top };

struct RpmLathe {
    RpmVec3 centre{0, 0, 0};  // on the axis; the profile's heights are from here
    std::uint16_t segments = 16;
    RpmLatheUv uv = RpmLatheUv::Wrap;
    std::uint32_t colour = 0x808080FF;
    // Radius and height pairs from one end to the other. Normals are smooth along the profile; a point given
    // twice in a row is a crease (a rim, the edge of a lid).
    std::vector<std::array<float, 2>> profile;
};
// False when the profile has fewer than two distinct points, a negative radius or fewer than 3 segments.
bool AddLathe(RpmPrimitive& prim, const RpmLathe& lathe);

struct RpmExtrusion {
    float z0 = 0;  // the figure's two faces lie at these depths, either way round; the one nearer +z is its front
    float z1 = 0;
    std::uint32_t colour = 0x808080FF;
    std::vector<std::array<float, 2>> outline;  // x, y of a simple polygon, either way round
};
// False when the outline is not a simple polygon of at least three points or has no area. Both faces show
// the texture over the outline's bounds, upright; the sides are flat.
bool AddExtrusion(RpmPrimitive& prim, const RpmExtrusion& extrusion);

// Turns a primitive's vertices and normals about the upright axis through the origin by that many degrees
// (by the right-hand rule about +y: a quarter turn takes +z to +x).
void TurnAboutUpright(RpmPrimitive& prim, float degrees);

// The bounds of a primitive's vertices.
[[nodiscard]] RpmBound PrimitiveBounds(const RpmPrimitive& prim);

}  // namespace Tools
