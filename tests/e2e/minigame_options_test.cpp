// The mini-game program's command line and remote scripts: what they accept, and the clear refusal of
// anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/commandline/command_line.h"
#include "programs/play/minigame_options.h"
#include "programs/play/remote_script.h"

namespace minigame_options_e2e {  // unity builds join the end-to-end tests' files
namespace {

using KRELL::Framework::CommandLine;

// Runs the words through the engine's one CommandLine, where ReadMiniGameOptions then finds them.
// Each call has to replace the words of the call before: the refusal table goes from "-Players=3"
// to a row that expects four players again. The program's name goes in front as argv[0], and
// before any pointer is taken, since an insertion moves the strings and would leave the pointers
// dangling.
void ParseWords(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor-minigame");
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    CommandLine::GetSingleton().Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(MiniGameOptions, ReadFromTheCommandLine) {
    // With nothing but the program's name on the line, the defaults show: GoToJail, four players
    // and no human.
    ParseWords({});
    Vant::MiniGameOptions options;
    std::string error;
    ASSERT_TRUE(Vant::ReadMiniGameOptions(options, &error)) << error;
    EXPECT_EQ(options.game, eMiniGame_GoToJail);
    EXPECT_EQ(options.players, 4);
    EXPECT_EQ(options.HumanCount(), 0);

    // Names of options and games are matched whatever their case, the humans may come in any
    // order, and wealth and seed may be negative.
    ParseWords({"-game=trainride", "-Players=3", "-Humans=2,0", "-Wealth=1500,-20,800", "-RandomNumberSeed=-7",
                "-frames=/tmp/f", "-frameevery=3", "-MaxFrames=99", "-disc=/d"});
    // A fresh object, so that a value checked below was read from this command line and not left
    // by the one before.
    options = {};
    ASSERT_TRUE(Vant::ReadMiniGameOptions(options, &error)) << error;
    EXPECT_EQ(options.game, eMiniGame_TrainRide);
    EXPECT_EQ(options.players, 3);
    EXPECT_TRUE(options.humans[0] && !options.humans[1] && options.humans[2]);
    // Three players give three amounts, so only the first three places of the array are compared.
    EXPECT_EQ(std::vector<std::int32_t>(options.wealth, options.wealth + 3),
              (std::vector<std::int32_t>{1500, -20, 800}));
    EXPECT_EQ(options.seed, -7);
    EXPECT_EQ(options.frames, "/tmp/f");
    EXPECT_EQ(options.frameEvery, 3u);
    EXPECT_EQ(options.maxFrames, 99);
    EXPECT_EQ(options.disc, "/d");

    // A game may be given by number too; 11 is the highest taken, as 12 is refused in the next
    // test.
    ParseWords({"-Game=11"});
    options = {};
    ASSERT_TRUE(Vant::ReadMiniGameOptions(options, &error)) << error;
    EXPECT_EQ(options.game, eMiniGame_DoctorsFee);
}

TEST(MiniGameOptions, RefuseWhatTheyCannotUse) {
    // Some rows depend on others of their words or on the order of the checks. Player 3 is refused
    // only because "-Players=3" leaves players 0 to 2, and the wealth list must have four amounts
    // because no row's player count carries over. Five humans get "Humans needs" although player 0
    // is also named twice, so a list that is too long is not reported as a repeat.
    const struct {
        std::vector<std::string> words;
        const char* error;  // the start of the reason
    } refused[] = {
        {{"GoToJail"}, "\"GoToJail\" is not an option"},
        {{"-Seats=3"}, "unknown option -Seats"},
        {{"-Game=12"}, "Game needs"},
        {{"-Game=Jail"}, "Game needs"},
        {{"-Game"}, "Game needs"},
        {{"-Players=5"}, "Players needs"},
        {{"-Players=1"}, "Players needs"},
        {{"-Players=3", "-Humans=3"}, "Humans needs a list of players from 0 to 2"},
        {{"-Humans=0,0"}, "Humans names player 0 twice"},
        {{"-Humans=0,1,2,3,0"}, "Humans needs"},
        {{"-Humans=0,"}, "Humans needs"},
        {{"-Wealth=1,2,3"}, "Wealth needs one whole number a player, 4"},
        {{"-Wealth=1,2,3,4,5"}, "Wealth needs"},
        {{"-Wealth=1,2,3,99999999999"}, "Wealth needs"},
        {{"-RandomNumberSeed=0x10"}, "RandomNumberSeed needs"},
        {{"-frameevery=0"}, "frameevery needs"},
        {{"-MaxFrames=-1"}, "MaxFrames needs"},
        {{"-disc="}, "disc needs a path"},
        {{"-frames"}, "frames needs a path"},
    };
    for (const auto& c : refused) {
        ParseWords(c.words);
        Vant::MiniGameOptions options;
        std::string error;
        EXPECT_FALSE(Vant::ReadMiniGameOptions(options, &error)) << c.words.front();
        // Searching backwards from position 0 can only match at the very start, so this holds when
        // the message begins with the expected words, whatever follows them.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.words.front() << ": " << error;
    }
    // A command line longer than the engine holds is refused before it is parsed.
    const std::string longWord = "-frames=" + std::string(600, 'x');
    const char* argv[] = {"vantor-minigame", longWord.c_str()};
    std::string error;
    // The word is 608 characters, 8 of "-frames=" and 600 of filling. Fits is asked directly
    // because ParseWords would go straight to Parse.
    EXPECT_FALSE(CommandLine::Fits(2, argv, &error));
}

TEST(MiniGameOptions, GameNamesAndNumbersMeet) {
    // Each game's name and its number as text must both lead back to the same game. Both results
    // start as eMiniGame_Random, so a call that reported success without setting its result would
    // show.
    for (std::int32_t g = 0; g < eMiniGame_NumGames; ++g) {
        eMiniGame byName = eMiniGame_Random;
        eMiniGame byNumber = eMiniGame_Random;
        ASSERT_TRUE(Vant::MiniGameFromText(Vant::MiniGameName(static_cast<eMiniGame>(g)), byName));
        ASSERT_TRUE(Vant::MiniGameFromText(std::to_string(g), byNumber));
        EXPECT_EQ(byName, g);
        EXPECT_EQ(byNumber, g);
    }
}

TEST(RemoteScript, PlaysEachRemotesStepsInTurn) {
    Vant::RemoteScript script;
    std::string error;
    // The text also carries what a reader must skip: a comment line, a comment after a step, an
    // empty line and a carriage return at the end of the last step.
    ASSERT_TRUE(
        script.Parse("# a person at remote 1\n"
                     "1 2 A+B\n"
                     "1 3 - shake 2.5   # swung to and fro\n"
                     "\n"
                     "2 1 PLUS 0.5 -1 0\r\n",
                     &error))
        << error;
    // No line names remote 0, so the script leaves it alone.
    EXPECT_FALSE(script.Uses(0));
    EXPECT_TRUE(script.Uses(1));
    Host::Wpad::Sample sample = script.Next(1);
    EXPECT_EQ(sample.buttons, WPAD_BUTTON_A | WPAD_BUTTON_B);
    EXPECT_FLOAT_EQ(sample.acc[2], 1.0f) << "at rest";
    EXPECT_EQ(script.Next(1).buttons, WPAD_BUTTON_A | WPAD_BUTTON_B);
    std::vector<float> swings;
    for (int i = 0; i < 3; ++i) {
        sample = script.Next(1);
        EXPECT_EQ(sample.buttons, 0);
        swings.push_back(sample.acc[0]);
    }
    // A shake swings along the first axis and changes sign every frame, starting positive: three
    // frames at 2.5 give 2.5, -2.5, 2.5.
    EXPECT_EQ(swings, (std::vector<float>{2.5f, -2.5f, 2.5f}));
    EXPECT_EQ(script.Next(1).buttons, 0) << "rests after its last step";
    // Each remote keeps its own place. Remote 1 has used its 2 + 3 frames, but remote 2 still has
    // its single frame to play, and the script is done only when that is used as well.
    EXPECT_FALSE(script.Done());
    sample = script.Next(2);
    EXPECT_EQ(sample.buttons, WPAD_BUTTON_PLUS);
    EXPECT_FLOAT_EQ(sample.acc[1], -1.0f);
    EXPECT_TRUE(script.Done());
}

TEST(RemoteScript, PointsAtTheScreenOnlyOnPointerSteps) {
    Vant::RemoteScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 2 A pointer -0.5 1\n0 1 A\n", &error)) << error;
    for (int frame = 0; frame < 2; ++frame) {
        // The step lasts two frames and must give the same place in both, with its button held.
        const Host::Wpad::Sample sample = script.Next(0);
        EXPECT_GT(sample.dpdValid, 0);
        EXPECT_FLOAT_EQ(sample.pos[0], -0.5f);
        EXPECT_FLOAT_EQ(sample.pos[1], 1.0f);
        EXPECT_EQ(sample.buttons, WPAD_BUTTON_A);
        EXPECT_FLOAT_EQ(sample.acc[2], 1.0f) << "at rest while pointing";
    }
    EXPECT_EQ(script.Next(0).dpdValid, 0) << "a step without a place points off the screen";
}

// An until step rests until the text turns up in what the game shows after the step began, even split over
// two frames' output; one that never hears it gives up after its frames and is named with its line.
TEST(RemoteScript, AnUntilStepWaitsForTheTextOrItsFrames) {
    Vant::RemoteScript script;
    std::string error;
    // The comment after "Roll again" and the blanks before it are not part of the text waited for,
    // and a bar separates texts of which one is enough.
    ASSERT_TRUE(script.Parse(
        "0 1 A\n0 50 until Roll again  # the question\n0 1 RIGHT\n0 3 until never|nor\n0 2 until x|Gone\n0 1 B\n",
        &error))
        << error;
    script.Hear("Roll again\n");  // before the step: it does not count
    EXPECT_EQ(script.Next(0).buttons, WPAD_BUTTON_A);
    int waited = 0;
    // Only the third piece completes "Roll again". The frame in which it is heard still rests, and
    // the next step starts with the following call.
    for (const char* piece : {"Accounts, Roll", " aga", "in\n"}) {
        script.Hear(piece);
        EXPECT_EQ(script.Next(0).buttons, 0) << piece;
        ++waited;
    }
    EXPECT_EQ(waited, 3);
    EXPECT_EQ(script.Next(0).buttons, WPAD_BUTTON_RIGHT) << "heard on the third frame";
    // The text came within the step's 50 frames, so nothing is reported.
    EXPECT_TRUE(script.TakeUnheard().empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(script.Next(0).buttons, 0);
    }
    const std::vector<Vant::RemoteScript::Unheard> unheard = script.TakeUnheard();
    ASSERT_EQ(unheard.size(), 1u);
    EXPECT_EQ(unheard[0].line, 4u);
    EXPECT_EQ(unheard[0].text, "never|nor");
    // The second text, "Gone", is heard in the first of the step's two frames, so B follows after
    // one rest; unheard, there would be two.
    script.Hear("Going twice, Gone");
    EXPECT_EQ(script.Next(0).buttons, 0) << "either text ends the wait";
    EXPECT_EQ(script.Next(0).buttons, WPAD_BUTTON_B);
}

// A picture step rests for its frames and asks for its picture once, as it ends, whatever waited before it.
TEST(RemoteScript, APictureStepAsksForItsPictureAsItEnds) {
    Vant::RemoteScript script;
    std::string error;
    // The wait ends in its second frame, long before its ninth, and the picture's two frames are
    // counted from there.
    ASSERT_TRUE(script.Parse("0 9 until Gone\n0 2 picture auction_won\n0 1 A\n", &error)) << error;
    (void)script.Next(0);
    script.Hear("Gone\n");
    (void)script.Next(0);
    EXPECT_EQ(script.Next(0).buttons, 0);
    EXPECT_TRUE(script.TakePictures().empty()) << "asked before its frames were up";
    EXPECT_EQ(script.Next(0).buttons, 0);
    // Taking the pictures also empties the list, which is why the next call finds none.
    EXPECT_EQ(script.TakePictures(), std::vector<std::string>{"auction_won"});
    EXPECT_EQ(script.Next(0).buttons, WPAD_BUTTON_A);
    EXPECT_TRUE(script.TakePictures().empty()) << "asked twice";
}

// A launched run carries on from the position where the last one stopped, wherever its waits left it.
TEST(RemoteScript, APositionIsSoughtAgainOrRefused) {
    const char* text = "0 5 until Gone\n0 2 A\n2 4 B\n";
    Vant::RemoteScript played;
    ASSERT_TRUE(played.Parse(text, nullptr));
    played.Hear("Gone");
    (void)played.Next(0);
    (void)played.Next(0);
    (void)played.Next(2);
    // A position gives, for each of the four remotes, the steps finished and the frames used of
    // the present one. Remote 0 ended its wait after one frame and has played one of A's two, so
    // 1.1; remote 2 has played one of B's four, so 0.1; the remotes without steps stay at 0.0.
    EXPECT_EQ(played.Position(), "1.1,0.0,0.1,0.0");
    Vant::RemoteScript launched;
    ASSERT_TRUE(launched.Parse(text, nullptr));
    ASSERT_TRUE(launched.Seek(played.Position()));
    // One of A's two frames was played before the stop, so one is left.
    EXPECT_EQ(launched.Next(0).buttons, WPAD_BUTTON_A);
    EXPECT_EQ(launched.Next(0).buttons, 0) << "past its last step";
    EXPECT_EQ(launched.Next(2).buttons, WPAD_BUTTON_B);
    // Besides wrong counts and signs, places that no run can reach are refused: 1.2 has used both
    // frames of A and would already stand at the next step, 2.1 counts a frame after the last
    // step, and 3.0 is past remote 0's two steps.
    for (const char* bad : {"", "1.1,0.0,0.1", "1.1,0.0,0.1,0.0,0.0", "1.2,0.0,0.1,0.0", "3.0,0.0,0.0,0.0",
                            "2.1,0.0,0.0,0.0", "1,0.0,0.1,0.0", "-1.0,0.0,0.0,0.0", "1.1;0.0;0.1;0.0"}) {
        Vant::RemoteScript script;
        ASSERT_TRUE(script.Parse(text, nullptr));
        EXPECT_FALSE(script.Seek(bad)) << bad;
        // A refused position leaves the script at its start, even when only one remote's part was
        // wrong.
        EXPECT_EQ(script.Position(), "0.0,0.0,0.0,0.0") << bad;
    }
}

TEST(RemoteScript, RefusesMalformedLinesAndKeepsNothing) {
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"0 5", "remote script line 1: want"},
        {"0 5 A 1 2", "remote script line 1: want"},
        {"\n4 5 A", "remote script line 2: the remote is 0 to 3"},
        {"0 0 A", "remote script line 1: the frames are 1 to 100000"},
        {"0 100001 A", "remote script line 1: the frames are"},
        {"0 5 A+X", "remote script line 1: unknown buttons"},
        {"0 5 A+", "remote script line 1: unknown buttons"},
        {"0 5 - wiggle 2", "remote script line 1: want \"shake"},
        {"0 5 - shake 9", "remote script line 1: want \"shake"},
        {"0 5 - 0 0 nan", "remote script line 1: the acceleration"},
        {"0 5 - 0 0 1e40", "remote script line 1: the acceleration"},
        {"0 5 - pointer 0", "remote script line 1: want \"shake"},
        {"0 5 - pointer 0 1.5", "remote script line 1: want \"pointer"},
        {"0 5 - pointer -1.01 0", "remote script line 1: want \"pointer"},
        {"0 5 - pointer 0 inf", "remote script line 1: want \"pointer"},
        {"0 5 - pointer 0x1 0", "remote script line 1: want \"pointer"},
        {"0 5 - pointer 0 0 0", "remote script line 1: want"},
        {"0 5 until", "remote script line 1: want <remote> <frames> until <text>"},
        {"0 0 until Roll", "remote script line 1: want <remote> <frames> until <text>"},
        {"5 9 until Roll", "remote script line 1: want <remote> <frames> until <text>"},
        {"0 5 picture", "remote script line 1: want <remote> <frames> picture <name>"},
        {"0 5 picture a b", "remote script line 1: want <remote> <frames> picture <name>"},
        {"0 0 picture payoff", "remote script line 1: want <remote> <frames> picture <name>"},
        {"0 5 picture ../payoff", "remote script line 1: want <remote> <frames> picture <name>"},
        {"0 5 picture pay.off", "remote script line 1: want <remote> <frames> picture <name>"},
        {"0 5 picture aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "remote script line 1: want <remote> <frames> picture <name>"},
    };
    for (const auto& c : refused) {
        Vant::RemoteScript script;
        // A good script is loaded first to show that a refused one does not disturb it: Parse may
        // replace the steps only once the whole new text has been accepted.
        ASSERT_TRUE(script.Parse("0 1 A\n", nullptr));
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
        EXPECT_EQ(script.Next(0).buttons, WPAD_BUTTON_A) << "the previous script stands";
    }
    // Every prefix of a good script is a script or a clean refusal; none reads past its end.
    const std::string good =
        "0 12 A+PLUS 0.25 -0.5 1\n3 4 - shake 3\n1 7 B pointer -0.75 0.125\n2 9 until Player 1 bid\n0 3 picture "
        "pay_off-1\n";
    // Either answer is right here, so the result is dropped: "0 12" lacks its buttons, while "0 12
    // A" is a whole step. The view carries no terminator, so its length is all that marks the end.
    for (std::size_t n = 0; n <= good.size(); ++n) {
        Vant::RemoteScript script;
        std::string error;
        (void)script.Parse(std::string_view(good.data(), n), &error);
    }
    // Too many steps.
    std::string many;
    // The loop includes kMaxLines itself and so writes one step too many.
    for (std::size_t i = 0; i <= Vant::RemoteScript::kMaxLines; ++i) {
        many += "0 1 -\n";
    }
    Vant::RemoteScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(many, &error));
    EXPECT_NE(error.find("more than 100000 steps"), std::string::npos) << error;
}

}  // namespace
}  // namespace minigame_options_e2e
