/*
 * Checks how the programs read their command lines, at two depths. The first tests fill the
 * CommandLine singleton in this process and let ReadClassicPlayOptions turn it into options or an
 * error. The later ones start the built programs and judge them by exit status and output, and the
 * last runs the engine's start-up in a death test's child. The singleton outlives a test, so the
 * tests that fill it clear it when they finish. Tests that need folders make them under the
 * system's temporary directory and remove them afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/commandline/command_line.h"
#include "game/rules/vantor.h"
#include "platform/os/os_time.h"
#include "programs/play/play_options.h"
#include "programs/startup/startup.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/program_run_support.h"

namespace {

using KRELL::Framework::CommandLine;

// Fills the singleton as a program's start would, with a program name ahead of the words. The name
// goes in before the pointers are taken, since inserting moves the strings and would leave earlier
// pointers stale. The pointers are good only until this function returns, as the words are its own
// copy.
void ParseWords(std::vector<std::string> words) {
    words.insert(words.begin(), "vantor-classic");
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    CommandLine::GetSingleton().Parse(static_cast<int>(argv.size()), argv.data());
}

// One command line and what is to be read from it, the options it leaves out included, so each row
// also pins the defaults.
struct OptionsCase {
    std::vector<std::string> words;
    std::int32_t seed;
    bool randomSeed;
    std::int32_t seats;
    // One level for each of four seats, whatever the number of seats in play: 1 is easy, 2 medium,
    // 3 hard.
    std::vector<std::int32_t> levels;
    std::int64_t maxSteps;
    std::string disc;
};

TEST(ClassicPlayOptions, ReadFromTheCommandLine) {
    const std::vector<std::int32_t> medium = {2, 2, 2, 2};
    // The first row holds the defaults: seed 5 with random seeding on. Naming a seed turns random
    // seeding off, even when -RandomNumberSeedRandom stands beside it, as in the third row. Option
    // names and levels are read in either case. A short list of levels fills the first seats and
    // leaves the others at medium, so "Hard,easy" gives 3, 1, 2, 2. Quotes around a disc path are
    // taken off.
    const OptionsCase cases[] = {
        {{}, 5, true, 4, medium, 200000, ""},
        {{"-RandomNumberSeed=-12", "-seats=3"}, -12, false, 3, medium, 200000, ""},
        {{"-RANDOMNUMBERSEED=7", "-RandomNumberSeedRandom"}, 7, false, 4, medium, 200000, ""},
        {{"-Levels=Hard,easy", "-MaxSteps=9", "-disc=/x y"}, 5, true, 4, {3, 1, 2, 2}, 9, "/x y"},
        {{"-disc=\"/x y\""}, 5, true, 4, medium, 200000, "/x y"},
        {{"-NumPlayers=0"}, 5, true, 4, medium, 200000, ""},
        {{"-NumPlayers=4"}, 5, true, 4, medium, 200000, ""},
        {{"-Seats=2", "-NumPlayers=2"}, 5, true, 2, medium, 200000, ""},
    };
    for (const OptionsCase& c : cases) {
        const std::string label = c.words.empty() ? "(none)" : c.words.front();
        // The rows count on each parse replacing the words of the last: the third expects four
        // seats just after the second asked for three.
        ParseWords(c.words);
        Vant::ClassicPlayOptions options;
        std::string error;
        // A row that cannot be read ends the test, as there would be no options worth comparing.
        ASSERT_TRUE(Vant::ReadClassicPlayOptions(options, &error)) << label << ": " << error;
        EXPECT_EQ(options.seed, c.seed) << label;
        EXPECT_EQ(options.randomSeed, c.randomSeed) << label;
        EXPECT_EQ(options.seats, c.seats) << label;
        // Copied into a vector so that the four levels compare as one value and a mismatch prints
        // both lists.
        EXPECT_EQ(std::vector<std::int32_t>(options.levels, options.levels + 4), c.levels) << label;
        EXPECT_EQ(options.maxSteps, c.maxSteps) << label;
        EXPECT_EQ(options.disc, c.disc) << label;
    }
    // A value that cannot be used is refused with the option's name; nothing is guessed.
    const struct {
        // The upper bound of NumPlayers follows the seats: with -Seats=3 the message says 0 to 3,
        // not 0 to 4. The seed 2147483648 is one past the largest 32-bit signed integer, and
        // "12abc" is refused whole, not read as 12. Five levels, an empty one between commas and
        // an unknown word share one message.
        std::vector<std::string> words;
        const char* error;
    } refused[] = {
        {{"-NumPlayers=x"}, "NumPlayers needs a number from 0 to 4"},
        {{"-NumPlayers=-1"}, "NumPlayers needs a number from 0 to 4"},
        {{"-NumPlayers=5"}, "NumPlayers needs a number from 0 to 4"},
        {{"-NumPlayers"}, "NumPlayers needs a number from 0 to 4"},
        {{"-Seats=3", "-NumPlayers=4"}, "NumPlayers needs a number from 0 to 3"},
        {{"-Seat=2"}, "unknown option -Seat"},
        {{"-Levels=easy", "extra"}, "\"extra\" is not an option"},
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
        // The expected text is a part of the message, so the wording around it may change without
        // touching the rows.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.words.front() << ": " << error;
    }
    // The singleton serves the whole process: without this, the last refused words would still be
    // there for whatever reads it next.
    CommandLine::GetSingleton().Clear();
}

// The rule set by the game's own option names: Classic, or a quick-play mode.
TEST(ClassicPlayOptions, TheRuleSetIsClassicOrAQuickPlayMode) {
    // Classic is mode -1, which is also the default. QuickPlay with no -QPGameMode gives 2, while
    // superquick gives 0 and Fast gives 1. The last row shows that levels may still be named in a
    // quick-play game.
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
    }
    // Here the options are refused for how they combine as well as for their values: a quick-play
    // mode without QuickPlay, and a number of players or seats with it. -Seats=3 is a good value
    // in a Classic game, yet not here.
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

// The programs themselves, started as a user starts them: what they cannot use ends them at once with the
// reason on standard error, before anything is played or shown. Every option of the README's tables with
// each kind of bad value: empty, not a number, out of range, unknown, and a value given to a switch.
TEST(ProgramOptions, EachProgramRefusesWhatItCannotUse) {
    // The process number in the name keeps two runs of the tests at the same time out of each
    // other's folder.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vantor-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch / "short-id");
    // A plain file where a directory is wanted. It serves twice: as the disc itself, and as the
    // parent of a frames folder, which cannot be made beneath a file. Each stream here is a
    // temporary, closed at the end of its statement, so the bytes are on disk before a program
    // starts.
    std::ofstream(scratch / "plain") << "x";
    // Two bytes, where the expected message asks for at least 4.
    std::ofstream(scratch / "short-id" / "disc.id") << "VN";
    std::ofstream(scratch / "short-id" / "data.big") << "BIG";
    std::filesystem::create_directories(scratch / "zeroed-id");
    // Six bytes get past the check of the length, so the refusal comes from the value of byte 0.
    // The string is built by count because a literal of zeros would end at its first one.
    std::ofstream(scratch / "zeroed-id" / "disc.id") << std::string(6, '\0');
    std::ofstream(scratch / "zeroed-id" / "data.big") << "BIG";
    // Never created, so that it can stand for a path that does not exist.
    const std::string missing = (scratch / "missing").string();
    // Too large for a 64-bit integer, so a reader that wraps or cuts off the number would be
    // caught.
    const std::string tooBig = "99999999999999999999999";
    // The word is 6 + 600 = 606 characters, one fewer than the 607 in the messages expected below;
    // a change of length here has to change that figure too.
    const std::string tooLong = "-disc=" + std::string(600, 'x');
    // Status 2 is the usual refusal. The engine program ends with 1 instead when -disc names
    // something that cannot serve as a disc, though an empty -disc is still a 2; the mini-game
    // program ends with 2 for both. The reason is a part of what standard error must hold.
    const struct {
        std::vector<std::string> argv;
        int status;
        const char* reason;
    } cases[] = {
        {{program_paths::Classic(), "-Seat=2"}, 2, "unknown option -Seat"},
        {{program_paths::Classic(), "-NumPlayers=-1"}, 2, "NumPlayers needs a number from 0 to 4"},
        {{program_paths::Classic(), "-Seats=2", "-NumPlayers=3"}, 2, "NumPlayers needs a number from 0 to 2"},
        {{program_paths::Classic(), tooLong}, 2, "the command line is 607 characters long"},
        {{program_paths::MiniGame(), "-Seats=2"}, 2, "unknown option -Seats"},
        {{program_paths::MiniGame(), "-frames=" + (scratch / "plain" / "shots").string()}, 2, "cannot write frames"},
        {{program_paths::Vantor(), "-NoStrap", "-Levls=easy"}, 2, "unknown option -Levls"},
        {{program_paths::Vantor(), "extra"}, 2, "\"extra\" is not an option"},
        {{program_paths::Vantor(), "-NumPlayers=5"}, 2, "NumPlayers needs a number from 0 to 4"},
        {{program_paths::Vantor(), tooLong}, 2, "the command line is 607 characters long"},
        {{program_paths::Vantor(), "-disc=" + (scratch / "missing").string()}, 1, "missing' does not exist"},
        {{program_paths::Vantor(), "-disc=" + (scratch / "plain").string()}, 1, "plain' is not a directory"},
        {{program_paths::Vantor(), "-disc=" + (scratch / "short-id").string()}, 1, "holds 2 bytes, fewer than the 4"},
        {{program_paths::Vantor(), "-disc=" + (scratch / "zeroed-id").string()},
         1,
         "holds no game code: its byte 0 is 0x00"},
        {{program_paths::Vantor(), "-disc="}, 2, "-disc needs a directory"},
        {{program_paths::Vantor(), "-disc"}, 2, "-disc needs a directory"},
        {{program_paths::Vantor(), "-saveroot="}, 2, "-saveroot needs a directory"},
        {{program_paths::Vantor(), "-frames="}, 2, "-frames needs a directory"},
        {{program_paths::Vantor(), "-frameevery=abc"}, 2, "-frameevery needs a whole number from 1, not \"abc\""},
        {{program_paths::Vantor(), "-frameevery=0"}, 2, "-frameevery needs a whole number from 1"},
        {{program_paths::Vantor(), "-frameevery=" + tooBig}, 2, "-frameevery needs a whole number from 1"},
        {{program_paths::Vantor(), "-drawevery=0"}, 2, "-drawevery needs a whole number from 1"},
        {{program_paths::Vantor(), "-drawevery=1", "-frames=" + missing},
         2,
         "-drawevery draws frames without writing them"},
        {{program_paths::Vantor(), "-frameat=3,,4"}, 2, "-frameat needs the numbers of the frames"},
        {{program_paths::Vantor(), "-sound=" + missing}, 2, "-sound needs a directory that exists"},
        {{program_paths::Vantor(), "-sound="}, 2, "-sound needs a directory that exists"},
        {{program_paths::Vantor(), "-live=yes"}, 2, "-live takes no value"},
        {{program_paths::Vantor(), "-NoFMV=0"}, 2, "-NoFMV takes no value"},
        {{program_paths::Vantor(), "-noaudio=1"}, 2, "-noaudio takes no value"},
        {{program_paths::Vantor(), "-nomusic=1"}, 2, "-nomusic takes no value"},
        {{program_paths::Vantor(), "-audiodebug=1"}, 2, "-audiodebug takes no value"},
        {{program_paths::Vantor(), "-fullaudiodebug=1"}, 2, "-fullaudiodebug takes no value"},
        {{program_paths::Vantor(), "-animtrace=1"}, 2, "-animtrace takes no value"},
        {{program_paths::Vantor(), "-audiodebug2d=1"}, 2, "-audiodebug2d takes no value"},
        {{program_paths::Vantor(), "-audiodebug3d=1"}, 2, "-audiodebug3d takes no value"},
        {{program_paths::Vantor(), "-audiodebugmixer=1"}, 2, "-audiodebugmixer takes no value"},
        {{program_paths::Vantor(), "-audioextpath=../up"}, 2, "-audioextpath needs a relative folder inside the disc"},
        {{program_paths::Vantor(), "-audioextpath=/abs/"}, 2, "-audioextpath needs a relative folder inside the disc"},
        {{program_paths::Vantor(), "-audioextpath="}, 2, "-audioextpath needs a relative folder inside the disc"},
        {{program_paths::Vantor(), "-RandomNumberSeed=" + tooBig}, 2, "-RandomNumberSeed needs a whole number from"},
        {{program_paths::Vantor(), "-RandomNumberSeed=seven"}, 2, "-RandomNumberSeed needs a whole number from"},
        {{program_paths::Vantor(), "-RandomNumberSeed="}, 2, "-RandomNumberSeed needs a whole number from"},
        {{program_paths::Vantor(), "-Language=XX-XX"}, 2, "-Language needs a language the game knows"},
        {{program_paths::Vantor(), "-Language=fr-fr"}, 2, "-Language needs a language the game knows"},
        {{program_paths::Vantor(), "-Language="}, 2, "-Language needs a language the game knows"},
        {{program_paths::Vantor(), "-remotes="}, 2, "-remotes needs the file of a remote script"},
        {{program_paths::Vantor(), "-remotes=" + missing}, 2, "missing"},
        {{program_paths::Vantor(), "-MaxFrames=0"}, 2, "MaxFrames needs a whole number of frames from 1"},
        {{program_paths::Vantor(), "-MaxFrames=" + tooBig}, 2, "MaxFrames needs a whole number of frames from 1"},
        {{program_paths::Vantor(), "-edition=market"}, 2, "-edition needs the edition the program opens on"},
        {{program_paths::Vantor(), "-edition"}, 2, "-edition needs the edition the program opens on"},
        {{program_paths::Classic(), "-RandomNumberSeed=" + tooBig}, 2, "RandomNumberSeed needs a whole number"},
        {{program_paths::Classic(), "-RandomNumberSeedRandom=1"}, 2, "-RandomNumberSeedRandom takes no value"},
        {{program_paths::Classic(), "-live=1"}, 2, "-live takes no value"},
        {{program_paths::Classic(), "-Seats=5"}, 2, "Seats needs a number from 2 to 4"},
        {{program_paths::Classic(), "-Levels=easy,tough"}, 2, "Levels: give at most four of easy, medium and hard"},
        {{program_paths::Classic(), "-disc="}, 2, "disc needs a directory"},
        {{program_paths::Classic(), "-MaxSteps=0"}, 2, "MaxSteps needs a positive whole number"},
        {{program_paths::Classic(), "-GameType=Chess"}, 2, "GameType needs Classic or QuickPlay"},
        {{program_paths::Classic(), "-GameType=QuickPlay", "-QPGameMode=Slow"},
         2,
         "QPGameMode needs SuperQuick, Fast or Richest"},
        {{program_paths::MiniGame(), "-RandomNumberSeed=" + tooBig}, 2, "RandomNumberSeed needs a whole number"},
        {{program_paths::MiniGame(), "-Game=Chess"}, 2, "Game needs a number from 0 to 11 or one of"},
        {{program_paths::MiniGame(), "-Players=5"}, 2, "Players needs a number from 2 to 4"},
        {{program_paths::MiniGame(), "-Humans=4"}, 2, "Humans needs a list of players from 0 to 3"},
        {{program_paths::MiniGame(), "-Wealth=1,2"}, 2, "Wealth needs one whole number a player"},
        {{program_paths::MiniGame(), "-frames="}, 2, "frames needs a path"},
        {{program_paths::MiniGame(), "-frameevery=abc"}, 2, "frameevery needs a whole number from 1"},
        {{program_paths::MiniGame(), "-sound=" + missing}, 2, "sound needs a directory that exists"},
        {{program_paths::MiniGame(), "-MaxFrames=0"}, 2, "MaxFrames needs a positive whole number"},
        {{program_paths::MiniGame(), "-disc="}, 2, "disc needs a path"},
        {{program_paths::MiniGame(), "-disc=" + missing}, 2, "missing' does not exist"},
        {{program_paths::MiniGame(), "-disc=" + (scratch / "zeroed-id").string()}, 2, "holds no game code"},
    };
    for (const auto& c : cases) {
        // The label is the program's name without its folders, then its first option cut to 40
        // characters so that the 606-character one does not fill the report. Without a slash in
        // the path, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name. Each
        // row needs at least one option, since argv[1] is read unchecked.
        const std::string label = c.argv[0].substr(c.argv[0].rfind('/') + 1) + " " + c.argv[1].substr(0, 40);
        // A program that wrongly accepts the option may go on to play, so the run is limited to a
        // minute.
        const program_process::ProcessRun run = program_process::RunProcess(c.argv, {}, 60);
        EXPECT_EQ(run.status, c.status) << label << (run.timedOut ? ": still running after a minute" : "");
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << label << ": " << run.err;
        // Nothing on standard output shows that the refusal came before any play was reported.
        EXPECT_EQ(run.out, "") << label;
    }
    std::filesystem::remove_all(scratch);
}

// The audio module's options are the engine program's too: each is taken and the program plays on.
TEST(ProgramOptions, TheEngineProgramTakesTheAudioOptions) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("vantor-audio-options-" + std::to_string(::getpid()));
    // The first run takes seven options together, the second takes -noaudio with full debugging.
    // "patch/" is a relative folder, unlike "../up" and "/abs/", which the refusals above turn
    // away.
    const std::vector<std::vector<std::string>> cases = {
        {"-audiodebug", "-audiodebug2d", "-audiodebug3d", "-audiodebugmixer", "-fullaudiodebug", "-nomusic",
         "-audioextpath=patch/"},
        {"-noaudio", "-fullaudiodebug"}};
    for (const std::vector<std::string>& options : cases) {
        std::vector<std::string> argv = {program_paths::Vantor(), "-NoFMV", "-saveroot=" + save.string(),
                                         "-MaxFrames=10"};
        argv.insert(argv.end(), options.begin(), options.end());
        const program_process::ProcessRun run = program_process::RunProcess(argv, {}, 120);
        EXPECT_EQ(run.status, 1) << options.front() << ": " << run.err;  // the frame limit ends the run
        // Status 1 is also how this program refuses a disc, so the status alone would not prove
        // that it played; the message about the limit does.
        EXPECT_NE(run.err.find("reached its limit of 10 frames"), std::string::npos)
            << options.front() << ": " << run.err;
        EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << run.err;
    }
    std::filesystem::remove_all(save);
}

// The sound debugging options write nothing: the title's boot, with its sounds, leaves the same lines on
// standard error with them as without (the heap's closing figures aside).
TEST(ProgramOptions, TheSoundDebugOptionsWriteNothingMore) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("vantor-audio-debug-" + std::to_string(::getpid()));
    // Runs the boot with the options and returns its standard error without the heap lines. The
    // save folder is removed after each run, so the next one starts from the same empty state and
    // any difference comes from the options.
    const auto lines = [&](const std::vector<std::string>& options) {
        std::vector<std::string> argv = {program_paths::Vantor(), "-NoFMV", "-saveroot=" + save.string(),
                                         "-MaxFrames=400"};
        argv.insert(argv.end(), options.begin(), options.end());
        const program_process::ProcessRun run = program_process::RunProcess(argv, {}, 120);
        std::filesystem::remove_all(save);
        std::string kept;
        for (std::size_t at = 0; at < run.err.size();) {
            // find gives npos for a last line without a line break, and min brings that back to
            // the end of the text. For "ab\ncd" the ends are 2 and 5, the pieces "ab\n" and "cd",
            // and the next start, 6, is past the size and ends the loop.
            const std::size_t end = std::min(run.err.find('\n', at), run.err.size());
            // 10 is the length of "game heap:", so this tests how the line begins.
            if (run.err.compare(at, 10, "game heap:") != 0) {
                kept += run.err.substr(at, end - at + 1);
            }
            at = end + 1;
        }
        return kept;
    };
    const std::string plain = lines({});
    // Two runs that both failed early could leave equal lines; this makes sure that the boot being
    // compared went its full 400 frames.
    ASSERT_NE(plain.find("reached its limit of 400 frames"), std::string::npos) << plain;
    EXPECT_EQ(lines({"-audiodebug", "-fullaudiodebug"}), plain);
}

// A disc path with a blank in it reaches the program whole.
TEST(ProgramOptions, ADiscPathWithABlankIsKeptWhole) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vantor-blank-disc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::filesystem::path disc = scratch / "demo board";
    // The link gives the demo data a path with a blank without copying it. Its target is made
    // absolute because a relative one would be looked up from the link's own folder. "data/demo"
    // itself is found from the working directory, so the test has to be started where that folder
    // is.
    std::filesystem::create_directory_symlink(std::filesystem::absolute("data/demo"), disc);
    // Both runs name the same seed, so their games can be compared word for word; the run without
    // -disc is expected to play the same data.
    const auto plain = program_process::RunProcess({program_paths::Classic(), "-RandomNumberSeed=3"});
    const auto blank =
        program_process::RunProcess({program_paths::Classic(), "-RandomNumberSeed=3", "-disc=" + disc.string()});
    // Removed before the assertions, so a failed one leaves nothing behind. remove_all deletes the
    // link and does not follow it into the demo data.
    std::filesystem::remove_all(scratch);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(blank.status, 0) << blank.err;
    EXPECT_EQ(blank.out, plain.out);
}

// The engine program plays from a seed it is given: the game module, which starts with random seeding on,
// turns it off for a named seed (a Classic or quick-play game is then seeded from it).
std::filesystem::path SeedSaveRoot() {
    // Has no process number in its name, unlike the other scratch folders: the death test's child
    // saves here and its parent removes the folder, and their numbers would differ.
    return std::filesystem::temp_directory_path() / "vantor-seed-save";
}

// The body of the death test, run in its child process: starts the engine, steps it until the
// front end is reached, and checks the seed the game module then holds. It reports through the
// exit status alone, 0 when no check failed and 1 otherwise.
[[noreturn]] void StartVantorWithASeed() {
    // The saves go to a scratch root: without one the program makes its own in the working directory.
    const std::filesystem::path save = SeedSaveRoot();
    std::vector<std::string> words = {"vantor", "-NoStrap", "-RandomNumberSeed=77", "-saveroot=" + save.string()};
    // The pointers lead into words, which is complete by now and lives until the process ends.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // Set before Main, so that start-up already runs on simulated time.
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());
    // The seed is looked at only after this, because the game module begins with random seeding on
    // and turns it off as it starts.
    program_run_support::Check(program_run_support::RunUntil([] { return gVantor.m_State == Vantor::FRONTEND; }),
                               "the game module started");
    program_run_support::Check(Vantor::sRandomNumberSeed == 77 && !Vantor::sbRandomNumberSeedRandom,
                               "the named seed, random seeding off");
    // Ends the process at once, without running static destructors or exit handlers on an engine
    // that is still up.
    std::_Exit(program_run_support::Failures() == 0 ? 0 : 1);
}

// The child process keeps the engine's global state away from the other tests. GoogleTest runs
// suites whose names end in DeathTest ahead of the others.
TEST(ProgramOptionsDeathTest, TheEngineProgramPlaysFromANamedSeed) {
    EXPECT_EXIT(StartVantorWithASeed(), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(SeedSaveRoot());
}

}  // namespace
