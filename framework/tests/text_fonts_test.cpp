/*
 * Checks two font managers, and the font object behind one of them, against files built in memory.
 * SampleFont describes a small font, Write turns it into bytes, and Font::Init or a manager's
 * AssetLoad takes these by address and size, while TextFakeFontRender logs the renderer calls to
 * compare. Loading an accepted font can write into its buffer, so some tests keep a copy to show
 * that a refused file is left alone. The managers find a font to unload by the address of its
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/tests/text_fake_font_render.h"
#include "framework/text/alt_font.h"
#include "framework/text/font_data_manager.h"
#include "platform/os/os_report.h"
#include "tools/formats/text_lines_writer.h"
#include "tools/formats/ttf_writer.h"

namespace text_fonts_test {

using Bytes = std::vector<std::uint8_t>;
using KRELL::alt::Font;

// The narrow and wide advances differ for every character, so a reader that takes the wrong field
// is caught: 'O' has 7 in the sixth column and 11 in the last. The 64 texel bytes cover 16 by 8
// texels at half a byte each.
Tools::TtfFont SampleFont(bool wide, bool palette) {
    Tools::TtfFont font;
    font.wideRecords = wide;
    font.palette = palette;
    font.pixelFormat = 8;
    font.width = 16;
    font.height = 8;
    font.texels.assign(64, 0x11);
    // Out of order on purpose: the writer sorts by code.
    font.characters = {
        {0x4F, 10, 12, 1, 2, 7, 1, 2, 0, 0, 11},    // O
        {0x20, 4, 1, 0, 0, 3, 0, 0, 0, 0, 5},       // space
        {0x41, 9, 12, 3, 4, 6, -1, 1, 0, 0, 10},    // A
        {0x263A, 12, 12, 5, 6, 9, 0, 0, 0, 0, 14},  // a smiley
    };
    return font;
}

Bytes Write(const Tools::TtfFont& font) {
    return Tools::WriteTtf(font);
}

TEST(TextFonts, CharacterLookupAndAdvances) {
    // Declared before the fonts, so it is destroyed after them and is still there for any call
    // they make on the way out.
    TextFakeFontRender render;
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "16-byte records" : "12-byte records");
        Bytes bytes = Write(SampleFont(wide, false));
        Font font;
        ASSERT_EQ(font.Init("fonts\\Body.big.ttf", bytes.data(), static_cast<std::int32_t>(bytes.size())), 1);
        EXPECT_EQ(font.Name(), "Body.big");
        EXPECT_EQ(font.CharStructSize(), wide ? 16 : 12);
        EXPECT_EQ(font.GetCharacterCount(), 4);
        ASSERT_NE(font.GetUniCharacter(0x41), nullptr);
        EXPECT_EQ(font.GetUniCharacter(0x41)->width, 9);
        // Wide records take the 16-bit advance; narrow ones the byte at offset 8.
        EXPECT_EQ(font.GetCharacterAdvance(0x41), wide ? 10 : 6);
        EXPECT_EQ(font.GetCharacterAdvance(0x263A), wide ? 14 : 9);
        // A missing character answers with the space.
        EXPECT_EQ(font.GetUniCharacter(0x42), font.GetUniCharacter(0x20));
        EXPECT_EQ(font.GetCharacterAdvance(0x42), wide ? 5 : 3);
        // The largest character is built from 'O', although the smiley is wider. Its 10 by 12
        // grows to 20 by 22, the offsets 1 and 2 drop by 5 to -4 and -3, and the wide advance 11
        // becomes 16. The narrow font expects 5, so its byte advance of 7 plays no part here.
        const auto& largest = font.GetMaxCharacter();
        EXPECT_EQ(largest.code, 0x4F);
        EXPECT_EQ(largest.width, 20);
        EXPECT_EQ(largest.height, 22);
        EXPECT_EQ(largest.xoffset, -4);
        EXPECT_EQ(largest.yoffset, -3);
        EXPECT_EQ(largest.advancex, wide ? 16 : 5);
    }
}

// Bytes assembled by hand: one 12-byte record for 'O' and a shape without a palette.
TEST(TextFonts, ReadsAHandAssembledFont) {
    TextFakeFontRender render;
    // Counted from the first byte, the record starts at 32, the kerning at 44, the shape at 48 and
    // the texels at 64, which leaves 16 of the 80 bytes. The shape's flag word is its last four
    // bytes, 60 to 63.
    Bytes bytes = {0, 0, 0, 0, 0, 0, 0, 64, 0, 1, 0, 1, 0, 0, 0, 0,        // signature, size, version, one record,
                                                                           // 12-byte records
                   1, 2, 12, 0xFE, 0, 0, 0, 32, 0, 0, 0, 44, 0, 0, 0, 48,  // centre, ascent, descent, table, kerning,
                                                                           // shape
                   0, 0x4F, 7, 9, 0, 3, 0, 4, 6, 1, 0xFF, 0,  // 'O': 7x9 at (3, 4), advance 6, offsets 1 and -1
                   0, 0, 0, 0, 0x05, 0, 0, 0, 0, 8, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1,  // format 5, 8x4, flag word 1
                   1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Font font;
    ASSERT_EQ(font.Init("Hand.ttf", bytes.data(), static_cast<std::int32_t>(bytes.size())), 1);
    const auto* o = font.GetUniCharacter(0x4F);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->width, 7);
    EXPECT_EQ(o->v, 4);
    EXPECT_EQ(o->yoffset, -1);
    EXPECT_EQ(font.GetCharacterAdvance(0x4F), 6);
    EXPECT_EQ(font.GetUniCharacter(0x41), nullptr);
    EXPECT_EQ(font.TextureWidth(), 8);
    EXPECT_EQ(font.TextureHeight(), 4);
    EXPECT_EQ(render.log[0], "Texture Hand 8x4 fmt 105/105 flags 0x000C0000 count 1");
    EXPECT_EQ(render.lastTexelBytes, 16u);
    // The word has its high byte first, so the new bit is 0x20000000, and the 1 from the file must
    // stay beside it.
    EXPECT_EQ(bytes[60], 0x20);  // the prepared bit is now set in the shape's flag word
    EXPECT_EQ(bytes[63], 1);
}

TEST(TextFonts, TextureRegistrationPreparesTheFileOnce) {
    TextFakeFontRender render;
    Bytes bytes = Write(SampleFont(true, true));
    KRELL::alt::FontDataManager manager;
    ASSERT_TRUE(manager.AssetLoad(bytes.data(), static_cast<std::int32_t>(bytes.size()), "fe\\Title.ttf"));
    ASSERT_FALSE(render.log.empty());
    EXPECT_EQ(render.log[0], "Texture Title 16x8 fmt 108/3 flags 0x000C0000 count 1 palette");
    // The shape's offset is a big-endian word at 28. Its top byte is left out, which holds while
    // the sample font is smaller than 16 MB.
    const std::size_t shape = static_cast<std::size_t>(bytes[29]) << 16 | bytes[30] << 8 | bytes[31];
    EXPECT_EQ(render.lastTexelBytes, bytes.size() - shape - 16);  // what the file holds after the shape
    // Sixteen entries of two bytes: the first byte climbs from 0x00 to 0xFF in steps of 0x11 and
    // the second stays at 0x80.
    const Bytes ramp = {0x00, 0x80, 0x11, 0x80, 0x22, 0x80, 0x33, 0x80, 0x44, 0x80, 0x55, 0x80, 0x66, 0x80, 0x77, 0x80,
                        0x88, 0x80, 0x99, 0x80, 0xAA, 0x80, 0xBB, 0x80, 0xCC, 0x80, 0xDD, 0x80, 0xEE, 0x80, 0xFF, 0x80};
    EXPECT_EQ(render.lastPalette, ramp);
    // The default material: CHARS, layer 0, depth test 2, transparent, with the font's blend states.
    EXPECT_EQ(render.log[1], "Material 4 CHARS 0 2");
    const std::vector<std::string> states = {"Set alpha 10 2", "Set zwrite 10 0", "Set ztest 10 2", "Set wrap0 10 3",
                                             "Set atest 10 1", "Set aref 10 0",   "Set afunc 10 6"};
    EXPECT_EQ(std::vector<std::string>(render.log.begin() + 2, render.log.end()), states);
    Font* font = manager.GetNamedFont("Title");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(manager.GetNamedFont("title"), nullptr);  // names compare exactly

    // The same bytes again: the shape already carries the prepared bit.
    render.log.clear();
    Font again;
    ASSERT_EQ(again.Init("Title.ttf", bytes.data(), static_cast<std::int32_t>(bytes.size())), 1);
    // The flags were 0x000C0000 the first time. They change because the buffer itself carries the
    // prepared bit from one font to the next.
    EXPECT_EQ(render.log[0], "Texture Title 16x8 fmt 108/3 flags 0x02040000 count 1 palette");

    // Materials: one per description, at most ten.
    const KRELL::alt::FEMaterialInfo fe{"FE", 3, 4};
    const std::int16_t handle = font->AddMaterialHandle(fe);
    // The string object holds the same text at another address, so getting the old handle back
    // shows that groups compare by text and not by pointer.
    std::string group = "FE";
    const KRELL::alt::FEMaterialInfo sameText{group.c_str(), 3, 4};
    EXPECT_EQ(font->AddMaterialHandle(sameText), handle);
    EXPECT_EQ(font->GetMaterialHandle(sameText), handle);
    EXPECT_EQ(font->GetMaterialHandle({"FE", 3, 5}), iFontRenderServices::kInvalidMaterialHandle);
    // Ten new layers on top of the FE entry added above ask for at least eleven, so part of these
    // calls must be turned down for the count to stop at 10.
    for (std::int16_t layer = 10; layer < 20; ++layer) {
        font->AddMaterialHandle({"FE", layer, 0});
    }
    EXPECT_EQ(font->MaterialCount(), 10u);
    EXPECT_EQ(font->AddMaterialHandle({"FE", 30, 0}), iFontRenderServices::kInvalidMaterialHandle);

    render.log.clear();
    // The font is found by the address of its bytes, so this must be the pointer that was given to
    // AssetLoad.
    manager.AssetUnLoad(bytes.data());
    EXPECT_EQ(manager.FontCount(), 0);
    EXPECT_EQ(render.log.size(), 11u);  // ten materials and the texture
    EXPECT_EQ(render.log.back(), "UnTexture 4");
    manager.AssetUnLoad(bytes.data());  // no longer held: nothing
}

TEST(TextFonts, FontsWithoutOMOrSpace) {
    TextFakeFontRender render;
    // Without 'O' the largest character comes from 'M'. A font that has neither is refused, as the
    // one with just an 'A' shows below.
    Tools::TtfFont onlyM = SampleFont(true, false);
    onlyM.characters = {{0x4D, 8, 8, 0, 0, 0, 0, 0, 0, 0, 9}};
    Bytes m = Write(onlyM);
    Font font;
    ASSERT_EQ(font.Init("M.ttf", m.data(), static_cast<std::int32_t>(m.size())), 1);
    EXPECT_EQ(font.GetMaxCharacter().code, 0x4D);
    EXPECT_EQ(font.GetUniCharacter(0x41), nullptr);  // no space to fall back on

    Tools::TtfFont none = SampleFont(true, true);
    none.characters = {{0x41, 8, 8, 0, 0, 0, 0, 0, 0, 0, 9}};
    Bytes bytes = Write(none);
    const Bytes before = bytes;
    render.log.clear();
    KRELL::alt::FontDataManager manager;
    Host::ReportCapture capture;
    EXPECT_FALSE(manager.AssetLoad(bytes.data(), static_cast<std::int32_t>(bytes.size()), "x\\None.ttf"));
    EXPECT_NE(capture.Text().find("None.ttf: font refused"), std::string::npos);
    EXPECT_EQ(manager.FontCount(), 0);
    EXPECT_TRUE(render.log.empty());
    EXPECT_EQ(bytes, before);  // palette and shape flag untouched

    Font empty;
    EXPECT_EQ(empty.Init("", bytes.data(), static_cast<std::int32_t>(bytes.size())), 0);
    EXPECT_EQ(empty.Init("a.ttf", nullptr, 10), 0);
}

// Writes v with the high byte first, as the file stores its numbers: 0x0807FFF0 becomes 08 07 FF
// F0. The vector must already reach at + 3.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

TEST(TextFonts, OffsetsPastTheEndAreRefused) {
    const Bytes good = Write(SampleFont(true, true));
    const std::uint32_t shape = static_cast<std::uint32_t>(good[28]) << 24 | good[29] << 16 | good[30] << 8 | good[31];
    const std::uint32_t table = static_cast<std::uint32_t>(good[20]) << 24 | good[21] << 16 | good[22] << 8 | good[23];
    // A case overwrites one field of a good file: value goes to offset at in width bytes, 2 for
    // the character count and 4 otherwise.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int width;
    };
    // The palette word at the shape has the format in its top byte and below it a signed 24-bit
    // offset from the shape. 0xFFFFF8 is thus -8, a palette that begins 8 bytes before the shape
    // and runs into it, and 0x1000000 minus shape leads back to the start of the file. A shape at
    // the file size minus 8 has room for half of its 16 bytes.
    const Case cases[] = {
        {"character table past the end", 20, 0xFFFFFFF0, 4},
        {"character table inside the header", 20, 4, 4},
        {"too many characters", 10, 0xFFFF, 2},
        {"shape past the end", 28, static_cast<std::uint32_t>(good.size()) - 8, 4},
        {"palette before the file", shape, 0x08800000, 4},  // offset -0x800000
        {"palette past the end", shape, 0x0807FFF0, 4},
        // Loading writes the shape's flags and the palette ramp: they must not land on what is read later.
        {"shape over the character table", 28, table, 4},
        {"shape over the header", 28, 8, 4},
        {"palette ramp over the header", shape, 0x08000000u | ((0x1000000u - shape) & 0xFFFFFF), 4},
        {"palette ramp over the shape", shape, 0x08FFFFF8u, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        if (c.width == 4) {
            Put32(bytes, c.at, c.value);
        } else {
            bytes[c.at] = static_cast<std::uint8_t>(c.value >> 8);
            bytes[c.at + 1] = static_cast<std::uint8_t>(c.value);
        }
        const Bytes before = bytes;
        Host::ReportCapture capture;
        Font font;
        EXPECT_EQ(font.Init("Bad.ttf", bytes.data(), static_cast<std::int32_t>(bytes.size())), 0);
        EXPECT_NE(capture.Text().find("Bad.ttf: font refused"), std::string::npos);
        EXPECT_EQ(bytes, before);
    }
}

TEST(TextFonts, EveryTruncationIsCheckedCleanly) {
    TextFakeFontRender render;
    const Bytes good = Write(SampleFont(false, true));
    // The loop includes the full size, so its last round must succeed. A copy is exactly as long
    // as its cut, so a read past the cut falls outside the vector.
    for (std::size_t size = 0; size <= good.size(); ++size) {
        Bytes copy(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        Host::ReportCapture quiet;
        Font font;
        // The palette ends the file, so only the whole file holds everything the font reads.
        EXPECT_EQ(font.Init("Cut.ttf", copy.data(), static_cast<std::int32_t>(size)), size == good.size() ? 1 : 0)
            << size;
    }
}

TEST(TextFonts, FontSlotsAndTheFontMap) {
    TextFakeFontRender render;
    KRELL::FontDataManager manager;
    // Five addresses for four slots. Zeroed bytes are enough, because this manager accepts them
    // unread and leaves checking to the font.
    std::uint8_t data[5][4] = {};
    EXPECT_EQ(manager.AssetLoad(data[0], 4, "fonts\\Body.ttf"), 0);
    EXPECT_EQ(manager.AssetLoad(data[1], 4, "fonts\\TitleLarge.ttf"), 1);
    // The name is cut at the first dot here, whereas Font::Name kept Body.big whole.
    EXPECT_EQ(manager.AssetLoad(data[2], 4, "Small.font.ttf"), 2);
    EXPECT_STREQ(manager.Slot(2).Name, "Small");
    EXPECT_EQ(render.log[1], "OrvikLoad 1 TitleLarge 4 FE");  // the size, for the font to check
    EXPECT_EQ(manager.AssetLoad(data[3], 4, ("x\\" + std::string(40, 'N') + ".ttf").c_str()), 3);
    EXPECT_EQ(std::string(manager.Slot(3).Name), std::string(31, 'N'));  // cut to the name field
    {
        Host::ReportCapture capture;
        EXPECT_EQ(manager.AssetLoad(data[4], 4, "fonts\\Fifth.ttf"), -1);
        EXPECT_NE(capture.Text().find("Fifth.ttf: font refused: all 4 font slots are in use"), std::string::npos);
    }
    EXPECT_EQ(manager.GetResourceCount(), 4);

    auto map = Tools::WriteFontMap({{0, "Body"}, {1, "Title"}});
    ASSERT_TRUE(manager.FontMapLoad(reinterpret_cast<const char*>(map.data()), static_cast<std::uint32_t>(map.size()),
                                    "Fonts.fmp"));
    EXPECT_STREQ(manager.GetResource(1)->Name, "TitleLarge");  // prefix match
    EXPECT_STREQ(manager.GetResource(0)->Name, "Body");
    EXPECT_STREQ(manager.GetResource(7)->Name, "Body");  // unmapped: the first loaded font

    auto more = Tools::WriteTextLines({"2:Small", "3", "4:Extra"});
    ASSERT_TRUE(manager.FontMapLoad(reinterpret_cast<const char*>(more.data()), static_cast<std::uint32_t>(more.size()),
                                    "More.fmp"));
    EXPECT_STREQ(manager.MapEntry(3).pFontName, "");  // a line without a name maps to an empty one
    EXPECT_EQ(manager.MapEntry(3).Index, 3);
    // Unloading drops the names, so an entry then reads null, which differs from the empty text of
    // a line without a name.
    manager.FontMapUnLoad();
    EXPECT_EQ(manager.MapEntry(0).pFontName, nullptr);

    // No zero follows the six characters, so the line does not end within the given size and no
    // map entry may be set from it.
    std::vector<char> open = {'0', ':', 'B', 'o', 'd', 'y'};
    Host::ReportCapture capture;
    EXPECT_FALSE(manager.FontMapLoad(open.data(), static_cast<std::uint32_t>(open.size()), "Open.fmp"));
    EXPECT_NE(capture.Text().find("Open.fmp: font map refused"), std::string::npos);
    EXPECT_EQ(manager.MapEntry(0).pFontName, nullptr);

    render.log.clear();
    manager.AssetUnLoad(data[1]);
    manager.AssetUnLoad(data[4]);  // never held: nothing
    EXPECT_EQ(render.log, (std::vector<std::string>{"OrvikUnLoad 1"}));
    EXPECT_EQ(manager.GetResourceCount(), 3);
    EXPECT_EQ(manager.AssetLoad(data[4], 4, "Fifth.ttf"), 1);  // the freed slot is used again
    manager.AssetUnLoad(nullptr);
    EXPECT_EQ(manager.GetResourceCount(), 4);
}

TEST(TextFonts, GlyphListsGoToTheCustomGlyphSet) {
    TextFakeFontRender render;
    KRELL::FontDataManager manager;
    // A line is split at its first colon, so the third one gives the value button_b:x. A line
    // without a colon is passed over.
    auto list = Tools::WriteTextLines({"BTN_A:button_a", "no colon here", "BTN_B:button_b:x"});
    ASSERT_TRUE(manager.GlyphAssetLoad(list.data(), static_cast<std::uint32_t>(list.size()), "Glyphs.gly"));
    EXPECT_EQ(render.log, (std::vector<std::string>{"Glyph BTN_A=button_a", "Glyph BTN_B=button_b:x"}));
    EXPECT_EQ(list[5], 0);  // the colon became the name's terminator

    render.log.clear();
    auto open = Tools::WriteTextLines({"BTN_A:button_a"});
    // Five bytes go: the glyph line's terminator, then EOF with its own. What remains ends in a
    // letter, so the line has no end.
    open.resize(open.size() - 5);  // cut inside the last glyph line, before "EOF"
    open.back() = 'x';
    const auto before = open;
    Host::ReportCapture capture;
    EXPECT_FALSE(manager.GlyphAssetLoad(open.data(), static_cast<std::uint32_t>(open.size()), "Open.gly"));
    EXPECT_NE(capture.Text().find("Open.gly: glyph list refused"), std::string::npos);
    EXPECT_TRUE(render.log.empty());
    // Splitting writes zeros over the colons, so an unchanged list shows that the text is checked
    // before the first line is split.
    EXPECT_EQ(open, before);

    KRELL::alt::GlyphSet glyphs;
    EXPECT_EQ(glyphs.GetGlyph(u"BTN_A", 5), nullptr);  // nothing adds glyphs to this set
    EXPECT_EQ(glyphs.Count(), 0);
}

}  // namespace text_fonts_test
