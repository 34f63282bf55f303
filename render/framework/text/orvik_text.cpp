// The text engine of the bitmap font: line search, layout and the two drawing passes. Markup: "\t" a
// tab of three spaces, "\n" a forced break, "\\" a backslash, "\[name\]" an embedded custom glyph.
// Every scan stops at the terminator, whatever markup is open.
#include <algorithm>
#include <cstdint>

#include "render/framework/text/custom_glyph_set.h"
#include "render/framework/text/orvik_font.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"

namespace KRELL::RFW {

namespace {

// Turns a string of 16-bit characters into positioned quads inside a clip box and submits them as
// 2D primitives. OrvikLayout::Run walks the string; at each line start it asks Search where the
// line ends and how wide it is, then hands the quads one by one to a callback. GetFormatInfo
// passes a callback that draws nothing, while drawcolouredtext_clipped runs the layout twice,
// first for font characters, then for custom glyphs. Search and Run each read the markup
// themselves, so an escape or advance changed in one must change in the other too.
constexpr std::uint16_t kSpace = 0x20;
constexpr std::uint16_t kNoBreakSpace = 0xA0;
constexpr std::uint16_t kBackslash = 0x5C;
constexpr std::uint32_t kPrimFlags = 0x8020;

// For "\[ab\]" at position 0 the name starts at 2, its length is 2 and next is 6. For unclosed
// markup the length stays 0 and next is the terminator's own position, so the caller's scan ends
// there instead of running past it.
struct GlyphMarkup {
    std::size_t name = 0;   // first character of the name
    int length = 0;         // characters of the name
    std::size_t next = 0;   // the position after the markup
    bool complete = false;  // closed by "]" before the terminator
};

// "\[" at p: the name runs to the next "]" (a backslash before it is not part of the name).
GlyphMarkup ReadGlyphMarkup(const std::uint16_t* str, std::size_t p) {
    GlyphMarkup m;
    m.name = p + 2;
    std::size_t q = m.name;
    while (str[q] != 0 && str[q] != ']') {
        ++q;
    }
    if (str[q] == 0) {
        m.next = q;
        return m;
    }
    m.complete = true;
    m.next = q + 1;
    std::size_t end = q;
    // The comparison with m.name keeps the step back inside the name. "\[\]" therefore gives an
    // empty name of length 0, never a negative one.
    if (end > m.name && str[end - 1] == kBackslash) {
        --end;
    }
    m.length = static_cast<int>(end - m.name);
    return m;
}

// In "AB CD" broken at the space (position 2), index is 3: the next line starts at the space
// itself, which Run then skips. The width is in scaled units and leaves that space out.
struct LineBreak {
    std::size_t index = 0;  // the next line starts at the character before this index
    float width = 0;
    bool wordBroken = false;
    std::uint32_t lastCode = 0;  // the line's last character in the font, 0 for none
};

}  // namespace

// Lays out a string in its box and hands every glyph quad to the pass; `Measure` only lays out.
class OrvikLayout {
public:
    struct Quad {
        float x1, y1, x2, y2;
        const CHARACTER* record;               // null for a custom glyph
        const cCustomGlyphSet::SGlyph* glyph;  // the custom glyph, when one
    };

    // Both references are kept, so the font and the RenderInfo must outlive the layout. The
    // space's advance is fetched once, unscaled; in a font without a space character, spaces and
    // tabs take no width.
    OrvikLayout(const cOrvikFont& font, RenderInfo& ri) : font(font), ri(ri) {
        const CHARACTER* space = font.GetUniCharacter(kSpace);
        spaceAdvance = space != nullptr ? static_cast<float>(font.GetAdvance(*space)) : 0.0f;
    }

