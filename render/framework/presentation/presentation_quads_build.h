// The strip builder of the presentation renderers (a template, so defined in a header).
#pragma once
#include "render/framework/presentation/presentation_quads.h"
#include "render/shader/primitive_builder.h"

namespace PresentationText {

namespace detail {

// Converts a texel edge to 4096-based units, moved back by half a texel: texel 10 of 256 gives
// (40960 - 2048) / 256 = 152, that is 9.5 texels of 16 units each, and texel 0 gives -8. A size of
// 0 yields 0 instead of a division by zero. Without toUnits the value is only narrowed, so it has
// to fit 16 bits.
[[nodiscard]] inline std::int16_t ToUnits(std::int32_t texel, std::int32_t size, bool toUnits) {
    if (!toUnits) {
        return static_cast<std::int16_t>(texel);
    }
    return size > 0 ? static_cast<std::int16_t>((texel * kWholeTexture - kWholeTexture / 2) / size) : 0;
}

}  // namespace detail

template <class Take>
const std::uint32_t* BuildStrips(const std::vector<SCharacterQuadInfo>& quads, Take take, std::int32_t width,
                                 std::int32_t height, bool toUnits) {
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x12, 0, PBT_DYNAMIC);
    bool any = false;
    for (const SCharacterQuadInfo& q : quads) {
        if (!take(q)) {
            continue;
        }
        const std::int16_t u1 = detail::ToUnits(q.u1, width, toUnits);
        const std::int16_t u2 = detail::ToUnits(q.u2, width, toUnits);
        const std::int16_t v1 = detail::ToUnits(q.v1, height, toUnits);
        const std::int16_t v2 = detail::ToUnits(q.v2, height, toUnits);
        // Zigzag order, so that the strip's two triangles fill the rectangle; uv has to list its
        // corners in the same order.
        const float corners[4][2] = {{q.x1, q.y1}, {q.x2, q.y1}, {q.x1, q.y2}, {q.x2, q.y2}};
        const std::int16_t uv[4][2] = {{u1, v1}, {u2, v1}, {u1, v2}, {u2, v2}};
        PRIM_VERTEX v[4] = {};
        for (int i = 0; i < 4; ++i) {
            v[i].pos.xyz32[0] = corners[i][0];
            v[i].pos.xyz32[1] = corners[i][1];
            v[i].pos.xyz32[2] = 0.0f;
            v[i].uv[0].uv16s.u = uv[i][0];
            v[i].uv[0].uv16s.v = uv[i][1];
        }
        builder.AddStrip(4, v);
        any = true;
    }
    // The builder is ended even when no quad was taken; the caller then gets null, which Submit
    // ignores.
    const std::uint32_t* prim = builder.End();
    return any ? prim : nullptr;
}

}  // namespace PresentationText
