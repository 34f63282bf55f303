// The presentation text and bitmap plug-ins: items of the presentation layer drawn at a hybrid in 3-D.
// They join the string-render module's lists when initialised, leave them when de-initialised, and draw
// themselves when it renders.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "foundation/maths/time.h"
#include "render/framework/memory/resources.h"
#include "render/framework/presentation/presentation_quads.h"

struct sRenderView;
class cScubiWriter;
class cScubiReader;

struct alignas(16) PluginSeedPresentationString : HybridPluginSeed {
    std::uint32_t m_LookupType;
    const char* m_StringID;
    const char* m_ListID;
    std::uint32_t m_ListItem;
    const char* m_FontName;
    float m_FontScale;
    float m_LineSpacing;
    std::uint32_t m_Colour;  // 0xAARRGGBB as placed; stored with the low three bytes reversed
    std::uint32_t m_VerticalAlign;
    std::uint32_t m_HorizontalAlign;
    std::uint32_t m_bRenderClipRegion;
};

void HybridPluginSeedPresentationString_Init(HybridPluginSeed* seed);

// The text or picture box of a hybrid scaled in the editor: the clip rectangle spans the lengths of its x
// and y rows around the origin, and its matrix keeps only their directions (z row = x cross y).
void FitPresentationToHybrid(cMatrix& matrix, PresentationText::FP32RECT& clip);

class PluginPresentationString : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 76;
    static constexpr std::uint32_t kSourceFileSize = 32;
    enum Attribute : std::uint32_t {
        kAcquireStringFrom = 0,
        kStringID = 1,
        kListID = 2,
        kListItemNumber = 3,
        kFontName = 4,
        kLineHeight = 5,
        kLineSpacing = 6,
        kFontColour = 7,
        kVerticalAlign = 8,
        kHorizontalAlign = 9,
        kRenderClipRegion = 10,
    };
    enum LookupType : std::uint32_t { FROM_STRING_ID_ONLY = 0, FROM_LIST_ID_AND_INDEX = 1 };

    PluginPresentationString() = default;
    PluginPresentationString(const PluginPresentationString&) = delete;
    PluginPresentationString& operator=(const PluginPresentationString&) = delete;

    // Joins the string-render module's list.
    void Init();
    void Init(HybridPluginSeed* seed) override;
    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // Draws the text at the hybrid while visible; a missing or empty text draws nothing.
    virtual void Render(sRenderView& view, const cTime& time) const;
    // The text to draw now, or null.
    [[nodiscard]] const char16_t* LookUpText() const;
    void SetStringSourceFile(const char* name);
    void SetClipRectFromHybrid(const cMatrix& m, float w, float h);

    std::uint32_t m_Colour = 0;
    std::uint32_t m_LookupType = FROM_STRING_ID_ONLY;
    const char* m_StringID = nullptr;
    const char* m_ListID = nullptr;
    std::uint32_t m_ListItem = 0;
    const char* m_FontName = nullptr;
    float m_FontScale = 1.0f;
    float m_LineSpacing = 1.0f;
    std::uint32_t m_VerticalAlign = 0;
    std::uint32_t m_HorizontalAlign = 0;
    bool m_bRenderClipRegion = false;
    PresentationText::FP32RECT m_cliprect;
    bool m_Visible = false;
    char m_SourceFilename[kSourceFileSize] = {};

    static inline std::uint32_t mBaseID = 0;
};

struct alignas(16) PluginSeedPresentationBitmap : HybridPluginSeed {
    std::uint32_t m_bUseGlyph;
    std::uint32_t m_bIsAnimated;
    ResourceIdentifier m_TGAName;  // not used
    const char* m_StringID;
    std::uint32_t m_Colour;
    std::uint32_t m_bRenderClipRegion;
    std::uint32_t m_bStretch;
    const char* m_FileName;
};

void HybridPluginSeedPresentationBitmap_Init(HybridPluginSeed* seed);

// A picture, or a row of custom glyphs, drawn at the hybrid. Its placement reaches the renderer through a
// value channel, so that drawing between steps sees it interpolated.
class PluginPresentationBitmap : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 77;
    static constexpr std::int32_t kFullUV = 4096;
    enum Attribute : std::uint32_t {
        kUseGlyph = 0,
        kIsAnimated = 1,
        kTGAName = 2,
        kStringID = 3,
        kFontColour = 4,
        kRenderClipRegion = 5,
        kStretch = 6,
        kFileName = 7,
    };

    PluginPresentationBitmap() = default;
    PluginPresentationBitmap(const PluginPresentationBitmap&) = delete;
    PluginPresentationBitmap& operator=(const PluginPresentationBitmap&) = delete;

    // Joins the string-render module's list.
    void Init();
    void Init(HybridPluginSeed* seed) override;
    void DeInit() override;
    void PreUpdate() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    virtual void Render(sRenderView& view, const cTime& time) const;
    void SetClipRectFromHybrid(const cMatrix& m, float w, float h);
    // The picture's texture and a material for it; nothing for an empty name.
    void RegisterBitmapTGA(const char* name);
    void UnregisterBitmapTGA();

    std::uint32_t m_Colour = 0xFFFFFFFFu;
    std::uint32_t m_FrameCounter = 0;
    bool m_FirstUpdate = true;
    std::int32_t m_FrameStartTime = 0;
    const char* m_StringID = nullptr;
    bool m_bRenderClipRegion = false;
    bool m_bStretch = true;
    const char* m_FileName = nullptr;
    bool m_bIsAnimated = false;
    bool m_bUseGlyph = false;
    std::int16_t m_MaterialID = 0;
    std::int32_t m_TextureID = -1;
    // In 1/4096 of the texture.
    std::int32_t m_CurrentTexU1 = 0;
    std::int32_t m_CurrentTexU2 = 0;
    std::int32_t m_CurrentTexV1 = 0;
    std::int32_t m_CurrentTexV2 = 0;
    PresentationText::FP32RECT m_cliprect;
    bool m_Visible = false;
    cScubiWriter* mpScubiWriter = nullptr;
    cScubiReader* mpScubiReader = nullptr;

    static inline std::uint32_t mBaseID = 0;
};
