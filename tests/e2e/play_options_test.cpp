#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/commandline/command_line.h"
#include "game/play/play_options.h"

namespace {

using KRELL::Framework::CommandLine;

void ParseWords(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor-classic");
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    CommandLine::GetSingleton().Parse(static_cast<int>(argv.size()), argv.data());
}

struct OptionsCase {
    std::vector<std::string> words;
    std::int32_t seed;
    bool randomSeed;
    std::int32_t seats;
    std::vector<std::int32_t> levels;
    std::int64_t maxSteps;
    std::string disc;
};

TEST(ClassicPlayOptions, ReadFromTheCommandLine) {
    const std::vector<std::int32_t> medium = {2, 2, 2, 2};
    const OptionsCase cases[] = {
        {{}, 5, true, 4, medium, 200000, ""},
        {{"-RandomNumberSeed=-12", "-seats=3"}, -12, false, 3, medium, 200000, ""},
        {{"-RANDOMNUMBERSEED=7", "-RandomNumberSeedRandom"}, 7, false, 4, medium, 200000, ""},
        {{"-Levels=Hard,easy", "-MaxSteps=9", "-disc=/x y"}, 5, true, 4, {3, 1, 2, 2}, 9, "/x"},
        {{"-disc=\"/x y\""}, 5, true, 4, medium, 200000, "/x y"},
        {{"-NumPlayers=0"}, 5, true, 4, medium, 200000, ""},
    };
    for (const OptionsCase& c : cases) {
        const std::string label = c.words.empty() ? "(none)" : c.words.front();
        ParseWords(c.words);
        Vant::ClassicPlayOptions options;
        std::string error;
        ASSERT_TRUE(Vant::ReadClassicPlayOptions(options, &error)) << label << ": " << error;
        EXPECT_EQ(options.seed, c.seed) << label;
        EXPECT_EQ(options.randomSeed, c.randomSeed) << label;
        EXPECT_EQ(options.seats, c.seats) << label;
        EXPECT_EQ(std::vector<std::int32_t>(options.levels, options.levels + 4), c.levels) << label;
        EXPECT_EQ(options.maxSteps, c.maxSteps) << label;
        EXPECT_EQ(options.disc, c.disc) << label;
    }
    // A value that cannot be used is refused with the option's name; nothing is guessed.
    const struct {
        std::vector<std::string> words;
        const char* error;
    } refused[] = {
        {{"-NumPlayers=x"}, "NumPlayers needs a whole number"},
        {{"-RandomNumberSeed=2147483648"}, "RandomNumberSeed needs a whole number"},
        {{"-RandomNumberSeed=12abc"}, "RandomNumberSeed needs a whole number"},
        {{"-RandomNumberSeed"}, "RandomNumberSeed needs a whole number"},
        {{"-Seats=1"}, "Seats needs a number from 2 to 4"},
        {{"-Seats=5"}, "Seats needs a number from 2 to 4"},
        {{"-Levels=easy,medium,hard,easy,hard"}, "at most four"},
        {{"-Levels=easy,,hard"}, "at most four"},
        {{"-Levels=expert"}, "at most four"},
        {{"-Levels"}, "Levels needs a list"},
        {{"-disc="}, "disc needs a directory"},
        {{"-MaxSteps=0"}, "MaxSteps needs a positive whole number"},
    };
    for (const auto& c : refused) {
        ParseWords(c.words);
        Vant::ClassicPlayOptions options;
        std::string error;
        EXPECT_FALSE(Vant::ReadClassicPlayOptions(options, &error)) << c.words.front();
        EXPECT_NE(error.find(c.error), std::string::npos) << c.words.front() << ": " << error;
    }
    CommandLine::GetSingleton().Clear();
}

// The rule set by the game's own option names: Classic, or a quick-play mode.
TEST(ClassicPlayOptions, TheRuleSetIsClassicOrAQuickPlayMode) {
    const struct {
        std::vector<std::string> words;
        std::int32_t mode;
    } chosen[] = {
        {{}, -1},
        {{"-GameType=classic"}, -1},
        {{"-GameType=QuickPlay"}, 2},
        {{"-GameType=QuickPlay", "-QPGameMode=superquick"}, 0},
        {{"-GameType=QuickPlay", "-QPGameMode=Fast", "-Levels=hard"}, 1},
    };
    for (const auto& c : chosen) {
        ParseWords(c.words);
        Vant::ClassicPlayOptions options;
        std::string error;
        ASSERT_TRUE(Vant::ReadClassicPlayOptions(options, &error)) << error;
        EXPECT_EQ(options.quickPlayMode, c.mode);
        EXPECT_TRUE(Vant::UnknownClassicPlayOptions().empty());
    }
    const struct {
        std::vector<std::string> words;
        const char* error;
    } refused[] = {
        {{"-GameType=Chess"}, "GameType needs Classic or QuickPlay"},
        {{"-GameType"}, "GameType needs Classic or QuickPlay"},
        {{"-QPGameMode=Fast"}, "QPGameMode is for GameType=QuickPlay"},
        {{"-GameType=QuickPlay", "-QPGameMode=Slow"}, "QPGameMode needs SuperQuick, Fast or Richest"},
        {{"-GameType=QuickPlay", "-NumPlayers=1"}, "leave out NumPlayers"},
        {{"-GameType=QuickPlay", "-Seats=3"}, "leave out Seats"},
    };
    for (const auto& c : refused) {
        ParseWords(c.words);
        Vant::ClassicPlayOptions options;
        std::string error;
        EXPECT_FALSE(Vant::ReadClassicPlayOptions(options, &error)) << c.words.front();
        EXPECT_NE(error.find(c.error), std::string::npos) << c.words.front() << ": " << error;
    }
    CommandLine::GetSingleton().Clear();
}

TEST(ClassicPlayOptions, OptionsTheProgramDoesNotReadAreNamed) {
    ParseWords({"-Seat=2", "-seats=3", "-disc=d", "item", "-Levls=easy", "-maxsteps=4"});
    EXPECT_EQ(Vant::UnknownClassicPlayOptions(), (std::vector<std::string>{"Seat", "Levls"}));
    CommandLine::GetSingleton().Clear();
}

TEST(ClassicPlayOptions, ACommandLineThatCannotBeHeldWholeIsRefused) {
    struct Case {
        std::vector<std::string> words;
        bool fits;
    };
    const Case cases[] = {
        {{}, true},
        {{std::string(510, 'a')}, true},  // 510 characters and the blank after them
        {{std::string(511, 'a')}, false},
        {{std::string(300, 'a'), std::string(209, 'b')}, true},
        {{std::string(300, 'a'), std::string(210, 'b')}, false},
        {std::vector<std::string>(32, "-x"), true},
        {std::vector<std::string>(33, "-x"), false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vantor-classic"};
        std::size_t length = 0;
        for (const std::string& word : c.words) {
            argv.push_back(word.c_str());
            length += word.size() + 1;
        }
        std::string error;
        EXPECT_EQ(Vant::ClassicCommandLineFits(static_cast<int>(argv.size()), argv.data(), &error), c.fits)
            << c.words.size() << " words, " << length << " characters";
        EXPECT_EQ(error.empty(), c.fits) << error;
    }
}

}  // namespace
