#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/play/classic_play.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/board/tile.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"

namespace {

using Vant::cVNCComputerGame;

constexpr std::int64_t kStepBudget = 200000;

Vant::ClassicPlayOptions SeededOptions(std::int32_t seed) {
    Vant::ClassicPlayOptions options;
    options.randomSeed = false;
    options.seed = seed;
    options.maxSteps = kStepBudget;
    return options;
}

// What must hold after every step: one owner per property and owners that list what they own, levels
// within bounds and buildings within the bank's stock, no money below zero.
std::string ClassicInvariantBroken(cVNCComputerGame& game) {
    Vant::cVNCGameState& state = game.GetGameState();
    const cVantorProfile::ClassicRuleSet* rules = state.m_pRuleSet;
    std::int32_t houses = 0;
    std::int32_t hotels = 0;
    for (std::int32_t p = 0; p < state.GetNumProperties(); ++p) {
        cVNPropertyTile* property = state.GetProperty(p);
        std::int32_t listed = 0;
        for (std::uint32_t seat = 0; seat < state.GetNumPlayers(); ++seat) {
            Vant::cVNPlayerState* player = state.GetPlayer(seat);
            if (player->OwnsProperty(property)) {
                ++listed;
                if (property->m_pOwnedPlayer != player) {
                    return "property " + std::to_string(p) + " is listed by a seat that is not its owner";
                }
            }
        }
        const bool bankOwned = property->m_pOwnedPlayer == state.GetBanker();
        if (listed + (bankOwned ? 1 : 0) != 1) {
            return "property " + std::to_string(p) + " has " + std::to_string(listed) + " seat owners";
        }
        const std::int32_t level = property->m_PropertyCondition;
        if (level < 0 || level > cVNPropertyTile::kMaxLevel) {
            return "property " + std::to_string(p) + " has level " + std::to_string(level);
        }
        if (level > 0 && property->m_PropertyType != ePT_Site) {
            return "property " + std::to_string(p) + " has buildings but is not a site";
        }
        if (level > 0 && property->m_Mortgaged) {
            return "property " + std::to_string(p) + " is mortgaged with buildings on it";
        }
        if (level == cVNPropertyTile::kMaxLevel) {
            ++hotels;
        } else {
            houses += level;
        }
    }
    for (std::uint32_t seat = 0; seat < state.GetNumPlayers(); ++seat) {
        if (state.GetPlayer(seat)->GetMoney() < 0) {
            return "seat " + std::to_string(seat) + " holds " + std::to_string(state.GetPlayer(seat)->GetMoney());
        }
    }
    if (rules != nullptr && (houses > rules->mTotalNumHouses || hotels > rules->mTotalNumHotels)) {
        return "buildings beyond the bank's stock: " + std::to_string(houses) + " houses, " + std::to_string(hotels) +
               " hotels";
    }
    return {};
}

struct ClassicRun {
    int status = -1;
    std::string transcript;   // standard output
    std::string diagnostics;  // the console output
    std::string broken;
    std::int64_t steps = 0;
};

ClassicRun PlayClassic(std::int32_t seed) {
    ClassicRun run;
    Host::OutputCapture capture;
    Host::ReportCapture diagnostics;
    run.status = Vant::RunClassicPlay(SeededOptions(seed), [&run](cVNCComputerGame& game) {
        ++run.steps;
        if (run.broken.empty()) {
            run.broken = ClassicInvariantBroken(game);
        }
    });
    run.transcript = capture.Text();
    run.diagnostics = diagnostics.Text();
    return run;
}

}  // namespace

TEST(ClassicPlay, ComputerGamesEndWithTheirInvariantsKept) {
    for (const std::int32_t seed : {1, 2, 3, 99}) {
        const ClassicRun run = PlayClassic(seed);
        EXPECT_EQ(run.status, 0) << "seed " << seed << "\n"
                                 << run.transcript.substr(run.transcript.size() > 2000 ? run.transcript.size() - 2000
                                                                                       : 0);
        EXPECT_EQ(run.broken, "") << "seed " << seed;
        EXPECT_NE(run.transcript.find("Final standings\n1. "), std::string::npos) << "seed " << seed;
        EXPECT_EQ(run.diagnostics, "") << "seed " << seed;
    }
}

TEST(ClassicPlay, OneSeedPrintsOneTranscript) {
    const ClassicRun first = PlayClassic(7);
    const ClassicRun second = PlayClassic(7);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.transcript, second.transcript);
    std::ifstream in("tests/e2e/golden/classic_seed_7.txt", std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(first.transcript, golden.str());
}

TEST(ClassicPlay, BadBoardDataIsRefused) {
    const std::string dir = testing::TempDir() + "classic_play_bad";
    std::filesystem::create_directories(dir);
    for (const char* name : {"board.csv", "property_values.csv", "strings_en.txt"}) {
        std::ifstream in(std::string("data/demo/") + name, std::ios::binary);
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << in.rdbuf();
    }
    {
        std::ofstream out(dir + "/board.csv", std::ios::binary | std::ios::app);
        out << "Free,0,-,0,Extra\n";
    }
    Vant::ClassicPlayOptions options = SeededOptions(1);
    options.disc = dir;
    Host::OutputCapture output;
    Host::ReportCapture capture;
    EXPECT_EQ(Vant::RunClassicPlay(options), 2);
    EXPECT_EQ(output.Text(), "");
    EXPECT_NE(capture.Text().find("board.csv: line 43: more than 40 squares"), std::string::npos) << capture.Text();
}
