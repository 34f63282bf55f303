#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/service.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/board/tile.h"
#include "game/rules/services/screens_services.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "programs/play/classic_play.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Vant::cVNCComputerGame;

constexpr std::int64_t kStepBudget = 200000;
constexpr std::int32_t kBankerID = -1;

Vant::ClassicPlayOptions SeededOptions(std::int32_t seed) {
    Vant::ClassicPlayOptions options;
    options.randomSeed = false;
    options.seed = seed;
    options.maxSteps = kStepBudget;
    return options;
}

// The player corners, which see every payment: the money the bank paid out and took in since the
// last look.
class BankLedger final : public iScreensServices {
public:
    void MoveMoney(std::int32_t fromID, std::int32_t toID, std::int32_t amount) override {
        if (fromID == kBankerID && toID != kBankerID) {
            mNet += amount;
        } else if (toID == kBankerID && fromID != kBankerID) {
            mNet -= amount;
        }
    }
    void ShowCornerUpToPlayer(std::int32_t) override {}
    void SetCurrentPlayerHighlightIndex(std::int32_t) override {}
    void EnableText() override {}
    void PushMoveProperty(std::int32_t, std::int32_t, std::uint32_t) override {}
    void RemoveCorner(std::int32_t) override {}
    void PopPackage(const char*) override {}
    void PopDialogPackage(const char*) override {}

    // The bank's payments minus the payments to it since the last call.
    std::int64_t TakeNet() {
        const std::int64_t net = mNet;
        mNet = 0;
        return net;
    }

private:
    std::int64_t mNet = 0;
};

// Money is conserved: at every step the cash of the seats in the game changes by exactly what the bank
// paid out less what it took in. (The free-parking bucket is a tally of taxes the bank already holds;
// it pays the bucket out of its own cash, so that payment is one of the bank's.) The banker's own cash
// is not counted: it never goes down.
class MoneyCheck {
public:
    std::string Step(cVNCComputerGame& game, BankLedger& ledger) {
        Vant::cVNCGameState& state = game.GetGameState();
        const std::int64_t net = ledger.TakeNet();
        const std::int32_t banker = state.GetBanker()->GetMoney();
        std::int64_t change = 0;
        for (std::uint32_t seat = 0; seat < state.GetNumPlayers() && seat < 4; ++seat) {
            const Vant::cVNPlayerState* player = state.GetPlayer(seat);
            // A seat without a player leaves the game with no money when the clients are bound.
            if (mStarted && player->GetPlayerStatus() != Vant::ePS_Inactive) {
                change += player->GetMoney() - mCash[seat];
            }
            mCash[seat] = player->GetMoney();
        }
        std::string broken;
        if (mStarted && change != net) {
            broken = "the seats' cash changed by " + std::to_string(change) + " but the bank paid out a net " +
                     std::to_string(net);
        } else if (mStarted && banker < mBanker) {
            broken = "the banker's cash went down from " + std::to_string(mBanker) + " to " + std::to_string(banker);
        } else if (state.m_TaxBucket < 0) {
            broken = "the tax bucket holds " + std::to_string(state.m_TaxBucket);
        }
        mBanker = banker;
        mStarted = true;
        return broken;
    }

private:
    bool mStarted = false;
    std::int32_t mBanker = 0;
    std::int32_t mCash[4] = {};
};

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

ClassicRun PlayClassic(const Vant::ClassicPlayOptions& options) {
    ClassicRun run;
    Host::OutputCapture capture;
    Host::ReportCapture diagnostics;
    BankLedger ledger;
    ScopedService<iScreensServices> corners(&ledger);
    MoneyCheck money;
    run.status = Vant::RunClassicPlay(options, [&run, &ledger, &money](cVNCComputerGame& game) {
        ++run.steps;
        std::string broken = money.Step(game, ledger);
        if (broken.empty()) {
            broken = ClassicInvariantBroken(game);
        }
        if (run.broken.empty() && !broken.empty()) {
            run.broken = broken + " at step " + std::to_string(run.steps);
        }
    });
    run.transcript = capture.Text();
    run.diagnostics = diagnostics.Text();
    return run;
}

