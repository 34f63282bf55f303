#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/font/font_characters.h"
#include "tools/font/font_raster.h"

namespace font_characters_test {

// The characters a table draws are gathered; those the face lacks are named with their string, and a
// character beyond 16 bits is named whole.
TEST(FontCharacters, TablesAddTheirCharactersAndNameThoseNoFontHas) {
    const auto hasGlyph = [](const char32_t c) { return c < 0x3000; };
    std::set<char16_t> codes;
    std::vector<std::string> missing;
    std::string error;
    ASSERT_TRUE(Tools::CollectTableCodes("strings_fr.txt",
                                         "# texts\nRent\tLoyer d\xC3\xBB : ~%1\xE2\x80\xA6\tfin\n"
                                         "Sign\t\xE6\x97\xA5 et \xE6\x97\xA5\n\nDice\t\xF0\x9F\x8E\xB2\n",
                                         hasGlyph, codes, missing, error))
        << error;
    for (const char16_t c : {u'L', u'\u00FB', u'~', u'\u2026'}) {
        EXPECT_TRUE(codes.count(c)) << static_cast<unsigned>(c);
    }
    EXPECT_FALSE(codes.count(u'\t'));
    EXPECT_FALSE(codes.count(u'\u65E5'));
    const std::vector<std::string> expected = {
        "strings_fr.txt line 3: string 'Sign' holds U+65E5, which no font of the disc has",
        "strings_fr.txt line 5: string 'Dice' holds U+1F3B2, which no font of the disc has",
    };
    EXPECT_EQ(missing, expected);

    EXPECT_FALSE(Tools::CollectTableCodes("bad.txt", "Fine\tyes\nNoTab\n", hasGlyph, codes, missing, error));
    EXPECT_EQ(error, "bad.txt line 2: no tab between key and text");
}

// The disc's face holds every character of the base set; the money sign and the euro's slot are drawn with
// the currency and euro signs, and every glyph lies inside the page.
TEST(FontCharacters, TheDiscFaceDrawsTheBaseSetWithTheGameSigns) {
    std::string error;
    const auto face = Tools::OutlineFace::Open(VANTOR_FONT_FACE_FILE, 18, error);
    ASSERT_NE(face, nullptr) << error;
    std::set<char16_t> codes = Tools::BaseFontCodes();
    for (const char16_t c : codes) {
        EXPECT_TRUE(face->HasGlyph(Tools::FaceCharacter(c))) << static_cast<unsigned>(c);
    }
    codes.insert(u'\u20AC');
    Tools::TtfFont font;
    ASSERT_TRUE(face->Rasterise(codes, font, error)) << error;
    ASSERT_EQ(font.characters.size(), codes.size());
    const auto record = [&font](const char16_t code) {
        return *std::find_if(font.characters.begin(), font.characters.end(),
                             [code](const Tools::TtfCharacter& r) { return r.code == code; });
    };
    const auto sameShape = [](const Tools::TtfCharacter& a, const Tools::TtfCharacter& b) {
        return a.width == b.width && a.height == b.height && a.xoffset == b.xoffset && a.yoffset == b.yoffset &&
               a.advancex == b.advancex;
    };
    EXPECT_TRUE(sameShape(record(u'~'), record(u'\u00A4')));
    EXPECT_TRUE(sameShape(record(0x80), record(u'\u20AC')));
    EXPECT_GT(record(u'\u00E9').height, record(u'e').height);  // the accent stands above the letter
    for (const Tools::TtfCharacter& r : font.characters) {
        EXPECT_LE(r.u + r.width, font.width);
        EXPECT_LE(r.v + r.height, font.height);
    }
    EXPECT_EQ(font.texels.size(), static_cast<std::size_t>(font.width) * font.height / 2);
}

TEST(FontCharacters, FacesAndSizesThatCannotBeDrawnAreRefused) {
    std::string error;
    EXPECT_EQ(Tools::OutlineFace::Open("/nonexistent/face.ttf", 18, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/face.ttf"), std::string::npos);
    EXPECT_EQ(Tools::OutlineFace::Open(VANTOR_FONT_FACE_FILE, 0, error), nullptr);
    EXPECT_EQ(Tools::OutlineFace::Open(VANTOR_FONT_FACE_FILE, 200, error), nullptr);
    // At the largest size the base set needs more page than a texture has: refused, not cut.
    const auto large = Tools::OutlineFace::Open(VANTOR_FONT_FACE_FILE, 64, error);
    ASSERT_NE(large, nullptr) << error;
    Tools::TtfFont font;
    EXPECT_FALSE(large->Rasterise(Tools::BaseFontCodes(), font, error));
    EXPECT_NE(error.find("1024"), std::string::npos) << error;
}

}  // namespace font_characters_test
