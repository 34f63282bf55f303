/*
 * Checks the 16-bit formatter, the UTF-8 conversion and the text name hashes against fixed
 * results. The conversion cases go through F, while the capacity cases pass their own small
 * buffers so that they can inspect the units around the limit. The two return values differ:
 * Format reports the length the whole text would need, ToUtf8 the bytes it really wrote.
 */
#include "framework/text/wide_format.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/text/tx_data.h"

namespace text_wide_format_test {

using KRELL::Text::Format;
using KRELL::Text::ToUtf8;

// The result is rebuilt from the buffer up to its terminator, so a case longer than 127 units
// could not be compared in full.
std::u16string F(const char16_t* format, ...) {
    char16_t buffer[128];
    va_list args;
    va_start(args, format);
    KRELL::Text::VFormat(buffer, 128, format, args);
    va_end(args);
    return buffer;
}

TEST(WideFormat, Conversions) {
    const char16_t* name = u"Ann\u00E9";
    EXPECT_EQ(F(u"%ls moved to %ls\n", name, u"Go"), u"Ann\u00E9 moved to Go\n");
    EXPECT_EQ(F(u"%s passed", name), u"Ann\u00E9 passed");  // %s is wide text in a wide format
    EXPECT_EQ(F(u"%hs|%c", "key", u'Z'), u"key|Z");
    EXPECT_EQ(F(u"%d %i %u %x %X %o", -42, 7, 4000000000u, 255, 255, 8), u"-42 7 4000000000 ff FF 10");
    EXPECT_EQ(F(u"[%5d][%-5d][%05d][%+d][%.3d]", 42, 42, -42, 3, 7), u"[   42][42   ][-0042][+3][007]");
    EXPECT_EQ(F(u"[%*d][%.2ls][%6ls]", 4, 1, u"abc", u"ab"), u"[   1][ab][    ab]");
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
    // argument must be an int for %d.
    EXPECT_EQ(F(u"%d%% %ld %lld", -2147483647 - 1, 5L, -9LL), u"-2147483648% 5 -9");
    EXPECT_EQ(F(u"%ls %q", static_cast<const char16_t*>(nullptr)), u"(null) %q");
}

TEST(WideFormat, NeverWritesPastTheCapacity) {
    char16_t buffer[8];
    for (char16_t& c : buffer) {
        c = u'#';
    }
    // The full text "abcdef-12345" has 12 units. A capacity of 6 keeps five of them plus the
    // terminator.
    const std::size_t n = Format(buffer, 6, u"%ls-%d", u"abcdef", 12345);
    EXPECT_EQ(n, 12u);  // the whole length
    EXPECT_EQ(std::u16string(buffer), u"abcde");
    // Indexes 0 to 5 belong to the call, so index 6 must still hold its filler.
    EXPECT_EQ(buffer[6], u'#');
    EXPECT_EQ(Format(nullptr, 0, u"%d", 123), 3u);
    EXPECT_EQ(Format(buffer, 1, u"xyz"), 3u);
    EXPECT_EQ(buffer[0], 0);
}

TEST(WideFormat, Utf8NeverSplitsACharacter) {
    const std::u16string text = u"a\u00A3\u20AC\U0001F600";  // 1, 2, 3 and 4 bytes
    EXPECT_EQ(ToUtf8(text), "a\xC2\xA3\xE2\x82\xAC\xF0\x9F\x98\x80");
    char small[5];
    // The letter and the pound sign take 1 + 2 bytes. Three more for the euro sign would make 6,
    // but only 4 are free beside the terminator.
    EXPECT_EQ(ToUtf8(small, sizeof small, text.c_str()), 3u);  // the euro sign would not fit
    EXPECT_STREQ(small, "a\xC2\xA3");
    // A high surrogate with no low one after it becomes U+FFFD, which is EF BF BD in UTF-8.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(ToUtf8(std::u16string(lone)), "x\xEF\xBF\xBDy");
    char none[1];
    EXPECT_EQ(ToUtf8(none, 1, u"abc"), 0u);
    EXPECT_EQ(none[0], 0);
}

TEST(TxData, HashesNamesAndFindsNothingWithoutTables) {
    // With no characters to mix in, the hash stays at the 32-bit FNV offset basis; a null name
    // gives 0 instead.
    EXPECT_EQ(KRELL::TxData::GetLocalizedStringHash(""), 0x811C9DC5u);
    EXPECT_EQ(KRELL::TxData::GetLocalizedStringHash(nullptr), 0u);
    EXPECT_EQ(KRELL::TxData::GetLocalizedStringHash("Title"), KRELL::TxData::GetLocalizedStringHash("TITLE"));
    EXPECT_EQ(KRELL::TxData::GetLocalizedStringHash("title"), KRELL::TxData::GetFilenameHash("title"));
    EXPECT_EQ(KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash("IntroWinnerText")), nullptr);
}

}  // namespace text_wide_format_test
