// How a string object's text lays out as it would be drawn: the lines it wraps into, where each line
// after the first starts, the height of the block and whether a word had to be split to fit. The
// string's own font measures it, as the front end will draw it; a measure installed in its place (a test's)
// comes first, and a fixed-pitch measure stands in while the font is not loaded.
#pragma once
#include <cstddef>
#include <cstdint>

class FEString;

struct FETextLayout {
    float top = 0.0f;
    float bottom = 0.0f;          // top + line height x lines
    float lineHeight = 0.0f;      // on screen, after the string's scale
    std::uint32_t LineCount = 0;  // line breaks: lines - 1
    bool bWordBroken = false;
};

// Writes the start of each line after the first into lineBreaks, never more than capacity entries.
using FETextLayoutFunction = FETextLayout (*)(const FEString& string, std::uint32_t* lineBreaks, std::size_t capacity);
inline FETextLayoutFunction gpFETextLayout = nullptr;

// The installed measure, else the string's font, else the fixed-pitch measure.
[[nodiscard]] FETextLayout CreateRenderInfo(const FEString& string, std::uint32_t* lineBreaks = nullptr,
                                            std::size_t capacity = 0);

// Fixed pitch: every character kFixedAdvance wide and lines kFixedLineHeight high in the string's own
// units, wrapped at its MaxWidth (0: no wrap) and at line feeds and the two-character "\n".
inline constexpr float kFixedAdvance = 10.0f;
inline constexpr float kFixedLineHeight = 20.0f;
[[nodiscard]] FETextLayout FixedPitchLayout(const FEString& string, std::uint32_t* lineBreaks, std::size_t capacity);
