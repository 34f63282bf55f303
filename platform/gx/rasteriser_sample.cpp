// The level of detail at which a triangle samples its textures.
#include <algorithm>
#include <cmath>

#include "platform/gx/gx_draw.h"
#include "platform/gx/rasteriser.h"

namespace Host {

// One level for the whole triangle per texture map, from the ratio of its area in texels to its
// area in pixels; maps no stage samples stay at 0.
std::array<float, 8> GXRasteriser::TriangleLod(const float (&x)[3], const float (&y)[3],
                                               const Coords (&coords)[3]) const {
    // Twice the area, as is the texel figure below, so the factor cancels in their ratio.
    const float pixels = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]));
    std::array<float, 8> lod{};
    for (std::uint32_t n = 0; n < mNumStages; ++n) {
        const Stage& st = mStages[n];
        if (st.map >= mTextures.size()) {
            continue;
        }
        const Texture& tex = mTextures[st.map];
        const std::uint32_t c = st.coord < kTexCoords ? st.coord : 0;
        const auto w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
        const float du1 = (coords[1][c][0] - coords[0][c][0]) * w, dv1 = (coords[1][c][1] - coords[0][c][1]) * h;
        const float du2 = (coords[2][c][0] - coords[0][c][0]) * w, dv2 = (coords[2][c][1] - coords[0][c][1]) * h;
        const float texels = std::fabs(du1 * dv2 - dv1 * du2);
        // Half the log because the ratio is of areas: 16 texels a pixel is 4 along each side,
        // level 2. An empty area on either side gives 0.
        float l = pixels > 0.0f && texels > 0.0f ? 0.5f * std::log2(texels / pixels) : 0.0f;
        if (!std::isfinite(l)) {
            l = 0.0f;
        }
        // Indexed by map, not stage: of stages sharing a map, the last sets its level.
        lod[st.map] = l + tex.lodBias;
    }
    return lod;
}

}  // namespace Host
