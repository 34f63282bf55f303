/*
 * Draws one quad with a texture that it either registers from a file or is handed along with a
 * material. Register settles the handles, colour, size and texture coordinates; Render then
 * recomputes the corner positions from the parent transform and submits the four vertices as a 2D
 * primitive. Handles made here are released by UnRegister, while handed ones are left to whoever
 * supplied them. Colour and coordinates stay in the vertices between frames, so Render rewrites
 * only the positions.
 */
#include "frontend/engine/ui/ui_component_bitmap.h"

#include <algorithm>

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"

namespace FE {

namespace {

constexpr std::uint32_t kTextureFlags = 0xC0000;
constexpr std::int16_t kDebugLayer = 111;
constexpr std::uint32_t kPrimitiveFlags = 0x8020;
constexpr std::uint32_t kFormatUntextured = 0x0A;
constexpr std::uint32_t kFormatTextured = 0x1A;
constexpr std::int16_t kTexCoordOne = 4096;  // 1.0 in 4.12 fixed point

}  // namespace

// Both handles start invalid, so Render draws nothing before Register, and UnRegister finds
// nothing to release although m_InternallyManaged starts true.
UIComponentBitmap::UIComponentBitmap()
    : m_demo_texture_id(EngineTextureManager::INVALIDTEXTURE_HANDLE),
      m_demo_material_id(EngineMaterialManager::INVALID_MATERIAL_HANDLE) {}

UIComponentBitmap::~UIComponentBitmap() {
    if (m_Enabled) {
        UnRegister();
    }
}

void UIComponentBitmap::Register(IRegisterInfo* info) {
    UIComponent::Register(info);
    // The cast is unchecked, so a non-null info must really point to an SRegisterInfo.
    const auto* own = static_cast<SRegisterInfo*>(info);
    m_UseCentralOriginOfRotation = own != nullptr && own->UseCentralOriginOfRotation;
    if (own != nullptr && own->pFilename != nullptr) {
        m_InternallyManaged = true;
        m_demo_texture_id = EngineTextureManager::Register_Texture(own->pFilename, kTextureFlags);
        if (m_demo_texture_id != EngineTextureManager::INVALIDTEXTURE_HANDLE) {
            m_demo_material_id =
                LayerManager::_Register_Material(m_demo_texture_id, own->OnTopLayer ? "FEDEBUG" : "DEBUG", kDebugLayer,
                                                 0, 0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
            EngineMaterialManager::SetAlphaMode(m_demo_material_id, BLENDMODE_SRCALPHA);
            EngineMaterialManager::SetZCompareEnable(m_demo_material_id, true);
            // Depth is tested but not written, so nearer things can hide the blended quad while it
            // does not block what is drawn after it.
            EngineMaterialManager::SetZWriteEnable(m_demo_material_id, false);
            EngineMaterialManager::SetIsWrapping(m_demo_material_id, 0, 0);
        }
    } else {
        m_InternallyManaged = false;
        m_demo_texture_id = own != nullptr ? own->TextureId : EngineTextureManager::INVALIDTEXTURE_HANDLE;
        m_demo_material_id = own != nullptr ? own->MaterialId : EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    }
    SetColour(kDefaultColour, true);
    m_Screen = own != nullptr ? own->Screen : ScrRect{};
    if (m_demo_texture_id != EngineTextureManager::NOTEXTURE_HANDLE) {
        // The textured format's coordinates are the 16-bit ones; written as 32-bit words every corner
        // would read v = 0 and the quad would show only the texture's top row.
        const std::int16_t uv[4][2] = {{0, 0}, {kTexCoordOne, 0}, {kTexCoordOne, kTexCoordOne}, {0, kTexCoordOne}};
        for (int i = 0; i < 4; ++i) {
            pv[i].uv[0].uv16s.u = uv[i][0];
            pv[i].uv[0].uv16s.v = uv[i][1];
        }
    }
}

void UIComponentBitmap::UnRegister() {
    if (m_InternallyManaged) {
        if (m_demo_material_id != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
            (void)LayerManager::UnRegister_Material(m_demo_material_id);
        }
        // Released even when no material could be made for it, or the texture would stay for ever.
        if (m_demo_texture_id != EngineTextureManager::INVALIDTEXTURE_HANDLE) {
            (void)EngineTextureManager::UnRegister_Texture(m_demo_texture_id);
        }
        // With the handles invalid again, a second UnRegister releases nothing.
        m_demo_material_id = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
        m_demo_texture_id = EngineTextureManager::INVALIDTEXTURE_HANDLE;
    }
    UIComponent::UnRegister();
}

// For 0x40112233 the alpha 0x40 doubles to 0x80 and the result is 0x33221180. The default
// 0x80808080 gives 0x808080FF: 2 * 128 is 256, which the cap brings down to 255 so that it still
// fits its byte.
std::uint32_t UIComponentBitmap::CornerColour(const std::uint32_t c) {
    const std::uint32_t alpha = std::min<std::uint32_t>(2u * (c >> 24), 255u);
    return ((c & 0xFFu) << 24) | (((c >> 8) & 0xFFu) << 16) | (((c >> 16) & 0xFFu) << 8) | alpha;
}

void UIComponentBitmap::SetColour(const std::uint32_t colour, const bool apply) {
    // Without apply the colour is not even stored; the call has no effect.
    if (!apply) {
        return;
    }
    m_RGBA = colour;
    for (PRIM_VERTEX& v : pv) {
        v.colour.rgba32 = CornerColour(colour);
    }
}

void UIComponentBitmap::PlaceCorners(const cMatrix& parent) {
    cMatrix world = World(parent);
    cMatrix axes = world;
    // The edge directions come from a normalised copy with its translation cleared, while the
    // position is read from the untouched world matrix. That is why two matrices are kept.
    axes.GetAxisW() = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    axes.Normalise();
    const cVector w = axes.ApplyAxes(cVector(m_Screen.w, 0.0f, 0.0f));
    const cVector h = axes.ApplyAxes(cVector(0.0f, m_Screen.h, 0.0f));
    const cVector& at = world.GetAxisW();
    const cVector o(at.x, at.y, 0.0f);
    std::array<cVector, 4> corners;
    // With unrotated axes, a position of (100, 50) and a size of 40 by 20, the centred quad runs
    // from (80, 40) to (120, 60) and the other from (100, 50) to (140, 70).
    if (m_UseCentralOriginOfRotation) {
        const cVector hw = w * 0.5f;
        const cVector hh = h * 0.5f;
        corners = {o - hw - hh, o + hw - hh, o + hw + hh, o - hw + hh};
    } else {
        corners = {o, o + w, o + w + h, o + h};
    }
    for (int i = 0; i < 4; ++i) {
        pv[i].pos.xyz32[0] = corners[i].x;
        pv[i].pos.xyz32[1] = corners[i].y;
        pv[i].pos.xyz32[2] = -1.0f;
    }
}

void UIComponentBitmap::Render(Screen* /*screen*/, cMatrix& parent) {
    // The loaded check is repeated on every call, so a bitmap whose texture is not loaded is
    // skipped for now and appears once it is.
    if (!m_Enabled || m_demo_material_id == EngineMaterialManager::INVALID_MATERIAL_HANDLE ||
        !EngineTextureManager::IsLoaded(EngineTextureManager::Find(m_demo_texture_id))) {
        return;
    }
    PlaceCorners(parent);
    PRIMITIVE_BUILDER builder;
    // This must match the test in Register that fills the texture coordinates, since the textured
    // format reads them.
    const bool textured = m_demo_texture_id != EngineTextureManager::NOTEXTURE_HANDLE;
    builder.Begin(textured ? kFormatTextured : kFormatUntextured, 0, PBT_DYNAMIC);
    builder.AddQuad(pv.data());
    if (const std::uint32_t* prim = builder.End()) {
        Scene::Add2DPrimitive(m_demo_material_id, prim, kPrimitiveFlags);
    }
}

}  // namespace FE
