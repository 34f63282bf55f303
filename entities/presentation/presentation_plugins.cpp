/*
 * Implements the text plug-in and the box fitting that the bitmap plug-in shares. Init copies the
 * seed, joins the presentation service's list, fits the clip rectangle to the hybrid and makes the
 * text visible; Tweak can change the seed's settings later. Render looks the text up afresh
 * whenever it draws, through a string ID or a list item, so a changed ID shows at the next draw.
 * It then passes the text with its font, colour and alignment to the string renderer.
 */
#include "entities/presentation/presentation_plugins.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/presentation/presentation_services.h"
#include "entities/presentation/presentation_tweaks.h"
#include "entities/presentation/string_manager_services.h"
#include "render/framework/layer_manager.h"
#include "render/framework/presentation/string_renderer.h"
#include "render/shader/engine_material.h"

namespace {

// The top byte stays; the other three are reversed.
[[nodiscard]] constexpr std::uint32_t ReorderColour(std::uint32_t word) {
    // Swaps the lowest byte with the third and leaves the second in place: the default 0xFF00FFFF
    // becomes 0xFFFFFF00. Applying it twice restores the input, so a colour must pass through it
    // exactly once.
    return (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
}

}  // namespace

// The lengths are read before the rows are normalised, since afterwards both would be 1. An x row
// of length 4 and a y row of length 2 give x from -2 to 2 and y from -1 to 1. A second call on the
// same matrix would therefore shrink the box to one unit each way.
void FitPresentationToHybrid(cMatrix& matrix, PresentationText::FP32RECT& clip) {
    const float w = matrix.xa.Length();
    const float h = matrix.ya.Length();
    clip.x1 = -0.5f * w;
    clip.x2 = 0.5f * w;
    clip.y1 = -0.5f * h;
    clip.y2 = 0.5f * h;
    matrix.xa = Normalised(matrix.xa);
    matrix.ya = Normalised(matrix.ya);
    matrix.za = matrix.xa * matrix.ya;
}

// The IDs and the font name get placeholder texts rather than null, so the pointers can be read
// even when no value was placed.
void HybridPluginSeedPresentationString_Init(HybridPluginSeed* seed) {
    auto* string = static_cast<PluginSeedPresentationString*>(seed);
    string->m_LookupType = PluginPresentationString::FROM_STRING_ID_ONLY;
    string->m_StringID = "<no ID>";
    string->m_ListID = "<no ID>";
    string->m_ListItem = 0;
    string->m_FontName = "<no name>";
    string->m_FontScale = 1.0f;
    string->m_LineSpacing = 1.0f;
    string->m_Colour = 0xFF00FFFFu;
    string->m_VerticalAlign = 0;
    string->m_HorizontalAlign = 0;
    string->m_bRenderClipRegion = 0;
}

void PluginPresentationString::Init() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->AddString(this);
    }
}

// Text pointers are shared with the seed, so their strings must outlive the plug-in.
void PluginPresentationString::Init(HybridPluginSeed* seed) {
    const auto* string = static_cast<const PluginSeedPresentationString*>(seed);
    m_LookupType = string->m_LookupType;
    m_StringID = string->m_StringID;
    m_ListID = string->m_ListID;
    m_ListItem = string->m_ListItem;
    m_FontName = string->m_FontName;
    m_FontScale = string->m_FontScale;
    m_LineSpacing = string->m_LineSpacing;
    m_Colour = ReorderColour(string->m_Colour);
    m_VerticalAlign = string->m_VerticalAlign;
    m_HorizontalAlign = string->m_HorizontalAlign;
    m_bRenderClipRegion = string->m_bRenderClipRegion != 0;
    Init();
    if (mpHybrid != nullptr) {
        FitPresentationToHybrid(mpHybrid->mPosition, m_cliprect);
    }
    // Render returns early while this is false, so the text can be drawn from here on without a
    // further call.
    m_Visible = true;
    SetStringSourceFile("FrontEnd_London.tx");
}

void PluginPresentationString::DeInit() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->RemoveString(this);
    }
}

// Colours take the same byte reversal as in Init, so both routes store one format. Alignments are
// stored unchecked, as Render limits them, and kLineHeight sets the font scale.
void PluginPresentationString::Tweak(std::uint32_t attribute, const void* value) {
    switch (attribute) {
        case kAcquireStringFrom:
            m_LookupType = PresentationTweak::Word(value);
            break;
        case kStringID:
            m_StringID = PresentationTweak::Text(value);
            break;
        case kListID:
            m_ListID = PresentationTweak::Text(value);
            break;
        case kListItemNumber:
            m_ListItem = PresentationTweak::Word(value);
            break;
        case kFontName:
            m_FontName = PresentationTweak::Text(value);
            break;
        case kLineHeight:
            m_FontScale = PresentationTweak::Float(value);
            break;
        case kLineSpacing:
            m_LineSpacing = PresentationTweak::Float(value);
            break;
        case kFontColour:
            m_Colour = ReorderColour(PresentationTweak::Word(value));
            break;
        case kVerticalAlign:
            m_VerticalAlign = PresentationTweak::Word(value);
            break;
        case kHorizontalAlign:
            m_HorizontalAlign = PresentationTweak::Word(value);
            break;
        case kRenderClipRegion:
            m_bRenderClipRegion = PresentationTweak::Flag(value);
            break;
        default:
            break;
    }
}

void PluginPresentationString::SetStringSourceFile(const char* name) {
    // Copies at most 31 characters, and strncpy adds no terminator when the name fills that space,
    // hence the explicit zero in the last byte. Null is stored as an empty name.
    std::strncpy(m_SourceFilename, name != nullptr ? name : "", kSourceFileSize - 1);
    m_SourceFilename[kSourceFileSize - 1] = '\0';
}

