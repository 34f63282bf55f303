/*
 * Lays a string out as quads and line ranges, then submits them. LayOut runs the steps in a fixed
 * order on one Layout: characters in font texels, horizontal scaling, wrapping, vertical scaling,
 * alignment and clipping. Lines are index ranges into the quad vector, so wrapping changes only
 * the ranges and never moves a quad. RenderString draws the result with one primitive for the
 * font's characters and one for each embedded glyph, as those differ in material and texture
 * units.
 */
#include "render/framework/presentation/string_renderer.h"

#include "framework/modules/render_scene.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace StringRender {

namespace {

using PresentationText::SCharacterQuadInfo;

constexpr char16_t kSpace = u' ';
constexpr char16_t kNoBreakSpace = u'\u00A0';

// The line height word of the font file, 0 when the file is too short to hold it.
float FontLineHeight(const KRELL::alt::Font& font) {
    // The word takes bytes 36 to 39, big-endian, so the data must be at least 40 bytes long.
    // LayOut refuses a font that yields 0, as ScaleCharacters divides by this height.
    constexpr std::int32_t kAt = 36;
    if (font.Data() == nullptr || font.DataSize() < kAt + 4) {
        return 0;
    }
    const auto* word = reinterpret_cast<const Image::BeU32*>(static_cast<const std::uint8_t*>(font.Data()) + kAt);
    return static_cast<float>(word->Get());
}

}  // namespace

void Renderer::InitDebugMaterial() {
    // Registration comes first, since the settings below address the id it returns.
    m_sDebugMaterial_id =
        LayerManager::_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, LayerManager::GROUP_DEFAULT_FE, -1, 0,
                                         0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    EngineMaterialManager::SetAlphaMode(m_sDebugMaterial_id, BLENDMODE_SRCALPHA);
    EngineMaterialManager::SetZCompareEnable(m_sDebugMaterial_id, true);
    EngineMaterialManager::SetZWriteEnable(m_sDebugMaterial_id, true);
    EngineMaterialManager::SetIsWrapping(m_sDebugMaterial_id, 0, 0);
    EngineMaterialManager::SetTexturingEnable(m_sDebugMaterial_id, false);
}

// Walks the string once with a pen that is not set back at a line break: a line's x positions go
// on from where the previous line ended, and HorizontalAlign later moves each line into place. A
// character the font lacks adds neither a quad nor an advance.
void Renderer::AddCharactersAndLines(const RenderInfo& info, const KRELL::alt::Font& font, Layout& out) {
    const char16_t* str = info.str;
    const KRELL::alt::FontDataManager* fonts = KRELL::alt::FontDataManager::GetSingletonPtr();
    const auto spaceAdvance = static_cast<float>(font.GetCharacterAdvance(kSpace));
    const KRELL::alt::CHARACTER& max = font.GetMaxCharacter();
    out.lines.push_back({0, 0});
    float pen = 0;
    bool followsWhite = false;
    bool newLine = false;
    const auto add = [&](SCharacterQuadInfo q) {
        // A break takes effect with the next quad, so \n at the end adds no line and several in a
        // row count as one. A\nB gives the ranges 0 to 1 and 1 to 2, the end being exclusive.
        if (newLine) {
            const auto at = static_cast<std::int32_t>(out.quads.size());
            out.lines.push_back({at, at});
            newLine = false;
        }
        q.followsWhiteSpace = followsWhite;
        followsWhite = false;
        out.quads.push_back(q);
        ++out.lines.back().afterLastCharacterIndex;
    };
    std::size_t p = 0;
    while (str[p] != 0) {
        const char16_t code = str[p];
        const char16_t plus = str[p + 1];
        if (code == u'\\') {
            if (plus == u't') {
                // A tab leaves no quad, only a gap of three spaces and a place to wrap.
                pen += 3 * spaceAdvance;
                followsWhite = true;
                p += 2;
            } else if (plus == u'n') {
                followsWhite = true;
                newLine = true;
                p += 2;
            } else if (plus == u'[') {
                const int length = PresentationText::GetGlyphCode(str, p);
                const KRELL::alt::GlyphSet::Glyph* glyph =
                    length != 0 && fonts != nullptr
                        ? fonts->Glyphs().GetGlyph(str + p + 2, static_cast<std::size_t>(length))
                        : nullptr;
                if (glyph != nullptr) {
                    // A glyph takes its advance and height from the font's maximum character,
                    // whatever the size of its picture. Its u and v span the texture in 4096-based
                    // units, not in texels like those of the font's characters, so RenderString
                    // builds it without conversion.
                    SCharacterQuadInfo q;
                    q.glyph = glyph;
                    q.x1 = pen;
                    pen += static_cast<float>(max.advancex.Get());
                    q.x2 = pen;
                    q.y1 = static_cast<float>(max.yoffset);
                    q.y2 = q.y1 - static_cast<float>(max.height);
                    q.u2 = PresentationText::kWholeTexture;
                    q.v2 = PresentationText::kWholeTexture;
                    add(q);
                    p += 2 + static_cast<std::size_t>(length) + 2;
                } else {
                    // For an unknown name only \[ is skipped, so the name itself is laid out as
                    // plain text.
                    p += 2;
                }
            } else {
                p += plus != 0 ? 2 : 1;  // never past the terminator
            }
            continue;
        }
        if (const KRELL::alt::CHARACTER* c = font.GetUniCharacter(code)) {
            SCharacterQuadInfo q;
            q.x1 = pen;
            pen += static_cast<float>(font.GetAdvance(c));
            q.x2 = pen;
            q.y1 = static_cast<float>(c->yoffset);
            q.y2 = q.y1 - static_cast<float>(c->height);
            q.u1 = c->u;
            // One texel beyond the width: with u = 10 and width = 8 the edges 10 and 19 end at 9.5
            // and 18.5 after the half-texel shift in ToUnits.
            q.u2 = c->u + c->width + 1;
            q.v1 = c->v;
            q.v2 = c->v + c->height + 1;
            add(q);
        }
        // Set after the quad is added, so the mark falls on the next one: in ab-cd it is c that
        // may start a line.
        if (code == kSpace || code == kNoBreakSpace || code == u'-') {
            followsWhite = true;
        }
        ++p;
    }
}

