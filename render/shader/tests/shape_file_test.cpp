/*
 * Builds shape files in memory, loads them and checks that the slots point at the right places in
 * the file's own bytes. A file is a 16-byte header, a table of 8-byte entries giving offsets, and
 * per entry a chain of tagged items joined by relative links. Images take slots in order, and a
 * palette belongs to the image of its own entry. Most files come from ShapeWriter, one is spelled
 * out by hand to check the writer as well, and the later tests damage or cut files to see them
 * refused. Since slots hold pointers into the buffer, it must outlive each check.
 */
#include "render/shader/shape_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/os_report.h"
#include "tools/formats/shape_writer.h"

namespace shape_file_test {

using Tools::ShapeItem;
using Tools::ShapeWriter;

// Makes a rising byte pattern that wraps after 255, so with the default start byte 255 is 0 and
// byte 256 is 1 again. Every block made this way begins with the same value.
std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t first = 1) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// 64 x 64 RGB5A3 with two smaller levels.
std::vector<std::uint8_t> MipMappedFile(bool little) {
    ShapeWriter writer(little);
    // At 2 bytes a texel the levels are 64 x 64 x 2 = 8192, 32 x 32 x 2 = 2048 and 16 x 16 x 2 =
    // 512 bytes.
    writer.AddEntry({ShapeItem::Image(0x15, 64, 64, {Bytes(8192), Bytes(2048), Bytes(512)})});
    return writer.Build();
}

class ShapeFileTest : public testing::Test {
protected:
    // The slots keep pointers into this buffer instead of copies, so the caller must not resize or
    // destroy it while looking at shapes.
    int Load(std::vector<std::uint8_t>& file) {
        return shapes->Load(file.data(), static_cast<std::uint32_t>(file.size()));
    }
    // Every pointer of the first count slots lies inside the file, with its size.
    void ExpectInside(const std::vector<std::uint8_t>& file, std::uint32_t count) const {
        // This is one past the last byte, so a level or palette that ends exactly there still
        // counts as inside.
        const std::uint8_t* end = file.data() + file.size();
        for (std::uint32_t s = 0; s < count; ++s) {
            const cSHAPE_IMAGE& image = shapes->pImages[s];
            for (std::uint32_t m = 0; m < cSHAPE_IMAGE::kMaxLevels; ++m) {
                if (image.pTexture[m] != nullptr) {
                    EXPECT_GE(image.pTexture[m], file.data());
                    EXPECT_LE(image.pTexture[m] + image.TextureSize[m], end);
                }
            }
            if (image.pClut != nullptr) {
                EXPECT_LE(image.pClut + image.ClutSize, end);
            }
        }
    }

    // Held by pointer so that a test can swap in a fresh object and drop all slots of the previous
    // load.
    std::unique_ptr<cSHAPE_FILE> shapes = std::make_unique<cSHAPE_FILE>();
    // Collects what the loader reports, so tests can check the message as well as the return
    // value.
    Host::ReportCapture report;
};

TEST_F(ShapeFileTest, LevelsFollowTheDescriptorInEitherByteOrder) {
    for (const bool little : {false, true}) {
        SCOPED_TRACE(little);
        std::vector<std::uint8_t> file = MipMappedFile(little);
        ASSERT_EQ(Load(file), 1);
        EXPECT_EQ(shapes->ShapeCount, 1u);
        const cSHAPE_IMAGE& image = shapes->pImages[0];
        const auto* descriptor = reinterpret_cast<const std::uint8_t*>(image.ShapeInfo);
        EXPECT_EQ(descriptor, file.data() + 48);  // after the table, so that its texels start at 64
        EXPECT_EQ(image.ShapeInfo->Width.Get(), 64);
        EXPECT_EQ(image.ShapeInfo->MipMaps(), 2u);
        EXPECT_EQ(image.ShapeInfo->Tag.GetPSM(), 5u);
        EXPECT_EQ(image.pTexture[0], descriptor + 16);
        // Levels follow each other without gaps here, because 8192 and 2048 are already multiples
        // of 16.
        EXPECT_EQ(image.pTexture[1], image.pTexture[0] + 8192);
        EXPECT_EQ(image.pTexture[2], image.pTexture[1] + 2048);
        EXPECT_EQ(image.pTexture[3], nullptr);
        EXPECT_EQ(image.TextureSize[2], 512u);
        EXPECT_EQ(image.pTexture[2][0], 1);
    }
}

