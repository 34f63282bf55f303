// Text placed in the world: a string laid out in font texels, wrapped to fit its box, scaled, aligned,
// clipped quad by quad and drawn as one primitive of font characters (after an optional drop shadow)
// and one primitive per embedded custom glyph.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/maths/matrix.h"
#include "framework/text/alt_font.h"
#include "render/framework/presentation/presentation_quads.h"

struct sRenderView;

namespace StringRender {

enum HorizontalJustification : int {
    HORIZONTAL_JUSTIFY_LEFT = 0,
    HORIZONTAL_JUSTIFY_CENTER = 1,
    HORIZONTAL_JUSTIFY_RIGHT = 2
};
enum VerticalJustification : int { VERTICAL_JUSTIFY_TOP = 0, VERTICAL_JUSTIFY_CENTER = 1, VERTICAL_JUSTIFY_BOTTOM = 2 };

class Renderer {
public:
    using FP32RECT = PresentationText::FP32RECT;
    using SCharacterQuadInfo = PresentationText::SCharacterQuadInfo;

    struct RenderInfo {
        const char16_t* str = nullptr;
        const char* fontName = nullptr;
        std::uint32_t colour = 0x80FFFFFF;
        FP32RECT cliprect;
        const cMatrix* pWorldTransform = nullptr;
        float scale = 1.0f;      // world units per font line
        float lineSpace = 1.0f;  // line distance, times scale
        HorizontalJustification horizontalAlign = HORIZONTAL_JUSTIFY_LEFT;
        VerticalJustification verticalAlign = VERTICAL_JUSTIFY_TOP;
        bool m_bRenderClipRegion = false;
        bool m_bDropShadow = false;
        float m_DropShadowOffset = 0;
        std::uint32_t m_DropShadowColour = 0x80000000;
        KRELL::alt::FEMaterialInfo materialInfo;
    };
    struct SLineInfo {
        std::int32_t firstCharacterIndex = 0;
        std::int32_t afterLastCharacterIndex = 0;
    };
    struct Layout {
        std::vector<SCharacterQuadInfo> quads;
        std::vector<SLineInfo> lines;
    };

    static void InitDebugMaterial();
    static inline bool m_DebugRenderClipRect = false;  // outline each text's clip rectangle (not drawn)
    static inline std::int16_t m_sDebugMaterial_id = 0;

    void RenderString(sRenderView& aView, const RenderInfo& info) const;

    // Every step before drawing: the quads in the string's space, clipped. False when nothing is drawn.
    [[nodiscard]] static bool LayOut(const RenderInfo& info, const KRELL::alt::Font& font, Layout& out);
    // The drop shadow's transform: down-left by the offset and 0.001 behind the text.
    [[nodiscard]] static cMatrix ShadowTransform(const cMatrix& render, float offset);

private:
    static void AddCharactersAndLines(const RenderInfo& info, const KRELL::alt::Font& font, Layout& out);
    static void WordWrap(const RenderInfo& info, Layout& out);
    static void SplitLongLine(std::size_t line, float maxLength, Layout& out);
    static void ScaleCharacters(const RenderInfo& info, const KRELL::alt::Font& font, Layout& out);
    static void HorizontalAlign(const RenderInfo& info, Layout& out);
    static void VerticalAlign(const RenderInfo& info, Layout& out);
};

}  // namespace StringRender