// x is scaled before wrapping because the box is in world units; y waits until wrapping has
// settled each quad's line number. With scale 2 and a font line height of 32, m is 0.0625 and an
// advance of 16 texels becomes 1; with lineSpace 1.5 the second line lies 3 lower.
void Renderer::ScaleCharacters(const RenderInfo& info, const KRELL::alt::Font& font, Layout& out) {
    const float m = info.scale / FontLineHeight(font);
    for (SCharacterQuadInfo& q : out.quads) {
        q.x1 *= m;
        q.x2 *= m;
    }
    WordWrap(info, out);
    for (std::size_t k = 0; k < out.lines.size(); ++k) {
        const float down = -static_cast<float>(k) * info.scale * info.lineSpace;
        for (std::int32_t i = out.lines[k].firstCharacterIndex; i < out.lines[k].afterLastCharacterIndex; ++i) {
            SCharacterQuadInfo& q = out.quads[static_cast<std::size_t>(i)];
            q.y1 = q.y1 * m + down;
            q.y2 = q.y2 * m + down;
        }
    }
}

void Renderer::WordWrap(const RenderInfo& info, Layout& out) {
    const float maxLength = info.cliprect.x2 - info.cliprect.x1;
    // The size is read anew each round: a split inserts the remainder right behind this line, and
    // the next round may split that again.
    for (std::size_t line = 0; line < out.lines.size(); ++line) {
        SplitLongLine(line, maxLength, out);
    }
}

// Cuts a line once, before the first quad that overflows if possible. In "abcd efghi", with each
// character and the space 1 wide and maxLength 7, c stops at 7, the backward search finds 5 and
// the ranges become 0 to 5 and 5 to 10. The space stays on the first line and counts towards its
// width when aligned.
void Renderer::SplitLongLine(std::size_t line, float maxLength, Layout& out) {
    // A copy, because the insert at the end can move the vector's elements.
    const SLineInfo l = out.lines[line];
    if (l.afterLastCharacterIndex - l.firstCharacterIndex < 2) {
        return;
    }
    const auto& q = out.quads;
    const float start = q[static_cast<std::size_t>(l.firstCharacterIndex)].x1;
    if (q[static_cast<std::size_t>(l.afterLastCharacterIndex - 1)].x2 - start <= maxLength) {
        return;
    }
    std::int32_t c = l.firstCharacterIndex + 1;
    while (c < l.afterLastCharacterIndex && q[static_cast<std::size_t>(c)].x2 - start <= maxLength) {
        ++c;
    }
    if (c == l.afterLastCharacterIndex) {
        return;
    }
    std::int32_t split = -1;
    // The line's first quad is never a split point, so both parts keep at least one quad and the
    // repeated splitting in WordWrap comes to an end.
    for (std::int32_t i = c; i > l.firstCharacterIndex; --i) {
        if (q[static_cast<std::size_t>(i)].followsWhiteSpace) {
            split = i;
            break;
        }
    }
    // With no break up to the overflow, the first one after it is used: the long word still sticks
    // out, but the text behind it gets its own line.
    for (std::int32_t i = c + 1; split < 0 && i < l.afterLastCharacterIndex; ++i) {
        if (q[static_cast<std::size_t>(i)].followsWhiteSpace) {
            split = i;
        }
    }
    if (split < 0) {
        return;  // no place to split: the line stays too long
    }
    out.lines[line].afterLastCharacterIndex = split;
    out.lines.insert(out.lines.begin() + static_cast<std::ptrdiff_t>(line) + 1,
                     SLineInfo{split, l.afterLastCharacterIndex});
}