    // Writes its results into the RenderInfo as it goes: LineCount, bWordBroken, stringLength and
    // stringHeight. The return value counts the quads for which the pass returned true, so a pass
    // that refuses a quad still gets the same positions for the quads after it. At most capacity
    // breaks are stored; further lines are laid out all the same.
    template <class Pass>
    std::uint32_t Run(Pass&& pass, std::uint32_t* breaks, std::size_t capacity) {
        const std::uint16_t* str = ri.str;
        const float lineHeight = static_cast<float>(font.LineHeight()) + ri.leading;
        ri.LineCount = 0;
        ri.bWordBroken = false;
        float x = ri.cliprect.x1;
        float y = ri.cliprect.y1;
        // Breaks are stored as position plus one, so 1 makes position 0 open the first line
        // through the same branch as later lines.
        std::size_t nextBreak = 1;
        std::size_t written = 0;
        std::uint32_t quads = 0;
        bool firstLine = true;
        bool first = false;
        std::size_t p = 0;
        while (str[p] != 0) {
            if (p + 1 >= nextBreak) {
                if (!firstLine) {
                    // The next line would run from one line height below y to two below it, and it
                    // is dropped when that passes the bottom. In a box from 0 to 50 with lines of
                    // 20, the second line ends at 40 and stays; the third would end at 60 and
                    // stops the layout. The first line is laid out whatever the box height. The
                    // 1/255 absorbs rounding when the lines fill the box exactly.
                    if (y + ri.yScale * lineHeight + ri.yScale * lineHeight > ri.cliprect.y2 + 1.0f / 255.0f) {
                        break;
                    }
                    y += ri.yScale * lineHeight;
                    // Counts moves to a new line, so text on a single line leaves it at 0.
                    ++ri.LineCount;
                }
                firstLine = false;
                x = ri.cliprect.x1;
                // Spaces at a line's start take no width. This also consumes the space at which
                // the previous line was broken, and it lets Search rely on a first character that
                // is not a space.
                while (str[p] == kSpace || str[p] == kNoBreakSpace) {
                    ++p;
                }
                if (str[p] == 0) {
                    break;
                }
                const LineBreak line = Search(p);
                nextBreak = line.index;
                ri.bWordBroken = ri.bWordBroken || line.wordBroken;
                // Stored in the same position-plus-one form; the last line's entry is the
                // terminator's position plus one.
                if (breaks != nullptr && written < capacity) {
                    breaks[written++] = static_cast<std::uint32_t>(line.index);
                }
                if (ri.justification == JUSTIFY_RIGHT) {
                    x = ri.cliprect.x2 - line.width;
                    // End on the last glyph's right ink edge, not on its advance.
                    if (const CHARACTER* last = line.lastCode != 0 ? font.GetUniCharacter(line.lastCode) : nullptr) {
                        // With an advance of 10, an xoffset of 1 and a width of 7, there are 2
                        // units of blank right of the ink, so the line moves 2 further right.
                        // After a tab or a custom glyph lastCode is 0 and the line ends on its
                        // full width.
                        x += ri.xScale * static_cast<float>(font.GetAdvance(*last) - last->xoffset - last->width);
                    }
                } else if (ri.justification == JUSTIFY_CENTER) {
                    x = ri.cliprect.x1 + (ri.cliprect.x2 - ri.cliprect.x1) / 2 - line.width / 2;
                }
                // Set after Search, so that the next character placed loses its left offset, just
                // as Search assumed when it measured the line.
                first = true;
            }
            const std::uint16_t code = str[p];
            const std::uint16_t plus = str[p + 1];
            const CHARACTER* record = nullptr;
            const cCustomGlyphSet::SGlyph* glyph = nullptr;
            bool custom = false;
            std::size_t next = p + 1;
            // A space moves the pen without producing a quad. A no-break space is as wide, but
            // Search does not take it as a place to break.
            if (code == kSpace || code == kNoBreakSpace) {
                x += ri.xScale * spaceAdvance;
            } else if (code == kBackslash) {
                if (plus == 't') {
                    x += ri.xScale * 3 * spaceAdvance;
                    next = p + 2;
                } else if (plus == 'n') {
                    // Nothing is drawn here. Search returned the position after the "n" plus one
                    // as the break, so the next turn of the loop opens the new line.
                    next = p + 2;
                } else if (plus == '[') {
                    const GlyphMarkup m = ReadGlyphMarkup(str, p);
                    next = m.next;
                    if (m.complete) {
                        custom = true;
                        // The lookup may give no glyph. The quad is still passed on and the pen
                        // still moves, so an unknown name leaves a gap as wide as a glyph.
                        glyph = gCustomGlyphSet.GetGlyph(str + m.name, m.length);
                    }
                } else if (plus == kBackslash) {
                    record = font.GetUniCharacter(kBackslash);
                    next = p + 2;
                } else if (plus == 0) {
                    next = p + 1;  // a lone backslash at the end
                } else {
                    // An unknown escape is skipped with its character and takes no width; Search
                    // skips the same two characters.
                    next = p + 2;
                }
            } else {
                record = font.GetUniCharacter(code);
            }
            // Custom glyphs borrow the metrics of the font's maximum character, so they share one
            // cell size whatever their image. A character absent from the font has no metrics, and
            // neither draws nor moves the pen.
            const CHARACTER* metrics = custom ? &font.GetMaxCharacter() : record;
            if (metrics != nullptr) {
                const float advance =
                    ri.xScale * static_cast<float>(custom ? metrics->advancex.Get() : font.GetAdvance(*metrics));
                float x1 = x;
                float step = advance;
                // The first item's ink starts right at the line's edge, and the pen moves less to
                // match. With an xoffset of 2 and an advance of 10, a first character starts at x
                // and moves the pen 8; elsewhere it starts at x + 2 and moves it 10.
                if (first) {
                    step -= ri.xScale * static_cast<float>(metrics->xoffset);
                } else {
                    x1 += ri.xScale * static_cast<float>(metrics->xoffset);
                }
                Quad q{};
                q.x1 = x1;
                q.x2 = x1 + ri.xScale * static_cast<float>(metrics->width);
                q.y1 = y + ri.yScale * static_cast<float>(metrics->yoffset);
                q.y2 = q.y1 + ri.yScale * static_cast<float>(metrics->height);
                q.record = custom ? nullptr : record;
                q.glyph = glyph;
                if (pass(q)) {
                    ++quads;
                }
                x += step;
            }
            // Cleared after anything, even a tab or a missing character, in step with Search.
            first = false;
            p = next;
        }
        // Taken from the pen, so it concerns the last line begun, not the widest one.
        ri.stringLength = x - ri.cliprect.x1;
        ri.stringHeight = ri.yScale * lineHeight;
        return quads;
    }

private:
    // The line starting at p: where the next one starts, and how wide this one is.
    LineBreak Search(std::size_t p) const {
        const std::uint16_t* str = ri.str;
        // Doubles as the mark for "no break found yet". A real break cannot equal it: Run has
        // skipped leading spaces, and a hyphen in first place gives p + 2.
        const std::size_t start = p + 1;
        float x = 0;
        std::size_t lastBreak = start;
        float breakX = 0;
        std::uint32_t lastCode = 0;
        std::uint32_t breakLastCode = 0;
        bool first = true;
        while (str[p] != 0) {
            const std::uint16_t code = str[p];
            const std::uint16_t plus = str[p + 1];
            std::size_t next = p + 1;
            if (code == kBackslash) {
                if (plus == 't') {
                    // Tabs, spaces and custom glyphs only widen the line. The fit is tested in
                    // Measure, at the next font character.
                    x += ri.xScale * 3 * spaceAdvance;
                    lastCode = 0;
                    next = p + 2;
                } else if (plus == 'n') {
                    // The next line starts after the "n".
                    return LineBreak{p + 3, x, false, lastCode};
                } else if (plus == '[') {
                    const GlyphMarkup m = ReadGlyphMarkup(str, p);
                    if (m.complete) {
                        x += ri.xScale * static_cast<float>(font.GetMaxCharacter().advancex.Get());
                        lastCode = 0;
                    }
                    next = m.next;
                } else if (plus == kBackslash) {
                    // On overflow the break falls on the first of the two backslashes, so the
                    // escape moves whole to the next line.
                    if (!Measure(kBackslash, first, x, lastCode)) {
                        return Overflow(p, start, lastBreak, breakX, breakLastCode, x, lastCode);
                    }
                    next = p + 2;
                } else if (plus != 0) {
                    next = p + 2;
                }
            } else if (code == kSpace) {
                // The break is noted before the space is added, so the line's width ends at the
                // word. Each later space replaces it, which leaves the last one before the
                // overflow.
                lastBreak = p + 1;
                breakX = x;
                breakLastCode = lastCode;
                x += ri.xScale * spaceAdvance;
            } else if (code == kNoBreakSpace) {
                x += ri.xScale * spaceAdvance;
            } else {
                if (!Measure(code, first, x, lastCode)) {
                    return Overflow(p, start, lastBreak, breakX, breakLastCode, x, lastCode);
                }
                // A hyphen stays on its line: the width includes it and the next line starts at
                // the character after it, hence p + 2. A hyphen that does not fit never gets here.
                if (code == '-') {
                    lastBreak = p + 2;
                    breakX = x;
                    breakLastCode = lastCode;
                }
            }
            first = false;
            p = next;
        }
        // p is the terminator here, so Run's loop ends before this break is reached and no further
        // line opens.
        return LineBreak{p + 1, x, false, lastCode};
    }

