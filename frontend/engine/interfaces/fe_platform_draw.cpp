// Drawing the three object kinds the front end shows: images as one textured quad, strings through the
// bitmap fonts (outline first), and effects, which are only placed for the effects runtime.
#include <algorithm>
#include <cstring>

#include "framework/text/tx_data.h"
#include "frontend/engine/colour_mapper.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_platform_renderer.h"
#include "frontend/engine/manager/fe_manager.h"
#include "render/framework/render_framework.h"
#include "render/framework/text/orvik_font.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace {

// A labelled string's text from the tables loaded now: a table that arrives after its package was read (a
// chapter's localised part) still gives the string its words. No label, or one no table holds, gives null.
const char16_t* LabelledText(const FEString& string) {
    // Zero and all ones both mean the string carries no label. Neither is looked up, so ShownText
    // falls back on the string's own text.
    constexpr std::uint32_t kNoLabel = 0xFFFFFFFFu;
    return string.LabelHash != 0 && string.LabelHash != kNoLabel ? KRELL::TxData::GetLocalizedString(string.LabelHash)
                                                                 : nullptr;
}

constexpr std::uint32_t kImagePrimitiveFormat = 0x1A;
constexpr std::uint32_t kImagePrimitiveFlags = 0x8030;
constexpr std::uint32_t kUpperLeftOffset = 68;  // image data: texture corners after the object data
constexpr std::uint32_t kLowerRightOffset = 76;
constexpr std::uint32_t kEffectColourOffset = 68;  // string data: the outline colour
// Box width for a string whose MaxWidth is 0. Centred, such a box reaches 1300 units to either
// side of the string's position.
constexpr float kNoMaxWidth = 2600.0f;
constexpr float kOpenBottom = 65536.0f;

// The laid-out text of a font description whose lines, laid out from the left, end `lastLine` after the
// box's left edge: one line spans that much from where its justification puts it; more lines of a
// wrapped text take the whole box.
FETextBounds TextBounds(const KRELL::RFW::RenderInfo& info, const float lastLine, const bool wraps) {
    FETextBounds b;
    const KRELL::RFW::FP32RECT& clip = info.cliprect;
    b.top = clip.y1;
    // LineCount is 0 for a single line, hence the + 1: a count of 2 with a stringHeight of 30
    // gives a text 90 high.
    b.bottom = clip.y1 + static_cast<float>(info.LineCount + 1) * info.stringHeight;
    b.wordBroken = info.bWordBroken;
    const float boxWidth = clip.x2 - clip.x1;
    const float width = info.LineCount > 0 && wraps ? boxWidth : std::max(lastLine, 0.0f);
    // With a box from 100 to 500 and a last line of 120, right gives 380 to 500, centre 240 to 360
    // and left 100 to 220.
    if (info.justification == KRELL::RFW::JUSTIFY_RIGHT) {
        b.left = clip.x2 - width;
    } else if (info.justification == KRELL::RFW::JUSTIFY_CENTER) {
        b.left = clip.x1 + 0.5f * (boxWidth - width);
    } else {
        b.left = clip.x1;
    }
    b.right = b.left + width;
    // Without wrapping the clip box is only the wide default, not a limit the text must fit, so
    // the text's own extent is reported as its box.
    b.boxLeft = wraps ? clip.x1 : b.left;
    b.boxRight = wraps ? clip.x2 : b.right;
    b.drawn = true;
    return b;
}

FEVector3 CornerSum(const FEVector3& a, const FEVector3& b, const float sign) {
    return {a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z};
}

// Copies the bytes out instead of casting the pointer, as raw object data promises no alignment.
// When DataAt gives null the vector keeps its default value.
FEVector2 ReadVector2(const FEObject& object, const std::uint32_t offset) {
    FEVector2 v;
    if (const std::uint8_t* p = object.DataAt(offset, sizeof(FEVector2))) {
        std::memcpy(&v, p, sizeof(v));
    }
    return v;
}

