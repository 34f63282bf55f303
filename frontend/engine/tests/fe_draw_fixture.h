// The game interface drawing into a small 4:3 region of a running shader core, with fonts of our own in
// the font data manager and textures registered from memory, for tests that look at the picture.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/text/font_data_manager.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "render/shader/tests/texture_test_memory.h"

namespace fe_draw {

struct Glyph {
    char16_t code;
    std::uint8_t width, height;
    std::int8_t xoffset, yoffset;
};

// A font whose glyphs are solid boxes side by side on a 64 × 32 page.
[[nodiscard]] std::vector<std::uint8_t> FontFile(const std::vector<Glyph>& glyphs, std::int32_t lineHeight);
// "A", "B" and "0", each 6 × 8 with line height 10.
[[nodiscard]] std::vector<Glyph> PlainGlyphs();
// The same glyphs 4 texels larger each way, moved up and left by 2: an outline.
[[nodiscard]] std::vector<Glyph> OutlineGlyphs();

class FEDrawTest : public FEHeapTest {
protected:
    static constexpr std::uint32_t kWidth = 160;
    static constexpr std::uint32_t kHeight = 120;

    void SetUp() override;
    void TearDown() override;

    // Loads a font into the next slot of the font data manager under the file name.
    void AddFont(const char* file, const std::vector<Glyph>& glyphs, std::int32_t lineHeight = 10);
    // A 8 × 8 texture: left half colour a, right half colour b (RGB5A3 words).
    void AddTexture(const char* name, std::uint16_t a, std::uint16_t b);
    // Ends the frame and rasterises it.
    [[nodiscard]] Host::GXPicture EndFrame();

    texture_test::TextureTestMemory memory;
    Host::ReportCapture report;
    std::unique_ptr<KRELL::FontDataManager> fonts;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> fontFiles;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> textures;
    long region = -1;
    float savedAspect = 0.0f;
};

// The picture matches frontend/engine/tests/golden/<name>.png; VANTOR_UPDATE_GOLDEN=1 rewrites it.
[[nodiscard]] testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture);

}  // namespace fe_draw
