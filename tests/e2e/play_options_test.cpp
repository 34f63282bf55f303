// The Classic text game's command line: each option read, a named seed replacing the random one, and
// values that cannot be used refused with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/commandline/command_line.h"
#include "game/play/play_options.h"

namespace {

using KRELL::Framework::CommandLine;

struct OptionsRead {
    bool ok = false;
    std::string error;
    Vant::ClassicPlayOptions options;
};

OptionsRead ReadWords(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor-classic");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    CommandLine::GetSingleton().Parse(static_cast<int>(argv.size()), argv.data());
    OptionsRead read;
    read.ok = Vant::ReadClassicPlayOptions(read.options, &read.error);
    CommandLine::GetSingleton().Clear();
    return read;
}

TEST(ClassicPlayOptions, ANamedSeedClearsTheRandomSeed) {
    const OptionsRead none = ReadWords({});
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.options.randomSeed);

    const OptionsRead named = ReadWords({"-RandomNumberSeed=-42"});
    ASSERT_TRUE(named.ok) << named.error;
    EXPECT_FALSE(named.options.randomSeed);
    EXPECT_EQ(named.options.seed, -42);

    // A named seed wins over asking for a random one, whatever the order.
    const OptionsRead both = ReadWords({"-randomnumberseed=7", "-RandomNumberSeedRandom"});
    ASSERT_TRUE(both.ok) << both.error;
    EXPECT_FALSE(both.options.randomSeed);
    EXPECT_EQ(both.options.seed, 7);

    const OptionsRead random = ReadWords({"-RandomNumberSeedRandom"});
    ASSERT_TRUE(random.ok);
    EXPECT_TRUE(random.options.randomSeed);
}

TEST(ClassicPlayOptions, SeatsAndLevelsAreRead) {
    const OptionsRead read = ReadWords({"-Seats=3", "-Levels=HARD,easy,Medium", "-MaxSteps=500", "-disc=/tmp/d"});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.options.seats, 3);
    EXPECT_EQ(read.options.levels[0], 3);
    EXPECT_EQ(read.options.levels[1], 1);
    EXPECT_EQ(read.options.levels[2], 2);
    EXPECT_EQ(read.options.levels[3], 2);
    EXPECT_EQ(read.options.maxSteps, 500);
    EXPECT_EQ(read.options.disc, "/tmp/d");
}

TEST(ClassicPlayOptions, UnusableValuesAreRefusedWithTheReason) {
    const struct {
        const char* word;
        const char* reason;
    } cases[] = {
        {"-RandomNumberSeed", "RandomNumberSeed needs a whole number"},
        {"-RandomNumberSeed=12x", "RandomNumberSeed needs a whole number"},
        {"-RandomNumberSeed=2147483648", "RandomNumberSeed needs a whole number"},
        {"-NumPlayers=1", "NumPlayers: human seats"},
        {"-Seats=1", "Seats needs a number from 2 to 4"},
        {"-Seats=5", "Seats needs a number from 2 to 4"},
        {"-Levels=easy,,hard", "Levels: give at most four"},
        {"-Levels=easy,easy,easy,easy,easy", "Levels: give at most four"},
        {"-disc=", "disc needs a directory"},
        {"-MaxSteps=0", "MaxSteps needs a positive whole number"},
    };
    for (const auto& c : cases) {
        const OptionsRead read = ReadWords({c.word});
        EXPECT_FALSE(read.ok) << c.word;
        EXPECT_EQ(read.error.rfind(c.reason, 0), 0u) << c.word << ": " << read.error;
    }
    EXPECT_TRUE(ReadWords({"-NumPlayers=0"}).ok);  // every seat a computer seat
}

}  // namespace
