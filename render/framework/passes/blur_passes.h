// Depth of field and motion blur: two screen passes that disable themselves in PreInit, so only their
// materials and textures are registered and released; the blur planes and the zoom-blur passes are
// computed by the functions below, which their Render would draw with.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"

class cCamera;

class cDofRender final : public iModule {
public:
    struct BlurPlanes {
        float nearDistance[3];
        std::int32_t nearAlpha[3];
        float farDistance[3];
        std::int32_t farAlpha[3];
    };

    static cDofRender& GetMe();

    [[nodiscard]] const char* GetpModuleName() const override { return "DofRender"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;

    // Three planes in front of and three behind the focus (thin lens, millimetres); a side whose blur
    // stays at 0.03 or below gets distances -1 and alphas 0.
    [[nodiscard]] static BlurPlanes CalculateBlurPlanes(const cCamera& camera);

    static inline std::int16_t depth_sprite_far_material = 0;
    static inline std::int16_t depth_sprite_near_material = 0;
    static inline bool g_DOFenable = false;
    static inline bool g_DOF_enable_near = false;
    static inline bool g_DOF_enable_far = false;
    static inline bool g_DOFdebug = false;

    std::int32_t m_ScreenTex = 0;

private:
    QV::Allocator::ITaggedAllocator* m_pAllocator = nullptr;
};

class cMotionBlurRenderCG final : public iModule {
public:
    struct Pass {
        std::int32_t offset;  // texture-coordinate inset, 1/4096 units
        std::uint32_t alpha;  // before doubling
    };

    static cMotionBlurRenderCG& GetMe();

    [[nodiscard]] const char* GetpModuleName() const override { return "MotionBlurRenderCG"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;

    // The blur factor in force: the override while above 0.
    [[nodiscard]] float BlurFactor() const { return mBlurFactorOverride > 0 ? mBlurFactorOverride : m_BlurFactor; }
    // Zoom-blur pass i: a copy enlarged by the inset, at alpha min(128, 128 / (i + 2)).
    [[nodiscard]] Pass PassOf(std::uint32_t i) const;

    std::int32_t m_ScreenTex = 0, mMaskTex = 0, mBlurTex = 0;
    std::int16_t m_ScreenImageMat = 0, mMaskMaterial = 0, mBlurMaterial = 0, mCopyBlurMaterial = 0, mDebugMaterial = 0;
    float m_BlurFactor = 0;
    float mBlurFactorOverride = -1.0f;
    std::uint32_t mNumPasses = 4;
    float mBlurScale = 0.005f;
    std::uint32_t mPassColour = 0x00808080;

private:
    QV::Allocator::ITaggedAllocator* m_pAllocator = nullptr;
};
