// Steps the texture coordinates of its hybrid's bitmap plug-in through frames of a sheet, each frame shown
// for a number of animation frames.
#pragma once
#include <cstdint>
#include <vector>

#include "entities/hybrid_system/hybrid.h"

class PluginPresentationBitmap;

struct alignas(16) PluginSeedPresentationBitmapUVAnimation : HybridPluginSeed {
    std::uint32_t m_bAnimOnStartup;
    std::uint32_t m_bLooping;
    std::int32_t m_ImageX;
    std::int32_t m_ImageY;
    std::int32_t m_FrameX;
    std::int32_t m_FrameY;
    std::int32_t m_FPS;
    std::int32_t m_FramesAcross;
    HybridArrayRef m_AnimDataFrameIDs;        // big-endian words in the level data
    HybridArrayRef m_AnimDataFrameDurations;  // in animation frames
};

void HybridPluginSeedPresentationBitmapUVAnimation_Init(HybridPluginSeed* seed);

// The big-endian words of a level-data run; empty when the run is absent or does not fit in its asset.
[[nodiscard]] std::vector<std::uint32_t> ReadLevelWords(const HybridArrayRef& run);

class PluginPresentationBitmapUVAnimation final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 78;
    enum Attribute : std::uint32_t {
        kAnimateOnStartup = 0,
        kLooping = 1,
        kImageSizeXPixels = 2,
        kImageSizeYPixels = 3,
        kFrameSizeXPixels = 4,
        kFrameSizeYPixels = 5,
        kFPS = 6,
        kFramesAcross = 7,
        kAnimationDataFrameID = 8,
        kAnimationDataFrameDuration = 9,
    };

    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void Play();
    void Stop();

    PluginPresentationBitmap* m_pPresentationBitmap = nullptr;
    std::uint32_t m_CurrentFrame = 0;
    std::uint32_t m_CurrentFrameID = 0;
    bool m_FirstUpdate = true;
    bool m_bStartingAnimation = false;
    std::int32_t m_FrameStartTime = 0;  // milliseconds
    std::int32_t m_FrameDurationMS = 0;
    bool m_bAnimOnStartup = false;
    bool m_bLooping = false;
    std::int32_t m_ImageX = 0;
    std::int32_t m_ImageY = 0;
    std::int32_t m_FrameX = 0;
    std::int32_t m_FrameY = 0;
    std::int32_t m_FPS = 0;
    std::int32_t m_FramesAcross = 0;
    std::vector<std::uint32_t> m_AnimDataFrameIDs;
    std::vector<std::uint32_t> m_AnimDataFrameDurations;
    std::int32_t m_UVIncrementU = 0;
    std::int32_t m_UVIncrementV = 0;
    bool m_bIsAnimating = false;

    static inline std::uint32_t mBaseID = 0;

private:
    void ShowFrame();
};