    // Adds a character's advance; false when its ink would reach the box edge. The first character of
    // a line always fits, so that every line takes at least one.
    bool Measure(std::uint16_t code, bool first, float& x, std::uint32_t& lastCode) const {
        // A character absent from the font fits without width, and leaves lastCode on the last one
        // found.
        const CHARACTER* c = font.GetUniCharacter(code);
        if (c == nullptr) {
            return true;
        }
        const float maxWidth = ri.cliprect.x2 - ri.cliprect.x1;
        const float left = first ? x : x + ri.xScale * static_cast<float>(c->xoffset);
        // The ink is tested, not the advance, and touching the edge counts as over. In a box 100
        // wide with the pen at 90 and an xoffset of 1, a width of 8 ends at 99 and fits, while a
        // width of 9 ends at 100 and does not.
        if (!first && left + ri.xScale * static_cast<float>(c->width) >= maxWidth) {
            return false;
        }
        x += ri.xScale * static_cast<float>(font.GetAdvance(*c));
        if (first) {
            x -= ri.xScale * static_cast<float>(c->xoffset);
        }
        lastCode = code;
        return true;
    }

    // In "AB CD" with "D" too wide, lastBreak is 3 and "CD" moves down whole. In "ABCD" with "D"
    // too wide there is no break, so p + 1 = 4 starts the next line at "D" and marks the word as
    // broken. As a first character fits, p lies past the line's start and each line advances.
    static LineBreak Overflow(std::size_t p, std::size_t start, std::size_t lastBreak, float breakX,
                              std::uint32_t breakLastCode, float x, std::uint32_t lastCode) {
        if (lastBreak == start) {
            return LineBreak{p + 1, x, true, lastCode};  // inside the word, before the overflowing character
        }
        return LineBreak{lastBreak, breakX, false, breakLastCode};
    }