// Fixed point with 12 fraction bits: 0.5 becomes 2048 and 1.0 becomes 4096. The 16-bit result
// holds coordinates from -8 up to just under 8, and the fraction left over is cut towards zero.
std::int16_t ImageFixed12(const float v) {
    return static_cast<std::int16_t>(static_cast<std::int32_t>(v * 4096.0f));
}

// The corner's own z is dropped for a constant -1, so an image turned out of the screen plane is
// still drawn flat, with only its x and y showing the turn.
void SetImageVertex(PRIM_VERTEX& v, const FEVector3& at, const float u, const float tv, const std::uint32_t colour) {
    v = PRIM_VERTEX{};
    v.pos.xyz32[0] = at.x;
    v.pos.xyz32[1] = at.y;
    v.pos.xyz32[2] = -1.0f;
    v.uv[0].uv16s.u = ImageFixed12(u);
    v.uv[0].uv16s.v = ImageFixed12(tv);
    v.colour.rgba32 = colour;
}

// Alpha, blue, green, red from the top byte down: the fonts' colour word.
std::uint32_t FontColour(const FEColor& c) {
    // Clamping comes before the shifts, so a channel above 255 can't spill into its neighbour. Red
    // 255, green 128, blue 0, alpha 255 packs to 0xFF0080FF.
    const auto ch = [](const std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return (ch(c.a) << 24) | (ch(c.b) << 16) | (ch(c.g) << 8) | ch(c.r);
}

}  // namespace

// Both sizes stay 0 when the active region's index is out of range, so callers have to cope with
// an empty size.
void cFEInterfacePlatform::ActiveRegionVirtualSize(float& w, float& h) {
    w = 0.0f;
    h = 0.0f;
    const long active = RenderRegionManager::active_RenderRegion;
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        w = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualWidth);
        h = static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualHeight);
    }
}

// The quad's vertices stay in front-end units and contextTransform travels with the primitive.
// contextMatrix is used here only to test whether the image reaches the screen, so the two must
// describe the same context.
void cFEInterfacePlatform::RenderImage(FEImage* image, const FEMatrix4& contextMatrix,
                                       const std::uint8_t* contextTransform, const FEColor& contextColour) {
    if (image == nullptr || (image->Flags & FEObjFlags::kHidden) != 0 || image->pData == nullptr) {
        return;
    }
    const FEngImageHandle* handle = GetImageHandle(image);
    if (handle == nullptr) {
        return;
    }
    // The context's colour is multiplied in before the alpha test, so an opaque image in a fully
    // faded group is skipped as well.
    const FEColor colour = image->GetColor().Modulate(contextColour);
    if (colour.a == 0) {
        return;
    }
    // The first two rows come back already scaled by half the size, so the corners are the origin
    // plus or minus each row. An unturned 200 by 100 image at (50, 20) without a pivot has rows
    // (100, 0, 0) and (0, 50, 0), giving (-50, -30) top left and (150, 70) bottom right. The call
    // also writes the docked position into the image's data.
    const FEMatrix4 t = MakeFEngTransform(*image, image->Flags);
    const FEVector3 origin{t.m41, t.m42, t.m43};
    const FEVector3 x{t.m11, t.m12, t.m13};
    const FEVector3 y{t.m21, t.m22, t.m23};
    const FEVector3 topLeft = CornerSum(CornerSum(origin, x, -1.0f), y, -1.0f);
    const FEVector3 topRight = CornerSum(CornerSum(origin, x, 1.0f), y, -1.0f);
    const FEVector3 botLeft = CornerSum(CornerSum(origin, x, -1.0f), y, 1.0f);
    const FEVector3 botRight = CornerSum(CornerSum(origin, x, 1.0f), y, 1.0f);
    FEVector3 tl;
    FEVector3 br;
    // Two opposite corners are enough for the test, which treats them as the ends of an upright
    // box.
    FEMultMatrix(tl, contextMatrix, topLeft);
    FEMultMatrix(br, contextMatrix, botRight);
    if (!ImageShows(tl, br, sScreenRenderWidth, sScreenRenderHeight)) {
        return;
    }
    // Runs just for images that passed the tests above. The texture corners are read after it, so
    // changes it makes to them show in this draw, while the quad's corners and colour are already
    // fixed.
    if (image->mCallBack.pFunction != nullptr) {
        image->mCallBack.pFunction(image->mCallBack.pData);
    }
    const FEVector2 ul = ReadVector2(*image, kUpperLeftOffset);
    const FEVector2 lr = ReadVector2(*image, kLowerRightOffset);
    const std::uint32_t vertexColour = ImageVertexColour(colour);
    PRIM_VERTEX v[4];
    // Strip order: top left, top right, bottom left, bottom right. The two triangles share the
    // diagonal from top right to bottom left, so swapping entries would fold the quad.
    SetImageVertex(v[0], topLeft, ul.x, ul.y, vertexColour);
    SetImageVertex(v[1], topRight, lr.x, ul.y, vertexColour);
    SetImageVertex(v[2], botLeft, ul.x, lr.y, vertexColour);
    SetImageVertex(v[3], botRight, lr.x, lr.y, vertexColour);
    PRIMITIVE_BUILDER builder;
    builder.Begin(kImagePrimitiveFormat, 0, PBT_DYNAMIC);
    builder.AddStrip(4, v);
    const std::uint32_t* prim = builder.End();
    if (prim != nullptr) {
        Scene::Add2DPrimitive(handle->material, prim, contextTransform, kImagePrimitiveFlags);
    }
}

