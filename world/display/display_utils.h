// Flat primitives of one colour drawn straight into the frame: quads, arcs, circles and rounded boxes in the
// active region's screen space, and a quad in the 3-D scene. The 3-D quad stays inline, so that the board
// scene below the world services draws it with nothing but the shader core.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"

namespace BrimboDisplayUtils {

// Position, vertex colour and one set of texture coordinates.
inline constexpr std::uint32_t kFlatQuadFormat = 0x1A;
inline constexpr std::uint32_t kFlatQuad3DFlags = 0x8020;
inline constexpr std::uint32_t kFlatArcFormat = 0x12;  // position and texture coordinates, no colour
inline constexpr std::uint32_t kFlatQuad2DFlags = 0x8030;
inline constexpr std::uint32_t kFlatArc2DFlags = 0x8020;
inline constexpr std::int16_t kUvOne = 4096;  // 1.0 in the builder's 16-bit texture coordinates
inline constexpr float kFlatDepth = -1.0f;    // arcs and rounded boxes

// The vertex colour of a 2-D quad: the word's bytes from the lowest up, its top byte (alpha, 0x80 = opaque)
// doubled and held at 255.
[[nodiscard]] constexpr std::uint32_t QuadVertexColour(std::uint32_t colour) {
    const std::uint32_t alpha = (colour >> 24) * 2;
    return (colour & 0xFFu) << 24 | ((colour >> 8) & 0xFFu) << 16 | ((colour >> 16) & 0xFFu) << 8 |
           (alpha > 0xFFu ? 0xFFu : alpha);
}

// Screen-space shapes, queued for the active region under the material; nothing is queued when the frame
// has no room for the primitive.
void DrawFlatQuad2D(float x0, float x1, float y0, float y1, std::uint32_t colour, std::int16_t material, float z);
// Angles in radians from +y towards +x; a fan of segments triangles about the centre, the last closing at the
// end angle exactly (0 segments draws the one closing triangle). The colour goes to the scene unchanged.
void DrawFlatArc2D(float x0, float y0, float radius, float startAngle, float endAngle, std::uint32_t segments,
                   std::uint32_t colour, std::int16_t material);
void DrawFlatCircle2D(float x0, float y0, float radius, std::uint32_t segments, std::uint32_t colour,
                      std::int16_t material);
// A border of the given width round the rectangle x0..x1, y0..y1, its outer corners rounded; the rectangle
// itself is filled when filledCentre.
void DrawFlatRoundedBox2D(float x0, float x1, float y0, float y1, float border, std::uint32_t segments,
                          std::uint32_t colour, std::int16_t material, bool filledCentre);

// A quad through the four world points in the order given, under the view-projection matrix and the
// material; nothing is queued when the frame has no room for the primitive or the matrix.
inline void DrawFlatQuad3D(const cVector& a, const cVector& b, const cVector& c, const cVector& d, std::uint32_t colour,
                           const cMatrix& viewProjection, std::int16_t material) {
    const cVector* const corners[4] = {&a, &b, &c, &d};
    const std::int16_t uv[4][2] = {{0, kUvOne}, {kUvOne, kUvOne}, {kUvOne, 0}, {0, 0}};
    PRIM_VERTEX quad[4] = {};
    for (int i = 0; i < 4; ++i) {
        quad[i].pos.xyz32[0] = corners[i]->x;
        quad[i].pos.xyz32[1] = corners[i]->y;
        quad[i].pos.xyz32[2] = corners[i]->z;
        quad[i].uv[0].uv16s.u = uv[i][0];
        quad[i].uv[0].uv16s.v = uv[i][1];
        quad[i].colour.rgba32 = colour;
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(kFlatQuadFormat, 0, PBT_DYNAMIC);
    builder.AddQuad(quad);
    const std::uint32_t* const primitive = builder.End();
    if (primitive == nullptr) {
        return;
    }
    const std::uint8_t* const matrix = Scene::Add_Matrix(&viewProjection);
    if (matrix == nullptr) {
        return;
    }
    PrimitiveParameters fields{};
    fields.matref1 = matrix;
    fields.flags = kFlatQuad3DFlags;
    fields.prim = primitive;
    fields.rgba = colour;
    (void)Scene::AddPrimitiveEntry(material, primitive, fields);
}

}  // namespace BrimboDisplayUtils
