/*
 * Checks that tab-separated text lines become a table in which the game's reader finds each text
 * by its key's hash, and that malformed lines are refused with their number.
 */
#include "tools/formats/tx_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/tx_data.h"

namespace tx_source_test {

// What the text form gives is what the game's reader finds, key case folded, non-ASCII text kept.
TEST(TxSource, TextLinesBecomeATableTheGameReads) {
    Tools::TxWriter writer;
    std::string error;
    // A tab parts key from text, and the carriage return is not kept as part of the text. The
    // bytes E2 82 AC are the UTF-8 form of U+20AC.
    ASSERT_TRUE(
        Tools::ReadTxSource("# comment\r\n\nTurnBegins\tA new turn.\r\nGo00a\tTown Gate\nEmpty\t\n"
                            "Fee\t\xE2\x82\xAC%1",
                            writer, error))
        << error;
    std::vector<std::uint8_t> table = writer.Build();
    KRELL::TxData::TxResource resource;
    resource.Init("test.tx", table.data(), static_cast<std::uint32_t>(table.size()));
    ASSERT_STREQ(resource.Error(), "");
    const auto text = [&resource](const char* key) {
        const char16_t* found = resource.FindString(KRELL::TxData::GetLocalizedStringHash(key));
        // A missing key gets a marker of its own, so it cannot be mistaken for the key whose text
        // is empty.
        return found != nullptr ? std::u16string(found) : std::u16string(u"<none>");
    };
    EXPECT_EQ(text("turnbegins"), u"A new turn.");
    EXPECT_EQ(text("Go00a"), u"Town Gate");
    EXPECT_EQ(text("Empty"), u"");
    EXPECT_EQ(text("Fee"), u"\u20AC%1");
    EXPECT_EQ(text("Missing"), u"<none>");
    resource.Deinit();
}

TEST(TxSource, RefusesMalformedLinesNamingTheLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"Key text\n", "line 1: no tab"},
        {"A\tx\n\tno key\n", "line 2: empty key"},
        {"A\tcut \xC3", "line 1: text is not valid UTF-8"},
        {"A\tx\n# note\nA\ty\n", "line 3: key 'A' given twice"},
    };
    for (const Case& c : cases) {
        Tools::TxWriter writer;
        std::string error;
        EXPECT_FALSE(Tools::ReadTxSource(c.text, writer, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace tx_source_test
