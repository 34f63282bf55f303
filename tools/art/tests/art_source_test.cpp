/*
 * Tests drawing picture sources and writing the results, by comparing with golden pictures, by
 * matching refusals to their messages, and by reading written files back. The ArtSource fixture
 * opens the fonts and passes them to Art::DrawSource, which returns a canvas, or null with `error`
 * filled. Sources and golden pictures are found by relative paths, so the tests must run from the
 * folder that holds `data` and `tools`. Written files go to the test's temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gx/gx_draw.h"
#include "platform/gx/png_image.h"
#include "platform/gx/texel_decode.h"
#include "tests/support/golden_picture.h"
#include "tools/art/art_board.h"
#include "tools/art/art_output.h"
#include "tools/art/art_source.h"
#include "tools/formats/ico_writer.h"

namespace {

// GoogleTest builds a new fixture for each test, so no test sees fonts another one has used.
class ArtSource : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a machine without this font folder
    // reports that one cause and not a row of picture mismatches.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(mFonts.Open("/usr/share/fonts/truetype/dejavu", error)) << error;
    }
    // The text comes from the caller, so `path` need not exist as a file. It still matters:
    // messages begin with it, and it sets the folder from which the sources' own file names are
    // meant.
    std::unique_ptr<Art::Canvas> Draw(const std::string& path, const std::string& text, std::string& error) {
        return Art::DrawSource(path, text, mFonts, error);
    }
    // ASSERT macros only work in functions returning void, hence EXPECT. If the file cannot be
    // opened, an empty text is drawn, and that is refused for having no canvas, so the caller gets
    // null.
    std::unique_ptr<Art::Canvas> DrawFile(const std::string& path, std::string& error) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << path;
        return Draw(path, std::string(std::istreambuf_iterator<char>(in), {}), error);
    }
    // Puts a canvas into the form the golden comparison takes.
    static Host::GXPicture Picture(const Art::Canvas& canvas) {
        return Host::GXPicture{canvas.Width(), canvas.Height(), canvas.Pixels()};
    }
    Art::Fonts mFonts;
};

// The picture names given to MatchesPicture belong to this folder.
constexpr const char* kGolden = "tools/art/tests/golden";

// Every step but the board, in one small picture: a turned arrow, patterns, a smooth text and our own icon.
constexpr const char* kEverySteps = R"(# every step
canvas 128 96 20304080
gradient 4 4 60 40 F0C060 C05030 6
frame 4 4 60 40 2 FFFFFF 6
stripes 68 4 56 20 6 2E6864 F6EEDA
checks 68 28 56 16 4 000000 FFFFFF
circle 20 64 12 E0E0FF
ring 20 64 14 3 262C42
poly 3070C0 40 52 60 64 40 76
line 64 52 88 76 4 FF8040C0
image 92 52 icon1.png
turn 110 88 2
bold 94 80 32 16 12 FFFFFF centre "Up"
)";

TEST_F(ArtSource, EveryStepDrawsItsPicture) {
    std::string error;
    // The path lies in the save folder because the source names icon1.png without a folder.
    const auto canvas = Draw("data/demo/save/every_step.art", kEverySteps, error);
    ASSERT_NE(canvas, nullptr) << error;
    EXPECT_TRUE(golden::MatchesPicture(kGolden, "every_step", Picture(*canvas)));
}

// The disc's own sources, one of each kind: the board (from its table, strings and text), shapes alone.
TEST_F(ArtSource, DiscSourcesDrawTheirPictures) {
    // Each name serves twice, for the source file and for its golden picture. A null canvas ends
    // the test, since it would be dereferenced next, while a mismatch lets the remaining pictures
    // be compared.
    for (const char* name : {"board_tellus", "arrow_right", "Pointer_P1", "tf_autosave_active"}) {
        std::string error;
        const auto canvas = DrawFile(std::string("data/demo/art/") + name + ".art", error);
        ASSERT_NE(canvas, nullptr) << error;
        EXPECT_TRUE(golden::MatchesPicture(kGolden, name, Picture(*canvas))) << name;
    }
}

// The deed pictures, drawn from one source for each square: a site's band in its group's colour, and a
// station's mark.
TEST_F(ArtSource, DeedPicturesDrawTheSquareAsked) {
    std::ifstream in("data/demo/art/deed.art", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Squares 1 and 5 give deed_01 and deed_05. The fixed 0 in the name suits single digits only.
    for (const int square : {1, 5}) {
        std::string error;
        const auto canvas = Art::DrawSource("data/demo/art/deed.art", text, mFonts, error, square);
        ASSERT_NE(canvas, nullptr) << error;
        const std::string name = "deed_0" + std::to_string(square);
        EXPECT_TRUE(golden::MatchesPicture(kGolden, name.c_str(), Picture(*canvas))) << name;
    }
    std::string error;
    EXPECT_EQ(Art::DrawSource("data/demo/art/deed.art", text, mFonts, error), nullptr);
    EXPECT_NE(error.find("deed.art:5: a deed is drawn for one square: give it with --square N"), std::string::npos)
        << error;
    EXPECT_EQ(Art::DrawSource("data/demo/art/deed.art", text, mFonts, error, 40), nullptr);
    EXPECT_NE(error.find("deed.art:5: the board has no square 40"), std::string::npos) << error;
}

TEST_F(ArtSource, BadSourcesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;  // what the message holds after the file's name
    };
    // Lines count from 1 and blank ones count too, so the step after an empty second line is
    // reported at 3. Values are chosen to break one rule at a time: 1028 is a multiple of 4 but
    // too large, 18 is in range but no multiple. 1e9 and nan are forms a general number reader
    // would accept, and a lone C3 byte is a UTF-8 character cut in half.
    const Case cases[] = {
        {"", ":1: the source has no canvas"},
        {"rect 0 0 4 4 FFFFFF\n", ":1: 'rect' before the canvas"},
        {"canvas 1028 16\n", ":1: '1028' is not a whole number from 4 to 1024"},
        {"canvas 18 16\n", ":1: a picture's sides are multiples of 4"},
        {"canvas 16 16\ncanvas 16 16\n", ":2: the canvas is given twice"},
        {"canvas 16 16\n\nsquiggle 1\n", ":3: unknown step 'squiggle'"},
        {"canvas 16 16\nrect 0 0 4\n", ":2: rect takes 5 to 6 values, not 3"},
        {"canvas 16 16\nrect 0 0 4 4 FFF\n", ":2: 'FFF' is not a colour"},
        {"canvas 16 16\nrect 0 0 4 4 GGGGGG\n", ":2: 'GGGGGG' is not a colour"},
        {"canvas 16 16\nrect 0 x 4 4 FFFFFF\n", ":2: 'x' is not a number"},
        {"canvas 16 16\nrect 0 1e9 4 4 FFFFFF\n", ":2: '1e9' is not a number"},
        {"canvas 16 16\nrect 0 nan 4 4 FFFFFF\n", ":2: 'nan' is not a number"},
        {"canvas 16 16\nrect 0 0 -4 4 FFFFFF\n", ":2: '-4' is negative"},
        {"canvas 16 16\npoly FFFFFF 0 0 4 4\n", ":2: a polygon has 3 to 64 points"},
        {"canvas 16 16\npoly FFFFFF 0 0 4 4 8\n", ":2: a polygon has 3 to 64 points"},
        {"canvas 16 16\nturn 8 8 4\n", ":2: '4' is not a whole number from 0 to 3"},
        {"canvas 16 16\ntext 0 0 16 16 12 FFFFFF centre Hi\n", ":2: text needs its text in double quotes"},
        {"canvas 16 16\ntext 0 0 16 16 12 FFFFFF centre \"Hi\n", ":2: a text is written between double quotes"},
        {"canvas 16 16\ntext 0 0 16 16 12 FFFFFF middle \"Hi\"\n", ":2: 'middle' is not left, centre or right"},
        {"canvas 16 16\ntext 0 0 16 16 12 FFFFFF centre \"\xEE\x80\x80\"\n", ":2: no glyph for U+E000"},
        {"canvas 16 16\ntext 0 0 16 16 12 FFFFFF centre \"\xC3\"\n", ":2: the text is not UTF-8"},
        {"canvas 16 16\ntext 0 0 16 16 12 FFFFFF centre \"Wellspring Pumphouse\"\n", ":2: the text does not fit"},
        {"canvas 16 16\nimage 0 0 missing.png\n", ":2: "},
        {"canvas 16 16\nboard missing.csv strings_en.txt\n", ":2: missing.csv: cannot be read"},
        {"canvas 64 64\nboard ../strings_en.txt ../strings_en.txt\n", ":2: ../strings_en.txt: "},
        {"canvas 64 64\ngroup 1 FF0000\nboard ../board.csv ../strings_en.txt\n", ":3: square PewterRow: group 2"},
        {"extent 20\n", ":1: the board's extent must hold its squares"},
        {"money 0\n", ":1: '0' is not a whole number from 1 to 1000000"},
        {"money 10 20\n", ":1: money takes 1 values, not 2"},
        {"style missing.art\n", ":1: missing.art: cannot be read"},
        {"canvas 16 16\nresize 16 18\n", ":2: a picture's sides are multiples of 4"},
        {"canvas 16 16\nresize 2048 16\n", ":2: '2048' is not a whole number from 4 to 1024"},
        {"canvas 16 16\npalette 32\n", ":2: a palette has 16 or 256 colours"},
        {"canvas 16 16\npalette\n", ":2: palette takes 1 values, not 0"},
        {"style board_tellus.art\n", ":1: board_tellus.art:4: a style file holds style lines alone, not 'style'"},
        {"canvas 16 16\ndeed ../board.csv ../strings_en.txt\n", ":2: deed takes 1 values, not 2"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Draw("data/demo/art/bad.art", c.text, error), nullptr) << c.text;
        // The path and the expected text are searched for as one string, so the place must follow
        // the file's name directly. The message may go on after it, which lets the missing image's
        // case check only the line.
        EXPECT_NE(error.find(std::string("data/demo/art/bad.art") + c.error), std::string::npos) << c.text << "\n"
                                                                                                 << error;
    }
}

// A square prints its price in the board's money, short and after the sign, as the game's cards do; a board
// without money of its own prints the table's value.
TEST(ArtBoard, PricesAreInTheBoardsMoney) {
    // A fresh style has no money of its own, so the table's value comes out bare.
    Art::BoardStyle style;
    EXPECT_EQ(Art::PriceText(210, style), "210");
    style.money = 10000;
    // Values are multiplied by 10000: 210 becomes 2,100,000, shown as 2.1M, and 400 becomes 4M
    // with no decimal. C2 A4 is the currency sign in UTF-8. The literals are split because a hex
    // escape runs on through any hex digits after it and would swallow the 2 of 2.1M.
    const struct {
        int value;
        const char* text;
    } cases[] = {{210,
                  "\xC2\xA4"
                  "2.1M"},
                 {90,
                  "\xC2\xA4"
                  "900K"},
                 {50,
                  "\xC2\xA4"
                  "500K"},
                 {400,
                  "\xC2\xA4"
                  "4M"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Art::PriceText(c.value, style), c.text) << c.value;
    }
    // 3000 times 1000000 is 3,000,000,000, more than the 2,147,483,647 a signed 32-bit number
    // holds. The value is then expected without the sign or a short form.
    style.money = 1000000;
    EXPECT_EQ(Art::PriceText(3000, style), "3000") << "a sum past the game's range keeps the table's value";
}

TEST_F(ArtSource, OversizedLinesAndTextsAreRefused) {
    std::string error;
    // A comment line is held to the length limit as well.
    EXPECT_EQ(Draw("big.art", "canvas 16 16\n# " + std::string(3000, 'x') + "\n", error), nullptr);
    EXPECT_NE(error.find("big.art:2: the line is longer than 2048"), std::string::npos) << error;
    // This line is only about 630 characters long, so it passes the line limit and meets the
    // text's own.
    EXPECT_EQ(
        Draw("big.art", "canvas 16 16\ntext 0 0 16 16 12 FFFFFF centre \"" + std::string(600, 'x') + "\"\n", error),
        nullptr);
    EXPECT_NE(error.find("big.art:2: a text is longer than 512 bytes"), std::string::npos) << error;
    std::string poly = "canvas 16 16\npoly FFFFFF";
    // 65 points, one more than allowed. The whole line stays under 300 characters and the
    // coordinates within the canvas, so the point count alone is at fault.
    for (int i = 0; i < 65; ++i) {
        poly += " 1 " + std::to_string(i % 16);
    }
    EXPECT_EQ(Draw("big.art", poly + "\n", error), nullptr);
    EXPECT_NE(error.find("big.art:2: a polygon has 3 to 64 points"), std::string::npos) << error;
}

// Every prefix of a good source draws or is refused with its place: nothing reads past a cut line.
TEST_F(ArtSource, TruncatedSourcesAreRefusedCleanly) {
    const std::string text = kEverySteps;
    // The full text is left out, as EveryStepDrawsItsPicture draws it.
    for (std::size_t n = 0; n < text.size(); ++n) {
        std::string error;
        const auto canvas = Draw("data/demo/save/cut.art", text.substr(0, n), error);
        // A canvas is a fair result too: a cut just after a finished step leaves a shorter but
        // complete source.
        if (canvas == nullptr) {
            // rfind from position 0 can match only at the start, so this demands that the message
            // begins with the path.
            EXPECT_EQ(error.rfind("data/demo/save/cut.art:", 0), 0u) << n << ": " << error;
        }
    }
}

TEST_F(ArtSource, PicturesAreWrittenAsPngOrTexture) {
    std::string error;
    // The colour is red at alpha 0x80, so the PNG comparison below covers transparency too.
    const auto canvas = Draw("x.art", "canvas 8 4 FF000080\n", error);
    ASSERT_NE(canvas, nullptr) << error;
    const std::string dir = testing::TempDir();
    ASSERT_TRUE(Art::WritePicture(*canvas, dir + "/x.tga", error)) << error;
    std::ifstream tga(dir + "/x.tga", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(tga), {});
    // 8 x 4 texels of 2 bytes are 64 bytes, and the headers must come on top.
    EXPECT_GT(bytes.size(), 8u * 4 * 2);  // the shape file holds the 16-bit texels
    ASSERT_TRUE(Art::WritePicture(*canvas, dir + "/x.png", error)) << error;
    Host::GXPicture back;
    ASSERT_TRUE(Host::ReadPng(dir + "/x.png", back));
    EXPECT_EQ(back.rgba, canvas->Pixels());
    // The ending of the name chooses the format, and any other ending is refused.
    EXPECT_FALSE(Art::WritePicture(*canvas, dir + "/x.bmp", error));
    EXPECT_NE(error.find("the output is a .png or a .tga"), std::string::npos) << error;
    // The game reads no texture whose sides are not powers of 2; a picture resized to one is written.
    auto odd = Draw("odd.art", "canvas 12 8 FF000080\n", error);
    // 12 is a multiple of 4, so the canvas itself is accepted and only writing the texture fails.
    ASSERT_NE(odd, nullptr) << error;
    EXPECT_FALSE(Art::WritePicture(*odd, dir + "/odd.tga", error));
    EXPECT_NE(error.find("a texture's sides are powers of 2, not 12 x 8"), std::string::npos) << error;
    odd = Draw("odd.art", "canvas 12 8 FF000080\nresize 16 8\n", error);
    ASSERT_NE(odd, nullptr) << error;
    // The far corner shows that the resize fills the new width and keeps both colour and alpha.
    EXPECT_EQ(odd->At(15, 7).r, 255);
    EXPECT_EQ(odd->At(15, 7).a, 0x80);
    EXPECT_TRUE(Art::WritePicture(*odd, dir + "/odd.tga", error)) << error;
    // A palette picture's texture holds a byte or half a byte a texel, and its preview the palette's colours.
    auto few = Draw("few.art", "canvas 64 64 FF0000\nrect 0 0 32 64 0000FF\npalette 16\n", error);
    ASSERT_NE(few, nullptr) << error;
    ASSERT_TRUE(Art::WritePicture(*few, dir + "/few.tga", error)) << error;
    // One byte a texel would already make 4096 bytes before any header, so a smaller file shows
    // that the texels take half a byte: 2048 bytes, plus the palette and headers.
    EXPECT_LT(std::filesystem::file_size(dir + "/few.tga"), 64u * 64u);
    ASSERT_TRUE(Art::WritePicture(*few, dir + "/few.png", error)) << error;
    ASSERT_TRUE(Host::ReadPng(dir + "/few.png", back));
    EXPECT_EQ(back.rgba, few->Pixels());  // two colours need no cut
}

// A texture kept through a palette holds what its PNG shows, as the console's texture unit reads the
// indices through the entries: exactly for a picture of no more colours than the palette, nearly for more.
TEST_F(ArtSource, PaletteTexturesHoldWhatTheirPngsShow) {
    // `format` and `entries` are what the written file is expected to hold, and they must agree
    // with the palette step in `text`.
    struct Case {
        const char* text;
        std::uint32_t format;
        std::uint32_t entries;
        int tolerance;  // of a channel, from the drawn picture as an RGB5A3 texture holds it
    };
    const Case cases[] = {
        {"canvas 16 16 00000000\nrect 0 0 8 16 FF0000\nrect 8 4 8 4 00FF0080\npalette 16\n", GX_TF_C4, 16, 0},
        // Sixteen greys and a red disc's edge blends in 16 entries: a rare blend lies far from any.
        {"canvas 16 16\ngradient 0 0 16 16 000000 FFFFFF\ncircle 8 8 5 FF2020\npalette 16\n", GX_TF_C4, 16, 64},
        {"canvas 16 8\ngradient 0 0 16 8 203040 F0E0D0\ncircle 8 4 3 40C040A0\npalette 256\n", GX_TF_C8, 256, 8},
    };
    const std::string dir = testing::TempDir();
    for (const Case& c : cases) {
        std::string error;
        const auto canvas = Draw("p.art", c.text, error);
        ASSERT_NE(canvas, nullptr) << error;
        // Both files come from the same canvas, so any difference between them arises in the
        // writing.
        ASSERT_TRUE(Art::WritePicture(*canvas, dir + "/p.tga", error)) << error;
        ASSERT_TRUE(Art::WritePicture(*canvas, dir + "/p.png", error)) << error;
        Host::GXPicture shown;
        ASSERT_TRUE(Host::ReadPng(dir + "/p.png", shown));
        std::ifstream in(dir + "/p.tga", std::ios::binary);
        const std::string file(std::istreambuf_iterator<char>(in), {});
        // The one entry's image descriptor and its texels, then the palette's descriptor and entries.
        ASSERT_GT(file.size(), 24u);
        // at() throws when an offset is past the end, so a wrong offset in the file fails the test
        // instead of reading stray memory.
        const auto byte = [&file](std::size_t at) { return static_cast<std::uint8_t>(file.at(at)); };
        // A big-endian offset from the start of the file: bytes 0, 0, 0 and 0x20 would place the
        // descriptor at 32.
        const std::size_t image = std::size_t{byte(20)} << 24 | byte(21) << 16 | byte(22) << 8 | byte(23);
        const std::uint32_t w = canvas->Width();
        const std::uint32_t h = canvas->Height();
        // The image's descriptor links to the palette's: its bytes 1 to 3 hold the distance.
        const std::size_t palette =
            image + (std::size_t{byte(image + 1)} << 16 | byte(image + 2) << 8 | byte(image + 3));
        // The texels follow the 16 bytes of the image's descriptor, and the palette may not begin
        // inside them. For 16 x 16 at half a byte a texel that is 128 bytes, so it starts at least
        // 144 after the image.
        ASSERT_GE(palette, image + 16 + Host::GXTiledSize(c.format, w, h));
        // Entries take 2 bytes each, 32 for a palette of 16 and 512 for one of 256. This must be
        // fatal, because the decoder below works on bare pointers with no end to check against.
        ASSERT_LE(palette + 16 + c.entries * 2, file.size());
        // The first byte of the descriptor tells half-byte indices from whole-byte ones.
        EXPECT_EQ(byte(image), c.format == GX_TF_C4 ? 0x18 : 0x19);
        EXPECT_EQ(byte(palette), 0x32);  // RGB5A3 entries
        const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
        std::vector<Host::GXRgba> read(std::size_t{w} * h);
        // Decodes the tiles into plain rows, so that index i means the same pixel here, in the PNG
        // and on the canvas.
        Host::GXReadImage(c.format, data + image + 16, w, h,
                          Host::GXPaletteView{data + palette + 16, GX_TL_RGB5A3, c.entries}, read.data());
        int worst = 0;
        for (std::size_t i = 0; i < read.size(); ++i) {
            const std::uint8_t* png = &shown.rgba[i * 4];
            // No tolerance at this point, even when the palette had to drop colours: the PNG must
            // show exactly what the texture holds.
            EXPECT_EQ(read[i], (Host::GXRgba{png[0], png[1], png[2], png[3]})) << c.text << " pixel " << i;
            // Against the drawn pixel as an RGB5A3 texture would hold it.
            const std::uint8_t* drawn = &canvas->Pixels()[i * 4];
            // The drawn pixel is packed and unpacked first, so the rounding of RGB5A3 itself is
            // not counted and `worst` measures only what the palette lost.
            const Host::GXRgba direct =
                Host::GXDecodeEntry(GX_TL_RGB5A3, Tools::ToRGB5A3(drawn[0], drawn[1], drawn[2], drawn[3]));
            const std::uint8_t held[4] = {direct.r, direct.g, direct.b, direct.a};
            for (int ch = 0; ch < 4; ++ch) {
                worst = std::max(worst, std::abs(int{png[ch]} - int{held[ch]}));
            }
        }
        // Checked once for each picture, on its largest error in any channel, alpha included.
        EXPECT_LE(worst, c.tolerance) << c.text;
    }
    std::string error;
    // 4 x 8 is a valid canvas and both sides are powers of 2, so drawing succeeds. It is the
    // palette texture that asks for more, and the refusal comes only on writing.
    const auto odd = Draw("p.art", "canvas 4 8\npalette 16\n", error);
    ASSERT_NE(odd, nullptr) << error;
    EXPECT_FALSE(Art::WritePicture(*odd, dir + "/odd.tga", error));
    EXPECT_NE(error.find("multiples of 8 x 8"), std::string::npos) << error;
}

}  // namespace
