// Fonts of our own for the text tests: solid glyph boxes on a 4-bit palettised page, written with the
// font-file writer, and a shader core started on a small 2D region whose frames can be rasterised.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "render/framework/layer_manager.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tools/formats/ttf_writer.h"

namespace orvik_test {

using Bytes = std::vector<std::uint8_t>;

struct Glyph {
    std::uint16_t code;
    std::uint8_t width, height;
    std::uint16_t u, v;
    std::int8_t xoffset, yoffset;
    std::int16_t advance;
};

// A 64 x 32 page, line height 12: 'O' is 10 x 12 at yoffset 2 with advance 11.
inline std::vector<Glyph> SampleGlyphs() {
    return {
        {'O', 10, 12, 0, 0, 0, 2, 11},   {'M', 8, 8, 12, 0, 0, 2, 9},  {' ', 0, 0, 0, 0, 0, 0, 4},
        {'A', 6, 8, 22, 0, 0, 2, 7},     {'B', 6, 8, 30, 0, 1, 2, 8},  {'-', 4, 2, 38, 0, 0, 6, 5},
        {'x', 5, 6, 44, 0, -1, 4, 6},    {'\\', 3, 8, 52, 0, 0, 2, 4}, {0x263A, 8, 8, 0, 16, 0, 2, 9},
        {0x4E00, 7, 7, 10, 16, 0, 3, 8},
    };
}

inline Tools::TtfFont SampleFont(bool wide, const std::vector<Glyph>& glyphs = SampleGlyphs()) {
    Tools::TtfFont font;
    font.wideRecords = wide;
    font.palette = true;
    font.pixelFormat = 0x18;  // 4-bit indices
    font.width = 64;
    font.height = 32;
    font.lineHeight = 12;
    // 4-bit texels in rows (the texture manager tiles them on the first load), index 15 inside every
    // glyph box.
    font.texels.assign(64 * 32 / 2, 0);
    for (const Glyph& g : glyphs) {
        for (std::uint32_t y = g.v; y < g.v + g.height && y < 32; ++y) {
            for (std::uint32_t x = g.u; x < g.u + g.width && x < 64; ++x) {
                const std::uint32_t at = (y * 64 + x) / 2;
                font.texels[at] = static_cast<std::uint8_t>(font.texels[at] | ((x % 2) == 0 ? 0xF0 : 0x0F));
            }
        }
    }
    for (const Glyph& g : glyphs) {
        Tools::TtfCharacter c;
        c.code = g.code;
        c.width = g.width;
        c.height = g.height;
        c.u = g.u;
        c.v = g.v;
        c.byte8 = static_cast<std::int8_t>(g.advance);
        c.xoffset = g.xoffset;
        c.yoffset = g.yoffset;
        c.advancex = g.advance;
        font.characters.push_back(c);
    }
    return font;
}

// Texture, material and layer managers, the scene and one 2D region of width x height.
class ShaderCoreTest : public testing::Test {
protected:
    static constexpr std::uint32_t kWidth = 96;
    static constexpr std::uint32_t kHeight = 64;

    void SetUp() override;
    void TearDown() override;
    // Ends the frame and rasterises it.
    [[nodiscard]] Host::GXPicture EndFrame();

    texture_test::TextureTestMemory memory;
    Host::ReportCapture report;  // the shader core's traces
    long region = -1;
};

// The picture matches render/framework/tests/golden/<name>.png within 2 a channel; VANTOR_UPDATE_GOLDEN=1
// rewrites it.
[[nodiscard]] testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture);

}  // namespace orvik_test
