/*
 * Checks the path of texel data from row order into GX tiles, first through the bare tiling
 * functions and then through EngineTextureMipMap::Set. Results are compared with hand-worked
 * offsets, with an independent fixture writer and with the host's own texture unit. The fixture
 * supplies a counting allocator and a started scene, and its TearDown fails when a block is still
 * live. Within a test, each image that owns memory is released before the next Set, since Set
 * forgets the old pointer without freeing it.
 */
#include "render/shader/texture_image.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/texel_decode.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"
#include "render/shader/texture_image_tiling.h"
#include "tools/formats/texture_image_writer.h"

namespace texture_image_test {

using texture_test::TextureTestMemory;

// Counts up from 1, so an image of at most 255 bytes holds no zero and no repeat, and a zero in
// the tiled result can only be padding. Longer images wrap through 0, which is harmless where
// bytes are just compared by position.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// One image size with its expected byte counts and one byte followed to its place. x counts bytes,
// not texels: at 16 bits, byte 9 of a row is the low half of texel 4.
struct TilingCase {
    TexelTiling tiling;
    std::uint32_t width, height;
    std::uint64_t linear, tiled;
    std::uint32_t x, y;         // a byte of the row-order image
    std::uint64_t tiledOffset;  // where it goes
};

TEST(TexelTilingTest, BytesGoToTheirTilesAndBack) {
    const TilingCase cases[] = {
        // 5 x 3 at 16 bits: rows of 10 bytes need two tiles across, one down.
        {TexelTiling::k16, 5, 3, 30, 64, 9, 2, 32 + 2 * 8 + 1},
        {TexelTiling::k16, 4, 4, 32, 32, 3, 1, 8 + 3},
        // 9 x 5 at 8 bits: 2 x 2 tiles of 8 x 4.
        {TexelTiling::k8, 9, 5, 45, 128, 8, 4, 3 * 32},
        {TexelTiling::k8, 9, 5, 45, 128, 7, 3, 3 * 8 + 7},
        // 5 x 3 at 4 bits: rows of 3 bytes, one 8 x 8 tile.
        {TexelTiling::k4, 5, 3, 9, 32, 2, 2, 2 * 4 + 2},
        {TexelTiling::k4, 17, 9, 81, 3 * 2 * 32, 8, 8, 5 * 32},
        // 32 bits: texel (1, 2) of a tile keeps A and R at 2 x (4 x 2 + 1), G and B 32 bytes on.
        {TexelTiling::k32, 4, 4, 64, 64, 4 * 1 + 0, 2, 2 * 9},
        {TexelTiling::k32, 4, 4, 64, 64, 4 * 1 + 1, 2, 2 * 9 + 1},
        {TexelTiling::k32, 4, 4, 64, 64, 4 * 1 + 2, 2, 32 + 2 * 9},
        {TexelTiling::k32, 4, 4, 64, 64, 4 * 1 + 3, 2, 32 + 2 * 9 + 1},
        // 5 x 5 at 32 bits: texel (4, 4) is the first of the fourth tile.
        {TexelTiling::k32, 5, 5, 100, 4 * 64, 4 * 4 + 2, 4, 3 * 64 + 32},
    };
    for (const TilingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.tiling) << " " << c.width << "x" << c.height);
        EXPECT_EQ(LinearSize(c.tiling, c.width, c.height), c.linear);
        ASSERT_EQ(TiledSize(c.tiling, c.width, c.height), c.tiled);
        const std::vector<std::uint8_t> linear = Pattern(c.linear);
        std::vector<std::uint8_t> tiled(c.tiled, 0);
        TileTexels(c.tiling, linear.data(), c.width, c.height, tiled.data());
        // Rows are padded to whole bytes, so the division is exact even at 4 bits: 9 bytes over 3
        // rows gives 3 per row for 5 texels.
        const std::uint64_t rowBytes = c.linear / c.height;
        EXPECT_EQ(tiled[c.tiledOffset], linear[c.y * rowBytes + c.x]);
        std::vector<std::uint8_t> back(c.linear, 0);
        UntileTexels(c.tiling, tiled.data(), c.width, c.height, back.data());
        EXPECT_EQ(back, linear);
        // Every byte lands once: the image's bytes are all distinct here.
        EXPECT_EQ(std::count(tiled.begin(), tiled.end(), 0), static_cast<std::ptrdiff_t>(c.tiled - c.linear));
    }
}

