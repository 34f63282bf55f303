// The engine program driven by a remote script alone, as a person plays the mini-games on their own: from the
// title the game select's mini-games, one player, the carousel (each slot showing its game's picture or the
// lock) and its first game played through its screens and back to the carousel; the game again, paused by
// the remote's pause button, which stands it still, and left from the pause menu; back twice to the game
// select. Each screen is compared with a golden picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace minigame_person_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Presses;
using classic_person_script::Step;

// The carousel's seven slots in its picture, inside their edges: the game in the middle, then three each side.
constexpr golden::Area kCarouselSlots[] = {{260, 150, 120, 110}, {65, 190, 30, 30},  {125, 190, 30, 30},
                                           {185, 190, 30, 30},   {425, 190, 30, 30}, {485, 190, 30, 30},
                                           {545, 190, 30, 30}};

// The carousel lit, down and right light Play, and A plays the game shown.
std::string PlayTheGameShown() {
    return Step(10, "DOWN") + Step(10, "RIGHT") + Step(10, "A");
}

std::string Script() {
    return classic_person_script::BootQuestions() +
           Step(600, "A") +  // the title
                             // The d-pad lights the game select's first button; the mini-games are two below it.
           Step(200, "DOWN") + Step(10, "DOWN") + Step(10, "A") + Picture(150, "minigame_person_players") +
           Step(10, "A") +  // one player, lit first
           Picture(150, "minigame_person_choice") + PlayTheGameShown() +
           Presses(15, 28, "A") +                      // the intro, the instructions, and on through the game
           Picture(1000, "minigame_person_back") +     // its results gone, the carousel again
           PlayTheGameShown() + Presses(8, 28, "A") +  // the game again, into its play
           Step(60, "PLUS") + Picture(40, "minigame_person_pause") + Picture(20, "minigame_person_paused_on") +
           Step(10, "DOWN") + Step(10, "DOWN") + Step(10, "A") +  // the pause menu lights "Carry on" first
           Picture(300, "minigame_person_left") + Step(10, "B") + Picture(100, "minigame_person_players_back") +
           Step(10, "B") + Picture(150, "minigame_person_select_back");
}

TEST(MiniGamePersonProgramTest, APersonPlaysTheFirstGameLeavesItFromThePauseMenuAndGoesBackToTheGameSelect) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-minigame-person");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-MaxFrames=4500"},
                                    Script(), 600);
    EXPECT_EQ(run.status, 1) << run.err;
    const auto read = [&root](const char* name) {
        Host::GXPicture picture;
        EXPECT_TRUE(Host::ReadPng((root / "frames" / (std::string(name) + ".png")).string(), picture)) << name;
        return picture;
    };
    // Each picture the script writes and the golden picture of its screen.
    const std::pair<const char*, const char*> pictures[] = {
        {"minigame_person_players", "minigame_person_players"},
        {"minigame_person_choice", "minigame_person_choice"},
        {"minigame_person_back", "minigame_person_choice"},
        {"minigame_person_pause", "minigame_person_pause"},
        {"minigame_person_left", "minigame_person_choice"},
        {"minigame_person_players_back", "minigame_person_players"},
        {"minigame_person_select_back", "boot_game_select"},
    };
    for (const auto& [name, screen] : pictures) {
        EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", screen, read(name))) << name;
    }
    // Each slot shows a picture (the first game's, and the lock on the others), never a blank swatch.
    for (const char* name : {"minigame_person_choice", "minigame_person_back", "minigame_person_left"}) {
        const Host::GXPicture carousel = read(name);
        for (const golden::Area& slot : kCarouselSlots) {
            EXPECT_FALSE(golden::IsSingleColour(carousel, slot))
                << name << ": the slot at " << slot.x << ", " << slot.y << " is blank";
        }
    }
    // A second on, the paused game has not moved under its menu.
    const Host::GXPicture pause = read("minigame_person_pause");
    const Host::GXPicture later = read("minigame_person_paused_on");
    EXPECT_TRUE(pause.width == later.width && pause.height == later.height && pause.rgba == later.rgba);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace minigame_person_e2e
