/*
 * Checks how program arguments become one joined line and are then split into named options and
 * plain items. Most tests go through ParseWords, which refills the one shared CommandLine, and
 * then query it with FindOption or read its counts and arrays. Fits is tested separately, since it
 * judges an argument list before any parsing. CheckOptions is run on a parsed line against a table
 * of rules and answers with a message, empty when the line is accepted.
 */
#include "framework/commandline/command_line.h"
#include "framework/commandline/option_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using KRELL::Framework::CommandLine;

// Puts a program name in front, which parsing leaves out of the joined line. The insert must come
// before the pointers are taken, since it moves the strings. Those strings end with this call, so
// the tests read the text the command line itself holds.
CommandLine& ParseWords(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    CommandLine& line = CommandLine::GetSingleton();
    line.Parse(static_cast<int>(argv.size()), argv.data());
    return line;
}

TEST(CommandLine, OptionsAreFoundInAnyLetterCase) {
    CommandLine& line = ParseWords({"-GameType=Classic", "-noaudio", "extra"});
    const char* value = "unset";
    EXPECT_TRUE(CommandLine::FindOption("gametype", &value));
    EXPECT_STREQ(value, "Classic");
    // An option without '=' is found and sets the value to null, replacing "Classic" from the
    // lookup before.
    EXPECT_TRUE(CommandLine::FindOption("NOAUDIO", &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(CommandLine::FindOption("extra"));
    ASSERT_EQ(line.m_ItemCount, 1);
    EXPECT_STREQ(line.m_Items[0], "extra");
    // The original text keeps its letter case and has a blank after each word, the last one
    // included.
    EXPECT_STREQ(line.m_CommandLineStringOriginal, "-GameType=Classic -noaudio extra ");
}

TEST(CommandLine, QuotesKeepSpacesAndUnquotedValuesEndAtTheSpace) {
    ParseWords({"-theme='Big City'"});
    const char* value = nullptr;
    ASSERT_TRUE(CommandLine::FindOption("theme", &value));
    EXPECT_STREQ(value, "Big City");

    // An argument is one word however many blanks it holds: the joined line quotes it.
    CommandLine& line = ParseWords({"-theme=Big City", "-disc=/a \"b\" c", "two words"});
    ASSERT_TRUE(CommandLine::FindOption("theme", &value));
    EXPECT_STREQ(value, "Big City");
    // The value contains both blanks and double quotes and comes back with its inner quotes
    // intact.
    ASSERT_TRUE(CommandLine::FindOption("disc", &value));
    EXPECT_STREQ(value, "/a \"b\" c");
    ASSERT_EQ(line.m_ItemCount, 1);
    EXPECT_STREQ(line.m_Items[0], "two words");

    ParseWords({"-theme=\"it's\""});  // the other kind of quote is part of the string
    ASSERT_TRUE(CommandLine::FindOption("theme", &value));
    EXPECT_STREQ(value, "it's");

    // A quote the argument opens and does not close stays in it, and the options after it are still read.
    const std::vector<std::pair<std::string, std::string>> unclosed = {
        {"-theme='open to the end", "'open to the end"}, {"-theme='x", "'x"},
        {"-theme=\"x y", "\"x y"},                   {"-theme='a'b'", "'a'b'"},
        {"-theme='", "'"},
    };
    for (const auto& [word, kept] : unclosed) {
        // The second option shows whether the unclosed quote swallowed the rest of the line.
        ParseWords({word, "-MaxFrames=5"});
        ASSERT_TRUE(CommandLine::FindOption("theme", &value)) << word;
        EXPECT_EQ(std::string(value), kept) << word;
        ASSERT_TRUE(CommandLine::FindOption("MaxFrames", &value)) << word;
        EXPECT_STREQ(value, "5") << word;
    }
    CommandLine& item = ParseWords({"'x", "-MaxFrames=5"});
    ASSERT_EQ(item.m_ItemCount, 1);
    EXPECT_STREQ(item.m_Items[0], "'x");
    EXPECT_TRUE(CommandLine::FindOption("MaxFrames"));
}

TEST(CommandLine, EmptyValueFirstMatchAndEmptyLine) {
    ParseWords({"-seed=", "-mode=one", "-MODE=two"});
    const char* value = nullptr;
    // "-seed=" gives an empty string, not null, so a caller can tell it from "-seed".
    ASSERT_TRUE(CommandLine::FindOption("seed", &value));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "");
    // Names match in any case, so "-mode" and "-MODE" are the same option, and the first one wins.
    ASSERT_TRUE(CommandLine::FindOption("mode", &value));
    EXPECT_STREQ(value, "one");

    CommandLine& empty = ParseWords({});
    EXPECT_EQ(empty.m_OptionCount, 0);
    EXPECT_EQ(empty.m_ItemCount, 0);
    EXPECT_FALSE(CommandLine::FindOption("mode"));
}

TEST(CommandLine, OverlongArgumentsAndExtraEntriesAreDropped) {
    CommandLine& line = ParseWords({"-a", std::string(600, 'x'), "-b"});
    EXPECT_TRUE(CommandLine::FindOption("a"));
    EXPECT_FALSE(CommandLine::FindOption("b"));  // everything after the long one goes too
    EXPECT_EQ(line.m_ItemCount, 0);

    // Exactly 511 joined characters fit; one more does not.
    ParseWords({std::string(509, 'y'), "-c"});
    EXPECT_FALSE(CommandLine::FindOption("c"));
    // 507 characters and a blank, then two characters and a blank, make exactly 511.
    ParseWords({std::string(507, 'y'), "-c"});
    EXPECT_TRUE(CommandLine::FindOption("c"));

    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back("-o" + std::to_string(i));
        many.push_back("i" + std::to_string(i));
    }
    // Options and items have separate limits of 32. Of the forty of each, o0 to o31 are kept and
    // o32 onwards are dropped.
    CommandLine& full = ParseWords(many);
    EXPECT_EQ(full.m_OptionCount, 32);
    EXPECT_EQ(full.m_ItemCount, 32);
    EXPECT_TRUE(CommandLine::FindOption("o31"));
    EXPECT_FALSE(CommandLine::FindOption("o32"));
}