// Offsets to follow while reading the bytes: the table sends entry 0 to 0x20 and entry 1 to 0x70.
// The palette's link of 0x20 leads from 0x20 to the image at 0x40, whose link of 0 ends the chain.
// Data starts 16 bytes after its tag, which gives 0x30 for the palette, 0x50 and 0x60 for the two
// levels, and 0x80 for entry 1.
TEST_F(ShapeFileTest, AHandMadeFileOfTwoEntries) {
    // Entry 0: a palette, then a 4 x 4 4-bit image (8 bytes a level, next level 16 bytes on).
    // Entry 1: a 2 x 2 IA8 image. Big-endian, built byte by byte.
    std::vector<std::uint8_t> file = {
        'S',
        'H',
        'P',
        'G',
        0,
        0,
        0,
        0x90,
        0,
        0,
        0,
        2,
        0,
        0,
        0,
        0,  // header
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0x20,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        0x70,  // table of contents
        0x31,
        0,
        0,
        0x20,
        0,
        4,
        0,
        1,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // palette: 4 x 1 RGB565, link
            // 0x20
        0xA1,
        0xA2,
        0xA3,
        0xA4,
        0xA5,
        0xA6,
        0xA7,
        0xA8,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0x18,
        0,
        0,
        0,
        0,
        4,
        0,
        4,
        0,
        0,
        0,
        0,
        0x20,
        0,
        0x10,
        0,  // image: twiddled, one mip map
        1,
        2,
        3,
        4,
        5,
        6,
        7,
        8,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // level 0
        9,
        10,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // level 1: 2 x 2 at 4 bits
        0x13,
        0,
        0,
        0,
        0,
        2,
        0,
        2,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,  // entry 1's image
        0xB1,
        0xB2,
        0xB3,
        0xB4,
        0xB5,
        0xB6,
        0xB7,
        0xB8,
    };
    ASSERT_EQ(Load(file), 1);
    const cSHAPE_IMAGE& first = shapes->pImages[0];
    EXPECT_EQ(first.pClut, file.data() + 0x30);
    EXPECT_EQ(first.ClutSize, 8u);
    EXPECT_EQ(first.ClutInfo.Width.Get(), 4);
    EXPECT_EQ(first.ClutInfo.Tag.GetPSM(), 4u);
    EXPECT_EQ(first.pTexture[0], file.data() + 0x50);
    EXPECT_EQ(first.TextureSize[0], 8u);
    EXPECT_EQ(first.pTexture[1], file.data() + 0x60);
    EXPECT_TRUE(first.ShapeInfo->Twiddled());
    EXPECT_EQ(shapes->pImages[1].pTexture[0], file.data() + 0x80);
    EXPECT_EQ(shapes->pImages[1].pClut, nullptr);

    // The writer lays out the same items, each one's data on a 32-byte boundary, where the texture code
    // reads it in place: 16 bytes of padding before the palette and before the second entry.
    ShapeWriter writer;
    writer.AddEntry({ShapeItem::Palette(0x31, 4, 1, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8}),
                     ShapeItem::Image(0x18, 4, 4, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10}})});
    // The false leaves the descriptor's flag bytes zero, as in the hand-made entry 1, while the
    // first image carries 0x20 and 0x10 there.
    writer.AddEntry({ShapeItem::Image(0x13, 2, 2, {{0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8}}, false)});
    std::vector<std::uint8_t> written = writer.Build();
    std::vector<std::uint8_t> expected = file;
    // The later gap goes in first, while 0x70 is still where entry 1 starts. With the order
    // swapped, entry 1 would already have moved to 0x80. The bytes then grow from 0x88 to 0xA8,
    // and the resize pads them to 0xB0.
    expected.insert(expected.begin() + 0x70, 16, 0);
    expected.insert(expected.begin() + 0x20, 16, 0);
    expected.resize(0xB0, 0);
    expected[7] = 0xB0;                                         // the file's size
    expected[0x17] = 0x30;                                      // the first entry's offset
    expected[0x1F] = 0x90;                                      // the second entry's offset
    written[12] = written[13] = written[14] = written[15] = 0;  // the creator is not read
    EXPECT_EQ(written, expected);
    ASSERT_EQ(Load(written), 1);
    EXPECT_EQ(shapes->pImages[0].pClut, written.data() + 0x40);
    EXPECT_EQ(shapes->pImages[0].pTexture[0], written.data() + 0x60);
    EXPECT_EQ(shapes->pImages[0].pTexture[1], written.data() + 0x70);
    EXPECT_EQ(shapes->pImages[1].pTexture[0], written.data() + 0xA0);
}

