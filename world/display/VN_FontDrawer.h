// Text on the screen without a front-end package: one of the loaded bitmap fonts, picked by name when
// the drawer is made, drawing 16-bit text in a box with a colour, justification and scale.
#pragma once
#include <cstdint>

#include "render/framework/text/orvik_font.h"

class FontDrawer {
public:
    FontDrawer();                               // the first font
    explicit FontDrawer(const char* fontname);  // the first font whose name begins with fontname

    // The font of a font-data-manager index; none when the index is out of range.
    void Initialise(int fontindex);
    // The first font index whose name begins with the first fontnamelen characters; -1 when none.
    [[nodiscard]] static int FindFont(const char* fontname);
    [[nodiscard]] static int FindFont(const char* fontname, int fontnamelen);

    void ConstructRenderInfo(long x, long y, long w, long h, std::uint32_t colour, const char16_t* text,
                             KRELL::RFW::Justification justification, float xScale, float yScale);
    void GetFormatInfo();   // fills the render description's line count, length, height and word break
    void DrawRenderInfo();  // draws the render description
    void DrawText(long x, long y, long w, long h, std::uint32_t colour, const char16_t* text,
                  KRELL::RFW::Justification justification, float xScale, float yScale);

    [[nodiscard]] const KRELL::RFW::cOrvikFont* Font() const { return m_pOrvikFont; }
    [[nodiscard]] KRELL::RFW::RenderInfo& Info() { return m_RenderInfo; }
    [[nodiscard]] const KRELL::RFW::RenderInfo& Info() const { return m_RenderInfo; }

private:
    [[nodiscard]] static KRELL::RFW::RenderInfo DefaultInfo();

    KRELL::RFW::cOrvikFont* m_pOrvikFont = nullptr;
    KRELL::RFW::RenderInfo m_RenderInfo;
};
