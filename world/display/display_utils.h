// Flat primitives of one colour drawn straight into the frame. Header-only, so that the board scene below
// the world services draws through it with nothing but the shader core.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"

namespace BrimboDisplayUtils {

// Position, vertex colour and one set of texture coordinates.
inline constexpr std::uint32_t kFlatQuadFormat = 0x1A;
inline constexpr std::uint32_t kFlatQuad3DFlags = 0x8020;
inline constexpr std::int16_t kUvOne = 4096;  // 1.0 in the builder's 16-bit texture coordinates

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
