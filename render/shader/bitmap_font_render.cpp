// A font's page and materials, and its text drawn as one primitive of glyph quads.
#include <cstring>
#include <vector>

#include "foundation/core/service.h"
#include "framework/services/render_framework_services.h"
#include "render/shader/bitmap_font.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"
#include "render/shader/shape_file.h"

namespace bitmap_font_render {
namespace {

constexpr std::uint32_t kFormat = 0x12;  // float positions, one set of 4.12 coordinates
constexpr std::uint32_t kFlags2D = 0x8020;
constexpr std::uint32_t kFlags3D = 0x8028;

// Registers one material for the font texture and returns its handle, or the invalid handle when
// that fails. The layer manager is preferred whenever the service exists; both routes pass the
// same 0 and 2 after the layer.
[[nodiscard]] std::int16_t RegisterMaterial(std::int32_t texture, const char* group, std::uint16_t layer) {
    if (iRenderFrameworkServices* framework = Service<iRenderFrameworkServices>::Get()) {
        return framework->RegisterMaterial(texture, group, static_cast<std::int16_t>(layer), 0, 2, 0, nullptr, 0);
    }
    // No layer manager: the requested layer is the engine layer.
    return EngineMaterialManager::_Register_Material(texture, layer, 0, 2, nullptr, 0);
}

// Looks the service up again at release time, so it must be in the same state as when
// RegisterMaterial ran, or the handle goes back to the other owner. The caller's slot is
// overwritten with the invalid handle whatever the call returns.
void UnRegisterMaterial(std::int16_t& material) {
    if (iRenderFrameworkServices* framework = Service<iRenderFrameworkServices>::Get()) {
        static_cast<void>(framework->UnRegisterMaterial(material));
    } else {
        static_cast<void>(EngineMaterialManager::_UnRegister_Material(material));
    }
    material = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
}

}  // namespace
}  // namespace bitmap_font_render

// Registers the texture first, then one material per requested layer, since each material needs
// the texture handle. numLayers is cleared before the first early return, so a font without
// managers, or whose texture fails, has no material slots for ReleasePage to walk.
void FONT::RegisterPage(const std::uint8_t* descriptor, const std::uint8_t* palette) {
    using namespace bitmap_font_render;
    numLayers = 0;
    if (!EngineTextureManager::init) {
        return;
    }
    const auto* page = reinterpret_cast<const sSHAPE_DESCRIPTOR*>(descriptor);
    const auto* clut = reinterpret_cast<const sSHAPE_CLUT_DESCRIPTOR*>(palette);
    // Tiled and in place: the manager reads the font data where it lies and never writes it.
    auto* texels = const_cast<std::uint8_t*>(descriptor + 16);
    auto* entries = const_cast<std::uint8_t*>(palette + 16);
    // Both spans point into the font data, 16 bytes past their descriptors, so that data must stay
    // allocated and unmoved until ReleasePage has unregistered the texture.
    fonttexture_id = EngineTextureManager::Register_Texture(
        mName, page->Width.Get(), page->Height.Get(), std::span<std::uint8_t>(texels, page->GetTextureSize(0)),
        std::span<std::uint8_t>(entries, static_cast<std::size_t>(clut->EntryBytes())), page->Tag.GetPSM(),
        clut->Tag.GetPSM(), TEXFLAG_TILED | TEXFLAG_IN_PLACE, 1);
    // Folds every negative result into the one value that ReleasePage compares with, so a failed
    // registration is not unregistered later.
    if (fonttexture_id < 0) {
        fonttexture_id = EngineTextureManager::INVALID_TEXTURE_HANDLE;
        return;
    }
    static_cast<void>(EngineTextureManager::Reset_Cluts(EngineTextureManager::FindMutable(fonttexture_id), true));
    if (!EngineMaterialManager::init) {
        return;
    }
    // mLayersIn has room for 112 layers but fontmaterial has only kMaxLayers rows, hence the
    // second bound: a request for 5 layers registers the first 3.
    for (std::uint32_t k = 0; k < muNumlayersIn && k < kMaxLayers; ++k) {
        const std::int16_t m = RegisterMaterial(static_cast<std::int32_t>(fonttexture_id), mpGroupName, mLayersIn[k]);
        fontmaterial[k][0] = m;
        if (m != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
            if (EngineMaterial* material = EngineMaterialManager::MaterialList[m]) {
                material->texture_list[0].pal_index = 0;
            }
            // Blending lets the background show through clear texels, and with depth writes off
            // those texels cannot hide what is drawn behind the quad later.
            EngineMaterialManager::SetAlphaMode(m, BLENDMODE_SRCALPHA);
            EngineMaterialManager::SetZWriteEnable(m, false);
        }
        // Counts the slot even if its registration failed, which keeps row k matched to
        // mLayersIn[k]. A row below numLayers can therefore hold the invalid handle.
        ++numLayers;
    }
}

