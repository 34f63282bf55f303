/*
 * Finds a bitmap font by name or index and draws 16-bit text with it. FindFont turns a name into
 * an index, and Initialise turns the index into the render framework's font, or none.
 * ConstructRenderInfo then fills the one render description that GetFormatInfo and DrawRenderInfo
 * hand to the font, so it has to run before either. Without a font both do nothing.
 */
#include "world/display/VN_FontDrawer.h"

#include <cstring>

#include "framework/text/font_data_manager.h"
#include "render/framework/text/font_render_services.h"
#include "render/shader/engine_material_manager.h"

namespace {

// The resource of a font index, as the front end maps font ids.
const KRELL::SFontResource* FontDrawerResource(int fontindex) {
    const KRELL::FontDataManager* fonts = KRELL::FontDataManager::GetSingletonPtr();
    // The lower bound also catches the -1 that FindFont gives for an unknown name, so such a
    // drawer simply ends up without a font.
    if (fonts == nullptr || fontindex < 0 || fontindex >= fonts->GetResourceCount()) {
        return nullptr;
    }
    return fonts->GetResource(fontindex);
}

}  // namespace

KRELL::RFW::RenderInfo FontDrawer::DefaultInfo() {
    KRELL::RFW::RenderInfo info;
    info.colour = 0;
    // ConstructRenderInfo leaves this field alone, so the value set here holds for later draws
    // unless a caller changes it through Info().
    info.material_override = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    return info;
}

FontDrawer::FontDrawer() : m_RenderInfo(DefaultInfo()) {
    Initialise(0);
}

FontDrawer::FontDrawer(const char* fontname) : m_RenderInfo(DefaultInfo()) {
    Initialise(FindFont(fontname));
}

void FontDrawer::Initialise(int fontindex) {
    // Cleared first, so that a failed lookup leaves no font instead of the previous one.
    m_pOrvikFont = nullptr;
    const KRELL::SFontResource* resource = FontDrawerResource(fontindex);
    const KRELL::FontDataManager* fonts = KRELL::FontDataManager::GetSingletonPtr();
    // A resource implies a manager, so fonts needs no check of its own. The slot number is the
    // distance from slot 0, not fontindex: a resource at Slot(3) takes slot font 3.
    if (resource != nullptr) {
        // The render-framework font lives in the slot of the resource.
        m_pOrvikFont = KRELL::RFW::GetSlotFont(static_cast<int>(resource - &fonts->Slot(0)));
    }
}

int FontDrawer::FindFont(const char* fontname) {
    return fontname != nullptr ? FindFont(fontname, static_cast<int>(std::strlen(fontname))) : -1;
}

int FontDrawer::FindFont(const char* fontname, int fontnamelen) {
    const KRELL::FontDataManager* fonts = KRELL::FontDataManager::GetSingletonPtr();
    if (fonts == nullptr || fontname == nullptr || fontnamelen < 0) {
        return -1;
    }
    for (int i = 0; i < fonts->GetResourceCount(); ++i) {
        const KRELL::SFontResource* resource = fonts->GetResource(i);
        // Compares only the first fontnamelen characters, so the lowest matching index wins and a
        // length of 0 matches the first resource present. Empty entries are skipped.
        if (resource != nullptr && std::strncmp(resource->Name, fontname, static_cast<std::size_t>(fontnamelen)) == 0) {
            return i;
        }
    }
    return -1;
}

void FontDrawer::ConstructRenderInfo(long x, long y, long w, long h, std::uint32_t colour, const char16_t* text,
                                     KRELL::RFW::Justification justification, float xScale, float yScale) {
    m_RenderInfo.colour = colour;
    // The box arrives as a corner and a size but is stored as two corners: x 10 and w 200 give 10
    // and 210.
    m_RenderInfo.cliprect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                             static_cast<float>(y + h)};
    // Only the pointer is kept, so the text must stay alive and unchanged until the last draw or
    // format call that uses it.
    m_RenderInfo.str = reinterpret_cast<const std::uint16_t*>(text);
    m_RenderInfo.pMat = nullptr;
    m_RenderInfo.xScale = xScale;
    m_RenderInfo.yScale = yScale;
    m_RenderInfo.justification = justification;
    m_RenderInfo.bRenderRegion = false;
}

void FontDrawer::GetFormatInfo() {
    if (m_pOrvikFont != nullptr) {
        static_cast<void>(m_pOrvikFont->GetFormatInfo(&m_RenderInfo, nullptr, 0));
    }
}

void FontDrawer::DrawRenderInfo() {
    if (m_pOrvikFont != nullptr) {
        static_cast<void>(m_pOrvikFont->drawcolouredtext_clipped(&m_RenderInfo));
    }
}

void FontDrawer::DrawText(long x, long y, long w, long h, std::uint32_t colour, const char16_t* text,
                          KRELL::RFW::Justification justification, float xScale, float yScale) {
    ConstructRenderInfo(x, y, w, h, colour, text, justification, xScale, yScale);
    DrawRenderInfo();
}
