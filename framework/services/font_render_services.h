// What the font data managers call of the renderer: the font texture and its materials (shader core,
// reached through the render framework), the render-framework font kept per font slot and the custom
// glyph set. The render framework installs the implementation; with the slot empty (tests without a
// renderer) fonts load their data and register nothing.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iFontRenderServices {
public:
    static constexpr std::int32_t kInvalidTextureHandle = -1;  // EngineTextureManager::INVALID_TEXTURE_HANDLE
    static constexpr std::int16_t kInvalidMaterialHandle = 0;  // EngineMaterialManager::INVALID_MATERIAL_HANDLE
    static constexpr std::int32_t kLayerTransparent = 2;       // LayerManager::LT_TRANSPARENT

    virtual ~iFontRenderServices() = default;

    // EngineTextureManager::Register_Texture; texelBytes is how much texel data the file holds from
    // `texels`, so that the renderer never reads past it. A name already registered returns its handle.
    virtual std::int32_t RegisterTexture(const char* name, std::uint16_t width, std::uint16_t height,
                                         const std::uint8_t* texels, std::uint32_t texelBytes,
                                         const std::uint8_t* palette, std::uint32_t pixelFormat,
                                         std::uint32_t paletteFormat, std::uint32_t flags, std::uint32_t count) = 0;
    // EngineTextureManager::UnRegister_Texture: sets the handle to invalid; true when the texture went.
    virtual bool UnRegisterTexture(std::int32_t& texture) = 0;
    // sSHAPE_TAG::GetPSM: the renderer's pixel format for a texture shape's format code.
    [[nodiscard]] virtual std::uint32_t ShapePixelFormat(std::uint8_t formatCode) const = 0;

    // EngineMaterialManager setters.
    virtual void MaterialSetAlphaMode(std::int16_t material, std::int32_t blendMode) = 0;
    virtual void MaterialSetZWriteEnable(std::int16_t material, bool enable) = 0;
    virtual void MaterialSetZTestMode(std::int16_t material, std::int32_t method) = 0;
    virtual void MaterialSetIsWrapping(std::int16_t material, std::uint16_t pass, std::uint32_t flags) = 0;
    virtual void MaterialSetAlphaTest(std::int16_t material, bool enable) = 0;
    virtual void MaterialSetAlphaTestValue(std::int16_t material, std::uint8_t value) = 0;
    virtual void MaterialSetAlphaTestMethod(std::int16_t material, std::int32_t method) = 0;

    // LayerManager::_Register_Material and UnRegister_Material (which sets the handle to invalid).
    virtual std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::int16_t layer,
                                          std::int32_t layerType) = 0;
    virtual void UnRegisterMaterial(std::int16_t& material) = 0;

    // KRELL::RFW::cOrvikFont of a font slot: Load of `size` bytes (0 when the name or data is missing,
    // the name too long or the file refused) and UnLoad.
    virtual std::int32_t OrvikFontLoad(int slot, const char* name, void* data, std::int32_t size,
                                       const char* group) = 0;
    virtual void OrvikFontUnLoad(int slot) = 0;

    // KRELL::RFW::gCustomGlyphSet.AddGlyph.
    virtual void AddCustomGlyph(const char* glyphName, const char* imageName) = 0;
};
