/*
 * Checks the conversion of RGBA pictures into big-endian RGB5A3 words laid out in four-by-four
 * tiles, both as icons and as textures. The tests build an image by hand, clear the red of chosen
 * pixels and look for the word 0x83FF where the tiling should put it. A refused picture gives an
 * empty result, with the reason in the error string. The last test writes a PNG with libpng and
 * reads it back.
 */
#include "tools/formats/ico_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/test_directory.h"

namespace ico_writer_test {

TEST(IcoWriter, PixelsAsRGB5A3) {
    struct Case {
        std::uint8_t r, g, b, a;
        std::uint16_t value;
    };
    // Alpha 0xFF gives the top bit and five bits a colour, so green 0x08 becomes 1 << 5 and the
    // word is 0x8020. Alpha 0xFE already takes the other form, with three bits of alpha and four a
    // colour: 0x80 >> 5 is 4 and the colours shift down to 1, 2 and 3, giving 0x4123.
    const Case cases[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFFFF}, {0xFF, 0x00, 0x00, 0xFF, 0xFC00}, {0x00, 0x08, 0x00, 0xFF, 0x8020},
        {0x00, 0x00, 0x00, 0x00, 0x0000}, {0xFF, 0xFF, 0xFF, 0xFE, 0x7FFF}, {0x10, 0x20, 0x30, 0x80, 0x4123},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tools::ToRGB5A3(c.r, c.g, c.b, c.a), c.value) << int{c.r} << " " << int{c.a};
    }
}

TEST(IcoWriter, ImagesGoInFourByFourTilesAndOnlyTwoSizesAreTaken) {
    Tools::RgbaImage image{48, 48, std::vector<std::uint8_t>(48 * 48 * 4, 0xFF)};
    const auto mark = [&](std::uint32_t x, std::uint32_t y) {
        std::uint8_t* p = &image.pixels[(y * 48 + x) * 4];
        p[0] = 0;  // red off: 0x83FF
    };
    mark(4, 0);  // first pixel of the second tile
    mark(0, 1);  // second row of the first tile
    mark(0, 4);  // first pixel of the second row of tiles
    std::string error;
    const std::vector<std::uint8_t> ico = Tools::EncodeIco(image, error);
    ASSERT_EQ(ico.size(), 0x1200u) << error;
    const auto at = [&](std::size_t pixel) { return ico[pixel * 2] << 8 | ico[pixel * 2 + 1]; };
    // Words run tile by tile, 16 to a tile: pixel (0, 1) is word 4, pixel (4, 0) is word 16, and
    // pixel (0, 4) comes after the 48 / 4 = 12 tiles of the first row.
    EXPECT_EQ(at(0), 0xFFFF);
    EXPECT_EQ(at(4), 0x83FF);
    EXPECT_EQ(at(16), 0x83FF);
    EXPECT_EQ(at(12 * 16), 0x83FF);
    EXPECT_EQ(Tools::EncodeIco({192, 64, std::vector<std::uint8_t>(192 * 64 * 4)}, error).size(), 0x6000u);
    // In 48 x 64 and 192 x 48 each side belongs to an accepted size, so the two sides must be
    // checked as a pair.
    for (const auto& [w, h] : {std::pair{47u, 48u}, {48u, 64u}, {0u, 0u}, {192u, 48u}}) {
        EXPECT_TRUE(Tools::EncodeIco({w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)}, error).empty());
        EXPECT_FALSE(error.empty());
    }
}

// A texture is the same tiles in one shape-file image, its words after the file's header and descriptor.
TEST(IcoWriter, TexturesTakeSidesInFoursUpTo1024) {
    std::string error;
    Tools::RgbaImage image{32, 8, std::vector<std::uint8_t>(32 * 8 * 4, 0xFF)};
    image.pixels[4 * 4] = 0;  // red off in the second tile's first texel
    const std::vector<std::uint8_t> shape = Tools::EncodeTexture(image, error);
    ASSERT_GT(shape.size(), 32u * 8u * 2u) << error;
    const std::vector<std::uint8_t> second{0x83, 0xFF, 0xFF, 0xFF};
    // Searching for the marked texel and its white neighbour keeps the test independent of the
    // header's length.
    EXPECT_NE(std::search(shape.begin(), shape.end(), second.begin(), second.end()), shape.end());
    // 1028 is a multiple of four, so only the upper limit can refuse it.
    for (const auto& [w, h] : {std::pair{30u, 32u}, {32u, 0u}, {0u, 0u}, {1028u, 4u}, {4u, 2048u}}) {
        error.clear();
        EXPECT_TRUE(Tools::EncodeTexture({w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)}, error).empty());
        EXPECT_FALSE(error.empty()) << w << " x " << h;
    }
    // The sides are fine here, but 8 x 8 pixels need 256 bytes and only 10 are given.
    EXPECT_TRUE(Tools::EncodeTexture({8, 8, std::vector<std::uint8_t>(10)}, error).empty());
}

TEST(IcoWriter, ReadsPngPictures) {
    const std::filesystem::path dir = test_directory::Fresh("ico");
    const std::string path = (dir / "frame.png").string();
    // With alpha at 0x80, a reader that premultiplied the colours would return other bytes.
    std::vector<std::uint8_t> rgba(48 * 48 * 4, 0x80);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 48;
    png.height = 48;
    png.format = PNG_FORMAT_RGBA;
    ASSERT_NE(png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr), 0);
    Tools::RgbaImage image;
    std::string error;
    ASSERT_TRUE(Tools::ReadPng(path, image, error)) << error;
    EXPECT_EQ(image.pixels, rgba);
    EXPECT_FALSE(Tools::ReadPng((dir / "missing.png").string(), image, error));
    std::filesystem::remove_all(dir);
}

}  // namespace ico_writer_test
