/*
 * Checks the helpers that turn option replies into answers, fill numbered places in texts, widen
 * escaped strings and match name patterns. Three of the tests are tables of input and expected
 * result. The locale test works on shared static state instead: it installs TestTexts as the
 * source of texts and removes it at the end, and the texts it gets back live in a few buffers used
 * in turn.
 */
#include "save/memvocard/memvo_utils.h"
#include "save/memvocard/memvo_locale.h"
#include "save/memvocard/rev_interface.h"

#include <gtest/gtest.h>

#include <string>

namespace memvo_utils_test {

using namespace Memvo;

TEST(MemvoOptions, UserMessagesPickTheOfferedBitsInOrder) {
    struct Case {
        UserMessage message;
        std::uint32_t mask;
        TaskID task;
        std::uint32_t option;
    };
    // The option number counts through the bits set in the mask, but the task can still rule an
    // option out: 0x14 with UMSG_OPTION2 gives IO_MANAGE for TID_TRC_STARTGAME and IO_NONE for
    // TID_TRC_LOADFILE. 0xE1 has four bits set, so UMSG_OPTION4 finds one there.
    const Case cases[] = {
        {UMSG_OPTION1, 0x204, TID_TRC_SAVEFILE, IO_CONTINUE}, {UMSG_OPTION2, 0x204, TID_TRC_SAVEFILE, IO_MENU_SCREEN},
        {UMSG_OPTION3, 0x204, TID_TRC_SAVEFILE, IO_NONE},  // beyond the offered options
        {UMSG_OPTION2, 0x14, TID_TRC_LOADFILE, IO_NONE},   // IO_MANAGE is not offered here
        {UMSG_OPTION2, 0x14, TID_TRC_STARTGAME, IO_MANAGE},   {UMSG_OPTION4, 0xE1, TID_TRC_DELETEFILE, IO_YES},
        {UMSG_YES, 0xC0, TID_TRC_SAVECHECK, IO_NONE},  // not an option message
        {UMSG_OPTION1, 0, TID_TRC_SAVECHECK, IO_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(REVInterface::ConvertUmsgToOption(c.message, c.mask, c.task), c.option)
            << c.message << " " << c.mask << " " << c.task;
    }
}

const char16_t* TestTexts(int id) {
    switch (id) {
        case 1:
            return u"Save \"%1\" to %2? %3%4";
        case 2:
            return u"%1 blocks (%2)";
        case 3:
            return u"%9%x%";
        case 4:
            return u"plain";
        default:
            return nullptr;
    }
}

TEST(MemvoLocale, TextsTakeTheirParametersByNumberAndType) {
    Locale::SetTextCallback(&TestTexts);
    // The letters give the parameter types: s takes a text, d a number, and p prints nothing, so
    // the 9 vanishes. The quotation marks of the source text do not reach the result either.
    EXPECT_EQ(std::u16string(Locale::GetString(1, "ssdp", {u"Nova", u"the flash", 7, 9})),
              u"Save Nova to the flash? 7");
    EXPECT_EQ(std::u16string(Locale::GetString(2, "ds", {-42, u"unit"})), u"-42 blocks (unit)");
    EXPECT_EQ(std::u16string(Locale::GetString(2, "d", {12})), u"12 blocks ()");  // more places than types
    EXPECT_EQ(std::u16string(Locale::GetString(3, nullptr)), u"");
    EXPECT_EQ(Locale::GetString(99, "d", {1}), nullptr);

    const std::u16string huge(3000, u'y');
    // Uncut, this text would have 3,011 characters. The cut keeps the last place of the buffer for
    // the terminator.
    const std::u16string cut = Locale::GetString(2, "ds", {1, huge.c_str()});
    EXPECT_EQ(cut.size(), static_cast<std::size_t>(Locale::kTextBufferChars - 1));

    const char16_t* first = Locale::GetString(4, nullptr);
    const char16_t* texts[5] = {};
    for (auto& text : texts) {
        text = Locale::GetString(2, "d", {5});
    }
    // A pointer from GetString() holds its text for four more calls; the fifth overwrites it, so
    // callers must use or copy the text before then.
    EXPECT_EQ(first, texts[4]);  // the sixth text takes the first one's buffer
    EXPECT_EQ(std::u16string(texts[0]), u"5 blocks ()");
    Locale::SetTextCallback(nullptr);
}

TEST(MemvoUtils, WideningTurnsOnlyWholeLowerCaseEscapesIntoCharacters) {
    struct Case {
        const char* source;
        std::u16string wide;
    };
    // An escape is a backslash, an x and exactly four lower-case hex digits. In the first row the
    // final b therefore stays a letter, although it is a hex digit too. Whatever is not a whole
    // escape is copied as it stands.
    const Case cases[] = {
        {"a\\x00e9b", u"a\u00e9b"},   {"\\x0A12", u"\\x0A12"},  // upper-case digit
        {"x\\x0", u"x\\x0"},                                    // cut short by the end
        {"\\xffff\\x", u"\uffff\\x"}, {"", u""},
    };
    for (const Case& c : cases) {
        char16_t out[32] = {};
        MemvoUtils::Ascii2Unicode(out, 32, c.source);
        EXPECT_EQ(std::u16string(out), c.wide) << c.source;
    }
    char16_t small[4] = {u'#', u'#', u'#', u'#'};
    // The size includes the terminator: 3 leaves room for two characters, and the fourth element
    // must keep its mark.
    MemvoUtils::Ascii2Unicode(small, 3, "abcdef");
    EXPECT_EQ(std::u16string(small), u"ab");
    EXPECT_EQ(small[3], u'#');
}

TEST(MemvoUtils, WildcardPatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // In a pattern # takes one digit, ? one character, and * a run that may be empty. For "ab"
    // both sides of a*^*b match, so ^ gives no match; in x*^*b just one side does, so it gives
    // one.
    const Case cases[] = {
        {"save01", "save##", true},
        {"save1", "save##", false},
        {"ab", "x*|a?", true},
        {"ab", "a*&*b", true},
        {"ab", "a*&*c", false},
        {"ab", "a*^*b", false},
        {"ab", "x*^*b", true},
        {"KSTRBQ0", "KSTRBQ*", true},
        {"", "*", true},
        {"a", "?", true},
        {"", "?", false},
        {"abc", "a*c", true},
        {"Ab", "ab", false},
        {"a\xe9", "a#", false},
        {"x", "y!x", true},
        {"x", "y~z", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemvoUtils::Wildcard(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
    }
}

}  // namespace memvo_utils_test
