// Pictures placed in the world: one textured rectangle, or a row of custom glyphs written in the glyph
// markup, drawn at a world transform and clipped to a box.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/maths/matrix.h"
#include "framework/text/alt_font.h"
#include "render/framework/presentation/presentation_quads.h"

struct sRenderView;

namespace BitmapRender {

struct S32RECT {
    std::int32_t x1 = 0;  // u1
    std::int32_t x2 = 0;  // u2
    std::int32_t y1 = 0;  // v1
    std::int32_t y2 = 0;  // v2
};

class Renderer {
public:
    using FP32RECT = PresentationText::FP32RECT;
    using SCharacterQuadInfo = PresentationText::SCharacterQuadInfo;

    struct RenderInfo {
        const char16_t* str = nullptr;  // glyph markup, with useGlyph only
        std::uint32_t colour = 0x80FFFFFF;
        FP32RECT cliprect;
        const cMatrix* pWorldTransform = nullptr;
        float scale = 1.0f;
        bool m_bRenderClipRegion = false;
        FP32RECT sizeRect;  // the picture, or each glyph
        S32RECT uvRect;     // 4096 = 1.0
        const char* filename = nullptr;
        bool stretch = false;
        bool useGlyph = false;
        std::int16_t materialID = 0;  // the material of a plain picture
        KRELL::alt::FEMaterialInfo materialInfo;
    };

    static void InitDebugMaterial();
    static inline std::int16_t m_sDebugMaterial_id = 0;

    void RenderBitmap(sRenderView& aView, const RenderInfo& info) const;

    // The quads of a picture or glyph text, clipped; empty when nothing is drawn.
    [[nodiscard]] static std::vector<SCharacterQuadInfo> LayOut(const RenderInfo& info);
};

}  // namespace BitmapRender
