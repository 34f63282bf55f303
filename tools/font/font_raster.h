// Rasterises a bitmap font of the game's format from an outline face through FreeType: each code drawn
// with its face character, coverage kept as 4-bit palette indices on a 256-texel-wide page.
#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "tools/formats/ttf_writer.h"

namespace Tools {

// An outline face opened at a pixel size.
class OutlineFace {
public:
    // Null, with the reason in `error`, when the file is no face FreeType reads or the size is refused.
    [[nodiscard]] static std::unique_ptr<OutlineFace> Open(const std::string& path, int pixels, std::string& error);
    ~OutlineFace();
    OutlineFace(const OutlineFace&) = delete;
    OutlineFace& operator=(const OutlineFace&) = delete;

    [[nodiscard]] bool HasGlyph(char32_t character) const;
    // The font of the codes, each drawn with FaceCharacter(code); codes whose glyph will not render are left
    // out. False, with the reason in `error`, when the glyphs do not fit the largest page the game draws.
    [[nodiscard]] bool Rasterise(const std::set<char16_t>& codes, TtfFont& font, std::string& error) const;

private:
    OutlineFace() = default;
    struct Handles;
    std::unique_ptr<Handles> mHandles;
};

}  // namespace Tools
