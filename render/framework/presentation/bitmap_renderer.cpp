/*
 * Turns one RenderInfo into quads and submits each visible quad as its own strip. RenderBitmap
 * gets the quads from LayOut in the picture's own space, moves them with the world and view
 * matrices and picks a material per quad: the caller's for a plain picture, the glyph's own, or
 * the debug material for a placeholder. The only state kept between calls is m_sDebugMaterial_id,
 * which InitDebugMaterial has to fill before placeholders are drawn.
 */
#include "render/framework/presentation/bitmap_renderer.h"

#include "framework/modules/render_scene.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace BitmapRender {

namespace {

// The square is 0.3 across and centred on the origin, whatever sizeRect says.
constexpr float kPlaceholderHalf = 0.15f;

}  // namespace

void Renderer::InitDebugMaterial() {
    // The field's address, cut to 32 bits, goes in where the string renderer passes 0, so that the
    // two registrations differ in their arguments.
    const auto unique = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&m_sDebugMaterial_id));
    m_sDebugMaterial_id =
        LayerManager::_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, LayerManager::GROUP_DEFAULT_FE, -1,
                                         unique, 0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    EngineMaterialManager::SetAlphaMode(m_sDebugMaterial_id, BLENDMODE_SRCALPHA);
    EngineMaterialManager::SetZCompareEnable(m_sDebugMaterial_id, true);
    EngineMaterialManager::SetZWriteEnable(m_sDebugMaterial_id, true);
    EngineMaterialManager::SetIsWrapping(m_sDebugMaterial_id, 0, 0);
    EngineMaterialManager::SetTexturingEnable(m_sDebugMaterial_id, false);
}

std::vector<Renderer::SCharacterQuadInfo> Renderer::LayOut(const RenderInfo& info) {
    std::vector<SCharacterQuadInfo> quads;
    // A null string matters only with useGlyph. A missing transform or an inverted box also ends
    // in an empty list, which RenderBitmap takes as nothing to draw.
    if ((info.useGlyph && info.str == nullptr) || info.pWorldTransform == nullptr ||
        info.cliprect.x1 > info.cliprect.x2 || info.cliprect.y1 > info.cliprect.y2) {
        return quads;
    }
    const auto picture = [&info](const KRELL::alt::GlyphSet::Glyph* glyph) {
        SCharacterQuadInfo q;
        q.glyph = glyph;
        q.x1 = info.sizeRect.x1;
        q.x2 = info.sizeRect.x2;
        q.y1 = info.sizeRect.y1;
        q.y2 = info.sizeRect.y2;
        q.u1 = info.uvRect.x1;
        q.u2 = info.uvRect.x2;
        q.v1 = info.uvRect.y1;
        q.v2 = info.uvRect.y2;
        return q;
    };
    if (!info.useGlyph) {
        quads.push_back(picture(nullptr));
    } else {
        const KRELL::alt::FontDataManager* fonts = KRELL::alt::FontDataManager::GetSingletonPtr();
        const char16_t* str = info.str;
        std::size_t p = 0;
        while (str[p] != 0) {
            if (str[p] == u'\\') {
                if (str[p + 1] == u'[') {
                    // With a known glyph A, \[A\] has length 1 and p moves on by 2 + 1 + 2 = 5.
                    // When no glyph is found, only the two opening characters are skipped: A then
                    // becomes a placeholder and \] is dropped as an ordinary escape pair.
                    const int length = PresentationText::GetGlyphCode(str, p);
                    const KRELL::alt::GlyphSet::Glyph* glyph =
                        length != 0 && fonts != nullptr
                            ? fonts->Glyphs().GetGlyph(str + p + 2, static_cast<std::size_t>(length))
                            : nullptr;
                    if (glyph != nullptr) {
                        quads.push_back(picture(glyph));  // every glyph on the same rectangle
                        p += 2 + static_cast<std::size_t>(length) + 2;
                        continue;
                    }
                }
                p += str[p + 1] != 0 ? 2 : 1;  // never past the terminator
                continue;
            }
            SCharacterQuadInfo q;  // a small untextured square marks a character that is no glyph
            q.x1 = -kPlaceholderHalf;
            q.y1 = -kPlaceholderHalf;
            q.x2 = kPlaceholderHalf;
            q.y2 = kPlaceholderHalf;
            q.u2 = PresentationText::kWholeTexture;
            q.v2 = PresentationText::kWholeTexture;
            quads.push_back(q);
            ++p;
        }
    }
    PresentationText::Clip(quads, info.cliprect);
    return quads;
}

void Renderer::RenderBitmap(sRenderView& aView, const RenderInfo& info) const {
    const std::vector<SCharacterQuadInfo> quads = LayOut(info);
    if (quads.empty()) {
        return;
    }
    const cMatrix render = PresentationText::RenderTransform(*info.pWorldTransform, aView);
    for (const SCharacterQuadInfo& q : quads) {
        if (q.culled) {
            continue;
        }
        // Strips run bottom edge first: v2 on the y1 row.
        SCharacterQuadInfo strip = q;
        strip.v1 = q.v2;
        strip.v2 = q.v1;
        // One quad per primitive, because neighbouring glyphs can have different materials. The
        // texture coordinates are already 4096-based, so no texture size is passed.
        const std::vector<SCharacterQuadInfo> one{strip};
        const std::uint32_t* prim = PresentationText::BuildStrips(
            one, [](const SCharacterQuadInfo&) { return true; }, 0, 0, false);
        std::int16_t material = info.materialID;
        if (info.useGlyph) {
            material = q.glyph != nullptr ? q.glyph->GetMaterialHandle(info.materialInfo) : m_sDebugMaterial_id;
        }
        PresentationText::Submit(material, prim, render, info.colour);
    }
}

}  // namespace BitmapRender
