/*
 * Tests the conversion of backslash escapes in text into single 16-bit command units and back,
 * along with string assignment and the effect of colour commands. Going in, a closed and known
 * escape becomes one unit while other text is kept. Going out, the caller's capacity limits what
 * is written, and the return value tells whether everything fitted.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/engine/feng/fe_wide_string.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

using FEWideStringTest = FEHeapTest;

// A string without a buffer reads as empty here, so this cannot tell the two apart; the equality
// test does.
std::u16string Units(const FEWideString& s) {
    return s.Get() != nullptr ? std::u16string(s.Get()) : u"";
}

TEST_F(FEWideStringTest, EscapesPackIntoSpecialUnits) {
    struct Case {
        const char* source;
        std::u16string expected;
    };
    // The number is merged into the command's low bits: 255 gives 0x81FF, and 300, which is 0x12C,
    // gives 0x812C rather than the sum 0x822C. Unknown or unclosed escapes stay as text, and a
    // carriage return before a newline is dropped.
    const Case cases[] = {
        {"\\r255\\", u"\x81FF"},
        {"\\r300\\", u"\x812C"},
        {"\\cseta7\\", u"\xC307"},
        {"\\cset\\x", u"\xC200x"},
        {"\\q5\\", u"\\q5\\"},
        {"a\r\nb", u"a\nb"},
        {"end\\", u"end\\"},
        {"\\r", u"\\r"},
        {"\\wa9\\\\w\\", u"\x8609\x8500"},
        {"", u""},
    };
    for (const Case& c : cases) {
        FEWideString s;
        s.ConvertToSpecial(c.source);
        EXPECT_EQ(Units(s), c.expected) << c.source;
    }
    FEWideString wide;
    wide.ConvertToSpecial(u"\\g16\\\xE9");
    EXPECT_EQ(Units(wide), u"\x8210\xE9");
    FEWideString narrowSigned;
    // Plain char is taken as signed here, so 0xE9 is extended to 0xFFE9; the unsigned overload
    // below gives 0x00E9.
    narrowSigned.ConvertToSpecial("\xE9");
    EXPECT_EQ(Units(narrowSigned), u"\xFFE9");
    FEWideString narrowUnsigned;
    narrowUnsigned.ConvertToSpecial(reinterpret_cast<const unsigned char*>("\xE9"));
    EXPECT_EQ(Units(narrowUnsigned), u"\x00E9");
}

TEST_F(FEWideStringTest, SpecialUnitsExpandBackWithinTheCapacity) {
    FEWideString s(u"a\x81FF\n\x9A00z");
    char narrow[32];
    EXPECT_TRUE(s.ConvertFromSpecial(narrow, sizeof(narrow)));
    EXPECT_STREQ(narrow, "a\\r255\\\nz");
    char16_t wide[32];
    // The capacity counts units, not bytes. Wide output writes a newline as CR LF, narrow output
    // as LF alone, and 0x9A00 produces nothing in either.
    EXPECT_TRUE(s.ConvertFromSpecial(wide, 32));
    EXPECT_EQ(std::u16string(wide), u"a\\r255\\\r\nz");
    FEWideString target;
    EXPECT_TRUE(s.ConvertFromSpecial(target));
    EXPECT_EQ(Units(target), u"a\\r255\\\r\nz");

    // Too small: cut, terminated, and reported; nothing past the capacity is written.
    char small[6];
    std::memset(small, 'X', sizeof(small));
    EXPECT_FALSE(s.ConvertFromSpecial(small, 5));
    EXPECT_EQ(std::string(small, 5), std::string("a\\r2\0", 5));
    EXPECT_EQ(small[5], 'X');
    char out[3];
    EXPECT_FALSE(FEWideString(u"abcd").Convert(out, sizeof(out)));
    EXPECT_STREQ(out, "ab");
    // Convert keeps the low byte of each unit and still reports success.
    EXPECT_TRUE(FEWideString(u"\x1234").Convert(out, sizeof(out)));
    EXPECT_EQ(out[0], '\x34');
    EXPECT_FALSE(s.Convert(nullptr, 8));
}

TEST_F(FEWideStringTest, AssignmentAppendAndEquality) {
    FEWideString s(u"ab");
    s = static_cast<const char16_t*>(nullptr);
    // Neither a null pointer nor a string without a buffer replaces the old text.
    s = FEWideString();
    EXPECT_EQ(Units(s), u"ab");
    s += "cd";
    EXPECT_EQ(Units(s), u"abcd");
    // The source is the buffer being extended, so it must stay readable until it is copied.
    s += s;
    EXPECT_EQ(Units(s), u"abcdabcd");
    FEWideString narrow("\xE9");
    EXPECT_EQ(Units(narrow), u"\x00E9");
    EXPECT_TRUE(FEWideString() == FEWideString());
    EXPECT_FALSE(FEWideString() == FEWideString(u""));
    EXPECT_TRUE(FEWideString(u"x") == FEWideString("x"));
    FEWideString grow;
    ASSERT_NE(grow.AllocateString(4), nullptr);
    EXPECT_EQ(grow.GetBufferLength(), 4u);
    EXPECT_EQ(grow.Length(), 0u);
}

TEST_F(FEWideStringTest, ColourCommands) {
    struct Case {
        std::uint16_t command;
        std::uint32_t modeIn;
        FEColor base;
        FEColor temp;
        FEColor expected;
    };
    const FEColor white{255, 255, 255, 255};
    // 0x8164 carries 100, and adding it to 200 gives 300, which is left unclamped. 0xC200 takes
    // three channels from temp but keeps the base's fourth, 77; 0xC300 takes all four from temp.
    const Case cases[] = {
        // Modulate (the default): 200 × 128 / 255 rounded down.
        {0x8180, 0, FEColor{255, 255, 200, 255}, white, FEColor{255, 255, 100, 255}},
        {0x8164, kFEColorModeAdd, FEColor{0, 0, 200, 255}, FEColor{}, FEColor{0, 0, 300, 255}},
        {0xC200, 0, FEColor{1, 2, 3, 77}, FEColor{9, 9, 9, 9}, FEColor{9, 9, 9, 77}},
        {0xC300, 0, FEColor{1, 2, 3, 77}, FEColor{9, 9, 9, 9}, FEColor{9, 9, 9, 9}},
        {0x8710, kFEColorModeSetAlpha, FEColor{}, FEColor{5, 5, 5, 5}, FEColor{0, 0, 16, 5}},
    };
    for (const Case& c : cases) {
        FEColor ret;
        FEColor temp = c.temp;
        std::uint32_t mode = c.modeIn;
        FEWideString::HandleWideStringCommand(c.command, ret, temp, c.base, mode);
        EXPECT_EQ(ret, c.expected) << std::hex << c.command;
        // The mode is written back, so a mode passed in as 0 comes out set.
        EXPECT_NE(mode, 0u);
    }
    EXPECT_EQ(FEColor(0u).Packed(), 0u);
    // Clamping happens on packing: 300 becomes 0xFF.
    EXPECT_EQ((FEColor{0, 0, 300, 255}).Packed(), 0xFFFF0000u);
}

}  // namespace
