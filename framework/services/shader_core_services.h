// What lower subsystems call of the shader core. The shader core installs its implementation at start;
// callers find the slot empty only in tests that run without a renderer.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

enum eTvSystemType : std::int32_t {
    eTVSYSTEM_PAL = 0,
    eTVSYSTEM_NTSC = 1,
    eTVSYSTEM_PAL60 = 2,
    eTVSYSTEM_PROGRESSIVE480P = 3,
    eTVSYSTEM_PROGRESSIVE525P = 4,
    eTVSYSTEM_PROGRESSIVE720P = 5,
    eTVSYSTEM_VGA = 6,
};

enum eTvAspectType : std::int32_t { eTVASPECT_4_3 = 0, eTVASPECT_16_9 = 1 };

class iShaderCoreServices {
public:
    virtual ~iShaderCoreServices() = default;

    // Screen: the display and its mode.
    virtual void ScreenOpen(int width, int height, eTvSystemType tvSystem) = 0;
    [[nodiscard]] virtual float ScreenRefreshRate() const = 0;  // Screen::m_TVSystemRefreshRate
    [[nodiscard]] virtual std::uint16_t ScreenWidth() const = 0;
    [[nodiscard]] virtual std::uint16_t ScreenHeight() const = 0;
    // Screen::m_TVAspectType.
    [[nodiscard]] virtual eTvAspectType ScreenTvAspectType() const { return eTVASPECT_4_3; }

    // Scene: the frame.
    virtual bool SceneBegin() = 0;
    virtual void SceneEnd(bool flag) = 0;
    virtual void SceneWaitRender(bool abortAfterTimeout) = 0;
    // Scene::init and Scene::rendering_enabled; the disc-error thread switches rendering off and on.
    [[nodiscard]] virtual bool SceneIsInitialised() const { return false; }
    virtual void SceneSetRenderingEnabled(bool) {}
    virtual void SceneSetMaxDisplayRate(bool enable, int rate) = 0;
    [[nodiscard]] virtual bool SceneMaxDisplayRateEnabled() const = 0;
    [[nodiscard]] virtual int GetMaxDisplayRate() const = 0;
    virtual void SceneAddResolvePrimitive(std::int16_t material) = 0;
    [[nodiscard]] virtual std::int32_t GetAntiAlias() const = 0;      // Scene::s_AntiAlias
    [[nodiscard]] virtual std::int32_t GetLastAntiAlias() const = 0;  // Scene::s_LastAntiAlias
    virtual void SetLastAntiAlias(std::int32_t mode) = 0;

    // Textures and materials.
    virtual std::int32_t RegisterTextureUnBound(const char* name, std::uint32_t flags) = 0;
    virtual void BindTexture(std::int32_t texture, std::int32_t region, std::uint32_t flags) = 0;
    virtual void UnBindTexture(std::int32_t texture) = 0;
    virtual void ProcessFreeTextures() = 0;
    virtual void MaterialSetTextureMode(std::int16_t material, std::int32_t mode) = 0;
    virtual void MaterialSetZCompareEnable(std::int16_t material, bool enable) = 0;
    virtual void MaterialSetZTestMode(std::int16_t material, std::int32_t mode) = 0;
    virtual void MaterialSetAlphaMode(std::int16_t material, std::int32_t mode) = 0;
    // EngineMaterialManager::SetTexturingEnable.
    virtual void MaterialSetTexturingEnable(std::int16_t /*material*/, bool /*enable*/) {}

    // Render regions and surfaces.
    virtual std::int32_t RegionCreate(const char* name, int x, int y, int width, int height, std::uint32_t flags,
                                      std::int32_t parent, int pixelFormat, int depthFormat, int virtualWidth,
                                      int virtualHeight) = 0;
    virtual void RegionSetClearColour(std::int32_t region, std::uint32_t colour) = 0;
    virtual void RegionSetActive(std::int32_t region) = 0;
    // VirtualWidth and VirtualHeight of the active render region; false (and nothing written) when
    // no region is active.
    virtual bool ActiveRegionVirtualSize(int& /*width*/, int& /*height*/) const { return false; }
    virtual void DestroySurfaceList() = 0;
};