    const cOrvikFont& font;
    RenderInfo& ri;
    float spaceAdvance = 0;
};

namespace {

// The full texture is 4096 units, so in a texture of 256 texels each one takes 16. Texel 17 gives
// (17 * 4096 - 2048) / 256 = 264, half a texel below its edge at 272. A size of 0 gives 0 instead
// of dividing by it.
std::int16_t TexelCoordinate(std::int32_t texel, std::int32_t size) {
    // Half a texel in, so that filtering stays inside the glyph's cell.
    return size > 0 ? static_cast<std::int16_t>((texel * 4096 - 2048) / size) : 0;
}

// The shader core's vertex colour (red in the top byte, alpha doubled in the low one) between the text
// colour and the gradient at t/128.
std::uint32_t GradientColour(std::uint32_t colour, std::uint32_t gradient, std::int32_t t) {
    // The byte order is reversed on the way: the source's lowest byte ends up in the top one. With
    // equal colours 0x80332211 gives 0x112233FF, since alpha 0x80 doubled is 256 and is capped at
    // 255. Halfway, at t = 64, a channel going from 0 to 255 becomes 127.
    std::uint32_t channels[4];
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<std::int32_t>((colour >> (8 * i)) & 0xFF);
        const auto g = static_cast<std::int32_t>((gradient >> (8 * i)) & 0xFF);
        // Glyphs reaching past the line height would carry t beyond 128: keep the channel a byte.
        channels[i] = static_cast<std::uint32_t>(std::clamp(c + (g - c) * t / 128, 0, 255));
    }
    const std::uint32_t alpha = channels[3] * 2 > 255 ? 255 : channels[3] * 2;
    return channels[0] << 24 | channels[1] << 16 | channels[2] << 8 | alpha;
}

// The vertex is cleared first, so fields not set here are zero.
void SetVertex(PRIM_VERTEX& v, float x, float y, std::int16_t u, std::int16_t tv, std::uint32_t colour) {
    v = PRIM_VERTEX{};
    v.pos.xyz32[0] = x;
    v.pos.xyz32[1] = y;
    v.pos.xyz32[2] = -1.0f;
    v.uv[0].uv16s.u = u;
    v.uv[0].uv16s.v = tv;
    v.colour.rgba32 = colour;
}

}  // namespace

