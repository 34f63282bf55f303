// The render framework's side of the font slot: textures and materials for the framework's own fonts,
// the render-framework font of each font-resource slot, and the custom glyph set.
#include "render/framework/text/font_render_services.h"

#include <span>

#include "framework/services/font_render_services.h"
#include "render/framework/layer_manager.h"
#include "render/framework/text/custom_glyph_set.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/shape_file.h"

namespace KRELL::RFW {

namespace {

// One font object per slot, in static storage: a pointer from GetSlotFont stays valid while the
// slot is unloaded and loaded again.
cOrvikFont gSlotFonts[kFontSlots];

// Two bytes per entry. RegisterTexture receives no palette length, so a non-null palette must
// point to at least this many bytes.
constexpr std::uint32_t kRampBytes = 32;  // the 16 palette entries the fonts write

// Adapter behind the framework's iFontRenderServices: calls are forwarded to the texture, material
// and layer managers, the slot fonts or the glyph set, with arguments converted to the types those
// take.
class cFontRenderServices final : public iFontRenderServices {
public:
    cFontRenderServices() { Service<iFontRenderServices>::Install(this); }

    std::int32_t RegisterTexture(const char* name, std::uint16_t width, std::uint16_t height,
                                 const std::uint8_t* texels, std::uint32_t texelBytes, const std::uint8_t* palette,
                                 std::uint32_t pixelFormat, std::uint32_t paletteFormat, std::uint32_t flags,
                                 std::uint32_t count) override {
        // The texture manager reads, never writes, the file's texels and palette.
        auto* t = const_cast<std::uint8_t*>(texels);
        auto* p = const_cast<std::uint8_t*>(palette);
        // A null pointer is paired with length 0, so absent texels or an absent palette arrive as
        // an empty span whatever texelBytes says.
        return EngineTextureManager::Register_Texture(
            name, width, height, std::span<std::uint8_t>(t, t != nullptr ? texelBytes : 0),
            std::span<std::uint8_t>(p, p != nullptr ? kRampBytes : 0), pixelFormat, paletteFormat, flags, count);
    }
    bool UnRegisterTexture(std::int32_t& texture) override { return EngineTextureManager::UnRegister_Texture(texture); }
    std::uint32_t ShapePixelFormat(std::uint8_t formatCode) const override {
        // Only the type code matters here, so a zeroed temporary tag does the conversion;
        // cOrvikFont::Load gets its pixel format the same way.
        sSHAPE_TAG tag{};
        tag.Type = formatCode;
        return tag.GetPSM();
    }
    void MaterialSetAlphaMode(std::int16_t m, std::int32_t mode) override {
        EngineMaterialManager::SetAlphaMode(m, static_cast<std::uint32_t>(mode));
    }
    void MaterialSetZWriteEnable(std::int16_t m, bool enable) override {
        EngineMaterialManager::SetZWriteEnable(m, enable);
    }
    void MaterialSetZTestMode(std::int16_t m, std::int32_t method) override {
        EngineMaterialManager::SetZTestMode(m, static_cast<std::uint32_t>(method));
    }
    void MaterialSetIsWrapping(std::int16_t m, std::uint16_t pass, std::uint32_t flags) override {
        // The manager takes flags before pass, the reverse of this interface, and only the low 16
        // bits of flags get through.
        EngineMaterialManager::SetIsWrapping(m, static_cast<unsigned short>(flags), pass);
    }
    void MaterialSetAlphaTest(std::int16_t m, bool enable) override { EngineMaterialManager::SetAlphaTest(m, enable); }
    void MaterialSetAlphaTestValue(std::int16_t m, std::uint8_t value) override {
        EngineMaterialManager::SetAlphaTest_Value(m, value);
    }
    void MaterialSetAlphaTestMethod(std::int16_t m, std::int32_t method) override {
        EngineMaterialManager::SetAlphaTest_Method(m, static_cast<std::uint32_t>(method));
    }
    std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::int16_t layer,
                                  std::int32_t layerType) override {
        // File and line name this adapter, not the caller. The fourth argument is 0, where
        // cOrvikFont::Load passes a value made from an address.
        return LayerManager::_Register_Material(texture, group, layer, 0, 1,
                                                static_cast<LayerManager::LayerType>(layerType), __FILE__, __LINE__);
    }
    void UnRegisterMaterial(std::int16_t& material) override { LayerManager::UnRegister_Material(material); }

    std::int32_t OrvikFontLoad(int slot, const char* name, void* data, std::int32_t size, const char* group) override {
        cOrvikFont* font = GetSlotFont(slot);
        // An invalid slot and a refused file both give 0. The font keeps the data and group
        // pointers without copying, so both must outlive the load, and the data must be writable.
        return font != nullptr && font->Load(name, static_cast<char*>(data), size, group) ? 1 : 0;
    }
    void OrvikFontUnLoad(int slot) override {
        // An invalid slot is ignored, and unloading an empty slot does nothing.
        if (cOrvikFont* font = GetSlotFont(slot)) {
            font->UnLoad();
        }
    }
    void AddCustomGlyph(const char* glyphName, const char* imageName) override {
        gCustomGlyphSet.AddGlyph(glyphName, imageName);
    }
};

// Constructing this object is what installs the service, during static initialisation; nothing
// else needs to name it.
cFontRenderServices gFontRenderServices;

}  // namespace

// Slots 0 to 3 pass; -1 and 4 give null, which callers must check for.
cOrvikFont* GetSlotFont(int slot) {
    return slot >= 0 && slot < kFontSlots ? &gSlotFonts[slot] : nullptr;
}

}  // namespace KRELL::RFW
