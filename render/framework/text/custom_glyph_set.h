// The named pictures (controller buttons and the like) that text embeds with "\[name\]": up to 32,
// each a texture and a material on the front end's layer. Glyphs are only ever added.
#pragma once
#include <cstddef>
#include <cstdint>

namespace KRELL::RFW {

class cCustomGlyphSet {
public:
    static constexpr int kMaxGlyphs = 32;
    static constexpr std::size_t kMaxName = 64;

    struct SGlyph {
        char m_Code[kMaxName + 1] = {};  // a copy: the glyph asset may unload
        std::int32_t m_texture_id = 0;
        std::int16_t m_material_id = 0;
    };
    using RemapCallback = const char* (*)(const char* name);

    // Ignored when the set is full or the texture name is null or empty; a glyph whose texture fails is
    // kept without a material. Names longer than 64 characters are cut.
    void AddGlyph(const char* code, const char* textureName);
    // The first glyph whose name equals the first `length` characters of `name`; null when none does.
    [[nodiscard]] const SGlyph* GetGlyph(const std::uint16_t* name, int length) const;
    void SetRemap(RemapCallback callback) { m_GlyphRemapCB = callback; }
    [[nodiscard]] int Count() const { return m_GlyphCount; }
    void Reset();  // tests: an empty set again, textures and materials released

private:
    SGlyph m_Glyph[kMaxGlyphs];
    int m_GlyphCount = 0;
    RemapCallback m_GlyphRemapCB = nullptr;
};

extern cCustomGlyphSet gCustomGlyphSet;

}  // namespace KRELL::RFW
