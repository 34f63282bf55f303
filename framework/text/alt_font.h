// Fonts as the render framework's string and bitmap renderers use them: every loaded "TTF" font with
// its character table, its texture and up to ten materials, found by name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/singleton.h"
#include "framework/text/font_records.h"

namespace KRELL::alt {

struct FEMaterialInfo {
    const char* group = nullptr;  // layer-group name
    std::int16_t layer = 0;
    std::int32_t ztestmode = 0;  // ZDepthTestMethod: 0 never ... 6 equal
};

inline constexpr int kMaxMaterials = 10;

class Font {
public:
    // Checks a font file before anything reads or changes it: the header, the character table, the
    // texture shape and the palette must lie inside it, and the table must hold 'O', 'M' or space to
    // size the largest glyph from. Prints a diagnostic naming the file when not.
    [[nodiscard]] static bool CheckFile(const void* data, std::int32_t size, const char* name);

    // Returns 1 on success, 0 when the data or name is missing or the file fails its check.
    int Init(const char* name, void* data, std::int32_t size);
    // Releases the materials and the texture.
    void Release();

    [[nodiscard]] const CHARACTER* GetUniCharacter(std::uint16_t code) const;
    [[nodiscard]] std::int32_t GetCharacterAdvance(std::uint16_t code) const;
    [[nodiscard]] std::int32_t GetAdvance(const CHARACTER* record) const;
    [[nodiscard]] std::uint16_t GetCharacterCount() const;
    [[nodiscard]] const std::uint8_t* GetCharacterTable() const;
    [[nodiscard]] std::int16_t GetMaterialHandle(const FEMaterialInfo& info) const;
    std::int16_t AddMaterialHandle(const FEMaterialInfo& info);

    [[nodiscard]] bool Enabled() const { return m_Enabled; }
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] const void* Data() const { return m_pData; }
    [[nodiscard]] std::int32_t DataSize() const { return m_nDataSize; }
    [[nodiscard]] std::int32_t TextureId() const { return fonttexture_id; }
    [[nodiscard]] std::int16_t TextureWidth() const { return twidth; }
    [[nodiscard]] std::int16_t TextureHeight() const { return theight; }
    [[nodiscard]] std::int32_t CharStructSize() const { return mFontCharStructSize; }
    [[nodiscard]] const CHARACTER& GetMaxCharacter() const { return MaxCharacter; }
    [[nodiscard]] std::uint32_t MaterialCount() const { return m_numFontMaterials; }

private:
    [[nodiscard]] const FILEHEADER* Header() const { return static_cast<const FILEHEADER*>(m_pData); }
    [[nodiscard]] const CHARACTER* Find(std::uint16_t code) const;

    bool m_Enabled = false;
    std::string m_Name;
    void* m_pData = nullptr;
    std::int32_t m_nDataSize = 0;
    std::int32_t fonttexture_id = -1;
    std::int16_t twidth = 0;
    std::int16_t theight = 0;
    bool m_Kern = false;
    std::int32_t mFontCharStructSize = 12;
    CHARACTER MaxCharacter{};
    FEMaterialInfo m_FontMaterialInfos[kMaxMaterials] = {};
    std::int16_t m_FontMaterialIds[kMaxMaterials] = {};
    std::uint32_t m_numFontMaterials = 0;
};

class GlyphSet {
public:
    static constexpr int kMaxGlyphs = 48;
    static constexpr std::size_t kMaxName = 63;

    struct Glyph {
        std::string m_Code;
        std::int32_t m_texture_id = -1;
        FEMaterialInfo m_MaterialInfos[kMaxMaterials] = {};
        std::int16_t m_MaterialIds[kMaxMaterials] = {};
        std::uint32_t m_numMaterials = 0;
        [[nodiscard]] std::int16_t GetMaterialHandle(const FEMaterialInfo& info) const;
    };
    using RemapCallback = const char* (*)(const char* name);

    // The glyph named by at most `length` (up to 63) characters of a 16-bit name, after the remap.
    [[nodiscard]] const Glyph* GetGlyph(const char16_t* name, std::size_t length) const;
    void SetRemap(RemapCallback callback) { m_GlyphRemapCB = callback; }
    [[nodiscard]] int Count() const { return m_GlyphCount; }

private:
    Glyph m_Glyph[kMaxGlyphs];
    int m_GlyphCount = 0;  // nothing adds glyphs here: the set stays empty
    RemapCallback m_GlyphRemapCB = nullptr;
};

class FontDataManager : public Singleton<FontDataManager> {
public:
    FontDataManager();
    ~FontDataManager() override;

    // Registers the "FMP", "TTF" and "GLY" handlers (once, from the game services); the destructor
    // removes them.
    void Init();

    // False when the font was refused (see Font::Init).
    bool AssetLoad(void* data, std::int32_t size, const char* name);
    void AssetUnLoad(const void* data);
    [[nodiscard]] Font* GetNamedFont(const char* name) const;
    [[nodiscard]] int FontCount() const { return static_cast<int>(m_Fonts.size()); }
    [[nodiscard]] GlyphSet& Glyphs() { return m_GlyphSet; }
    [[nodiscard]] const GlyphSet& Glyphs() const { return m_GlyphSet; }

private:
    std::vector<std::unique_ptr<Font>> m_Fonts;
    GlyphSet m_GlyphSet;
    FEMaterialInfo m_MaterialInfos[kMaxMaterials] = {};
    std::uint32_t m_numMaterialInfos = 0;
    bool m_bRegistered = false;
};

}  // namespace KRELL::alt
