// The engine program driven by a remote script alone: two people share one remote in a Classic game of their
// own (the least starting cash, no wage), each answering what the game asks of it on its goes, until a debt
// one of them cannot pay ends the game. The other person has won, so the presenter's lap of honour opens with
// the winner's fireworks, and their glow, a light of the effect, lights the board while it lasts: the board's
// colour in the pictures of the lap changes from the sun's green and comes back to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace fireworks_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Step;
using classic_person_script::Until;

constexpr int kLapPictures = 30;
constexpr int kLapPictureGap = 10;

// From the Tellus splash: the passport offered and put back, the Tellus board, one remote, two people, their
// two seats and the third seat's type stepped to "Empty Seat"; in the house rules the least starting cash and
// no wage; the summary's start, the intro's tune skipped and the fly-by's Start.
std::string TwoPeopleLeastCash() {
    return Step(300, "A") + Step(100, "A") + Step(100, "B") + Step(100, "LEFT") + Step(20, "A") +
           Step(100, "A") +                                                                     // one remote
           Step(100, "RIGHT") + Step(20, "A") +                                                 // two people
           Step(100, "A") + Step(100, "A") +                                                    // their seats
           Step(100, "UP") + Step(20, "UP") + Step(20, "A") + Step(20, "A") + Step(20, "A") +   // an empty seat
           Step(50, "DOWN") + Step(20, "DOWN") + Step(20, "RIGHT") + Step(20, "A") +            // the summary
           Step(189, "UP") + Step(20, "A") +                                                    // the house rules
           Step(100, "UP") + Step(20, "UP") + Step(20, "UP") + Step(20, "A") + Step(20, "A") +  // the cash
           Step(20, "DOWN") + Step(20, "A") + Step(20, "A") +                                   // the wage
           Step(20, "DOWN") + Step(20, "DOWN") + Step(20, "A") +                                // OK
           Step(100, "RIGHT") + Step(20, "A") + classic_person_script::SkipTheIntroTune() + Step(87, "A");
}

// Whoever's go it is answers: B closes what B closes, RIGHT and A buy, roll and say yes to bankruptcy.
std::string Answers(const int count) {
    std::string script;
    for (int i = 0; i < count; ++i) {
        script += Until(300,
                        "Press A to roll dice|Accounts or|Do you want to buy|leave jail?|Started New accounts|"
                        "Declare bankruptcy?") +
                  Step(15, "B") + Step(15, "RIGHT") + Step(10, "A");
    }
    return script;
}

// Remote 1, which the set-up disconnects, has the lap's frames written from the presenter's line that opens
// the end of the game.
std::string LapPictures() {
    std::string script = "1 100000 until Transitions-0424) queued\n";
    for (int i = 0; i < kLapPictures; ++i) {
        script += "1 " + std::to_string(kLapPictureGap) + " picture lap_" + std::to_string(i) + "\n";
    }
    return script;
}

struct Colour {
    int r = 0, g = 0, b = 0;
    [[nodiscard]] int Sum() const { return r + g + b; }
    bool operator<(const Colour& o) const { return r != o.r ? r < o.r : (g != o.g ? g < o.g : b < o.b); }
    bool operator==(const Colour&) const = default;
};

// The colour most of the picture has: on the lap's frames, the board's.
Colour MostOf(const Host::GXPicture& picture) {
    std::map<Colour, int> counts;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const Host::GXRgba c = picture.At(x, y);
            ++counts[Colour{c.r, c.g, c.b}];
        }
    }
    Colour most;
    int best = 0;
    for (const auto& [colour, count] : counts) {
        if (count > best) {
            best = count;
            most = colour;
        }
    }
    return most;
}

std::string Describe(const Colour& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

TEST(FireworksProgramTest, APersonsWinOpensTheLapWithFireworksWhoseGlowLightsTheBoardWhileItLasts) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-fireworks");
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
         "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus", "-RandomNumberSeed=1",
         "-MaxFrames=20000"},
        LapPictures() + classic_person_script::BootQuestions() + TwoPeopleLeastCash() + Answers(60), 1700);
    EXPECT_EQ(run.status, 1) << run.err;  // the limit ends the run, back on the game select
    const std::string& log = run.err;
    const std::size_t bankrupt = log.find("Player 1 went bankrupt");
    ASSERT_NE(bankrupt, std::string::npos) << log;
    EXPECT_NE(log.find("The pay-off shows Player 2 the winner", bankrupt), std::string::npos) << log;
    EXPECT_NE(log.find("Transitions-0424) queued", bankrupt), std::string::npos) << log;

    // The lap: the board under the sun, then lit by the glow (brighter, of the glow's colours), then under the
    // sun again, before the pay-off's fade.
    std::vector<Colour> board;
    std::vector<Host::GXPicture> lap;
    for (int i = 0; i < kLapPictures; ++i) {
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng((root / "frames" / ("lap_" + std::to_string(i) + ".png")).string(), picture))
            << "no picture " << i;
        board.push_back(MostOf(picture));
        lap.push_back(std::move(picture));
    }
    std::string seen;
    for (const Colour& c : board) {
        seen += " " + Describe(c);
    }
    const Colour sunlit = board[6];  // the lap's first frame after the fade
    EXPECT_GT(sunlit.g, sunlit.r) << seen;
    int glowFrom = -1;
    int glowTo = -1;
    for (int i = 6; i < kLapPictures; ++i) {
        if (board[static_cast<std::size_t>(i)].Sum() > sunlit.Sum() * 5 / 4) {
            glowFrom = glowFrom < 0 ? i : glowFrom;
            glowTo = i;
        }
    }
    ASSERT_GE(glowFrom, 0) << "the glow never lit the board:" << seen;
    EXPECT_LT(glowTo, kLapPictures - 4) << "the glow never left the board:" << seen;
    EXPECT_EQ(board[static_cast<std::size_t>(glowTo + 3)], sunlit) << seen;
    // The shells bursting over the board, and the board in their glow.
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "fireworks_shells", lap[7])) << seen;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "fireworks_glow", lap[static_cast<std::size_t>(glowFrom)]))
        << seen;
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace fireworks_program_e2e