// Each padded row ends in four 0xEE bytes. If the function stepped by 16 bytes instead of the
// given 20, they would enter the result and it would differ from tiling the packed copy.
TEST(TexelTilingTest, Swizzle32ReadsRowsAtTheirPitch) {
    std::vector<std::uint8_t> padded(4 * 20, 0xEE);  // 4 rows of 4 texels, 20 bytes apart
    std::vector<std::uint8_t> packed;
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            padded[y * 20 + x] = static_cast<std::uint8_t>(y * 16 + x);
            packed.push_back(static_cast<std::uint8_t>(y * 16 + x));
        }
    }
    std::vector<std::uint8_t> a(64), b(64);
    GC_swizzle32(padded.data(), 4, 4, 20, a.data());
    TileTexels(TexelTiling::k32, packed.data(), 4, 4, b.data());
    EXPECT_EQ(a, b);
}

class TextureImageTest : public testing::Test {
protected:
    // The scene must run before an image is set from row-order data, because Convert takes its
    // scratch copy from Scene::TempAlloc.
    void SetUp() override {
        SetTextureImageAllocator(&memory);
        ASSERT_TRUE(Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1));
        image.Init(0);
    }
    // The order matters: the image and the scene give their blocks back while the allocator is
    // still set, since freeing without one does nothing, and the live set is checked only after
    // both have finished.
    void TearDown() override {
        image.Release();
        Scene::Close();
        EXPECT_TRUE(memory.live.empty());
        SetTextureImageAllocator(nullptr);
        Host::ResetGX();
        Host::ResetVideo();
    }
    TextureTestMemory memory;
    EngineTextureMipMap image;
    Host::ReportCapture report;
};

// A movie picture (Y, then U and V at half size) is sampled plane by plane at the planes' own sizes: a
// non-power-of-two picture takes no texture-coordinate scale, or its luma would show zoomed over its chroma.
TEST_F(TextureImageTest, AMoviePictureTakesNoPowerOfTwoScale) {
    // One byte of Y per pixel plus a quarter byte each of U and V: 286720 + 143360 = 430080 bytes,
    // exactly what Set asks for.
    std::vector<std::uint8_t> planes(640 * 448 * 3 / 2);
    ASSERT_TRUE(image.Set(TEXPSM_YUV, 640, 448, 0, planes, 0, 0, 0, {}, 0, 0, 0));
    EXPECT_FALSE(image.nonpwr2texture);
    EXPECT_FLOAT_EQ(image.u_scale, 1.0f);
    EXPECT_FLOAT_EQ(image.v_scale, 1.0f);
    image.ReleaseTextureData();
}

