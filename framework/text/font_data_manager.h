// Fonts as the front end uses them: up to four loaded fonts, each with its render-framework font, and
// the font map ("FMP") from font ids to font names. Glyph lists ("GLY") are handed to the renderer's
// custom glyph set.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"

namespace KRELL {

struct SFontResource {
    static constexpr int kNameSize = 32;
    char Name[kNameSize] = {};
    void* pData = nullptr;  // null: the slot is free
    std::int32_t nDataSize = -1;
};

struct FontMap {
    std::int32_t Index = 0;
    const char* pFontName = nullptr;  // inside the "FMP" asset; null: the entry is free
};

class FontDataManager : public Singleton<FontDataManager> {
public:
    static constexpr int kSlots = 4;
    static constexpr int kMapEntries = 4;

    // The slot used, or -1 when all four are taken (the font is then refused with a diagnostic).
    int RegisterFontResource(const char* name, void* data, std::int32_t size);
    void UnregisterFontResource(const void* data);
    int AssetLoad(void* data, std::int32_t size, const char* name) { return RegisterFontResource(name, data, size); }
    void AssetUnLoad(const void* data) { UnregisterFontResource(data); }

    // Hands each "glyph:image" line to the custom glyph set; the colon becomes a 0 byte. An asset with
    // an unterminated line is refused whole; returns false then.
    bool RegisterGlyphResource(const char* name, void* data, std::uint32_t size);
    bool GlyphAssetLoad(void* data, std::uint32_t size, const char* name) {
        return RegisterGlyphResource(name, data, size);
    }
    void GlyphAssetUnLoad() {}

    // Reads a font map into the free entries; lines finding no free entry are skipped. Refused whole
    // (false) when a line is unterminated.
    bool FontMapLoad(const char* data, std::uint32_t size, const char* name);
    void FontMapUnLoad();

    [[nodiscard]] int GetResourceCount() const;
    // The font to draw with for an id: the first loaded font whose name begins with the mapped name,
    // else the first loaded font; null with no font.
    [[nodiscard]] const SFontResource* GetResource(std::int32_t fontId) const;
    [[nodiscard]] const SFontResource& Slot(int slot) const { return m_Resource[slot]; }
    [[nodiscard]] const FontMap& MapEntry(int entry) const { return m_FontMap[entry]; }

private:
    SFontResource m_Resource[kSlots];
    FontMap m_FontMap[kMapEntries];
};

}  // namespace KRELL
