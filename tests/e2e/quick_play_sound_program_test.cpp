// A person plays the richest game's quick play in the engine program, headless from a seed with -sound, driven by
// a remote script alone from the program's first frame: the launch's splash, the set-up walked with the d-pad and
// A, the first round's get-ready screen and hints, its mini-game, the podium, the person's die picked with the
// pointer, the counters dealt, the presenter's walk with his footfalls and the leaderboard with its sparkle, on
// into the second round. Every sound of the tables but the board's music is the sound pack's two tones of its
// own, so the mix tells which sound played and when. The podium's dice pick is the picture kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "audio/game/sound_tables.h"
#include "platform/gx/png_image.h"
#include "tests/e2e/board_music.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/presenter_footfalls.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/quick_play_script.h"
#include "tests/support/golden_picture.h"
#include "tests/support/wav_measure.h"

namespace quick_play_sound_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using pack_tones::Onsets;
using presenter_footfalls::Seconds;
using program_process::Occurrences;

// The presenter's walk of a round goes once round the board: from the start square to each square collected in
// turn and on to the start square again.
constexpr std::size_t kLapSquares = 40;

// The onsets from `from` on, before `to`.
std::vector<std::int64_t> Within(const std::vector<std::int64_t>& onsets, const std::int64_t from,
                                 const std::int64_t to) {
    std::vector<std::int64_t> within;
    std::copy_if(onsets.begin(), onsets.end(), std::back_inserter(within),
                 [from, to](const std::int64_t at) { return at >= from && at < to; });
    return within;
}

// Whether the tone stands well clear of the level midway to the next tone of the pack's (`apart` above) at
// `at`, as a sound of the pack heard alone does: speech reaches every tone at once, and now and then both of a
// pack sound's (the presenter's, placed where he stands; a mini-game's count, heard unducked, with its
// harmonics).
bool StandsClear(const wav::Sound& mix, const double hz, const double apart, const std::int64_t at) {
    return wav::ToneLevelAt(mix, hz, at) >= 3 * wav::ToneLevelAt(mix, hz + apart / 2, at);
}

// The podium's fanfares: onsets of its two tones at which, within five steps, its low tone reaches nearly the
// level of a sound of the pack heard alone (1.8 times the pack's level) with both tones standing clear, as
// such a sound does, which a mini-game's noises do not (the saws' strokes reach every tone at once for a
// moment, but at no more than the pack's level; its count, heard unducked, reaches both tones loud, but not
// clear).
std::vector<std::int64_t> Fanfares(const wav::Sound& mix) {
    const Tools::TonePair tones = pack_tones::TonesOf(Sounds::SFX::Podium::g_Win);
    const std::int64_t step = pack_tones::kStepMs * (mix.rate / 1000);
    std::vector<std::int64_t> fanfares;
    for (const std::int64_t at : Onsets(mix, Sounds::SFX::Podium::g_Win)) {
        for (int s = 0; s <= 4; ++s) {
            const std::int64_t then = at + s * step;
            if (wav::SpeakersToneLevelAt(mix, tones.low, then) >= 1.8 * pack_tones::kPackLevel &&
                StandsClear(mix, tones.low, 40.0, then) && StandsClear(mix, tones.high, 80.0, then)) {
                fanfares.push_back(at);
                break;
            }
        }
    }
    return fanfares;
}

// The onsets at which the sound's high tone stands clear: the presenter's speech, placed where he stands,
// reaches every tone at once and now and then both of a pack sound's.
std::vector<std::int64_t> ClearOnsets(const wav::Sound& mix, const Sounds::Def& def) {
    const double high = pack_tones::TonesOf(def).high;
    std::vector<std::int64_t> clear;
    for (const std::int64_t at : Onsets(mix, def)) {
        if (StandsClear(mix, high, 80.0, at)) {
            clear.push_back(at);
        }
    }
    return clear;
}

// Of the tenths of a second from `from` on, before `to`, how many hold the tone at `level` or more.
int TenthsAt(const wav::Sound& mix, const double hz, const double level, const std::int64_t from,
             const std::int64_t to) {
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    int held = 0;
    for (std::int64_t at = from; at + tenth <= to; at += tenth) {
        held += wav::ToneLevelAt(mix, hz, at) >= level ? 1 : 0;
    }
    return held;
}

class QuickPlaySoundProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = fs::temp_directory_path() / ("vantor-quick-sound-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "sound");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    fs::path mRoot;
};

// The seeded game: the person comes last in the first round's mini-game, Get Out of Jail, so picks last, the die
// the computer seats left it.
TEST_F(QuickPlaySoundProgramTest, APersonPlaysTheFirstRoundFromTheSplashAndTheBoardAndPodiumAreHeard) {
    const std::string script = quick_play_script::FromTheBoot() + quick_play_script::ToTheFirstResults() +
                               classic_person_script::Picture(15, "quick_script_podium") +
                               quick_play_script::PickTheLastDie() + quick_play_script::AnswerOn(30);
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (mRoot / "save").string(),
                                     "-sound=" + (mRoot / "sound").string(), "-frames=" + (mRoot / "frames").string(),
                                     "-frameat=1", "-edition=richest", "-RandomNumberSeed=11", "-MaxFrames=7700"},
                                    script, 900);
    EXPECT_EQ(run.status, 1) << run.err;  // the limit ends the run
    const std::string& log = run.err;

    // The launch's splash, the game set up as a quick-play one of four seats, the hints of its first round.
    ASSERT_NE(log.find("vantor: launched into the richest game"), std::string::npos) << log;
    ASSERT_NE(log.find("Set player 4"), std::string::npos) << log;
    EXPECT_NE(log.find("Hint 34 shows"), std::string::npos) << log;
    EXPECT_EQ(log.find("in vain"), std::string::npos) << "every wait of the script was answered\n" << log;
    // The mini-game's places and the dice pick they give, the person's die picked with the pointer, the
    // counters dealt, and the second round's mini-game after the leaderboard.
    ASSERT_NE(log.find("MiniGame: Player 1, position 3"), std::string::npos) << log;
    ASSERT_NE(log.find("Dice pick order: 4 2 3 1"), std::string::npos) << log;
    const std::size_t picked = log.find("Player 1 picked ");
    ASSERT_NE(picked, std::string::npos) << "the person's die\n" << log;
    EXPECT_GT(picked, log.find("playerprompt")) << log;
    // While the person chooses, the deeds the seat before was dealt have left the board: nothing hides the dice.
    // (A player's name keeps its number on its line: a no-break space.)
    EXPECT_NE(log.find("picture quick_script_die_pick shows SmallScalableDialog.fng: \"Player\xC2\xA0"
                       "1, choose a die.\""),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("picture quick_script_die_pick shows vant_KPW_podium.fng"), std::string::npos) << log;
    const std::size_t collected = Occurrences(log, " collected ");
    EXPECT_GE(collected, 4u) << log;
    EXPECT_GE(Occurrences(log, "MiniGame: Player 4, position"), 2u) << "the second round's mini-game\n" << log;

    Host::GXPicture podium;
    ASSERT_TRUE(Host::ReadPng((mRoot / "frames" / "quick_script_podium.png").string(), podium)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "quick_script_podium", podium));

    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error;
    ASSERT_GT(mix.Frames(), 0);
    const std::int64_t ms = mix.rate / 1000;

    // The board's music from the game's start, and the table's dice thrown and raised before the mini-game.
    const std::int64_t board = board_music::Start(mix);
    ASSERT_GE(board, 0) << "the Tellus board's music";
    const std::vector<std::int64_t> win = Fanfares(mix);
    ASSERT_FALSE(win.empty()) << "the podium's fanfare";
    // (The mini-game's noises reach every tone now and then, so the throw is looked for before the dice rise.)
    const std::vector<std::int64_t> raised = Within(Onsets(mix, Sounds::SFX::Podium::g_DiceUp), board, win.front());
    ASSERT_EQ(raised.size(), 1u) << "the thrown dice raised, once before the first podium";
    const std::vector<std::int64_t> thrown = Within(Onsets(mix, Sounds::SFX::Dice::g_Fall), board, raised.front());
    EXPECT_EQ(thrown.size(), 1u) << "the table's throw, once before the dice rise";
    // The mini-game runs between: a minute of it and its results, heard over the board's environment mute.
    // Its music, a bar around A (440, 523 and 659 Hz), and the saws' strokes, noise heard at every tone (here
    // midway between two of the pack's tones, clear of the tune's notes), both play.
    EXPECT_GT(win.front() - raised.front(), 20000 * ms) << "the mini-game between the throw and the podium";
    EXPECT_GE(TenthsAt(mix, 659.25, 400.0, raised.front(), win.front()), 20) << "the mini-game's music";
    EXPECT_GE(TenthsAt(mix, 1360.0, 100.0, raised.front(), win.front()), 5) << "the saws' strokes";
    // Each podium gives its winner's fanfare, one for each mini-game played.
    EXPECT_EQ(win.size(), Occurrences(log, "MiniGame: Player 4, position")) << "a fanfare for each podium";
    // After the podium the counters fall onto the board, and the presenter's walk collects the squares, each
    // showing on its owner's corner, before the next round's podium.
    const std::int64_t roundEnd = win.size() > 1 ? win[1] : mix.Frames();
    const std::vector<std::int64_t> dealt =
        Within(ClearOnsets(mix, Sounds::SFX::Pieces::g_IndicatorDown), win.front(), roundEnd);
    ASSERT_FALSE(dealt.empty()) << "the counters dealt";
    const std::vector<std::int64_t> propertyOn =
        Within(Onsets(mix, Sounds::SFX::PlayerCorners::g_PropertyOn), win.front(), roundEnd);
    EXPECT_LE(propertyOn.size(), collected) << "the squares collected on the corners";
    EXPECT_GE(propertyOn.size() + 1, collected) << "the squares collected on the corners";
    // The leaderboard closes the round over the board's environment mute with the board's end-of-round music,
    // the presenter's words over its start: the pack's music gives its two tones a beat each, both heard in a
    // tenth only across a beat's edge, at half their level, and under his words the speech duck takes it
    // down to half again (0.4 of its 0.7875): half the pack's level is heard.
    const Tools::TonePair endTones = pack_tones::TonesOf(Sounds::Music::Richest::g_EndRound[0]);
    const std::vector<std::int64_t> endRound =
        Within(Onsets(mix, endTones, pack_tones::kPackLevel / 2, pack_tones::kStepMs), win.front(), roundEnd);
    ASSERT_FALSE(endRound.empty()) << "the end-of-round music";

    // The presenter stands while the counters are dealt, then walks his lap, a few footfalls a square. He stands
    // again while each square is collected, and on the start square from the end of his lap to the leaderboard.
    const std::vector<std::int64_t> allFootfalls = presenter_footfalls::Footfalls(mix);
    const std::vector<std::int64_t> footfalls = Within(allFootfalls, dealt.back(), endRound.front());
    const std::string heard = "footfalls at" + Seconds(footfalls, mix.rate) + " s";
    EXPECT_TRUE(Within(allFootfalls, win.front(), dealt.back()).empty()) << "while the counters are dealt";
    ASSERT_FALSE(footfalls.empty()) << "the presenter's walk";
    EXPECT_GE(footfalls.size(), 2 * kLapSquares) << heard;
    EXPECT_LE(footfalls.size(), 4 * kLapSquares) << heard;
    EXPECT_TRUE(presenter_footfalls::EachApart(footfalls, mix.rate)) << heard;
    // A walk to each square collected and the one back to the start (a turn round a corner may sound none).
    EXPECT_LE(presenter_footfalls::Walks(footfalls, mix.rate).size(), collected + 1) << heard;
    for (const std::int64_t at : propertyOn) {
        EXPECT_TRUE(Within(footfalls, at, at + 2000 * ms).empty())
            << "a footfall as the square collected at " << at / ms << " ms shows; " << heard;
    }
    EXPECT_LT(footfalls.back(), endRound.front() - 3000 * ms) << heard;

    // The leaderboard's sparkle as its places settle, heard over the mute the leaderboard holds.
    const std::vector<std::int64_t> sparkle =
        Within(Onsets(mix, Sounds::SFX::Leaderboard::g_SparkleLoop), win.front(), roundEnd);
    ASSERT_EQ(sparkle.size(), 1u) << "the leaderboard's sparkle";
    EXPECT_NEAR(static_cast<double>(sparkle[0] - endRound.front()), 0.0, 2000.0 * ms) << "as the leaderboard opens";
}

}  // namespace
}  // namespace quick_play_sound_e2e