TEST_F(TextureImageTest, SizesScalesAndStorageModes) {
    struct Case {
        std::uint32_t psm;
        std::uint16_t width, height;
        std::uint8_t p2w, p2h, storedPsm;
        bool nonPower, palettized;
        float uScale, vScale;
        std::uint16_t pitch;
    };
    // In the first case 30 x 17 rounds up to 32 x 32, so the scales are 30 / 32 = 0.9375 and 17 /
    // 32 = 0.53125, and the pitch is 30 x 2 = 60. Format 7 is stored as 6. Format 0x14 keeps its
    // pending value because no palette is given to settle it.
    const Case cases[] = {
        {5, 30, 17, 5, 5, 5, true, false, 0.9375f, 0.53125f, 60},
        {5, 32, 32, 5, 5, 5, false, false, 1.0f, 1.0f, 64},
        {7, 8, 8, 3, 3, 6, false, false, 1.0f, 1.0f, 32},
        {1, 16, 4, 4, 2, 1, false, false, 1.0f, 1.0f, 48},
        {0x14, 16, 16, 4, 4, 0x14, false, true, 1.0f, 1.0f, 8},
        {0x1B, 16, 16, 4, 4, 0x1B, false, true, 1.0f, 1.0f, 0},  // no row rule: pitch 0
    };
    // 4096 bytes cover the largest case, so no row of the table is refused for its size.
    std::vector<std::uint8_t> texels(32 * 32 * 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psm);
        ASSERT_TRUE(image.Set(c.psm, c.width, c.height, 0, texels, 0, 0, 0, {}, 0, 0, 0));
        EXPECT_EQ(image.PSM, c.storedPsm);
        EXPECT_EQ(image.uploadPSM, c.storedPsm);
        EXPECT_EQ(image.p2w, c.p2w);
        EXPECT_EQ(image.p2h, c.p2h);
        EXPECT_EQ(image.nonpwr2texture, c.nonPower);
        EXPECT_EQ(image.is_palettized, c.palettized);
        EXPECT_FLOAT_EQ(image.u_scale, c.uScale);
        EXPECT_FLOAT_EQ(image.v_scale, c.vScale);
        EXPECT_EQ(image.pitch, c.pitch);
        EXPECT_EQ(image.NoMipMapLevels, 1);
        EXPECT_EQ(image.max_palettes, 1);
        // Set clears memory_address without freeing it, so skipping this would leave a block live
        // at TearDown.
        image.ReleaseTextureData();
    }
    EXPECT_NE(report.Text().find("CalculatePitch on unknown texture format"), std::string::npos);
}

TEST_F(TextureImageTest, LinearDataIsTiledIntoItsOwnCopyOrInPlace) {
    // 5 x 3 at 16 bits: 30 bytes in row order become 64 tiled.
    std::vector<std::uint8_t> linear = Pattern(30);
    std::vector<std::uint8_t> expected(64, 0);
    TileTexels(TexelTiling::k16, linear.data(), 5, 3, expected.data());

    ASSERT_TRUE(image.Set(5, 5, 3, 0, linear, 0, 0, 0, {}, TEXFLAG_LINEAR, 0, 0));
    EXPECT_TRUE(image.mem_alloced);
    EXPECT_EQ(image.DataSize(), 64u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.memory_address, image.memory_address + 64), expected);
    // The record keeps the upper half of the caller's flags, shifted down by 16, so the constant
    // is shifted the same way before the test.
    EXPECT_NE(image.flags & (TEXFLAG_TILED >> 16), 0);
    image.ReleaseTextureData();

    // In place the caller's buffer must hold the tiled size: 30 bytes are refused and left as they were.
    const std::vector<std::uint8_t> before = linear;
    // The size is checked before anything is written, which is why the caller's bytes survive the
    // refusal.
    EXPECT_FALSE(image.Set(5, 5, 3, 0, linear, 0, 0, 0, {}, TEXFLAG_LINEAR | TEXFLAG_IN_PLACE, 0, 0));
    EXPECT_EQ(linear, before);
    EXPECT_EQ(image.memory_address, nullptr);

    std::vector<std::uint8_t> room = Pattern(30);
    // The 0xAA tail shows that the unused parts of the tiles are cleared: 30 of the 64 bytes carry
    // texels, and the other 34 must come out as zero.
    room.resize(64, 0xAA);
    ASSERT_TRUE(image.Set(5, 5, 3, 0, room, 0, 0, 0, {}, TEXFLAG_LINEAR | TEXFLAG_IN_PLACE, 0, 0));
    EXPECT_EQ(image.memory_address, room.data());
    EXPECT_FALSE(image.mem_alloced);
    EXPECT_EQ(room, expected);
}

