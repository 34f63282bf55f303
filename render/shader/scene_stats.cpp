/*
 * Gathers the figures of a frame: ClearFrame resets the counts, CountPrimitive adds to them, and
 * LayerTokenArrived adds up GPU time per layer until FrameShown, with profiling on, publishes the
 * times and starts an empty set.
 */
#include "render/shader/scene_stats.h"

#include <cstring>

#include "render/shader/primitive_format.h"

namespace SceneStats {

void ClearFrame() {
    if (gPlatformStats) {
        gSceneStats = sSceneStats{};
    } else {
        // With the detailed counts off only this one is ever raised, so only it needs clearing.
        gSceneStats.mTotalPrims = 0;
    }
    totalprims = 0;
    unchanged_totalprims = 0;
    texture_memory_uploaded = 0;
}

void CountPrimitive(std::uint32_t flags, const PRIMITIVE_HEADER& header) {
    ++gSceneStats.mTotalPrims;
    if (!gPlatformStats) {
        return;
    }
    gSceneStats.mSkinnedPrims += (flags & PPFLAG_SKINNED) != 0 ? 1 : 0;
    gSceneStats.mClippedPrims += (flags & PPFLAG_NO_CLIP) == 0 ? 1 : 0;
    gSceneStats.mLitPrims += (flags & PPFLAG_LIT) != 0 ? 1 : 0;
    gSceneStats.mTotalTriangles += header.prim_count.Get();
    gSceneStats.mTotalVertices += header.vertex_count.Get();
}

void LayerTokenArrived(std::uint16_t token, std::uint32_t t, std::uint32_t last) {
    // Tokens 0xFF8A to 0xFFF9 give layers 0 to 111, exactly the kLayers slots; others are ignored.
    if (token < kLayerToken || token > kLastLayerToken) {
        return;
    }
    const std::uint32_t layer = token - kLayerToken;
    // Unsigned, so that a timer passing its top still gives the time between.
    LayerProfile_DrawTimeCurrent.LayerDrawTime[layer] += t - last;
    LayerProfile_DrawTimeCurrent.LayerDrawTimeValid[layer] = true;
}

void FrameShown() {
    if (!LayerProfileEnable) {
        return;
    }
    LayerProfile_DrawTime = LayerProfile_DrawTimeCurrent;
    LayerProfile_DrawTimeCurrent = LayerProfileData{};
}

}  // namespace SceneStats
