/*
 * Feeds tab-separated UTF-8 tables to the text database from memory and reads the texts back by
 * key as UTF-16. A good table must decode fully. A bad one must be refused with a message naming
 * the line, while the table loaded before it stays in place. The last test also passes the number
 * of values each message receives, which limits the placeholders its text may use.
 */
#include <gtest/gtest.h>

#include <string>

#include "world/strings/text_string_database.h"

using StringManager::cTextStringDatabase;

namespace {
// The size is passed explicitly, so a table with a NUL byte inside reaches the loader whole.
bool LoadText(cTextStringDatabase& db, const std::string& text, std::string* error = nullptr) {
    return db.Load(text.data(), text.size(), error);
}
}  // namespace

TEST(TextStringDatabase, ReadsKeysAndTextsSkippingCommentsAndBlankLines) {
    cTextStringDatabase db;
    // Four keys count: the comment and the blank line add none, the CR before the newline is
    // dropped, and the last line needs no newline.
    ASSERT_TRUE(LoadText(
        db, "# comment\n\nGo00a\tStart\r\nCafe\tCaf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB2\nEmpty\t\nLast\tno newline"));
    EXPECT_EQ(db.Count(), 4u);
    EXPECT_EQ(std::u16string(db.GetStringFromDatabase("Go00a")), u"Start");
    // Covers UTF-8 sequences of two, three and four bytes; the last becomes a surrogate pair in
    // UTF-16.
    EXPECT_EQ(std::u16string(db.GetString("Cafe")), u"Caf\u00E9 \u20AC \U0001F3B2");
    // A key with an empty text is still found, unlike a missing key, which gives null.
    EXPECT_EQ(std::u16string(db.GetString("Empty")), u"");
    EXPECT_EQ(std::u16string(db.GetString("Last")), u"no newline");
    EXPECT_EQ(db.GetString("Missing"), nullptr);
    EXPECT_EQ(db.GetString(nullptr), nullptr);
}

TEST(TextStringDatabase, RefusesMalformedTablesAndKeepsWhatItHad) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // The length cases sit one past the limit: 128 bytes against 127, 1024 characters against
    // 1023.
    const Case cases[] = {
        {"no tab", "Good\tyes\nBad line\n", "line 2: no tab between key and text"},
        {"empty key", "\ttext\n", "line 1: key empty or longer than 127 bytes"},
        {"long key", std::string(128, 'k') + "\tx\n", "line 1: key empty or longer than 127 bytes"},
        {"blank in key", "two words\tx\n", "line 1: key holds a blank, control or non-ASCII character"},
        {"cut character", "Key\tCaf\xC3", "line 1: text is not valid UTF-8"},
        {"stray continuation", "Key\t\x80\n", "line 1: text is not valid UTF-8"},
        {"overlong", "Key\t\xC0\xAF\n", "line 1: text is not valid UTF-8"},
        {"surrogate", "Key\t\xED\xA0\x80\n", "line 1: text is not valid UTF-8"},
        {"nul", std::string("Key\tA\0B\n", 8), "line 1: text is not valid UTF-8"},
        {"long text", "Key\t" + std::string(1024, 'x') + "\n", "line 1: text longer than 1023 characters"},
        {"duplicate", "A\t1\nA\t2\n", "line 2: key given twice"},
        {"empty", "", "line 1: the table holds no texts"},
        {"comments only", "# texts\n\n", "line 2: the table holds no texts"},
        {"lone percent", "Ok\t%1 of %2\nSale\t10% off\n",
         "line 2: a '%' in the text is not one of the placeholders %1 to %9"},
        {"percent zero", "Key\tpays %0\n", "line 1: a '%' in the text is not one of the placeholders %1 to %9"},
        {"trailing percent", "Key\tpays %\n", "line 1: a '%' in the text is not one of the placeholders %1 to %9"},
    };
    for (const Case& c : cases) {
        cTextStringDatabase db;
        ASSERT_TRUE(LoadText(db, "Kept\tstill here\n"));
        std::string error;
        EXPECT_FALSE(LoadText(db, c.text, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        ASSERT_NE(db.GetString("Kept"), nullptr) << c.name;
        EXPECT_EQ(db.Count(), 1u) << c.name;
    }
}

TEST(TextStringDatabase, APlaceholderBeyondTheValuesOfItsMessageIsRefused) {
    using StringManager::TextArgumentCount;
    const TextArgumentCount arguments[] = {{"Paid", 2}, {"Ready", 0}};
    cTextStringDatabase db;
    std::string error;
    // Placeholders may come in any order, and "Free" has no entry in the counts, so its %9 passes.
    const std::string good = "Paid\t%2 from %1\nReady\tGo.\nFree\t%9\n";
    ASSERT_TRUE(db.Load(good.data(), good.size(), &error, arguments)) << error;
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"Paid\t%1 pays %3\n", "line 1: the text uses %3 but the game gives this message 2 values"},
        {"Other\tx\nReady\tGo %1\n", "line 2: the text uses %1 but the game gives this message 0 values"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(db.Load(c.text.data(), c.text.size(), &error, arguments)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(std::u16string(db.GetString("Paid")), u"%2 from %1");  // the earlier table stays
    }
}
