// No frame a person sees is one flat colour but black (the screen cleared, or faded out between screens): the
// engine program with the defaults, its boot written frame by frame, and an auction's opening in a launched
// game, the wipe's cover and gold band sliding over the board, written frame by frame around it. A flat white
// frame at each change of logo movie, or the wipe's cover without its band, fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"
#include "tools/art/art_contact_sheet.h"

namespace flat_frames_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Step;
using classic_person_script::Until;

// The frames among `names` in `frames` that are one flat colour other than black, each with its colour.
std::vector<std::string> FlatFrames(const std::filesystem::path& frames, const std::vector<std::string>& names) {
    std::vector<std::string> flat;
    for (const std::string& name : names) {
        Host::GXPicture picture;
        if (!Host::ReadPng((frames / (name + ".png")).string(), picture)) {
            flat.push_back(name + " (never written)");
            continue;
        }
        if (!golden::IsSingleColour(picture) || picture.width == 0) {
            continue;
        }
        const Host::GXRgba c = picture.At(0, 0);
        if (c.r != 0 || c.g != 0 || c.b != 0) {
            char colour[32];
            std::snprintf(colour, sizeof colour, " (%u, %u, %u)", c.r, c.g, c.b);
            flat.push_back(name + colour);
        }
    }
    return flat;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += "\n  " + name;
    }
    return text;
}

// The boot's first 140 frames: black until the first logo movie, the two logo movies, the legal text.
TEST(FlatFramesProgramTest, TheBootShowsNoFlatFrameButBlack) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-flat-boot");
    constexpr int kFrames = 140;
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-saveroot=" + (root / "save").string(), "-frames=" + (root / "frames").string(),
         "-frameevery=1", "-MaxFrames=" + std::to_string(kFrames)},
        {}, 600);
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::string> names;
    for (int frame = 0; frame < kFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d", frame);
        names.emplace_back(name);
    }
    const std::vector<std::string> flat = FlatFrames(root / "frames", names);
    EXPECT_TRUE(flat.empty()) << "flat frames in the boot:" << Joined(flat);
    // The logo movies show: the run is not black throughout.
    Host::GXPicture logo;
    ASSERT_TRUE(Host::ReadPng((root / "frames" / "frame_000050.png").string(), logo));
    EXPECT_FALSE(golden::IsSingleColour(logo)) << "the first logo movie is not on screen at frame 50";
    // A reviewer's look at the whole boot: VANTOR_BOOT_SHEET=<file> writes its frames on one sheet.
    if (const char* sheet = std::getenv("VANTOR_BOOT_SHEET"); sheet != nullptr && sheet[0] != '\0') {
        Art::Sheet written;
        std::string error;
        EXPECT_TRUE(Art::WriteContactSheet((root / "frames").string(), sheet, written, error)) << error;
    }
    std::filesystem::remove_all(root);
}

// A launched Classic game of the person and three computer seats, from the boot as a person starts it: the
// person's first go lands on a square the bank owns, and A at "Do you want to buy" (the auction) opens the
// auction behind the wipe. Every frame from the press until the auction screen stands is written.
TEST(FlatFramesProgramTest, AnAuctionOpensBehindTheWipeWithNoFlatFrame) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-flat-auction");
    constexpr int kPictures = 90;
    std::string script = classic_person_script::BootQuestions() + classic_person_script::TitleToTheLaunchedSplash() +
                         classic_person_script::FourSeatsFromTheSplash() + Step(600, "A") + Step(200, "A");
    // The hints and the roll for the order of play, each answered once it shows (or when its wait runs out).
    constexpr const char* kPrompts = "Press A to roll dice|Accounts or|Do you want to buy|leave jail?";
    for (int i = 0; i < 3; ++i) {
        script += Until(300, kPrompts) + Step(15, "B") + Step(15, "RIGHT") + Step(10, "A");
    }
    script += Until(6000, "Player 1 starts a go") + Until(600, "Press A to roll dice") + Step(15, "A") +
              Until(2000, "Do you want to buy") + "0 40 -\n0 2 A\n";
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "auction_%03d", i);
        names.emplace_back(name);
        script += std::string("0 1 picture ") + name + "\n";
    }
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-RandomNumberSeed=1", "-saveroot=" + (root / "save").string(),
         "-frames=" + (root / "frames").string(), "-frameat=1", "-MaxFrames=12000"},
        script, 1200);
    EXPECT_EQ(run.status, 1) << run.err;
    ASSERT_NE(run.err.find("went to auction"), std::string::npos) << "no auction opened\n" << run.err;
    const std::vector<std::string> flat = FlatFrames(root / "frames", names);
    EXPECT_TRUE(flat.empty()) << "flat frames as the auction opens:" << Joined(flat);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace flat_frames_e2e