// Replaces the box and matrix that the fit in Init produced, and stores the matrix without
// normalising it.
void PluginPresentationString::SetClipRectFromHybrid(const cMatrix& m, float w, float h) {
    m_cliprect.x1 = -0.5f * w;
    m_cliprect.x2 = 0.5f * w;
    m_cliprect.y1 = -0.5f * h;
    m_cliprect.y2 = 0.5f * h;
    if (mpHybrid != nullptr) {
        mpHybrid->mPosition = m;
    }
}

const char16_t* PluginPresentationString::LookUpText() const {
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    if (strings == nullptr) {
        return nullptr;
    }
    const char* id = m_StringID;
    // The list yields a string ID, not text, so both routes end in GetString. Any lookup type
    // other than FROM_LIST_ID_AND_INDEX uses m_StringID.
    if (m_LookupType == FROM_LIST_ID_AND_INDEX) {
        iPresentationServices* presentation = Service<iPresentationServices>::Get();
        id = presentation != nullptr ? presentation->GetListItem(m_ListID, m_ListItem) : nullptr;
    }
    return id != nullptr ? strings->GetString(id) : nullptr;
}

void PluginPresentationString::Render(sRenderView& view, const cTime& /*time*/) const {
    if (!m_Visible || mpHybrid == nullptr) {
        return;
    }
    const char16_t* text = LookUpText();
    if (text == nullptr || text[0] == u'\0') {
        return;
    }
    StringRender::Renderer::RenderInfo info;
    info.str = text;
    info.fontName = m_FontName;
    info.colour = m_Colour;
    info.cliprect = m_cliprect;
    // Points straight at the hybrid's matrix, so the text is drawn at its current placement,
    // whereas the bitmap reads its own from a channel.
    info.pWorldTransform = &mpHybrid->mPosition;
    info.scale = m_FontScale;
    info.lineSpace = m_LineSpacing;
    // The test keeps the cast within 0 to 2. A stray 7 falls back to left here, and to top for the
    // vertical setting below.
    info.horizontalAlign = m_HorizontalAlign <= 2
                               ? static_cast<StringRender::HorizontalJustification>(m_HorizontalAlign)
                               : StringRender::HORIZONTAL_JUSTIFY_LEFT;
    info.verticalAlign = m_VerticalAlign <= 2 ? static_cast<StringRender::VerticalJustification>(m_VerticalAlign)
                                              : StringRender::VERTICAL_JUSTIFY_TOP;
    info.m_bRenderClipRegion = m_bRenderClipRegion;
    info.m_bDropShadow = false;
    info.m_DropShadowOffset = 0.004f;
    info.m_DropShadowColour = 0;
    info.materialInfo.group = LayerManager::GROUP_DEFAULT_CHARS;
    info.materialInfo.layer = 0;
    info.materialInfo.ztestmode = ZDEPTHTEST_GEQUAL;
    const StringRender::Renderer renderer;
    renderer.RenderString(view, info);
}

namespace {

// The float fields use the 32-bit word entry, since a float fills one such word and Tweak reads
// its bits unchanged: 1.0f is 0x3F800000. "LineHeight" fills m_FontScale, matching Tweak.
HybridAttributeEntry gPluginPresentationStringMetaTags[] = {
    AttrU32(PluginPresentationString::kAcquireStringFrom, "AcquireStringFrom",
            SeedOffset(&PluginSeedPresentationString::m_LookupType)),
    AttrString(PluginPresentationString::kStringID, "String ID", SeedOffset(&PluginSeedPresentationString::m_StringID)),
    AttrString(PluginPresentationString::kListID, "List ID", SeedOffset(&PluginSeedPresentationString::m_ListID)),
    AttrU32(PluginPresentationString::kListItemNumber, "List Item Number",
            SeedOffset(&PluginSeedPresentationString::m_ListItem)),
    AttrString(PluginPresentationString::kFontName, "Font Name", SeedOffset(&PluginSeedPresentationString::m_FontName)),
    AttrU32(PluginPresentationString::kLineHeight, "LineHeight",
            SeedOffset(&PluginSeedPresentationString::m_FontScale)),
    AttrU32(PluginPresentationString::kLineSpacing, "LineSpacing",
            SeedOffset(&PluginSeedPresentationString::m_LineSpacing)),
    AttrU32(PluginPresentationString::kFontColour, "FontColour", SeedOffset(&PluginSeedPresentationString::m_Colour)),
    AttrU32(PluginPresentationString::kVerticalAlign, "VerticalAlign",
            SeedOffset(&PluginSeedPresentationString::m_VerticalAlign)),
    AttrU32(PluginPresentationString::kHorizontalAlign, "HorizontalAlign",
            SeedOffset(&PluginSeedPresentationString::m_HorizontalAlign)),
    AttrU32(PluginPresentationString::kRenderClipRegion, "RenderClipRegion",
            SeedOffset(&PluginSeedPresentationString::m_bRenderClipRegion)),
    AttrEnd(),
};
HybridAttributeTable gPluginPresentationStringAttributeTable(gPluginPresentationStringMetaTags);
// Passes mBaseID by address, the variable that GetTypeID returns, together with the sizes of
// plug-in and seed and the function that fills in the seed's defaults.
HybridPluginInfo gPluginPresentationStringInfo("PluginPresentationString", &PluginPresentationString::mBaseID,
                                               PluginPresentationString::kEnum, sizeof(PluginPresentationString),
                                               sizeof(PluginSeedPresentationString),
                                               &gPluginPresentationStringAttributeTable,
                                               &HybridPluginSeedPresentationString_Init);

}  // namespace
