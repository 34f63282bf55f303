/*
 * Checks the font file from the bytes the writer produces to the loaded font, its slots and the
 * custom glyph names. Most tests build a file in memory, load it through LoadBytes and compare the
 * look-ups with the sample glyphs. The refusal test damages one word at a time in a good file and
 * expects the load to fail without writing to it. Both record sizes, 16 and 12 bytes, go through
 * the same checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/services/font_render_services.h"
#include "platform/os/os_report.h"
#include "render/framework/tests/orvik_font_fixture.h"
#include "render/framework/text/custom_glyph_set.h"
#include "render/framework/text/font_render_services.h"
#include "render/framework/text/orvik_font.h"
#include "render/shader/engine_texture_manager.h"

namespace orvik_test {

using KRELL::RFW::cOrvikFont;
using TM = EngineTextureManager;

// Reads a big-endian word. The first byte is cast before its shift because a value of 0x80 or more
// would otherwise reach the sign bit of an int.
std::uint32_t Word(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// The buffer is passed writable and is not copied here: the first load prepares the texels in
// place, so loading the same bytes again starts from a changed image.
bool LoadBytes(cOrvikFont& font, const char* name, Bytes& bytes) {
    return font.Load(name, reinterpret_cast<char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()), "FE");
}

class OrvikFontTest : public ShaderCoreTest {};

TEST(FontFileWriter, HeaderStateWordsAndBothKerningForms) {
    Tools::TtfFont font = SampleFont(true, {{'A', 6, 8, 22, 0, 0, 2, 7}, {'V', 6, 8, 30, 0, 0, 2, 7}});
    font.lineHeight = 0x1234;
    // The pair belongs to 'V' with 'A' before it. The amount -2 is stored as the signed byte 0xFE,
    // which both layouts below show.
    font.kerning = {{'V', 'A', -2}};
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "16-byte records" : "12-byte records");
        font.wideRecords = wide;
        const Bytes b = Tools::WriteTtf(font);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "FntG");
        EXPECT_EQ(Word(b, 36), 0x1234u);  // state word 1: the line height
        const std::uint32_t table = Word(b, 20);
        const std::uint32_t kern = Word(b, 24);
        EXPECT_EQ(table, 128u);
        const std::uint32_t v = table + (wide ? 16 : 12);  // the second record: 'V'
        EXPECT_EQ(b[v + 11], 1);                           // numkern
        if (wide) {
            EXPECT_EQ(b[v + 12] << 8 | b[v + 13], 0);  // kernindex
            // The pair after the skipped word: previous code, amount.
            EXPECT_EQ((Bytes{b.begin() + kern + 4, b.begin() + kern + 8}), (Bytes{0, 'A', 0xFE, 0}));
        } else {
            EXPECT_EQ(Word(b, kern), 1u);  // one pair, naming its second character
            EXPECT_EQ((Bytes{b.begin() + kern + 4, b.begin() + kern + 8}), (Bytes{0, 'A', 0xFE, 'V'}));
        }
    }
}

TEST_F(OrvikFontTest, LookupMetricsPaletteAndTextureFlagsInBothRecordSizes) {
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "16-byte records" : "12-byte records");
        Bytes bytes = Tools::WriteTtf(SampleFont(wide));
        cOrvikFont font;
        ASSERT_TRUE(LoadBytes(font, wide ? "Wide" : "Narrow", bytes));
        EXPECT_EQ(font.CharStructSize(), wide ? 16 : 12);
        EXPECT_EQ(font.LineHeight(), 12);
        EXPECT_EQ(font.TextureWidth(), 64);
        ASSERT_NE(font.GetUniCharacter(0x263A), nullptr);  // codes above 0xFF
        EXPECT_EQ(font.GetUniCharacter(0x4E00)->width, 7);
        EXPECT_EQ(font.GetUniCharacter('Z'), nullptr);
        EXPECT_EQ(font.GetAdvance(*font.GetUniCharacter('B')), 8);
        // The largest character is 'O' with padding: 10 is added to its width, height and advance,
        // and 5 is taken off its yoffset. So 10 x 12 at yoffset 2 with advance 11 becomes 20 x 22
        // at -3 with advance 21.
        const auto& max = font.GetMaxCharacter();
        EXPECT_EQ(max.code, 'O');
        EXPECT_EQ(max.width, 20);
        EXPECT_EQ(max.height, 22);
        EXPECT_EQ(max.yoffset, -3);
        EXPECT_EQ(max.advancex, 21);
        // The palette reads as white at rising alpha.
        const std::uint32_t shape = Word(bytes, 28);
        // The low 24 bits of the shape's first word are a signed offset from the shape to its
        // palette. Shifting left and then arithmetically right by 8 drops the top byte and extends
        // the sign, so 0xFFFFF8 becomes -8.
        const std::int32_t link = static_cast<std::int32_t>(Word(bytes, shape) << 8) >> 8;
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::size_t at = shape + link + 16 + i * 2;
            // The high byte repeats the index in both its digits and the low byte stays 0xFF:
            // entry 3 is 0x33FF and entry 15 is 0xFFFF.
            EXPECT_EQ(bytes[at] << 8 | bytes[at + 1], static_cast<int>(i * 0x1100 + 0xFF)) << i;
        }
        ASSERT_NE(TM::Find(font.TextureId()), nullptr);
        EXPECT_EQ(TM::Find(font.TextureId())->flags & 0xFF, 0x000C0000 >> 16);
        EXPECT_NE(font.MaterialId(), 0);
        // The same image again: its texels were prepared by the first load.
        cOrvikFont second;
        ASSERT_TRUE(LoadBytes(second, wide ? "Wide2" : "Narrow2", bytes));
        // The wider mask takes in 0x200 as well. The low byte is 0x04 here, where the first load
        // gave 0x0C.
        EXPECT_EQ(TM::Find(second.TextureId())->flags & 0x2FF, 0x02040000 >> 16);
        second.CopyMetrics(&font);
        EXPECT_EQ(second.LineHeight(), 12);
        // After UnLoad the object can still be queried: the handles go back to their empty values
        // and a look-up returns null.
        font.UnLoad();
        EXPECT_FALSE(font.IsLoaded());
        EXPECT_EQ(font.MaterialId(), 0);
        EXPECT_EQ(font.TextureId(), TM::INVALID_TEXTURE_HANDLE);
        EXPECT_EQ(font.GetUniCharacter('A'), nullptr);
    }
}

TEST_F(OrvikFontTest, OneRecordTableAndAFontWithoutOOrMGivesGlyphsNoRoom) {
    Bytes bytes = Tools::WriteTtf(SampleFont(true, {{0x1234, 6, 8, 0, 0, 0, 2, 7}}));
    cOrvikFont font;
    ASSERT_TRUE(LoadBytes(font, "One", bytes));
    ASSERT_NE(font.GetUniCharacter(0x1234), nullptr);
    EXPECT_EQ(font.GetUniCharacter(0x1234)->width, 6);
    // Codes on both sides of the single record must miss, as must both ends of the 16-bit range.
    // 0x11234 has the record's code in its low 16 bits, so it would be found if the look-up cut
    // the code to 16 bits.
    for (const std::uint32_t code : {0u, 0x1233u, 0x1235u, 0xFFFFu, 0x11234u}) {
        EXPECT_EQ(font.GetUniCharacter(code), nullptr) << code;
    }
    EXPECT_EQ(font.GetMaxCharacter().width, 0);
    EXPECT_EQ(font.GetMaxCharacter().advancex, 0);
}

TEST_F(OrvikFontTest, NamesAndFilesThatCannotLoadAreRefusedUntouched) {
    Bytes good = Tools::WriteTtf(SampleFont(true));
    cOrvikFont font;
    EXPECT_FALSE(font.Load(std::string(65, 'n').c_str(), reinterpret_cast<char*>(good.data()), 10, "FE"));
    // 64 characters is the longest name accepted; the call above, with 65, is refused.
    EXPECT_TRUE(font.Load(std::string(64, 'n').c_str(), reinterpret_cast<char*>(good.data()),
                          static_cast<std::int32_t>(good.size()), "FE"));
    font.UnLoad();
    EXPECT_FALSE(font.Load(nullptr, reinterpret_cast<char*>(good.data()), 10, "FE"));
    {
        Host::ReportCapture capture;
        EXPECT_FALSE(font.Load("Null", nullptr, 10, "FE"));
    }

    const Bytes pristine = Tools::WriteTtf(SampleFont(true));
    const std::uint32_t shape = Word(pristine, 28);
    // Writes a big-endian word, the reverse of Word, at any byte offset, aligned to a field or
    // not.
    const auto put = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    };
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Each case replaces one word of a good file. The word at 128 + 11 straddles fields of the
    // first record: it sets the pair count to 1 and the kerning index to 0xFFFF. In the palette
    // cases the low 24 bits are the signed offset from the shape: 0x800000 is -8388608, 0x7FFFF0
    // is +8388592, and 0xFFFFF8 is -8, which overlaps the shape.
    const Case cases[] = {
        {"table past the end", 20, 0xFFFFFFF0},
        {"table over the state words", 20, 64},
        {"too many records", 8, 0x0001FFFF},  // version and count
        {"kerning table past the end", 24, static_cast<std::uint32_t>(pristine.size()) - 2},
        {"kerning pairs past the end", 128 + 11, 0x01FFFF00},  // the first record: one pair at index 0xFFFF
        {"shape past the end", 28, static_cast<std::uint32_t>(pristine.size()) - 8},
        {"shape over the table", 28, 128},
        {"palette before the file", shape, 0x18800000},
        {"palette past the end", shape, 0x187FFFF0},
        {"palette over the shape", shape, 0x18FFFFF8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = pristine;
        put(bytes, c.at, c.value);
        // The copy is taken after the damage is put in, so a difference later can only come from
        // the load itself.
        const Bytes before = bytes;
        Host::ReportCapture capture;
        EXPECT_FALSE(LoadBytes(font, "Bad", bytes));
        EXPECT_NE(capture.Text().find("Bad: font refused"), std::string::npos);
        EXPECT_EQ(bytes, before);  // palette and shape flags untouched
        EXPECT_FALSE(font.IsLoaded());
    }
    // Every cut of a good file is refused; the texels alone may be short, which the texture manager
    // then refuses in its turn.
    for (std::size_t size = 0; size < pristine.size(); ++size) {
        Bytes cut(pristine.begin(), pristine.begin() + static_cast<std::ptrdiff_t>(size));
        Host::ReportCapture quiet;
        EXPECT_FALSE(font.Load("Cut", reinterpret_cast<char*>(cut.data()), static_cast<std::int32_t>(size), "FE"))
            << size;
    }
}

TEST_F(OrvikFontTest, FontSlotsLoadThroughTheFontServiceWithTheirSize) {
    iFontRenderServices* service = Service<iFontRenderServices>::Get();
    ASSERT_NE(service, nullptr);
    Bytes bytes = Tools::WriteTtf(SampleFont(false));
    {
        Host::ReportCapture quiet;
        // The size argument reaches the loader: the same bytes are refused when only 64 of them
        // are declared, and accepted below with their full size.
        EXPECT_EQ(service->OrvikFontLoad(1, "Body", bytes.data(), 64, "FE"), 0);
    }
    EXPECT_EQ(service->OrvikFontLoad(1, "Body", bytes.data(), static_cast<std::int32_t>(bytes.size()), "FE"), 1);
    EXPECT_TRUE(KRELL::RFW::GetSlotFont(1)->IsLoaded());
    EXPECT_STREQ(KRELL::RFW::GetSlotFont(1)->Name(), "Body");
    // Slot 4 is refused with the same arguments that slot 1 accepted.
    EXPECT_EQ(service->OrvikFontLoad(4, "Body", bytes.data(), static_cast<std::int32_t>(bytes.size()), "FE"), 0);
    service->OrvikFontUnLoad(1);
    EXPECT_FALSE(KRELL::RFW::GetSlotFont(1)->IsLoaded());
}

TEST_F(OrvikFontTest, CustomGlyphsAreFoundByTheirWholeCopiedName) {
    KRELL::RFW::cCustomGlyphSet set;
    char name[] = "BUTTON_A";
    set.AddGlyph(name, "button_a");
    std::strcpy(name, "XXXXXXX");  // the glyph list's memory goes with its asset
    set.AddGlyph("EMPTY", "");     // no texture name: ignored
    const std::u16string text = u"BUTTON_A";
    const auto* full = reinterpret_cast<const std::uint16_t*>(text.c_str());
    // The name is given as a pointer and a length, so it can be matched in the middle of a text.
    // All 8 characters must agree: the prefix of 7 and the empty name below find nothing.
    const auto* glyph = set.GetGlyph(full, 8);
    ASSERT_NE(glyph, nullptr);
    EXPECT_STREQ(glyph->m_Code, "BUTTON_A");
    EXPECT_NE(glyph->m_material_id, 0);
    EXPECT_EQ(set.GetGlyph(full, 7), nullptr);
    EXPECT_EQ(set.GetGlyph(full, 0), nullptr);
    // With BUTTON_A already in the set these 39 names make 40, but the set stops at 32 and drops
    // the rest.
    for (int i = 1; i < 40; ++i) {
        set.AddGlyph(("G" + std::to_string(i)).c_str(), "g");
    }
    EXPECT_EQ(set.Count(), 32);
    set.Reset();
}

}  // namespace orvik_test