// Fills in everything the font needs to place a string: anchor, box, justification, scale and
// text. The font then lays the text out once to learn its height, and only after that can the box
// be aligned vertically. A null `text` means the string's own shown text. Docking writes the
// position back into the string's data, so measuring a string does so too.
void cFEInterfacePlatform::CreateRenderInfo(KRELL::RFW::RenderInfo* info, FEString* string, std::uint32_t* lineBreaks,
                                            const std::size_t capacity, const std::uint8_t* contextTransform,
                                            const char16_t* const text) {
    if (info == nullptr || string == nullptr || string->pData == nullptr) {
        return;
    }
    float screenW = 0.0f;
    float screenH = 0.0f;
    const bool wide = DetermineFEngScreenDimensions(&screenW, &screenH, false);
    float posX = 0.0f;
    float posY = 0.0f;
    AdjustPositionsDueToDocking(*string, string->Flags, screenW, screenH, wide, &posX, &posY);
    const FEVector3 size = string->GetSize();
    // MaxWidth is in unscaled units: 400 at a horizontal scale of 0.5 wraps at 200.
    const float width = string->MaxWidth != 0 ? static_cast<float>(string->MaxWidth) * size.x : kNoMaxWidth;
    KRELL::RFW::FP32RECT& clip = info->cliprect;
    // posX is the anchor the justification refers to. For posX 100 and width 200 the box is -100
    // to 100 for right, 0 to 200 for centre and 100 to 300 for left. Right wins if both format
    // bits are set.
    if ((string->Format & FEStringFormat::kRight) != 0) {
        clip.x1 = posX - width;
        clip.x2 = posX;
        info->justification = KRELL::RFW::JUSTIFY_RIGHT;
    } else if ((string->Format & FEStringFormat::kCentre) != 0) {
        clip.x1 = posX - width / 2.0f;
        clip.x2 = posX + width / 2.0f;
        info->justification = KRELL::RFW::JUSTIFY_CENTER;
    } else {
        clip.x1 = posX;
        clip.x2 = posX + width;
        info->justification = KRELL::RFW::JUSTIFY_LEFT;
    }
    // A box with some width gets a tenth of a unit of slack on its right; one of zero width, as
    // from a zero scale, stays empty.
    if (clip.x1 != clip.x2) {
        clip.x2 += 0.1f;
    }
    const char16_t* shown = text != nullptr ? text : ShownText(*string);
    clip.y1 = posY;
    clip.y2 = posY + kOpenBottom;
    // Only the pointer is stored, so the text has to outlive each use of `info`.
    info->str = reinterpret_cast<const std::uint16_t*>(shown);
    info->xScale = size.x;
    info->yScale = size.y;
    info->pMat = contextTransform;
    info->bRenderRegion = false;
    info->leading = static_cast<float>(string->Leading);
    const FEngFontHandle* handle = mHandles.Font(string->Handle);
    // The layout supplies the LineCount and stringHeight used below. Both callers return early
    // when there is no font, so they don't reach the height sum without it. Without a break buffer
    // the capacity is forced to 0, whatever was passed.
    if (handle != nullptr && handle->font != nullptr) {
        static_cast<void>(handle->font->GetFormatInfo(info, lineBreaks, lineBreaks != nullptr ? capacity : 0));
    }
    const float height = static_cast<float>(info->LineCount + 1) * info->stringHeight;
    clip.y2 = clip.y1 + height;
    // For three lines of 20 at posY, bottom alignment spans posY - 60 to posY and middle spans
    // posY - 30 to posY + 30. With neither bit the text hangs down from posY.
    if ((string->Format & FEStringFormat::kBottom) != 0) {
        clip.y2 = posY;
        clip.y1 = posY - height;
    } else if ((string->Format & FEStringFormat::kMiddle) != 0) {
        clip.y2 = clip.y1 + height / 2.0f;
        clip.y1 = clip.y2 - height;
    }
}