// Moves each line as a block, from its first quad's left edge and its last quad's right edge. A
// line from 10 to 16 in a box from 0 to 20 gets the shift 10, 3 or -4 for left, centre or right,
// and then starts at 0, 7 or 14.
void Renderer::HorizontalAlign(const RenderInfo& info, Layout& out) {
    for (const SLineInfo& l : out.lines) {
        // A \n at the start of the string leaves an empty first line, which has no quad to
        // measure.
        if (l.afterLastCharacterIndex <= l.firstCharacterIndex) {
            continue;
        }
        const float first = out.quads[static_cast<std::size_t>(l.firstCharacterIndex)].x1;
        const float last = out.quads[static_cast<std::size_t>(l.afterLastCharacterIndex - 1)].x2;
        float shift = first - info.cliprect.x1;
        if (info.horizontalAlign == HORIZONTAL_JUSTIFY_CENTER) {
            shift = (first + last) / 2 - (info.cliprect.x1 + info.cliprect.x2) / 2;
        } else if (info.horizontalAlign == HORIZONTAL_JUSTIFY_RIGHT) {
            shift = last - info.cliprect.x2;
        }
        for (std::int32_t i = l.firstCharacterIndex; i < l.afterLastCharacterIndex; ++i) {
            out.quads[static_cast<std::size_t>(i)].x1 -= shift;
            out.quads[static_cast<std::size_t>(i)].x2 -= shift;
        }
    }
}

// One shift for the whole text keeps the line distances. It needs at least one quad, which LayOut
// ensures. Centring uses the first quad's top and the last quad's bottom, not the extremes: 1 and
// -3 in a box from 0 to 4 give -1 - 2 = -3, so the text moves up by 3.
void Renderer::VerticalAlign(const RenderInfo& info, Layout& out) {
    const FP32RECT& box = info.cliprect;
    float shift = -info.scale * (box.y2 - box.y1) / 2;
    if (info.verticalAlign == VERTICAL_JUSTIFY_CENTER) {
        shift = (out.quads.front().y1 + out.quads.back().y2) / 2 - (box.y1 + box.y2) / 2;
    } else if (info.verticalAlign == VERTICAL_JUSTIFY_BOTTOM) {
        shift = info.scale + info.scale * info.lineSpace * (static_cast<float>(out.lines.size()) - 2) - box.y1;
    }
    for (SCharacterQuadInfo& q : out.quads) {
        q.y1 -= shift;
        q.y2 -= shift;
    }
}

bool Renderer::LayOut(const RenderInfo& info, const KRELL::alt::Font& font, Layout& out) {
    out.quads.clear();
    out.lines.clear();
    if (info.str == nullptr || FontLineHeight(font) == 0) {
        return false;
    }
    AddCharactersAndLines(info, font, out);
    if (out.quads.empty()) {
        return false;
    }
    ScaleCharacters(info, font, out);
    HorizontalAlign(info, out);
    VerticalAlign(info, out);
    // Last, because it needs the final positions. The result is true even if every quad is culled
    // here; RenderString filters those out.
    PresentationText::Clip(out.quads, info.cliprect);
    return true;
}

cMatrix Renderer::ShadowTransform(const cMatrix& render, float offset) {
    cMatrix shift;
    shift.BuildTranslation(cVector(-offset, -offset, -0.001f, 1.0f));
    // As the left factor, the shift acts in the string's own space, so it turns and scales with
    // the text.
    return shift * render;
}

void Renderer::RenderString(sRenderView& aView, const RenderInfo& info) const {
    if (info.str == nullptr || info.pWorldTransform == nullptr || info.cliprect.x1 > info.cliprect.x2 ||
        info.cliprect.y1 > info.cliprect.y2) {
        return;
    }
    const KRELL::alt::FontDataManager* fonts = KRELL::alt::FontDataManager::GetSingletonPtr();
    const KRELL::alt::Font* font = fonts != nullptr ? fonts->GetNamedFont(info.fontName) : nullptr;
    Layout layout;
    if (font == nullptr || !LayOut(info, *font, layout)) {
        return;
    }
    const cMatrix render = PresentationText::RenderTransform(*info.pWorldTransform, aView);
    const std::uint32_t* prim = PresentationText::BuildStrips(
        layout.quads, [](const SCharacterQuadInfo& q) { return !q.culled && q.glyph == nullptr; }, font->TextureWidth(),
        font->TextureHeight(), true);
    if (prim != nullptr) {
        const std::int16_t material = font->GetMaterialHandle(info.materialInfo);
        // The shadow reuses the text's primitive and is queued before the text, with only matrix
        // and colour changed. Embedded glyphs get no shadow.
        if (info.m_bDropShadow) {
            PresentationText::Submit(material, prim, ShadowTransform(render, info.m_DropShadowOffset),
                                     info.m_DropShadowColour);
        }
        PresentationText::Submit(material, prim, render, info.colour);
    }
    for (const SCharacterQuadInfo& q : layout.quads) {
        if (q.culled || q.glyph == nullptr) {
            continue;
        }
        const std::vector<SCharacterQuadInfo> one{q};
        const std::uint32_t* glyphPrim = PresentationText::BuildStrips(
            one, [](const SCharacterQuadInfo&) { return true; }, 0, 0, false);
        PresentationText::Submit(q.glyph->GetMaterialHandle(info.materialInfo), glyphPrim, render, info.colour);
    }
}

}  // namespace StringRender