// Releases the materials before the texture they refer to. Afterwards numLayers is 0 and the
// handles are invalid, so a second call releases nothing.
void FONT::ReleasePage() {
    using namespace bitmap_font_render;
    for (std::uint32_t k = 0; k < numLayers; ++k) {
        UnRegisterMaterial(fontmaterial[k][0]);
    }
    numLayers = 0;
    fontmaterial_id = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    if (fonttexture_id != EngineTextureManager::INVALID_TEXTURE_HANDLE) {
        // The field is a long, so the call gets a 32-bit copy and the field itself has to be reset
        // afterwards.
        std::int32_t handle = static_cast<std::int32_t>(fonttexture_id);
        static_cast<void>(EngineTextureManager::UnRegister_Texture(handle));
        fonttexture_id = EngineTextureManager::INVALID_TEXTURE_HANDLE;
    }
}

void FONT::drawcolouredtext(int x, int y, std::uint32_t colour, const char* str, float fWidthScale, float fHeightScale,
                            int maxchars) {
    static_cast<void>(_drawtext(x, y, colour, nullptr, str, nullptr, fWidthScale, fHeightScale, maxchars));
}

// Turns the quads from LayoutText into a single dynamic primitive, so the whole string shares one
// material, colour and matrix. It draws with fontmaterial_id, which RegisterPage does not set.
std::uint32_t FONT::_drawtext(int x, int y, std::uint32_t colour, const SRECT* cliprect, const char* str,
                              const std::uint8_t* mat, float fWidthScale, float fHeightScale, int maxchars) {
    using namespace bitmap_font_render;
    if (pFontFile == nullptr) {
        return 0;
    }
    std::vector<GlyphQuad> quads;
    const std::uint32_t codes = LayoutText(x, y, cliprect, str, fWidthScale, fHeightScale, maxchars, quads);
    // A string can yield clip codes but no quads; the codes still go back to the caller and no
    // empty primitive is built.
    if (quads.empty()) {
        return codes;
    }
    const float z = mat != nullptr ? 0.0f : -1.0f;
    PRIMITIVE_BUILDER builder;
    builder.Begin(kFormat, 0, PBT_DYNAMIC);
    for (const GlyphQuad& q : quads) {
        PRIM_VERTEX v[4] = {};
        // Corners run in strip order, so triangles 0-1-2 and 1-2-3 cover the quad: x 10 to 17 and
        // y 20 to 31 give (10,20), (17,20), (10,31), (17,31). The st table must keep the same
        // order or the glyph is drawn twisted.
        const float corners[4][2] = {{q.x1, q.y1}, {q.x2, q.y1}, {q.x1, q.y2}, {q.x2, q.y2}};
        // In 4.12 fixed point 4096 is the full page, so texel 7 of a 128-texel page is 7 * 4096 /
        // 128 = 224.
        const std::int16_t st[4][2] = {{q.s1, q.t1}, {q.s2, q.t1}, {q.s1, q.t2}, {q.s2, q.t2}};
        for (int i = 0; i < 4; ++i) {
            v[i].pos.xyz32[0] = corners[i][0];
            v[i].pos.xyz32[1] = corners[i][1];
            v[i].pos.xyz32[2] = z;
            v[i].uv[0].uv16s.u = st[i][0];
            v[i].uv[0].uv16s.v = st[i][1];
        }
        // A separate strip for each glyph keeps neighbouring quads from being joined by stray
        // triangles.
        builder.AddStrip(4, v);
    }
    const std::uint32_t* primitive = builder.End();
    if (primitive == nullptr) {
        return codes;
    }
    if (mat == nullptr) {
        Scene::AddFlat2DPrimitive(fontmaterial_id, primitive, colour, kFlags2D);
    } else {
        PrimitiveParameters fields{};
        fields.matref1 = mat;
        fields.flags = kFlags3D;
        fields.rgba = colour;
        static_cast<void>(Scene::AddPrimitiveEntry(fontmaterial_id, primitive, fields));
    }
    return codes;
}