TEST_F(TextureImageTest, RowOrderImagesComeOutAsTheFixtureWriterTilesThem) {
    using Tools::TexelFormat;
    struct Case {
        TexelFormat format;
        std::uint32_t psm;
    };
    const Case cases[] = {{TexelFormat::kRGBA8, 6}, {TexelFormat::kRGB5A3, 5}, {TexelFormat::kIA8, 3},
                          {TexelFormat::kI8, 1},    {TexelFormat::kC8, 9},     {TexelFormat::kC4, 8}};
    // 5 x 3 fills only part of a tile, 9 x 9 spills by one texel past 8 in both directions, and 16
    // x 4 is whole tiles for the 8 and 16 bit formats but half a tile high at 4 bits.
    for (const auto& [w, h] : {std::pair{5u, 3u}, std::pair{9u, 9u}, std::pair{16u, 4u}}) {
        std::vector<Tools::Rgba> pixels;
        // The four channels follow different steps, so exchanged channels or bytes would show up
        // in the comparison.
        for (std::uint32_t i = 0; i < w * h; ++i) {
            pixels.push_back({static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>(i * 13),
                              static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 29)});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.psm << " " << w << "x" << h);
            std::vector<std::uint8_t> linear = Tools::WriteLinearTexels(c.format, pixels, w, h);
            const std::vector<std::uint8_t> tiled = Tools::WriteTexels(c.format, pixels, w, h);
            ASSERT_TRUE(image.Set(c.psm, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0, linear, 0, 0,
                                  0, {}, TEXFLAG_LINEAR, 0, 0));
            // The sizes must agree first, because the next line reads tiled.size() bytes from the
            // image.
            ASSERT_EQ(image.DataSize(), tiled.size());
            EXPECT_EQ(std::vector<std::uint8_t>(image.memory_address, image.memory_address + tiled.size()), tiled);
            image.ReleaseTextureData();
        }
    }
}

TEST_F(TextureImageTest, TheHostTextureUnitReadsConvertedImagesBack) {
    // Row-order texels set by the engine and read by the host GPU: every texel comes back.
    struct Case {
        std::uint32_t psm, gxFormat, bits;
    };
    const Case cases[] = {{6, GX_TF_RGBA8, 32}, {5, GX_TF_RGB5A3, 16}, {4, GX_TF_RGB565, 16}, {3, GX_TF_IA8, 16},
                          {1, GX_TF_I8, 8},     {9, GX_TF_C8, 8},      {8, GX_TF_C4, 4}};
    // An odd width makes a 4-bit row end in half a byte: (11 x 4 + 7) / 8 = 6 bytes, of which the
    // last holds one texel. Neither side is a multiple of a tile side.
    constexpr std::uint16_t w = 11, h = 7;
    std::vector<std::uint8_t> palette;
    for (std::uint32_t i = 0; i < 256; ++i) {
        // The top bit is set in each entry, which selects the opaque 5-5-5 form of RGB5A3. Entry 5
        // is the bytes 0x85, 0x0F.
        palette.push_back(static_cast<std::uint8_t>(0x80 | (i & 0x7F)));
        palette.push_back(static_cast<std::uint8_t>(i * 3));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psm);
        // For the 32-bit case this is 44 x 7 = 308 bytes, so the pattern wraps once.
        const std::vector<std::uint8_t> linear = Pattern((w * c.bits + 7) / 8 * h);
        std::vector<std::uint8_t> source = linear;
        ASSERT_TRUE(image.Set(c.psm, w, h, 0, source, 0, 0, 0, {}, TEXFLAG_LINEAR, 0, 0));
        const Host::GXPaletteView view{palette.data(), GX_TL_RGB5A3, 256};
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                // The host reads the tiled image at (x, y), while the expected colour below is
                // worked out from the row-order bytes; the two meet only if the tiling is right.
                const Host::GXRgba got = Host::GXReadTexel(c.gxFormat, image.memory_address, w, x, y, view);
                const std::size_t row = static_cast<std::size_t>(y) * ((w * c.bits + 7) / 8);
                Host::GXRgba want{};
                switch (c.bits) {
                    case 32: {
                        const std::uint8_t* p = &linear[row + 4 * x];  // A R G B
                        want = {p[1], p[2], p[3], p[0]};
                        break;
                    }
                    case 16: {
                        // Texels are stored high byte first, whatever the byte order of the
                        // machine running the test.
                        const auto e = static_cast<std::uint16_t>(linear[row + 2 * x] << 8 | linear[row + 2 * x + 1]);
                        want = Host::GXDecodeEntry(c.psm == 3   ? GX_TL_IA8
                                                   : c.psm == 4 ? GX_TL_RGB565
                                                                : GX_TL_RGB5A3,
                                                   e);
                        break;
                    }
                    case 8: {
                        const std::uint8_t v = linear[row + x];
                        // An I8 texel gives its intensity to all four channels, alpha included; a
                        // C8 texel is an index into the two-byte palette entries.
                        want = c.psm == 1
                                   ? Host::GXRgba{v, v, v, v}
                                   : Host::GXDecodeEntry(GX_TL_RGB5A3, static_cast<std::uint16_t>(palette[2 * v] << 8 |
                                                                                                  palette[2 * v + 1]));
                        break;
                    }
                    default: {
                        const std::uint8_t b = linear[row + x / 2];
                        // The left texel of a pair sits in the high half of the byte.
                        const std::uint32_t v = x % 2 == 0 ? b >> 4 : b & 0xF;
                        want = Host::GXDecodeEntry(
                            GX_TL_RGB5A3, static_cast<std::uint16_t>(palette[2 * v] << 8 | palette[2 * v + 1]));
                        break;
                    }
                }
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
        image.ReleaseTextureData();
    }
}

