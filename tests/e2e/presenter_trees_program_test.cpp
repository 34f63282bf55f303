// The engine program driven by a remote script alone, with -animtrace, through a person's whole Classic game
// against one computer seat (the whole-game test's script and seed): the trace names each kind of node each of
// the presenter's states plays the first time it plays it, and each locator of his placed. The game's own calls
// start his states (his moves, his fidgets, the cut-scenes before the auctions and accounts, the joy of the
// winner at the end) and the values it keeps for his animation variables drive them; every kind
// of node his bank holds for those states plays, and the joy's puff of dust is placed at his cane's tip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/presenter_arrivals.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"

namespace presenter_trees_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using Kinds = std::set<std::string>;

struct TreeTrace {
    std::map<std::string, Kinds> kindsOf;  // by state
    Kinds all;
    std::vector<std::string> locators;  // "index model bone"
};

TreeTrace ReadTrace(const std::string& log) {
    TreeTrace trace;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        char state[96] = {};
        char kind[32] = {};
        int index = 0;
        int model = 0;
        int bone = 0;
        if (std::sscanf(line.c_str(), "vantor: animation: state %95s plays a %31s node", state, kind) == 2) {
            trace.kindsOf[state].insert(kind);
            trace.all.insert(kind);
        } else if (std::sscanf(line.c_str(), "vantor: animation: locator %d of model %d placed on bone %d", &index,
                               &model, &bone) == 3) {
            trace.locators.push_back(std::to_string(index) + " " + std::to_string(model) + " " + std::to_string(bone));
        }
    }
    return trace;
}

// What a state's tree plays on the game's values: the kinds on the way to the clips the values choose.
struct Expected {
    const char* state;
    Kinds kinds;
};

// Each state his bank gives a tree of more than a clip, with the kinds it plays when the game starts it.
const std::vector<Expected>& Trees() {
    static const std::vector<Expected> expected = {
        {"idle", {"RandomSelect", "Motion"}},
        {"idle_lookaround", {"Overlay", "Motion"}},
        {"idle_shinecane", {"AdjustPose", "Motion"}},
        {"walk", {"VariableFrameRate", "Add", "VariableSelect", "Primary", "VariableBlendPose", "Motion"}},
        {"run", {"VariableFrameRate", "Add", "VariableBlend", "Primary", "VariableSelectFrame", "Motion"}},
        {"into_run", {"FrameRateInt", "Motion"}},
        {"outof_walk", {"Reverse", "Motion"}},
        {"outof_run", {"Reverse", "FrameRate", "Motion"}},
        {"outof_run_straight", {"Reverse", "FrameRate", "Motion"}},
        {"walk_2sq", {"ScaleGMTrans", "FrameRate", "Primary"}},
        {"cutscene_S6_0142A_MRV_ALL", {"Add", "Subtract", "Motion"}},
        {"cutscene_S6_0144A_MRV_ALL", {"Add", "Scale", "Subtract", "Motion"}},
        {"cutscene_S6_0146A_MRV_ALL", {"Blend", "Motion"}},
        {"cutscene_S6_0149A_MRV_ALL", {"Add", "Scale", "Subtract", "Motion"}},
        {"cutscene_S6_0150A_MRV_ALL", {"FrameRange", "Motion"}},
        {"cutscene_S6_0152A_MRV_ALL", {"Add", "VariableScale", "Subtract", "Motion"}},
        {"cutscene_S6_0154A_MRV_ALL", {"Repeat", "Primary"}},
        {"cutscene_S6_0184A_MRV_ALL", {"Add", "VariableScale", "Subtract", "Motion"}},
    };
    return expected;
}

// The kinds every game plays: his stance and fidgets while he waits, his walks and runs to the squares, his
// pull-ups, and the winner's joy at the end; and those of the cut-scenes before the auctions, the accounts
// and the trades, of which the game picks one of eight each time (none again within six), so that a game
// as long as this one plays them all. A move of two squares (ScaleGMTrans) is left to the dice.
const Kinds& EveryGame() {
    static const Kinds kinds = {"RandomSelect",
                                "VariableSelect",
                                "VariableSelectFrame",
                                "VariableBlend",
                                "VariableBlendPose",
                                "VariableFrameRate",
                                "FrameRate",
                                "FrameRateInt",
                                "Reverse",
                                "Repeat",
                                "Add",
                                "Overlay",
                                "AdjustPose",
                                "Primary",
                                "Motion",
                                "Subtract",
                                "Scale",
                                "VariableScale",
                                "Blend",
                                "FrameRange"};
    return kinds;
}

std::string Named(const Kinds& kinds) {
    std::string out;
    for (const std::string& k : kinds) {
        out += " " + k;
    }
    return out;
}

TEST(PresenterTreesProgramTest, TheGamesCallsAndValuesPlayEveryKindOfNodeOfHisTrees) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantor-presenter-trees-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::string script = classic_person_script::BootQuestions() + classic_person_script::TwoSeatsToTheSummary() +
                         classic_person_script::LeastCashAndStart();
    for (int i = 0; i < 90; ++i) {
        script += classic_person_script::AnswerToBankruptcy();
    }
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-edition=tellus", "-RandomNumberSeed=130240", "-MaxFrames=32000", "-animtrace"},
                                    script, 1700);
    std::filesystem::remove_all(root);
    EXPECT_EQ(run.status, 1) << run.err;  // the script ends, and the run at its limit
    const std::string& log = run.err;
    ASSERT_NE(log.find("The pay-off shows "), std::string::npos) << "the game never ended\n" << log;
    const TreeTrace trace = ReadTrace(log);
    ASSERT_FALSE(trace.kindsOf.empty()) << "nothing traced\n" << log;
    std::string summary;  // what the trace shows, for the failures
    for (const auto& [state, kinds] : trace.kindsOf) {
        summary += "\n  " + state + ":" + Named(kinds);
    }
    for (const std::string& kind : EveryGame()) {
        EXPECT_EQ(trace.all.count(kind), 1u) << "no state played a " << kind << " node; the trace shows" << summary;
    }
    for (const Expected& e : Trees()) {
        if (const auto played = trace.kindsOf.find(e.state); played != trace.kindsOf.end()) {
            EXPECT_EQ(played->second, e.kinds) << e.state << " played" << Named(played->second);
        }
    }
    for (const char* state : {"idle", "walk", "run", "cutscene_S6_0154A_MRV_ALL"}) {
        EXPECT_EQ(trace.kindsOf.count(state), 1u) << state << " never played; the trace shows" << summary;
    }
    // His walks and runs pull up on their squares (a run's pull-up lasts until the game has brought him there).
    const std::vector<presenter_arrivals::Arrival> arrivals = presenter_arrivals::Read(log);
    EXPECT_GT(arrivals.size(), 10u);
    static_cast<void>(presenter_arrivals::ExpectOnTheEdge(arrivals));
    // The joy's puff of dust at his cane's tip: his character's first locator, on the cane (bone 6).
    EXPECT_NE(std::find(trace.locators.begin(), trace.locators.end(), "0 0 6"), trace.locators.end()) << log;
}

}  // namespace
}  // namespace presenter_trees_program_e2e
