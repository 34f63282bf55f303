// What a frame drew, for tuning: primitive and geometry counts, and the time and command bytes of each
// layer. Counting beyond the primitives and profiling the layers are off unless asked for.
#pragma once
#include <cstdint>

#include "render/shader/primitive_list.h"

struct PRIMITIVE_HEADER;

struct sSceneStats {
    std::uint32_t mTotalPrims;
    std::uint32_t mSkinnedPrims;
    std::uint32_t mClippedPrims;
    std::uint32_t mLitPrims;
    std::uint32_t mUnsortedPrims;
    std::uint32_t mTotalTriangles;
    std::uint32_t mTotalVertices;
    std::uint32_t mTotalMatrixPalettes;
    std::uint32_t mTotalMatrixPaletteMem;
};

struct LayerProfileData {
    static constexpr std::uint32_t kLayers = 112;
    std::uint64_t LayerDrawTime[kLayers];  // GPU time per layer
    bool LayerDrawTimeValid[kLayers];
    std::uint32_t LayerDisplayListUsed[kLayers];  // command bytes per layer
};

inline sSceneStats gSceneStats{};
inline bool gPlatformStats = false;       // the counts beyond mTotalPrims
inline bool gPrintPlatformStats = true;  // the frame line of Scene::End, with gPlatformStats
inline bool LayerProfileEnable = false;
inline LayerProfileData LayerProfile_DrawTimeCurrent{};  // being filled
inline LayerProfileData LayerProfile_DrawTime{};         // the last finished frame
// Per-frame counts, cleared by Scene::End.
inline std::uint32_t texture_memory_uploaded = 0;
inline std::uint32_t textures_uploaded_in_scene_count = 0;
inline std::uint32_t totalprims = 0;
inline std::uint32_t unchanged_totalprims = 0;

namespace SceneStats {

// The draw-sync tokens that end a profiled layer: kLayerToken + layer.
inline constexpr std::uint16_t kLayerToken = 0xFF8A;
inline constexpr std::uint16_t kLastLayerToken = 0xFFF9;

// At the start of a frame's recording.
void ClearFrame();
// One primitive about to be drawn.
void CountPrimitive(std::uint32_t flags, const PRIMITIVE_HEADER& header);
// A layer's draw-sync token arrived at time t; last is the previous token's time.
void LayerTokenArrived(std::uint16_t token, std::uint32_t t, std::uint32_t last);
// The frame was shown: its layer times become the last frame's.
void FrameShown();

}  // namespace SceneStats