// The label's text from the tables goes first, then the string's own, then an empty literal, so
// the result is never null.
const char16_t* cFEInterfacePlatform::ShownText(const FEString& string) {
    const char16_t* const labelled = LabelledText(string);
    return labelled != nullptr ? labelled : string.string.Get() != nullptr ? string.string.Get() : u"";
}

// Lays the text out twice: once as the string asks, for box, justification and line count, and
// once from the left, for where the last line ends. TextBounds joins the two. A hidden string, or
// one without data or font, gives default bounds.
FETextBounds cFEInterfacePlatform::MeasureString(FEString* string, const char16_t* const text,
                                                 const std::uint8_t* contextTransform) {
    if (string == nullptr || (string->Flags & FEObjFlags::kHidden) != 0 || string->pData == nullptr) {
        return {};
    }
    const FEngFontHandle* handle = mHandles.Font(string->Handle);
    if (handle == nullptr || handle->font == nullptr) {
        return {};
    }
    KRELL::RFW::RenderInfo info;
    info.material_override = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    CreateRenderInfo(&info, string, nullptr, 0, contextTransform, text);
    // Works on a copy, since TextBounds still needs the real justification held in `info`.
    KRELL::RFW::RenderInfo measure = info;
    measure.justification = KRELL::RFW::JUSTIFY_LEFT;
    static_cast<void>(handle->font->GetFormatInfo(&measure, nullptr, 0));
    return TextBounds(info, measure.stringLength, string->MaxWidth != 0);
}