ClassicRun PlayClassic(std::int32_t seed) {
    return PlayClassic(SeededOptions(seed));
}

// Every mix of levels for a number of seats (each multiset once, turned round so that no level keeps
// the same seat), each from its own seed.
std::vector<std::vector<std::int32_t>> LevelMixes(std::int32_t seats) {
    std::vector<std::vector<std::int32_t>> mixes;
    std::vector<std::int32_t> levels(static_cast<std::size_t>(seats), 1);  // 1 easy, 2 medium, 3 hard
    while (true) {
        std::vector<std::int32_t> mix = levels;
        std::rotate(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(mixes.size() % mix.size()), mix.end());
        mixes.push_back(mix);
        std::size_t i = levels.size();
        while (i > 0 && levels[i - 1] == 3) {
            --i;
        }
        if (i == 0) {
            return mixes;
        }
        const std::int32_t next = levels[i - 1] + 1;
        std::fill(levels.begin() + static_cast<std::ptrdiff_t>(i - 1), levels.end(), next);
    }
}

}  // namespace

class ClassicPlaySeats : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ClassicPlaySeats, EveryLevelMixEndsWithItsInvariantsKept) {
    const std::int32_t seats = GetParam();
    const std::vector<std::vector<std::int32_t>> mixes = LevelMixes(seats);
    for (std::size_t m = 0; m < mixes.size(); ++m) {
        const std::int32_t seed = seats * 100 + static_cast<std::int32_t>(m);
        Vant::ClassicPlayOptions options = SeededOptions(seed);
        options.seats = seats;
        std::copy(mixes[m].begin(), mixes[m].end(), std::begin(options.levels));
        const ClassicRun run = PlayClassic(options);
        const std::string tail = run.transcript.substr(run.transcript.size() > 2000 ? run.transcript.size() - 2000 : 0);
        EXPECT_EQ(run.status, 0) << "seed " << seed << "\n" << tail;
        EXPECT_EQ(run.broken, "") << "seed " << seed;
        EXPECT_NE(run.transcript.find("Final standings\n1. "), std::string::npos) << "seed " << seed;
        EXPECT_EQ(run.diagnostics, "") << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seats, ClassicPlaySeats, ::testing::Values(2, 3, 4));

TEST(ClassicPlay, OneSeedPrintsOneTranscript) {
    const ClassicRun first = PlayClassic(7);
    const ClassicRun second = PlayClassic(7);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.transcript, second.transcript);
    EXPECT_TRUE(golden::Matches("tests/e2e/golden/classic_seed_7.txt", first.transcript));
}

