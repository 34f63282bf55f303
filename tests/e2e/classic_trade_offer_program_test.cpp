// The engine program driven by a remote script alone, as a person answers a trade a computer seat offers: the
// person plays a seeded Classic game against one computer seat, buying what it lands on, until the computer,
// holding two of a set whose third square is the person's, offers one of its own squares for it. The offer
// opens the accounts as the trade, whole from its first frame; the person accepts it with the pad in one run and
// turns it down with B in another. The game's log of payments is checked against each seat's cash at every go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/money_log.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace classic_trade_offer_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::PlayOn;
using classic_person_script::Step;
using classic_person_script::Until;

constexpr const char* kGolden = "classic_trade_offer";
constexpr const char* kOpening = "classic_trade_offer_opening";
constexpr int kOpeningFrames = 8;  // a picture of each frame after the accounts start

// The seeded game's goes, the person playing on, until the computer seat's offer; the trade's hint, closed
// with A; the offer shown in the accounts, then `answer`; then a few goes more.
std::string ToTheOffer(const std::string& answer) {
    std::string script = classic_person_script::TwoSeatsFromTheBoot();
    for (int go = 0; go < 91; ++go) {
        script += PlayOn();
    }
    script += Until(3000, "Player 2 offered Player 1 a trade") + Until(900, "Hint 37") + Step(200, "A") +
              Until(600, "Started New accounts");
    for (int frame = 0; frame < kOpeningFrames; ++frame) {
        script += "0 1 picture " + std::string(kOpening) + "_" + std::to_string(frame) + "\n";
    }
    script += "0 " + std::to_string(200 - kOpeningFrames) + " picture " + kGolden + "\n" + answer +
              Until(300, "accepted the trade|turned down the trade");
    for (int go = 0; go < 4; ++go) {
        script += PlayOn();
    }
    return script;
}

struct OfferRun {
    program_process::ProcessRun run;
    std::filesystem::path frames;
};

OfferRun AnswerTheOffer(const char* name, const std::string& answer) {
    const std::filesystem::path root = classic_person_script::SaveRoot(name);
    return {program_process::RunProcess(
                {program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                 "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                 classic_person_script::SeedOption(classic_person_script::kTwoSeatsSeed), "-MaxFrames=26000"},
                ToTheOffer(answer), 1700),
            root / "frames"};
}

// The offer in the log: the computer seat wants the person's Pewter Row, which would complete its set, for
// its Amberlight Way. Where the offer is, or npos with a failure.
std::size_t Offer(const std::string& log) {
    const std::size_t offer = log.find("Player 2 offered Player 1 a trade");
    if (offer == std::string::npos) {
        ADD_FAILURE() << "the computer seat never offered a trade\n" << log;
        return offer;
    }
    EXPECT_NE(log.find("Started New accounts", offer), std::string::npos) << "the offer never opened the accounts";
    return offer;
}

TEST(ClassicTradeOfferProgramTest, APersonAcceptsTheComputersOfferWithTheTradeButton) {
    // The back button is lit when the accounts open as the trade; the trade button is right of it, along the
    // bottom row.
    const OfferRun offer = AnswerTheOffer("vantor-classic-trade-accept", "0 2 RIGHT\n" + Step(20, "A"));
    const std::string& log = offer.run.err;
    const std::size_t offered = Offer(log);
    ASSERT_NE(offered, std::string::npos);
    const std::size_t accepted = log.find("Player 1 accepted the trade with Player 2", offered);
    ASSERT_NE(accepted, std::string::npos) << "the trade button never accepted\n" << log.substr(offered);
    EXPECT_EQ(log.find("turned down the trade", offered), std::string::npos) << log.substr(offered);
    EXPECT_NE(log.find(" starts a go with ", accepted), std::string::npos) << "the game never went on\n"
                                                                           << log.substr(offered);
    EXPECT_EQ(money_log::CheckCash(log, classic_person_script::kTellusStartCash).failure, "");
    std::filesystem::remove_all(offer.frames.parent_path());
}

// The first frame that draws the trade: the program names the package among what each picture shows.
std::string FirstTradeFrame(const std::string& log) {
    for (int frame = 0; frame < kOpeningFrames; ++frame) {
        const std::string name = std::string(kOpening) + "_" + std::to_string(frame);
        if (log.find("picture " + name + " shows Accounts2.fng") != std::string::npos) {
            return name;
        }
    }
    return "";
}

TEST(ClassicTradeOfferProgramTest, APersonTurnsTheComputersOfferDownWithB) {
    const OfferRun offer = AnswerTheOffer("vantor-classic-trade-refuse", "0 2 B\n");
    const std::string& log = offer.run.err;
    const std::size_t offered = Offer(log);
    ASSERT_NE(offered, std::string::npos);
    Host::GXPicture picture;
    ASSERT_TRUE(Host::ReadPng((offer.frames / (std::string(kGolden) + ".png")).string(), picture)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kGolden, picture));
    // The trade is whole in the first frame that draws it: its panels come with its buttons.
    const std::string first = FirstTradeFrame(log);
    ASSERT_NE(first, "") << "no picture of the trade's first frames shows it\n" << log.substr(offered);
    ASSERT_TRUE(Host::ReadPng((offer.frames / (first + ".png")).string(), picture)) << log;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", kOpening, picture)) << first;
    const std::size_t refused = log.find("Player 1 turned down the trade with Player 2", offered);
    ASSERT_NE(refused, std::string::npos) << "B never turned the offer down\n" << log.substr(offered);
    EXPECT_EQ(log.find("accepted the trade", offered), std::string::npos) << log.substr(offered);
    EXPECT_NE(log.find(" starts a go with ", refused), std::string::npos) << "the game never went on\n"
                                                                          << log.substr(offered);
    EXPECT_EQ(money_log::CheckCash(log, classic_person_script::kTellusStartCash).failure, "");
    std::filesystem::remove_all(offer.frames.parent_path());
}

}  // namespace
}  // namespace classic_trade_offer_program_e2e