// Draws the outline font first and the face font over it, both from one RenderInfo, so whatever
// the outline pass changes for itself must be put back before the face is drawn.
void cFEInterfacePlatform::RenderString(FEString* string, const std::uint8_t* contextTransform,
                                        const FEColor& contextColour, FETextBounds* bounds) {
    if (string == nullptr || (string->Flags & FEObjFlags::kHidden) != 0 || string->pData == nullptr) {
        return;
    }
    const FEngFontHandle* handle = mHandles.Font(string->Handle);
    if (handle == nullptr || handle->font == nullptr) {
        return;
    }
    KRELL::RFW::RenderInfo info;
    info.material_override = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    CreateRenderInfo(&info, string, nullptr, 0, contextTransform);
    // The bounds cover the face text alone; the outline's wider reach isn't included.
    if (bounds != nullptr) {
        *bounds = MeasureString(string, nullptr, contextTransform);
    }

    // The digit 0 stands for the whole font when the two are lined up. If the outline's is 24 wide
    // against 20, outlineX is 2; with x offsets of -1 and 1, offsetX is 2, so the box's left edge
    // stays put and its right edge moves by 4. If either font lacks the digit, nothing shifts.
    if (handle->effect != nullptr) {
        const KRELL::RFW::CHARACTER* fc = handle->font->GetUniCharacter('0');
        const KRELL::RFW::CHARACTER* ec = handle->effect->GetUniCharacter('0');
        float outlineX = 0.0f;
        float outlineY = 0.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        if (fc != nullptr && ec != nullptr) {
            outlineX = static_cast<float>((static_cast<int>(ec->width) - static_cast<int>(fc->width)) / 2);
            outlineY = static_cast<float>((static_cast<int>(ec->height) - static_cast<int>(fc->height)) / 2);
            offsetX = static_cast<float>(static_cast<int>(fc->xoffset) - static_cast<int>(ec->xoffset));
            offsetY = static_cast<float>(static_cast<int>(fc->yoffset) - static_cast<int>(ec->yoffset));
        }
        // Kept so that the face is drawn in its own box, not the outline's shifted one.
        const KRELL::RFW::FP32RECT saved = info.cliprect;
        info.cliprect.x1 += offsetX - outlineX;
        info.cliprect.x2 += offsetX + outlineX;
        info.cliprect.y1 += offsetY - outlineY;
        info.cliprect.y2 += offsetY + outlineY;
        FEColor effectColour;
        if (const std::uint8_t* p = string->DataAt(kEffectColourOffset, sizeof(FEColor))) {
            std::memcpy(&effectColour, p, sizeof(effectColour));
        }
        info.colour = FontColour(effectColour);
        static_cast<void>(handle->effect->drawcolouredtext_clipped(&info));
        info.cliprect = saved;
    }

    FEColor colour = string->GetColor();
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    const auto byte = [](const std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    // Remapping sees the string's own colour, before the context tints or fades it, so a fade
    // can't change which colour is looked up. Alpha takes no part and is carried over.
    if (ColourMapper::Get().RemapColour(byte(colour.r), byte(colour.g), byte(colour.b), &r, &g, &b)) {
        colour = FEColor(b, g, r, colour.a);
    }
    const FEColor shown = colour.Modulate(contextColour);
    if (bounds != nullptr && shown.a == 0) {
        bounds->drawn = false;  // faded out whole (a tag before it flies, a prompt not yet shown): nobody sees it
    }
    info.colour = FontColour(shown);
    static_cast<void>(handle->font->drawcolouredtext_clipped(&info));
}

// Carries the position through three spaces: context pixels, front-end units around the screen
// centre for docking, then the effects runtime's units.
void cFEInterfacePlatform::RenderEffect(FEEffect* effect, const FEMatrix4& contextMatrix) {
    if (effect == nullptr || effect->pData == nullptr) {
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    ActiveRegionVirtualSize(w, h);
    FEVector3 pos = effect->FEObject::GetPosition();
    FEVector3 pixels;
    FEMultMatrix(pixels, contextMatrix, FEVector3{pos.x, pos.y, 0.0f});
    // Docking measures from the screen centre, so half the region is taken off: in a region 1280
    // wide, pixel 640 becomes 0.
    pos.x = pixels.x - w / 2.0f;
    pos.y = pixels.y - h / 2.0f;
    float screenW = 0.0f;
    float screenH = 0.0f;
    const bool wide = DetermineFEngScreenDimensions(&screenW, &screenH, false);
    float posX = 0.0f;
    float posY = 0.0f;
    // Docked on a copy: the effect's own data keeps its position.
    DockPosition(pos, effect->GetPivot(), effect->Flags, screenW, screenH, wide, &posX, &posY);
    const float effectH = wide ? h : h * 1.333f;
    const float k = cRenderFrameWork::GetMe()->GetDisplayAspect() > 1.7f ? 0.0016666667f : 0.00125502015f;
    // Dividing by half the screen makes an edge 1 or -1, and both axes change sign. In a 1280 by
    // 720 region on a display wider than 1.7, the right edge gives about -1.067 and the bottom
    // edge -0.6.
    effect->m_PyraX = -(w / 2.0f * k) * posX / (screenW / 2.0f);
    effect->m_PyraY = -(effectH / 2.0f / 600.0f) * posY / (screenH / 2.0f);
    effect->Update(gFEngManager.mPrevTime);
}
