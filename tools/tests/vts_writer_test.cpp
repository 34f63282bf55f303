// The recording source: a good source's bytes, and a clear refusal of each malformed one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/formats/vts_writer.h"

namespace {

// One good source exercises a signed row pair, a repeated row and a float column, and the whole
// output is compared, so a change in order, width or padding fails.
TEST(VtsSource, WritesHeaderThenColumnsBigEndian) {
    Tools::VtsRecording r;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseVtsSource("frames 3  # three frames\n"
                              "header u16 258\n"
                              "column i8 2\n"
                              "repeat 2 -1 1\n"
                              "3 4\n"
                              "column f32 1\n"
                              "repeat 3 1.0\n",
                              r, error))
        << error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(Tools::BuildVts(r, bytes, error)) << error;
    // The count 3 fills the last four bytes of a 16-byte head. 258 is 0x0102, so its high byte
    // comes first. "repeat 2 -1 1" gives two rows of FF 01 before the row 3 4, and each 1.0 is 3F
    // 80 00 00: 16 + 2 + 6 + 12 = 36 bytes.
    const std::vector<std::uint8_t> expected = {0,    0,    0,    0,    0,    0,    0, 0, 0,    0,    0, 0,
                                                0,    0,    0,    3,              // head
                                                0x01, 0x02,                       // header
                                                0xFF, 0x01, 0xFF, 0x01, 3,    4,  // i8 x2
                                                0x3F, 0x80, 0,    0,    0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(VtsSource, RefusesMalformedSources) {
    // The range cases sit one step outside their type: 256 for u8 and -129 for i8.
    const struct {
        const char* source;
        const char* reason;
    } kCases[] = {
        {"", "no 'frames'"},
        {"header u8 1\n", "'frames' must come first"},
        {"frames 2\nframes 2\n", "comes once"},
        {"frames x\n", "one count"},
        {"frames 1\nheader q8 1\n", "a type"},
        {"frames 1\nheader u8 256\n", "no value"},
        {"frames 1\nheader i8 -129\n", "no value"},
        {"frames 1\nheader u16 1.5\n", "no value"},
        {"frames 1\n1\n", "before any 'column'"},
        {"frames 1\ncolumn u8 0\n", "from 1 to 64"},
        {"frames 1\ncolumn u8 2\n1\n", "has 2 values"},
        {"frames 1\ncolumn u8 1\n1\n2\n", "more frames"},
        {"frames 2\ncolumn u8 1\nrepeat 3 1\n", "more frames"},
        {"frames 2\ncolumn u8 1\n1\n", "1 frames, not 2"},
    };
    // A fresh recording and error per case keep an earlier message from satisfying a later check.
    for (const auto& c : kCases) {
        Tools::VtsRecording r;
        std::string error;
        EXPECT_FALSE(Tools::ParseVtsSource(c.source, r, error)) << c.source;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.source << " -> " << error;
    }
}

}  // namespace