TEST_F(TextureImageTest, TooFewBytesForTheFormatAreRefused) {
    struct Case {
        std::uint32_t psm;
        std::uint32_t flags;
        std::size_t needed;  // for a 5 x 3 image
    };
    // Tiled sizes count whole tiles: 5 x 3 needs two 64-byte tiles at 32 bits, two of 32 bytes at
    // 16 bits and one of 32 bytes at 8 or 4 bits. Row-order sizes count rows, such as 3 x 3 = 9 at
    // 4 bits. Formats 14 and 15 are checked by texel count: 15 / 2 = 7 and 15 + 7 = 22.
    const Case cases[] = {
        {0, 0, 128}, {0, TEXFLAG_LINEAR, 60},
        {4, 0, 64},  {4, TEXFLAG_LINEAR, 30},
        {9, 0, 32},  {9, TEXFLAG_LINEAR, 15},
        {8, 0, 32},  {8, TEXFLAG_LINEAR, 9},
        {14, 0, 7},  {15, 0, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.psm << " " << c.flags);
        // One byte short must fail and leave no pointer behind; adding just that byte must
        // succeed. This pins the limit from both sides.
        std::vector<std::uint8_t> texels(c.needed - 1, 0x11);
        EXPECT_FALSE(image.Set(c.psm, 5, 3, 0, texels, 0, 0, 0, {}, c.flags, 0, 0));
        EXPECT_EQ(image.memory_address, nullptr);
        texels.push_back(0x11);
        EXPECT_TRUE(image.Set(c.psm, 5, 3, 0, texels, 0, 0, 0, {}, c.flags, 0, 0));
        image.ReleaseTextureData();
    }
    std::vector<std::uint8_t> texels(64);
    EXPECT_FALSE(image.Set(4, 0, 3, 0, texels, 0, 0, 0, {}, 0, 0, 0));  // an empty image
}

TEST_F(TextureImageTest, CompressedImagesMustHoldTheirStatedSize) {
    std::vector<std::uint8_t> data(128, 0);
    data[0] = 0x4D;
    data[1] = 0x47;
    data[6] = 0x40;  // (0x4000 >> 12) = 4 bytes, rounded up to 64
    ASSERT_TRUE(image.Set(5, 8, 8, 0, data, 0, 0, 0, {}, 0, 0, 0));
    EXPECT_TRUE(image.is_compressed);
    // A compressed image is stored as format 4 whatever was asked for, here 5.
    EXPECT_EQ(image.PSM, 4);
    EXPECT_EQ(image.DataSize(), 64u);
    image.ReleaseTextureData();

    // 276 rounds up to 320, more than the 128 bytes given, so the stated size is refused although
    // the marker is present.
    data[5] = 0x11;  // 0x114000 >> 12 = 276 bytes: past the data
    EXPECT_FALSE(image.Set(5, 8, 8, 0, data, 0, 0, 0, {}, 0, 0, 0));
}

