// The bloom pass: its materials and render-target textures, and the registries of glow instances and
// rays that the bloom plug-ins fill. Its Render draws nothing: the instances stay registered only.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "framework/modules/module.h"

struct sBloomLayer {
    std::uint32_t mActiveFlag = 0;
    std::uint32_t mRGBA = 0;
};

struct sBloomInstance {
    cVector mPosition{0, 0, 0, 0};
    float mRadius = 0;
    std::uint32_t mAllocFlag = 0;
    std::uint32_t mActiveFlag = 0;
    sBloomLayer mLayers[4];
};

struct sBloomRayInstance {
    cVector mPosition{0, 0, 0, 0};
    float mRadius0 = 0, mRadius1 = 0;
    std::uint32_t mActiveFlag = 0;
    std::uint32_t mRGBA0 = 0, mRGBA1 = 0;
    float mScale0 = 0, mScale1 = 0;
    std::uint32_t mLayerCount = 0;
    std::uint32_t mAllocFlag = 0;
};

// While set the bloom pass is skipped (the mini-games' flat screens want none).
inline bool g_DisableBloom = false;

class cBloomRender final : public iModule {
public:
    static constexpr int kSlots = 32;

    static cBloomRender& GetMe();

    [[nodiscard]] const char* GetpModuleName() const override { return "BloomRender"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override { return eCALL_SUCCESS; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime&) override { return eCALL_SUCCESS; }
    eCallResult RenderUpdate(sRenderScene&, const cTime&) override { return eCALL_SUCCESS; }
    eCallResult Render(sRenderView&, const cTime&) override { return eCALL_SUCCESS; }

    // The first free slot, taken; null when all 32 are.
    [[nodiscard]] sBloomInstance* BloomRegister();
    void BloomUnRegister(sBloomInstance* instance);
    [[nodiscard]] sBloomRayInstance* BloomRayRegister();
    void BloomRayUnRegister(sBloomRayInstance* ray);
    static void BloomMaterialInit(std::int32_t* texture, std::int16_t* material, std::uint32_t mode, bool texturing,
                                  std::uint32_t framemask, long layer, const char* group);

    std::uint32_t mBloomDebugFlag = 0;
    float mLuminance = 0;
    std::uint32_t mRGBA[4] = {};
    std::int32_t mScreenTexture = 0, mCopyTexture = 0, mMipMapTexture = 0, mMipMapDebugTexture = 0;
    std::int16_t mAlphaClearMaterial = 0, mAlphaCopyMaterial = 0, mScreenClearMaterial = 0, mScreenMaterial = 0,
                 mCopyMaterial = 0, mClearEdgeMaterial = 0, mMipMapMaterial = 0, mMipMapDebugMaterial = 0,
                 mPSMSwapToRGBA = 0, mPSMSwapToRGB = 0;
    sBloomInstance mBloomInstances[kSlots];
    sBloomRayInstance mBloomRayInstances[kSlots];
};
