// What the string and bitmap renderers share: the quad of one character or picture in the string's own
// space (y upwards), the glyph markup scan, clipping against the box and the submission of strips.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/maths/matrix.h"
#include "framework/text/alt_font.h"

struct sRenderView;

namespace PresentationText {

struct FP32RECT {
    float x1 = 0;  // left
    float x2 = 0;  // right
    float y1 = 0;  // bottom
    float y2 = 0;  // top
};

struct SCharacterQuadInfo {
    const KRELL::alt::GlyphSet::Glyph* glyph = nullptr;
    bool followsWhiteSpace = false;  // a line may start here
    bool culled = false;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // y1 the top edge, y2 the bottom one
    std::int32_t u1 = 0, u2 = 0, v1 = 0, v2 = 0;
};

inline constexpr std::int32_t kWholeTexture = 4096;
inline constexpr std::uint32_t kPrimFlags = 0x8028;  // 2D, no culling, flat colour

// The length of the glyph name after "\[" at str[p], p + 2 being the name's first character: characters
// up to the next "\]", a backslash not followed by "]" counting with the character after it; 0 when the
// text ends first. Never reads past the terminator.
[[nodiscard]] int GetGlyphCode(const char16_t* str, std::size_t p);

// Keeps quads inside the box, culls those wholly outside, and trims the rest with their texture
// coordinates pulled in proportionally.
void Clip(std::vector<SCharacterQuadInfo>& quads, const FP32RECT& box);

// The view's matrix after the string's world transform.
[[nodiscard]] cMatrix RenderTransform(const cMatrix& world, const sRenderView& view);

// Adds one 4-vertex strip per quad for which `take` holds, in one dynamic primitive; null when empty.
// With `toUnits` the texel coordinates become 4096-based over a texture of width x height.
template <class Take>
[[nodiscard]] const std::uint32_t* BuildStrips(const std::vector<SCharacterQuadInfo>& quads, Take take,
                                               std::int32_t width, std::int32_t height, bool toUnits);

// Adds the primitive with the matrix to the display list and queues it. Tests watch submissions
// through the observer.
inline void (*gSubmitObserver)(std::int16_t material, const cMatrix& transform, std::uint32_t colour) = nullptr;
void Submit(std::int16_t material, const std::uint32_t* prim, const cMatrix& transform, std::uint32_t colour);

}  // namespace PresentationText

#include "render/framework/presentation/presentation_quads_build.h"