TEST_F(TextureImageTest, PalettesTakeTheirEntriesAndAlphaConversion) {
    std::vector<std::uint8_t> texels(32, 0);
    // 16 x 16 entries of two bytes. The first two get values below, and the third stays zero to
    // show the lowest result.
    std::vector<std::uint8_t> clut(16 * 16 * 2, 0);
    clut[0] = 0x80, clut[1] = 0x1F;  // 31 x 16 = 496, limited to 255
    clut[2] = 0x00, clut[3] = 0x07;  // 7 x 32 = 224
    ASSERT_TRUE(image.Set(0x14, 8, 8, 0, texels, 5, 16, 16, clut, TEXFLAG_CLUT_ALPHA, 0, 0));
    EXPECT_EQ(image.no_palettes, 1);
    // The alpha conversion and the settling of a pending format are alternatives in SetClut, so
    // the first one leaves 0x14 as it is.
    EXPECT_EQ(image.PSM, 0x14);  // stays pending under the alpha conversion
    EngineTextureMipMap* palette = image.Palette(0);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->PSM, 3);
    EXPECT_EQ(palette->width, 16);
    EXPECT_TRUE(palette->mem_alloced);
    const std::uint8_t* e = palette->memory_address;
    // The first byte carries the converted value and the second is set to 0xFF, so 224 becomes
    // 0xE0FF and a zero entry becomes 0x00FF.
    EXPECT_EQ((e[0] << 8) | e[1], 0xFFFF);
    EXPECT_EQ((e[2] << 8) | e[3], 0xE0FF);
    EXPECT_EQ((e[4] << 8) | e[5], 0x00FF);
    EXPECT_EQ(clut[0], 0x80);  // the caller's palette was copied
    image.ReleaseTextureData();

    // Without the conversion the pending palette format settles; mode 0 is held as RGB565.
    ASSERT_TRUE(image.Set(0x13, 8, 4, 0, texels, 0, 16, 16, clut, 0, 0, 0));
    EXPECT_EQ(image.PSM, 9);
    EXPECT_EQ(image.Palette(0)->PSM, 4);
    EXPECT_NE(report.Text().find("unknown CLUT PSM"), std::string::npos);
    image.ReleaseTextureData();

    // A palette shorter than its stated entries is refused, and nothing is kept.
    clut.resize(16 * 16 * 2 - 1);
    EXPECT_FALSE(image.Set(0x13, 8, 4, 0, texels, 5, 16, 16, clut, 0, 0, 0));
    EXPECT_EQ(image.PalTexture, nullptr);
}

TEST_F(TextureImageTest, ThirtyTwoBitPalettesGetTheBadTexture) {
    std::vector<std::uint8_t> texels(64);
    // Set ignores the texels and palette given here and calls itself with the shared 32 x 32 bad
    // texture, used in place. The image therefore owns nothing and needs no release.
    ASSERT_TRUE(image.Set(9, 8, 8, 0, texels, 6, 16, 1, texels, TEXFLAG_32BIT_CLUT, 0, 0));
    EXPECT_EQ(image.PSM, 5);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.memory_address, EngineTextureMipMap::BadTexture().data());
    EXPECT_FALSE(image.mem_alloced);
    EXPECT_EQ(image.PalTexture, nullptr);
    EXPECT_NE(report.Text().find("32BIT CLUT detected"), std::string::npos);
}

TEST_F(TextureImageTest, ReleaseClearsTheSentinelAndReturnsEveryBlock) {
    EXPECT_TRUE(image.IsValid());
    std::vector<std::uint8_t> texels(64);
    std::vector<std::uint8_t> clut(32);
    // The low byte of the flags is the number of palette records when TEXFLAG_MULTI_PALETTE is
    // set. Set itself fills only the first one.
    ASSERT_TRUE(image.Set(9, 8, 8, 0, texels, 5, 16, 1, clut, TEXFLAG_MULTI_PALETTE | 3, 0, 0));
    EXPECT_EQ(image.max_palettes, 3);
    // Gives the third record a block of its own, so Release must visit the later records too or
    // TearDown finds that block live.
    ASSERT_TRUE(image.SetClut(*image.Palette(2), clut, 16, 1, 5, 0));
    image.Release();
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.PalTexture, nullptr);
    EXPECT_EQ(image.memory_address, nullptr);
}

}  // namespace texture_image_test
