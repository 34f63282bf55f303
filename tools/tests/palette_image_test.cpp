#include "tools/formats/palette_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace palette_image_test {

Tools::RgbaImage Gradient(std::uint32_t w, std::uint32_t h) {
    Tools::RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = 0x40;
            p[3] = x < 4 ? 0 : 0xFF;  // a clear margin, as round a plaque
        }
    }
    return image;
}

TEST(PaletteImage, FewColoursKeepTheirOwnWordsAndManyAreCutToTheLimitNearby) {
    Tools::RgbaImage two{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0xFF)};
    two.pixels[0] = 0;  // one pixel without red
    const Tools::PalettedImage exact = Tools::QuantizeRGB5A3(two, 16);
    ASSERT_EQ(exact.palette.size(), 2u);
    EXPECT_EQ(exact.palette[exact.indices[0]], Tools::ToRGB5A3(0, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(exact.palette[exact.indices[1]], 0xFFFFu);

    const Tools::RgbaImage image = Gradient(64, 32);
    for (const std::size_t limit : {std::size_t{16}, std::size_t{256}}) {
        const Tools::PalettedImage cut = Tools::QuantizeRGB5A3(image, limit);
        ASSERT_LE(cut.palette.size(), limit);
        ASSERT_EQ(cut.indices.size(), 64u * 32u);
        // Over the opaque part, the red and green errors together stay near what cells of four by four (or
        // sixteen by sixteen) colours over the square of red and green would give: 32 (or 8) on average.
        double error = 0;
        std::size_t opaque = 0;
        for (std::size_t i = 0; i < cut.indices.size(); ++i) {
            ASSERT_LT(cut.indices[i], cut.palette.size());
            const Tools::Rgba c = Tools::DecodeRGB5A3(cut.palette[cut.indices[i]]);
            const std::uint8_t* p = &image.pixels[i * 4];
            EXPECT_EQ(c.a == 0, p[3] == 0) << i;  // the clear margin stays clear, the rest opaque
            if (p[3] != 0) {
                error += std::abs(c.r - p[0]) + std::abs(c.g - p[1]);
                ++opaque;
            }
        }
        EXPECT_LT(error / static_cast<double>(opaque), limit == 16 ? 40.0 : 10.0) << limit;
    }
}

TEST(PaletteImage, TexturesStoreIndicesAndTheirPalette) {
    std::string error;
    const Tools::RgbaImage image = Gradient(16, 8);
    const std::size_t plain = Tools::EncodeTexture(image, error).size();
    const std::vector<std::uint8_t> c4 = Tools::EncodeTexture(image, error, Tools::TextureStorage::kC4);
    const std::vector<std::uint8_t> c8 = Tools::EncodeTexture(image, error, Tools::TextureStorage::kC8);
    ASSERT_FALSE(c4.empty()) << error;
    ASSERT_FALSE(c8.empty()) << error;
    // The texels shrink to a quarter and a half; each palette follows at its full 16 or 256 entries.
    EXPECT_LT(c4.size(), plain);
    EXPECT_GE(c8.size(), 16u * 8u + 256u * 2u);
    EXPECT_LT(c4.size(), c8.size());
    EXPECT_TRUE(Tools::EncodeTexture(Gradient(12, 8), error, Tools::TextureStorage::kC4).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace palette_image_test
