// The render framework's bitmap font: a font file already in memory (checked against its size), its
// texture and material, character lookup by code, and the text engine that lays out 16-bit strings in a
// box and draws or measures them. One global set of named custom glyphs embeds pictures in text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/text/font_records.h"

namespace KRELL::RFW {

using CHARACTER = KRELL::alt::CHARACTER;

struct FP32RECT {
    float x1 = 0;  // left
    float y1 = 0;  // top
    float x2 = 0;  // right
    float y2 = 0;  // bottom
};

enum Justification : int { JUSTIFY_LEFT = 0, JUSTIFY_RIGHT = 1, JUSTIFY_CENTER = 2 };

struct RenderInfo {
    std::uint32_t colour = 0x80FFFFFF;  // alpha, blue, green, red from the top byte down
    std::uint32_t gradient = 0;         // bottom colour of a vertical gradient
    FP32RECT cliprect;
    const std::uint16_t* str = nullptr;  // zero-terminated
    const std::uint8_t* pMat = nullptr;  // display-list matrix, or null for the region's 2D space
    float xScale = 1.0f;
    float yScale = 1.0f;
    int justification = JUSTIFY_LEFT;
    float leading = 0;  // texels between lines before scaling
    bool bGradient = false;
    bool bRenderRegion = false;
    // Outputs.
    std::uint32_t LineCount = 0;  // line breaks: lines - 1
    float stringLength = 0;
    float stringHeight = 0;
    bool bWordBroken = false;
    std::int32_t material_override = 0;  // INVALID_MATERIAL_HANDLE: the font's material
};

class cOrvikFont {
public:
    static constexpr std::size_t kMaxName = 64;
    static constexpr std::uint32_t kHeaderBytes = 128;  // fields and 24 state words
    static constexpr std::uint32_t kLineHeightOffset = 36;

    cOrvikFont() = default;
    cOrvikFont(const cOrvikFont&) = delete;
    cOrvikFont& operator=(const cOrvikFont&) = delete;
    ~cOrvikFont();

    // Loads a font file of `size` bytes, which stays in memory while loaded and is written to (palette
    // ramp, prepared-texels flag). False, with nothing registered or written, when the name is missing or
    // longer than 64 characters, or any table, shape or palette lies outside the file.
    bool Load(const char* name, char* data, std::int32_t size, const char* group);
    void UnLoad();

    [[nodiscard]] bool IsLoaded() const { return m_pFontFile != nullptr; }
    [[nodiscard]] const CHARACTER* GetUniCharacter(std::uint32_t code) const;  // null when absent
    [[nodiscard]] std::int32_t GetAdvance(const CHARACTER& c) const;
    void CopyMetrics(const cOrvikFont* other);

    // Draws the text (font pass, then one primitive per custom glyph); fills the outputs. Returns 0.
    std::uint32_t drawcolouredtext_clipped(RenderInfo* pRI);
    // Lays the text out without drawing; writes each line's break index into pLineBreaks (at most
    // `capacity` of them). Returns the number of glyph quads.
    std::uint32_t GetFormatInfo(RenderInfo* pRI, std::uint32_t* pLineBreaks, std::size_t capacity);

    [[nodiscard]] const char* Name() const { return mName; }
    [[nodiscard]] const char* GroupName() const { return mpGroupName; }
    [[nodiscard]] std::int32_t TextureId() const { return fonttexture_id; }
    [[nodiscard]] std::int16_t MaterialId() const { return fontmaterial_id; }
    [[nodiscard]] std::int16_t TextureWidth() const { return twidth; }
    [[nodiscard]] std::int16_t TextureHeight() const { return theight; }
    [[nodiscard]] std::int32_t LineHeight() const { return m_Height; }
    [[nodiscard]] std::int32_t CharStructSize() const { return mFontCharStructSize; }
    [[nodiscard]] const CHARACTER& GetMaxCharacter() const { return MaxCharacter; }

private:
    // The file's header, tables, shape and palette lie inside `size` bytes.
    [[nodiscard]] static bool CheckFile(const std::uint8_t* data, std::int32_t size, const char* name);
    bool Load(std::uint8_t* data, std::int32_t size);

    std::int32_t fonttexture_id = 0;
    std::int16_t fontmaterial_id = 0;
    std::uint8_t* m_pFontFile = nullptr;
    std::int16_t twidth = 0;
    std::int16_t theight = 0;
    std::int32_t m_Height = 0;
    bool m_Kern = false;  // kerning is never applied
    std::int32_t mFontCharStructSize = 0;
    char mName[kMaxName + 1] = {};
    const char* mpGroupName = nullptr;
    CHARACTER MaxCharacter{};  // embedded-glyph metrics, always in the 16-byte layout
};

}  // namespace KRELL::RFW