TEST(ClassicPlay, BadBoardDataIsRefusedWithItsFileAndReason) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> spoil;
        const char* report;
    };
    const auto append = [](const char* file, const char* text) {
        return [file, text](const std::filesystem::path& dir) {
            std::ofstream(dir / file, std::ios::binary | std::ios::app) << text;
        };
    };
    const auto cut = [](const char* file, std::uintmax_t keep) {
        return [file, keep](const std::filesystem::path& dir) { std::filesystem::resize_file(dir / file, keep); };
    };
    const Case cases[] = {
        {"extra square", append("board.csv", "Free,0,-,0,Extra\n"), "board.csv: line 43: more than 40 squares"},
        {"missing", [](const std::filesystem::path& dir) { std::filesystem::remove(dir / "board.csv"); },
         "cannot open board.csv in "},
        {"fifo",
         [](const std::filesystem::path& dir) {
             std::filesystem::remove(dir / "board.csv");
             ASSERT_EQ(::mkfifo((dir / "board.csv").c_str(), 0600), 0);
         },
         ": not a regular file"},
        {"directory",
         [](const std::filesystem::path& dir) {
             std::filesystem::remove(dir / "strings_en.txt");
             std::filesystem::create_directory(dir / "strings_en.txt");
         },
         "cannot open strings_en.txt in "},
        {"empty strings", cut("strings_en.txt", 0), "strings_en.txt: line 1: the table holds no texts"},
        {"text asks too much", append("strings_en.txt", "\nPayTax\t%1 pays %2 and %3.\n"),
         "uses %3 but the game gives this message 2 values"},
        {"empty values", cut("property_values.csv", 0), "property_values.csv: line 1: the table is empty"},
        {"cut values", cut("property_values.csv", 400), "property_values.csv: line "},
        {"huge building cost",
         [](const std::filesystem::path& dir) {
             std::ifstream in(dir / "property_values.csv", std::ios::binary);
             std::stringstream text;
             text << in.rdbuf();
             std::string table = text.str();
             const std::size_t rowEnd = table.find('\n', table.find('\n') + 1);
             table.replace(table.rfind(',', rowEnd) + 1, rowEnd - table.rfind(',', rowEnd) - 1, "2147483647");
             std::ofstream(dir / "property_values.csv", std::ios::binary | std::ios::trunc) << table;
         },
         "property_values.csv: line 2: the building cost must be a whole number from 0 to 20000000"},
    };
    for (const Case& c : cases) {
        // Of this process alone: the whole and the ordered runs play this test at the same time.
        const std::filesystem::path dir = testing::TempDir() + "classic_play_bad_" + std::to_string(::getpid());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* name : {"board.csv", "property_values.csv", "strings_en.txt"}) {
            std::filesystem::copy_file(std::string("data/demo/") + name, dir / name);
        }
        c.spoil(dir);
        Vant::ClassicPlayOptions options = SeededOptions(1);
        options.disc = dir.string();
        Host::OutputCapture output;
        Host::ReportCapture capture;
        EXPECT_EQ(Vant::RunClassicPlay(options), 2) << c.name;
        EXPECT_EQ(output.Text(), "") << c.name;
        EXPECT_NE(capture.Text().find(c.report), std::string::npos) << c.name << ": " << capture.Text();
    }
}

TEST(ClassicPlay, TextsTheTableLacksAreListedOnceAndTheGamePlaysOn) {
    const std::filesystem::path dir = testing::TempDir() + "classic_play_texts_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* name : {"board.csv", "property_values.csv"}) {
        std::filesystem::copy_file(std::string("data/demo/") + name, dir / name);
    }
    std::ifstream in("data/demo/strings_en.txt", std::ios::binary);
    std::ofstream out(dir / "strings_en.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Go00a\t", 0) != 0 && line.rfind("Tax00a\t", 0) != 0) {
            out << line << '\n';
        }
    }
    out.close();
    Vant::ClassicPlayOptions options = SeededOptions(1);
    options.disc = dir.string();
    options.maxSteps = 30;
    Host::OutputCapture output;
    Host::ReportCapture capture;
    EXPECT_EQ(Vant::RunClassicPlay(options), 1);
    const std::string text = capture.Text();
    const std::size_t warning = text.find("strings_en.txt: no text for ");
    ASSERT_NE(warning, std::string::npos) << text;
    EXPECT_EQ(text.find("strings_en.txt: no text for ", warning + 1), std::string::npos);  // once
    const std::string line = text.substr(warning, text.find('\n', warning) - warning);
    EXPECT_NE(line.find("Go00a"), std::string::npos) << line;
    EXPECT_NE(line.find("Tax00a"), std::string::npos) << line;
}

