/*
 * Builds flat 2-D shapes with a primitive builder and queues them on the scene. Quads carry their
 * colour in the vertices, converted by QuadVertexColour, while arcs have no vertex colour and hand
 * it over beside the primitive. A circle is an arc of a full turn, and a rounded box is put
 * together from quads and quarter arcs. Nothing is kept between calls.
 */
#include "world/display/display_utils.h"

#include "foundation/maths/fast_trig.h"

namespace BrimboDisplayUtils {

namespace {

[[nodiscard]] PRIM_VERTEX ArcVertex(float x, float y, std::int16_t u, std::int16_t v) {
    PRIM_VERTEX vertex = {};
    vertex.pos.xyz32[0] = x;
    vertex.pos.xyz32[1] = y;
    vertex.pos.xyz32[2] = kFlatDepth;
    vertex.uv[0].uv16s.u = u;
    vertex.uv[0].uv16s.v = v;
    return vertex;
}

}  // namespace

void DrawFlatQuad2D(const float x0, const float x1, const float y0, const float y1, const std::uint32_t colour,
                    const std::int16_t material, const float z) {
    // The corners run round the outline, not in rows, and uv follows the same order by index: v is
    // kUvOne along y1 and 0 along y0.
    const float corners[4][2] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    const std::int16_t uv[4][2] = {{0, kUvOne}, {kUvOne, kUvOne}, {kUvOne, 0}, {0, 0}};
    // For example 0x80112233 becomes 0x332211FF: the colour bytes are reversed and alpha 0x80
    // doubles to 0x100, held at 0xFF.
    const std::uint32_t vertexColour = QuadVertexColour(colour);
    PRIM_VERTEX quad[4] = {};
    for (int i = 0; i < 4; ++i) {
        quad[i].pos.xyz32[0] = corners[i][0];
        quad[i].pos.xyz32[1] = corners[i][1];
        quad[i].pos.xyz32[2] = z;
        quad[i].uv[0].uv16s.u = uv[i][0];
        quad[i].uv[0].uv16s.v = uv[i][1];
        quad[i].colour.rgba32 = vertexColour;
    }
    PRIMITIVE_BUILDER builder;
    builder.Begin(kFlatQuadFormat, 0, PBT_DYNAMIC);
    builder.AddQuad(quad);
    if (const std::uint32_t* const primitive = builder.End()) {
        Scene::Add2DPrimitive(material, primitive, kFlatQuad2DFlags);
    }
}

void DrawFlatArc2D(const float x0, const float y0, const float radius, const float startAngle, const float endAngle,
                   const std::uint32_t segments, const std::uint32_t colour, const std::int16_t material) {
    const auto rim = [&](const float angle, const std::int16_t u, const std::int16_t v) {
        return ArcVertex(x0 + radius * qsinf(angle), y0 + radius * qcosf(angle), u, v);
    };
    // Zero segments would divide by zero; the loop below does not use the step in that case.
    const float step = segments != 0 ? (endAngle - startAngle) / static_cast<float>(segments) : 0.0f;
    PRIMITIVE_BUILDER builder;
    builder.Begin(kFlatArcFormat, 0, PBT_DYNAMIC);
    // Entry 0 stays at the centre for the whole fan, entry 1 is where the current triangle starts
    // on the rim, and entry 2 is where it ends.
    PRIM_VERTEX tri[3] = {ArcVertex(x0, y0, 0, kUvOne), rim(startAngle, kUvOne, kUvOne), {}};
    // Adds all triangles but the last. A full circle of 4 segments gets three here, ending at
    // pi/2, pi and 3pi/2, and the fourth after the loop.
    for (std::uint32_t i = 1; i < segments; ++i) {
        tri[2] = rim(startAngle + static_cast<float>(i) * step, kUvOne, 0);
        builder.AddTri(tri);
        // The end point becomes the next start. It is made anew because its v changes from 0 to
        // kUvOne.
        tri[1] = rim(startAngle + static_cast<float>(i) * step, kUvOne, kUvOne);
    }
    // Uses endAngle itself, so rounding in the summed steps cannot leave a gap at the end.
    tri[2] = rim(endAngle, kUvOne, 0);
    builder.AddTri(tri);
    if (const std::uint32_t* const primitive = builder.End()) {
        Scene::AddFlat2DPrimitive(material, primitive, colour, kFlatArc2DFlags);
    }
}

void DrawFlatCircle2D(const float x0, const float y0, const float radius, const std::uint32_t segments,
                      const std::uint32_t colour, const std::int16_t material) {
    DrawFlatArc2D(x0, y0, radius, 0.0f, qtrig::kTwoPi, segments, colour, material);
}

void DrawFlatRoundedBox2D(const float x0, const float x1, const float y0, const float y1, const float border,
                          const std::uint32_t segments, const std::uint32_t colour, const std::int16_t material,
                          const bool filledCentre) {
    // The four edge strips, the corners and the centre meet without overlapping, so a translucent
    // colour is not blended twice.
    DrawFlatQuad2D(x0 - border, x0, y0, y1, colour, material, kFlatDepth);
    DrawFlatQuad2D(x1, x1 + border, y0, y1, colour, material, kFlatDepth);
    DrawFlatQuad2D(x0, x1, y0 - border, y0, colour, material, kFlatDepth);
    DrawFlatQuad2D(x0, x1, y1, y1 + border, colour, material, kFlatDepth);
    constexpr float kPi = qtrig::kPi;
    // Each corner is a quarter turn about a corner of the inner rectangle. Here 1.5 pi points to
    // x0 - border and pi to y0 - border. The two y0 corners sweep backwards with a negative step,
    // so their triangles wind opposite to those at y1.
    DrawFlatArc2D(x0, y0, border, 1.5f * kPi, kPi, segments, colour, material);
    DrawFlatArc2D(x1, y0, border, kPi, 0.5f * kPi, segments, colour, material);
    DrawFlatArc2D(x0, y1, border, 1.5f * kPi, 2.0f * kPi, segments, colour, material);
    DrawFlatArc2D(x1, y1, border, 0.0f, 0.5f * kPi, segments, colour, material);
    if (filledCentre) {
        DrawFlatQuad2D(x0, x1, y0, y1, colour, material, kFlatDepth);
    }
}

}  // namespace BrimboDisplayUtils
