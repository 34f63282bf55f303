// The engine program with the defaults a person gets (the boot's movies included), driven by a remote script
// alone: from the title the game select's mini-games, one player, and the lit carousel's A plays the game it
// shows. On a new profile that is the first game, the others showing the lock; once the profile holds every
// game unlocked (as quick-play games unlock them), each of the twelve is turned to with the d-pad, started
// with A, seen to play, and left from the pause menu for the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/minigames/framework/minigame_names.h"
#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/saved_profile.h"
#include "tests/support/golden_picture.h"

namespace minigame_title_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Step;
using classic_person_script::Until;

// The carousel's order of the games, as the d-pad turns it from its first position.
constexpr eMiniGame kCarousel[] = {eMiniGame_GoToJail,     eMiniGame_TrainRide,       eMiniGame_GoToHospital,
                                   eMiniGame_BankDividend, eMiniGame_GetOutOfJail,    eMiniGame_ElectedChairperson,
                                   eMiniGame_AdvanceToGo,  eMiniGame_NearestRailroad, eMiniGame_SchoolTax,
                                   eMiniGame_DoctorsFee,   eMiniGame_SaleOfStock,     eMiniGame_ChristmasFund};

// The title's A, the mini-games (two below the game select's lit first button), one player.
std::string TitleToTheCarousel() {
    return Step(600, "A") + Step(200, "DOWN") + Step(10, "DOWN") + Step(10, "A") + Step(150, "A");
}

// The lit carousel turned `turns` to the right, its A, the game's intro and instruction screens passed with
// A, its play seen in a picture, then the pause menu's quit ("Carry on" lit first, quit below it).
std::string PlayFromTheCarousel(const int turns, const eMiniGame game) {
    std::string script = Step(100, "-");
    for (int turn = 0; turn < turns; ++turn) {
        script += Step(10, "RIGHT");
    }
    const std::string name = MiniGameIdName(game);
    return script + Step(20, "A") + Until(300, ("Mini-game " + name + " launched").c_str()) +
           Until(600, "Mini-game: intro screen") + Step(40, "A") + Until(600, "instruction screen starts") +
           Step(40, "A") + Until(900, "Mini-game: play") + Picture(60, ("minigame_title_" + name).c_str()) +
           Step(10, "PLUS") + Step(40, "DOWN") + Step(10, "DOWN") + Step(10, "A") + Step(200, "-");
}

// Every game launched in the order given, and each seen to play before the next launch.
void ExpectEachPlayed(const std::string& trace, const std::vector<eMiniGame>& games) {
    std::size_t at = 0;
    for (const eMiniGame game : games) {
        const std::string launch = std::string("Mini-game ") + MiniGameIdName(game) + " launched";
        at = trace.find(launch, at);
        ASSERT_NE(at, std::string::npos) << launch << "\n" << trace;
        const std::size_t next = trace.find(" launched", at + launch.size());
        const std::size_t play = trace.find("Mini-game: play", at);
        EXPECT_TRUE(play != std::string::npos && play < next) << MiniGameIdName(game) << " did not reach its play";
        at += launch.size();
    }
    EXPECT_EQ(trace.find(" launched", at), std::string::npos) << "a game more than the script started";
}

Host::GXPicture ReadPicture(const std::filesystem::path& frames, const std::string& name) {
    Host::GXPicture picture;
    EXPECT_TRUE(Host::ReadPng((frames / (name + ".png")).string(), picture)) << name;
    return picture;
}

TEST(MiniGameTitleProgramTest, TheLitCarouselsAPlaysTheGameShownAndEveryUnlockedGameStartsFromTheTitle) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-minigame-title");
    const std::filesystem::path save = root / "save";
    const std::filesystem::path frames = root / "frames";
    const auto run = [&](const std::string& script, const int maxFrames) {
        return program_process::RunProcess(
            {program_paths::Vantor(), "-saveroot=" + save.string(), "-frames=" + frames.string(), "-frameat=1",
             "-MaxFrames=" + std::to_string(maxFrames)},
            script, 600);
    };

    // A new profile: A on the lit carousel plays the first game, the one it holds unlocked; the carousel's
    // turn to a locked game and its A start nothing.
    const program_process::ProcessRun first =
        run(classic_person_script::BootQuestions() + TitleToTheCarousel() + Picture(100, "minigame_title_choice") +
                PlayFromTheCarousel(0, eMiniGame_GoToJail) + Step(10, "RIGHT") + Step(20, "A") + Step(200, "-"),
            4200);
    EXPECT_EQ(first.status, 1) << first.err;
    ExpectEachPlayed(first.err, {eMiniGame_GoToJail});
    // The carousel shows the first game's picture in its middle slot.
    EXPECT_FALSE(golden::IsSingleColour(ReadPicture(frames, "minigame_title_choice"), {260, 150, 120, 110}));

    // Every game unlocked, as a person's quick-play games unlock them: each starts from the carousel.
    ASSERT_TRUE(saved_profile::Change(saved_profile::SaveFile(save), [](cVantorProfile& profile) {
        profile.mMetaGame.mn16UnlockedMinigames = (1 << eMiniGame_NumGames) - 1;
    }));
    std::string script = Step(300, "DOWN") + Step(10, "A") + TitleToTheCarousel();  // the warning only now
    for (int turns = 0; turns < eMiniGame_NumGames; ++turns) {
        script += PlayFromTheCarousel(turns, kCarousel[turns]);
    }
    const program_process::ProcessRun every = run(script, 24000);
    EXPECT_EQ(every.status, 1) << every.err;
    ExpectEachPlayed(every.err, std::vector<eMiniGame>(std::begin(kCarousel), std::end(kCarousel)));
    // Each game's play is a picture of its own, never one flat colour.
    std::vector<Host::GXPicture> seen;
    for (const eMiniGame game : kCarousel) {
        const Host::GXPicture picture = ReadPicture(frames, std::string("minigame_title_") + MiniGameIdName(game));
        EXPECT_FALSE(golden::IsSingleColour(picture)) << MiniGameIdName(game);
        for (const Host::GXPicture& other : seen) {
            EXPECT_FALSE(other.rgba == picture.rgba) << MiniGameIdName(game) << " shows an earlier game's picture";
        }
        seen.push_back(picture);
    }
    if (!HasFailure()) {
        std::filesystem::remove_all(root);  // else kept, to be looked at
    }
}

}  // namespace
}  // namespace minigame_title_e2e