// Measures without drawing: the results are left in the RenderInfo, and the return value counts
// the quads, custom glyphs included. Without a string or a loaded font file it returns 0 and
// leaves the RenderInfo as it was.
std::uint32_t cOrvikFont::GetFormatInfo(RenderInfo* pRI, std::uint32_t* pLineBreaks, std::size_t capacity) {
    if (pRI == nullptr || pRI->str == nullptr || m_pFontFile == nullptr) {
        return 0;
    }
    OrvikLayout layout(*this, *pRI);
    return layout.Run([](const OrvikLayout::Quad&) { return true; }, pLineBreaks, capacity);
}

std::uint32_t cOrvikFont::drawcolouredtext_clipped(RenderInfo* pRI) {
    if (pRI == nullptr || pRI->str == nullptr || m_pFontFile == nullptr) {
        return 0;
    }
    RenderInfo& ri = *pRI;
    OrvikLayout layout(*this, ri);
    // Shared by both passes. A flat primitive gets its colour with the call and its vertex colours
    // stay 0; otherwise the colours come from the vertices. The matrix is passed only when the
    // caller gave one.
    const auto submit = [&ri](std::int16_t material, const std::uint32_t* prim, bool flat, std::uint32_t colour) {
        if (prim == nullptr) {
            return;
        }
        if (!flat) {
            if (ri.pMat != nullptr) {
                Scene::Add2DPrimitiveNP2T(material, prim, ri.pMat, kPrimFlags);
            } else {
                Scene::Add2DPrimitiveNP2T(material, prim, kPrimFlags);
            }
        } else if (ri.pMat != nullptr) {
            Scene::AddFlat2DPrimitiveNP2T(material, prim, ri.pMat, colour, kPrimFlags);
        } else {
            Scene::AddFlat2DPrimitiveNP2T(material, prim, colour, kPrimFlags);
        }
    };

    // Font pass: every ordinary glyph in one primitive.
    PRIMITIVE_BUILDER builder;
    // This format and the flat argument of the submit below both follow bGradient and must change
    // together.
    builder.Begin(ri.bGradient ? 0x1A : 0x12, 0, PBT_DYNAMIC);
    // A font height of 0 would divide by zero in the gradient, so 1 stands in.
    const float height = m_Height != 0 ? static_cast<float>(m_Height) : 1.0f;
    const std::uint32_t quads = layout.Run(
        [&](const OrvikLayout::Quad& q) {
            if (q.record == nullptr) {
                return false;
            }
            const CHARACTER& c = *q.record;
            const std::int16_t u1 = TexelCoordinate(c.u, twidth);
            // The extra texel in the far edge outweighs the half taken off by TexelCoordinate. A
            // glyph 8 wide at u = 16 is sampled from texel position 15.5 to 24.5.
            const std::int16_t u2 = TexelCoordinate(c.u + c.width + 1, twidth);
            const std::int16_t v1 = TexelCoordinate(c.v, theight);
            const std::int16_t v2 = TexelCoordinate(c.v + c.height + 1, theight);
            std::uint32_t top = 0;
            std::uint32_t bottom = 0;
            if (ri.bGradient) {
                // The gradient spans the font's height, not each glyph, so neighbouring characters
                // match. At height 32, a glyph with yoffset 8 and height 16 runs from t = 32 to t
                // = 96.
                top = GradientColour(ri.colour, ri.gradient, static_cast<std::int32_t>(128.0f * c.yoffset / height));
                bottom = GradientColour(ri.colour, ri.gradient,
                                        static_cast<std::int32_t>(128.0f * (c.yoffset + c.height) / height));
            }
            PRIM_VERTEX v[4];
            // Strip order: top left, top right, bottom left, bottom right.
            SetVertex(v[0], q.x1, q.y1, u1, v1, top);
            SetVertex(v[1], q.x2 + 0.5f, q.y1, u2, v1, top);
            SetVertex(v[2], q.x1, q.y2 + 0.5f, u1, v2, bottom);
            SetVertex(v[3], q.x2 + 0.5f, q.y2 + 0.5f, u2, v2, bottom);
            builder.AddStrip(4, v);
            return true;
        },
        nullptr, 0);
    // The builder is closed even when no quad was added; only the submit depends on the count.
    const std::uint32_t* prim = builder.End();
    if (quads != 0) {
        const std::int16_t material = ri.material_override != EngineMaterialManager::INVALID_MATERIAL_HANDLE
                                          ? static_cast<std::int16_t>(ri.material_override)
                                          : fontmaterial_id;
        submit(material, prim, !ri.bGradient, ri.colour);
    }

    // Glyph pass: each custom glyph its own primitive, white at the text's alpha.
    const std::uint32_t white = (ri.colour & 0xFF000000u) | 0x00FFFFFFu;
    // Repeating the layout from the same inputs puts the glyphs exactly in the gaps that the font
    // pass left for them.
    RenderInfo copy = ri;  // the outputs of the font pass stay
    OrvikLayout glyphs(*this, copy);
    glyphs.Run(
        [&](const OrvikLayout::Quad& q) {
            // Font characters were drawn by the first pass, and an unknown name has nothing to
            // draw.
            if (q.record != nullptr || q.glyph == nullptr) {
                return false;
            }
            PRIMITIVE_BUILDER one;
            one.Begin(0x12, 0, PBT_DYNAMIC);
            PRIM_VERTEX v[4];
            // Texture coordinates from 0 to 4096 show the glyph's whole image.
            SetVertex(v[0], q.x1, q.y1, 0, 0, 0);
            SetVertex(v[1], q.x2 + 0.5f, q.y1, 4096, 0, 0);
            SetVertex(v[2], q.x1, q.y2 + 0.5f, 0, 4096, 0);
            SetVertex(v[3], q.x2 + 0.5f, q.y2 + 0.5f, 4096, 4096, 0);
            one.AddStrip(4, v);
            submit(q.glyph->m_material_id, one.End(), true, white);
            return true;
        },
        nullptr, 0);
    return 0;
}

}  // namespace KRELL::RFW