// One human seat played from a script of terminal keys against three computer seats: the seat is asked
// to roll, to buy or auction, to bid, to choose its accounts, and its keys answer; the game plays on.
TEST(ClassicPlay, AHumanSeatPlaysFromTerminalKeys) {
    Vant::ClassicPlayOptions options = SeededOptions(9);
    options.humans = 1;
    options.maxSteps = 8000;
    for (int i = 0; i < 300; ++i) {
        options.keyScript += i % 3 == 0 ? "aab1b" : "abab\x1b[Cb1";
    }
    Host::OutputCapture capture;
    Host::ReportCapture diagnostics;
    const int status = Vant::RunClassicPlay(options);
    const std::string transcript = capture.Text();
    EXPECT_TRUE(status == 0 || status == 1) << status;
    for (const char* shown : {"1 human seats on controller 0", "Player 1:\nBuy ",
                              "[A] Auction (puts it up for auction)   [B] Buy (buys it)", "Auction: [A] bid  [B] pass",
                              "Manage your accounts?", "Accounts: [Left]/[Right] choose a property"}) {
        EXPECT_NE(transcript.find(shown), std::string::npos) << shown;
    }
    // The buy question names the square and its price.
    const std::size_t asked = transcript.find("Player 1:\nBuy ");
    const std::string question =
        asked == std::string::npos ? "" : transcript.substr(asked + 10, transcript.find('\n', asked + 10) - asked - 10);
    EXPECT_TRUE(!question.empty() && question.find(" for ") != std::string::npos && question.back() == '?') << question;
    // The seat's answers took effect: it got a property, by purchase or at auction, and passed in bidding.
    EXPECT_TRUE(transcript.find("Player 1 buys ") != std::string::npos ||
                transcript.find("Player 1 wins ") != std::string::npos);
    EXPECT_NE(transcript.find("Player 1 passed"), std::string::npos);
    EXPECT_EQ(diagnostics.Text().find("could not start"), std::string::npos);
}

// The key script of the README, played by the program as a person runs it: the human seat plays the game to
// its end; its prompts say what each key does and what a change in the accounts did, and the computer
// players' reasoning and the streams' notes stay out of them, on standard error.
TEST(ClassicPlay, TheReadmesKeyScriptPlaysAGameToItsEnd) {
    std::string keys;
    for (int i = 0; i < 30000; ++i) {
        keys += "a1bb";
    }
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Classic(), "-NumPlayers=1", "-RandomNumberSeed=9"}, keys);
    ASSERT_EQ(run.status, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    EXPECT_NE(run.out.find("\nFinal standings\n1. "), std::string::npos);
    for (const char* shown : {"[A] Auction (puts it up for auction)   [B] Buy (buys it)",
                              "  Pewter Row is mortgaged: the bank paid you $45; you have $",
                              "  Pewter Row is no longer mortgaged: you paid the bank $49; you have $"}) {
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown;
    }
    for (const char* trace : {"Evaluating Property Values", "AI has bought a house", "Vantor: "}) {
        EXPECT_EQ(run.out.find(trace), std::string::npos) << trace;
        EXPECT_NE(run.err.find(trace), std::string::npos) << trace;
    }
    // A computer seat's offer names the seat and the properties on each side.
    const program_process::ProcessRun offer = program_process::RunProcess(
        {program_paths::Classic(), "-NumPlayers=1", "-RandomNumberSeed=3", "-MaxSteps=20000"}, keys);
    EXPECT_NE(offer.out.find("Trade offer from Player 3: you give Clocktower Rise and $110; you get Ashvale "
                             "Crescent.  [A] accept  [B] refuse\n"),
              std::string::npos);
}

// Without keys to play it, a human seat's game stops at once and says how far it got.
TEST(ClassicPlay, AHumanSeatWithoutKeysStops) {
    Vant::ClassicPlayOptions options = SeededOptions(9);
    options.humans = 2;
    options.keyScript = "\x1b[A";  // an arrow only: no answer
    Host::OutputCapture capture;
    Host::ReportCapture diagnostics;
    EXPECT_EQ(Vant::RunClassicPlay(options), 1) << diagnostics.Text();
    EXPECT_NE(diagnostics.Text().find("The game did not end after"), std::string::npos);
}
