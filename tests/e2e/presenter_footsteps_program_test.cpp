// The presenter's footsteps as a person hears them with -sound: a seeded Classic game of the person against
// one computer seat, the person's first roll moving its counter, and the presenter walking along the board
// to the square. Each footfall of his stride is heard as the footstep sound's two tones, as often as he
// sets a foot down; while he stands, before and after the walk, none is heard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/game/sound_tables.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/presenter_footfalls.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"

namespace presenter_footsteps_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;
using classic_person_script::Step;
using classic_person_script::Until;
using pack_tones::Onsets;
using presenter_footfalls::Seconds;

constexpr int kRestAfterTheMove = 400;  // frames of 50 ms: the walk, then a long stand on the square
constexpr int kMaxFrames = 3300;
constexpr double kStandingSeconds = 10.0;  // at the end of the run he has long stood on the square

// The roll's total that the game's trace prints, or 0.
int RollTotal(const std::string& trace) {
    const std::string what = "Total value of dice roll: ";
    const std::size_t at = trace.rfind(what);
    return at == std::string::npos ? 0 : std::atoi(trace.c_str() + at + what.size());
}

// The set-up of a game of the person against one computer seat, the hint closed, the rolls for the order of
// play and the person's roll at its go; then a rest while the counter and the presenter move and he stands.
std::string ToTheFirstMoveAndBeyond() {
    return classic_person_script::TwoSeatsFromTheBoot() + Until(600, "Hint 38 shows") + Step(20, "RIGHT") +
           Step(10, "A") + Until(300, "Press A to roll dice") + Step(10, "A") + Step(250, "RIGHT") + Step(10, "A") +
           Until(600, "Player 1 starts a go") + Until(300, "Press A to roll dice") + Step(10, "A") +
           Until(600, "Player 1 moved to") + "0 " + std::to_string(kRestAfterTheMove) + " -\n";
}

TEST(PresenterFootstepsProgramTest, HisFootfallsAreHeardWhileHeWalksAndNoneWhileHeStands) {
    const fs::path root = classic_person_script::SaveRoot("vantor-presenter-footsteps");
    fs::create_directories(root / "sound");
    // The seed the clock gave this game when the script was written, named: the game does not hang on the
    // frame it loads in.
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-sound=" + (root / "sound").string(), "-edition=tellus",
                                     "-RandomNumberSeed=102390", "-MaxFrames=" + std::to_string(kMaxFrames)},
                                    ToTheFirstMoveAndBeyond(), 600);
    wav::Sound mix;
    std::string error;
    const bool read = wav::Read((root / "sound" / "mix.wav").string(), mix, &error);
    fs::remove_all(root);
    ASSERT_TRUE(read) << error << run.err;
    ASSERT_GT(mix.Frames(), 0);

    const std::vector<std::int64_t> steps = presenter_footfalls::Footfalls(mix);
    const std::vector<std::int64_t> dice = Onsets(mix, Sounds::SFX::Dice::g_Fall);
    const std::string heard = "footsteps at" + Seconds(steps, mix.rate) + " s; dice at" + Seconds(dice, mix.rate);
    // Two rolls for the order of play, then the person's roll that moves the counter.
    ASSERT_EQ(dice.size(), 3u) << heard;
    const int squares = RollTotal(run.err);
    ASSERT_GE(squares, 2) << run.err;

    // He stood through the set-up and the rolls: every footstep comes after the person's dice fell.
    ASSERT_FALSE(steps.empty()) << heard;
    EXPECT_GT(steps.front(), dice.back()) << heard;
    // He sets a foot down twice a square he walks, and a few times more as he sets off and turns in.
    EXPECT_GE(steps.size(), static_cast<std::size_t>(2 * squares)) << heard;
    EXPECT_LE(steps.size(), static_cast<std::size_t>(2 * squares + 6)) << heard;
    // One walk, a footfall at a time: each heard apart from the last, and no stop between them.
    EXPECT_TRUE(presenter_footfalls::EachApart(steps, mix.rate)) << heard;
    EXPECT_EQ(presenter_footfalls::Walks(steps, mix.rate).size(), 1u) << heard;
    // Standing on the square at the end of the run, he makes no sound.
    EXPECT_LT(static_cast<double>(steps.back()) / mix.rate, mix.Seconds() - kStandingSeconds) << heard;
}

}  // namespace
}  // namespace presenter_footsteps_program_e2e