TEST(CommandLine, ACommandLineThatCannotBeHeldWholeIsRefusedBeforeItIsParsed) {
    struct Case {
        std::vector<std::string> words;
        bool fits;
    };
    // Each word costs its length plus one blank, and the total may reach 511: 300 + 1 + 209 + 1
    // fits, 300 + 1 + 210 + 1 does not. A word containing a blank costs two more for its quotes,
    // so 507 letters and a blank come to 508 + 2 + 1 = 511. The count of options is limited too:
    // 32 pass and 33 fail.
    const Case cases[] = {
        {{}, true},
        {{std::string(510, 'a')}, true},  // 510 characters and the blank after them
        {{std::string(511, 'a')}, false},
        {{std::string(300, 'a'), std::string(209, 'b')}, true},
        {{std::string(300, 'a'), std::string(210, 'b')}, false},
        {{std::string(507, 'a') + " "}, true},  // quoted: two more characters
        {{std::string(508, 'a') + " "}, false},
        {std::vector<std::string>(32, "-x"), true},
        {std::vector<std::string>(33, "-x"), false},
        {{"-x=one two"}, true},
        {{"-x y=z"}, false},           // a blank in an option's name
        {{"-x=it's \"two\""}, false},  // both quotes beside a blank
        {{"-x='it is'"}, true},        // quoted by the caller
        {{"-x='it's \"two"}, false},   // an unclosed quote that both kinds of quote stop from wrapping
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vantor"};
        for (const std::string& word : c.words) {
            argv.push_back(word.c_str());
        }
        std::string error;
        EXPECT_EQ(CommandLine::Fits(static_cast<int>(argv.size()), argv.data(), &error), c.fits)
            << c.words.size() << " words, the first " << (c.words.empty() ? 0 : c.words[0].size()) << " long";
        // An error text must be given exactly when the arguments are refused.
        EXPECT_EQ(error.empty(), c.fits) << error;
    }
}

// Looks at the last character alone, which decides whether a decimal number is even. The empty
// check must come first, because back() needs at least one character.
bool IsEven(std::string_view text) {
    return !text.empty() && (text.back() - '0') % 2 == 0;
}

TEST(CommandLine, EachOptionIsCheckedAgainstItsRule) {
    using KRELL::Framework::OptionRule;
    using KRELL::Framework::OptionValue;
    // A rule gives the option's name, the kind of value, the words that describe it in a refusal,
    // the bounds for a whole number and a check function. With just a name, as for "live", the
    // option takes no value. "own" is accepted with or without one.
    constexpr OptionRule kRules[] = {{"live"},
                                     {"disc", OptionValue::Text, "a directory"},
                                     {"Seats", OptionValue::Whole, "a number from 2 to 4", 2, 4},
                                     {"even", OptionValue::Checked, "an even digit", 0, 0, &IsEven},
                                     {"own", OptionValue::Any}};
    struct Case {
        std::vector<std::string> words;
        const char* refusal;
    };
    // An empty refusal means the line is accepted. When several options are wrong, the first is
    // reported: "-Seat" is named and "-Levls" is not. The bounds are inclusive, and a number too
    // large for an integer or written with a plus sign is refused like any other bad value.
    const Case kCases[] = {
        {{"-DISC=d", "-seats=2", "-LIVE", "-even=4", "-own", "-own=x"}, ""},
        {{"-disc=d", "-Seat=2", "-Levls"}, "unknown option -Seat"},
        {{"-disc=d", "extra"}, "\"extra\" is not an option: options start with '-'"},
        {{"-disc="}, "-disc needs a directory, -disc=<value>"},
        {{"-disc"}, "-disc needs a directory, -disc=<value>"},
        {{"-disc=a", "-disc="}, "-disc needs a directory, -disc=<value>"},  // every occurrence
        {{"-live=no"}, "-live takes no value, not \"no\""},
        {{"-Seats=5"}, "-Seats needs a number from 2 to 4, not \"5\""},
        {{"-Seats=99999999999999999999999"}, "-Seats needs a number from 2 to 4, not \"99999999999999999999999\""},
        {{"-Seats=+3"}, "-Seats needs a number from 2 to 4, not \"+3\""},
        {{"-even=3"}, "-even needs an even digit, not \"3\""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(KRELL::Framework::CheckOptions(ParseWords(c.words), kRules), c.refusal) << c.words[0];
    }
}

TEST(CommandLine, ALoneMinusAtTheEndAddsNothing) {
    CommandLine& line = CommandLine::GetSingleton();
    line.Clear();
    // Writes the joined line directly and parses it without arguments, which skips the joining
    // step. The lone minus becomes neither an option with an empty name nor an item.
    std::snprintf(line.m_CommandLineString, sizeof line.m_CommandLineString, "item -");
    line.Parse();
    EXPECT_EQ(line.m_OptionCount, 0);
    EXPECT_EQ(line.m_ItemCount, 1);
}

}  // namespace