TEST_F(ShapeFileTest, TypesAndCategories) {
    struct Case {
        std::uint8_t type;
        std::uint32_t category, bits, psm;
    };
    // The psm value is not always the low digit of the type: 0x16 gives 6, but 0x01 gives 0x14 and
    // the palette type 0x33 gives 6. Types 0x00 and 0x17 stand for the unknown category 0.
    const Case cases[] = {
        {0x01, 1, 4, 0x14}, {0x04, 1, 24, 1}, {0x16, 1, 32, 6}, {0x1E, 1, 4, 14}, {0x33, 2, 0, 6},
        {0x20, 2, 0, 0},    {0x7C, 3, 0, 0},  {0x6F, 4, 0, 0},  {0x70, 5, 0, 0},  {0x80, 1, 32, 0},
        {0x9A, 1, 0, 0},    {0x7E, 1, 16, 0}, {0x00, 0, 0, 0},  {0x17, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const sSHAPE_TAG tag{c.type, {0, 0, 0}};
        EXPECT_EQ(tag.GetCategory(), c.category);
        EXPECT_EQ(tag.GetBitsPerTexel(), c.bits);
        EXPECT_EQ(tag.GetPSM(), c.psm);
    }
    // A link is a signed 24-bit number in the file's byte order. Read big-endian these bytes are
    // 0xFFFFF0, which is -16; read little-endian they are 0xF0FFFF, which is -983041.
    const sSHAPE_TAG back{0x15, {0xFF, 0xFF, 0xF0}};
    EXPECT_EQ(back.GetLink(false), -16);
    EXPECT_EQ(back.GetLink(true), 0xF0FFFF - 0x1000000);
}

TEST_F(ShapeFileTest, ImagesFillSlotsInOrderAndOtherDataIsSkipped) {
    ShapeWriter writer;
    ShapeItem skipped;
    skipped.type = 0x7C;
    skipped.blocks = {Bytes(20)};
    writer.AddEntry({skipped, ShapeItem::Image(0x14, 4, 4, {Bytes(32)})});
    // Here the palette comes after its image and must still land in that image's slot, the reverse
    // of the order in the hand-made file.
    writer.AddEntry({ShapeItem::Image(0x19, 8, 4, {Bytes(32)}), ShapeItem::Palette(0x32, 16, 1, Bytes(32))});
    std::vector<std::uint8_t> file = writer.Build();
    ASSERT_EQ(Load(file), 1);
    // Data of a known category that is neither image nor palette is passed over without a message,
    // unlike an unknown category.
    EXPECT_EQ(report.Text(), "");
    EXPECT_EQ(shapes->pImages[0].ShapeInfo->Tag.Type, 0x14);
    EXPECT_EQ(shapes->pImages[0].pClut, nullptr);
    EXPECT_EQ(shapes->pImages[1].ShapeInfo->Tag.Type, 0x19);
    EXPECT_EQ(shapes->pImages[1].ClutSize, 32u);

    // Only a file with an image gives 1.
    ShapeWriter palettes;
    palettes.AddEntry({ShapeItem::Palette(0x30, 4, 1, Bytes(8))});
    std::vector<std::uint8_t> noImage = palettes.Build();
    EXPECT_EQ(Load(noImage), 0);
}

TEST_F(ShapeFileTest, AReloadKeepsNothingOfTheEarlierFile) {
    // Fills three levels in both slots, so that anything left uncleared would show up after the
    // second load.
    ShapeWriter first;
    for (int e = 0; e < 2; ++e) {
        first.AddEntry({ShapeItem::Image(0x14, 8, 8, {Bytes(128), Bytes(32), Bytes(8)})});
    }
    std::vector<std::uint8_t> a = first.Build();
    ASSERT_EQ(Load(a), 1);
    // One entry whose chain fills a second slot, beyond the count, with a single level.
    ShapeWriter second;
    second.AddEntry({ShapeItem::Image(0x14, 4, 4, {Bytes(32)}), ShapeItem::Image(0x14, 4, 4, {Bytes(32)})});
    std::vector<std::uint8_t> b = second.Build();
    ASSERT_EQ(Load(b), 1);
    // ShapeCount counts table entries, not filled slots: two images chained in one entry still
    // give 1.
    EXPECT_EQ(shapes->ShapeCount, 1u);
    EXPECT_NE(shapes->pImages[1].pTexture[0], nullptr);
    // A stale pointer here would lead into the first file's buffer.
    EXPECT_EQ(shapes->pImages[1].pTexture[1], nullptr);
    EXPECT_EQ(shapes->pImages[1].pTexture[2], nullptr);
    // Passes 2 and not ShapeCount, because slot 1 is filled although it lies beyond the count.
    ExpectInside(b, 2);
}

TEST_F(ShapeFileTest, UnknownCategoriesAndBackwardLinksEndTheirEntry) {
    ShapeWriter writer;
    ShapeItem unknown;
    unknown.type = 0x17;
    // The unknown tag ends the chain at once, so the image behind it takes no slot and entry 1's
    // image goes into slot 0.
    writer.AddEntry({unknown, ShapeItem::Image(0x14, 4, 4, {Bytes(32)})});
    writer.AddEntry({ShapeItem::Image(0x14, 4, 4, {Bytes(32)}), ShapeItem::Image(0x14, 4, 4, {Bytes(32)})});
    std::vector<std::uint8_t> file = writer.Build();
    // Skips the 16-byte header and entry 0's 8 bytes, then takes the last byte of entry 1's
    // big-endian offset. One byte is enough only while the offset stays below 256.
    const std::size_t second = file[16 + 8 + 7];  // entry 1's first tag
    file[second + 1] = 0xFF;                      // its link now points backwards
    file[second + 2] = 0xFF;
    // The three bytes make 0xFFFFC0, a link of -64. The image that carries it is still loaded;
    // only the step to the next item is refused, so a loop through the file cannot arise.
    file[second + 3] = 0xC0;
    ASSERT_EQ(Load(file), 1);
    EXPECT_NE(report.Text().find("WARNING UNKNOWN SHAPE CATEGORY"), std::string::npos);
    EXPECT_NE(report.Text().find("WARNING Negative Link encountered"), std::string::npos);
    EXPECT_EQ(shapes->pImages[0].ShapeInfo, reinterpret_cast<const sSHAPE_DESCRIPTOR*>(file.data() + second));
    EXPECT_EQ(shapes->pImages[1].pTexture[0], nullptr);  // cleared, never reached
}

TEST_F(ShapeFileTest, OtherMagicsAreNamedByExactlyFourBytes) {
    std::vector<std::uint8_t> file = MipMappedFile(false);
    file[0] = 'Q', file[1] = 'Z', file[2] = 'Y', file[3] = 'X';
    file[4] = 'W';  // no terminator in sight: the message must stop at four
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(report.Text(), "cSHAPE::Load : ERROR : Unsupported shape file type QZYX\n");
    // Comes after the exact text check, so anything reported for the null file cannot disturb that
    // comparison.
    EXPECT_EQ(shapes->Load(nullptr, 0), 0);
}

TEST_F(ShapeFileTest, MalformedFilesAreRefused) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below must not capture anything. They can still
        // call image because it is static.
        std::vector<std::uint8_t> (*make)();
        const char* message;
    };
    static const auto image = [] { return ShapeItem::Image(0x14, 4, 4, {Bytes(32)}); };
    const Case cases[] = {
        {"count above the slots",
         [] {
             ShapeWriter w;
             for (int i = 0; i < 161; ++i)
                 w.AddEntry({image()});
             return w.Build();
         },
         "Shape count is above the slots"},
        {"table past the end",
         [] {
             ShapeWriter w;
             w.AddEntry({image()});
             std::vector<std::uint8_t> f = w.Build();
             // Overwrites the low byte of the count. A table of 100 entries would need 16 + 100 x
             // 8 = 816 bytes, far more than this file has.
             f[11] = 100;
             return f;
         },
         "Table of contents"},
        {"entry offset past the end",
         [] {
             ShapeWriter w;
             w.AddEntry({image()});
             std::vector<std::uint8_t> f = w.Build();
             // Entry 0's offset sits in bytes 20 to 23, so 0x10 in byte 21 adds 0x100000 to it.
             f[21] = 0x10;
             return f;
         },
         "Tag is outside of ShapeData"},
        {"more images than slots",
         [] {
             ShapeWriter w;
             // The table holds just one entry, so the count check passes and the slots run out
             // only while the chain is being walked.
             std::vector<ShapeItem> items(161, image());
             w.AddEntry(items);
             return w.Build();
         },
         "More images than slots"},
        {"seven mip maps",
         [] {
             ShapeWriter w;
             // Eight blocks are the base level and seven mip maps.
             w.AddEntry({ShapeItem::Image(0x14, 128, 128, std::vector<std::vector<std::uint8_t>>(8, Bytes(4)))});
             return w.Build();
         },
         "More mip maps than levels"},
        {"texels past the end",
         [] {
             ShapeWriter w;
             // At 2 bytes a texel this asks for 8589672450 bytes, so the case also covers a size
             // that does not fit in 32 bits.
             w.AddEntry({ShapeItem::Image(0x14, 0xFFFF, 0xFFFF, {Bytes(32)})});
             return w.Build();
         },
         "Texels are outside"},
        {"a mip level past the end",
         [] {
             ShapeWriter w;
             // The 8 x 8 base level has its full 128 bytes. Level 1 is 4 x 4 and needs 32, but
             // gets 8, so the refusal must come from the mip level.
             w.AddEntry({ShapeItem::Image(0x14, 8, 8, {Bytes(128), Bytes(8)})});
             return w.Build();
         },
         "Texels are outside"},
        {"palette past the end",
         [] {
             ShapeWriter w;
             // 256 colours of 2 bytes need 512 bytes, and the block has 16. The image before it is
             // sound, so only the palette can fail.
             w.AddEntry({image(), ShapeItem::Palette(0x33, 256, 1, Bytes(16))});
             return w.Build();
         },
         "Palette is outside"},
        {"compressed size past the end",
         [] {
             ShapeWriter w;
             // The block has the full 32 bytes of a plain 4 x 4 image, so a check of the plain
             // size alone would let it through.
             std::vector<std::uint8_t> level(32, 0);
             level[0] = 0x4D, level[1] = 0x47, level[5] = 0x40;  // 0x40000 >> 12 = 64 bytes
             w.AddEntry({ShapeItem::Image(0x14, 4, 4, {level})});
             return w.Build();
         },
         "Compressed texels are outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier case could satisfy the search below; two cases
        // expect the same text.
        report.Clear();
        std::vector<std::uint8_t> file = c.make();
        // Kept to show that a refused load leaves the caller's bytes unchanged.
        const std::vector<std::uint8_t> before = file;
        EXPECT_EQ(Load(file), 0);
        EXPECT_NE(report.Text().find(c.message), std::string::npos) << report.Text();
        EXPECT_EQ(file, before);
    }
}

TEST_F(ShapeFileTest, EveryPrefixIsRefusedOrStaysInside) {
    ShapeWriter writer(true);
    writer.AddEntry({ShapeItem::Palette(0x32, 16, 1, Bytes(32)), ShapeItem::Image(0x19, 8, 8, {Bytes(64), Bytes(16)})});
    writer.AddEntry({ShapeItem::Image(0x16, 4, 4, {Bytes(64)})});
    const std::vector<std::uint8_t> whole = writer.Build();
    // Starts with an empty buffer and stops one byte short of the whole file, so each pass loads a
    // truncated one.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        // A new object for each length, so that pointers from a longer or shorter prefix cannot be
        // mistaken for this one's.
        shapes = std::make_unique<cSHAPE_FILE>();
        if (Load(prefix) == 1) {
            ExpectInside(prefix, shapes->ShapeCount);
            // Padding to a 16-byte boundary is at most 15 bytes, so a cut of 16 or more has
            // removed real data and must have been refused.
            EXPECT_GE(size, whole.size() - 15);  // only padding may go
        }
    }
}

}  // namespace shape_file_test
