// What the movie library calls of the shader core and the render framework: the picture's texture, its
// material on a layer group and the textured quad (the video driver); the scene's wait for the GPU, its
// display-rate cap and anti-alias setting, the refresh rate, the active region's virtual size and the
// television's aspect (the playback loop). The render libraries install the implementation; with the
// slot empty a movie still plays, keeping its picture in memory and drawing nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/core/service.h"

struct MovieVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    std::int16_t u = 0, v = 0;    // texture coordinates in 1/4096
    std::uint8_t colour[4] = {};  // in the order the vertex takes them
};

class iMovieRenderServices {
public:
    static constexpr std::int32_t kInvalidTexture = -1;
    static constexpr std::int16_t kInvalidMaterial = 0;  // the shader core's invalid material handle

    virtual ~iMovieRenderServices() = default;
    // EngineTextureManager::Register_Texture(name, width, height, texels, no palette, format, palette
    // format, flags, count): the texture handle, or kInvalidTexture. texelBytes is the size of the block at
    // texels, which the texture keeps in place (the picture is rewritten there every frame).
    virtual std::int32_t RegisterTexture(const char* name, std::uint16_t width, std::uint16_t height,
                                         std::uint8_t* texels, std::size_t texelBytes, std::uint32_t format,
                                         std::uint32_t paletteFormat, std::uint32_t flags, std::uint32_t count) = 0;
    virtual void UnRegisterTexture(std::int32_t& texture) = 0;
    // LayerManager::_Register_Material for the texture on a layer of the named group.
    virtual std::int16_t RegisterMaterial(std::int32_t texture, const char* group, int layerType) = 0;
    virtual void UnRegisterMaterial(std::int16_t& material) = 0;
    // EngineMaterialManager's setters.
    virtual void MaterialSetAlphaMode(std::int16_t material, int mode) = 0;
    virtual void MaterialSetZCompareEnable(std::int16_t material, bool enable) = 0;
    virtual void MaterialSetZWriteEnable(std::int16_t material, bool enable) = 0;
    virtual void MaterialSetIsWrapping(std::int16_t material, std::uint16_t pass, std::uint32_t flags) = 0;
    virtual void MaterialSetTextureMode(std::int16_t material, int mode) = 0;
    virtual void MaterialSetTextureColourComponent(std::int16_t material, int component) = 0;
    // PRIMITIVE_BUILDER::Begin(flags, 0, 1), AddQuad, End, then Scene::Add2DPrimitiveNP2T with the
    // material; false when no primitive was built.
    virtual bool AddQuad2D(std::int16_t material, std::uint32_t flags, const MovieVertex (&quad)[4]) = 0;
    virtual void SetAntiAlias(std::int32_t mode) = 0;  // Scene::s_AntiAlias

    virtual void SceneWaitRender(bool waitForFlipToo) = 0;         // Scene::WaitRender
    [[nodiscard]] virtual bool MaxDisplayRateEnabled() const = 0;  // Scene::MaxDisplayRate_Enable
    [[nodiscard]] virtual int MaxDisplayRate() const = 0;          // Scene::MaxDisplayRate
    virtual void SetMaxDisplayRate(bool enable, int rate) = 0;     // Scene::SetMaxDisplayRate
    [[nodiscard]] virtual float RefreshRate() const = 0;           // Screen::m_TVSystemRefreshRate
    // The active render region's VirtualWidth and VirtualHeight; false when none is active.
    [[nodiscard]] virtual bool ActiveRegionVirtualSize(int& width, int& height) const = 0;
    [[nodiscard]] virtual bool IsWideScreen() const = 0;  // Screen::m_TVAspectType is 16:9
};

// The installed render services, or null.
[[nodiscard]] inline iMovieRenderServices* MovieRender() {
    return Service<iMovieRenderServices>::Get();
}
