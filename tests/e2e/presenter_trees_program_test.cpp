// The engine program driven by a remote script alone, with -animtrace, through a person's whole Classic game
// against one computer seat (the whole-game test's script and seed): the trace names each kind of node each of
// the presenter's states plays the first time it plays it, and each locator of his placed. The game's own calls
// start his states (his moves, his fidgets, the cut-scene before the auction, the auction's lines, the sale,
// the joy of the winner at the end) and the values it keeps for his animation variables drive them; every kind
// of node his bank holds for those states plays, and the sale's puff of dust is placed at his cane's tip.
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
            trace.locators.push_back(std::to_string(index) + " " + std::to_string(model) + " " +
                                     std::to_string(bone));
        }
    }
    return trace;
}

// What a state's tree plays on the game's values: the kinds on the way to the clips the values choose.
struct Expected {
    const char* state;
    Kinds kinds;
};

// The states any game's calls bring: his stance and fidgets while he waits, his walks and runs to the
// squares, the cut-scene before the auction (one of eight, whichever the game picks), the auction's lines
// and the sale, and the winner's joy at the end.
const std::vector<Expected>& Always() {
    static const std::vector<Expected> expected = {
        {"idle", {"RandomSelect", "Motion"}},
        {"idle_lookaround", {"Overlay", "Motion"}},
        {"idle_shinecane", {"AdjustPose", "Motion"}},
        {"walk", {"VariableFrameRate", "Add", "VariableSelect", "Primary", "VariableBlendPose", "Motion"}},
        {"run", {"VariableFrameRate", "Add", "VariableBlend", "Primary", "VariableSelectFrame", "Motion"}},
        {"into_run", {"FrameRateInt", "Motion"}},
        {"cutscene_S6_0335A_MRV_ALL", {"Blend", "Motion"}},
        {"cutscene_S6_0345A_MRV_ALL", {"FrameRange", "Motion"}},
        {"cutscene_S6_0347A_MRV_ALL", {"Motion"}},
        {"cutscene_S6_0154A_MRV_ALL", {"Repeat", "Motion"}},
    };
    return expected;
}

// The states that only some moves or picks bring, each with its kinds when it plays.
const std::vector<Expected>& Sometimes() {
    static const std::vector<Expected> expected = {
        {"outof_run", {"Reverse", "FrameRate", "Motion"}},
        {"outof_run_straight", {"Reverse", "FrameRate", "Motion"}},
        {"walk_2sq", {"ScaleGMTrans", "FrameRate", "Primary"}},
        {"cutscene_S6_0142A_MRV_ALL", {"Add", "Subtract", "Motion"}},
        {"cutscene_S6_0146A_MRV_ALL", {"Add", "Subtract", "Motion"}},
        {"cutscene_S6_0150A_MRV_ALL", {"Add", "Subtract", "Motion"}},
        {"cutscene_S6_0144A_MRV_ALL", {"Add", "Scale", "Subtract", "Motion"}},
        {"cutscene_S6_0149A_MRV_ALL", {"Add", "Scale", "Subtract", "Motion"}},
        {"cutscene_S6_0152A_MRV_ALL", {"Add", "VariableScale", "Subtract", "Motion"}},
        {"cutscene_S6_0184A_MRV_ALL", {"Add", "VariableScale", "Subtract", "Motion"}},
    };
    return expected;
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
    const program_process::ProcessRun run = program_process::RunProcess(
        {VANTOR_PROGRAM, "-NoFMV", "-saveroot=" + (root / "save").string(), "-edition=tellus",
         "-RandomNumberSeed=130240", "-MaxFrames=32000", "-animtrace"},
        script, 1700);
    std::filesystem::remove_all(root);
    EXPECT_EQ(run.status, 1) << run.err;  // the script ends, and the run at its limit
    const std::string& log = run.err;
    ASSERT_NE(log.find("The pay-off shows "), std::string::npos) << "the game never ended\n" << log;
    const TreeTrace trace = ReadTrace(log);
    ASSERT_FALSE(trace.kindsOf.empty()) << "nothing traced\n" << log;
    for (const Expected& e : Always()) {
        const auto played = trace.kindsOf.find(e.state);
        ASSERT_NE(played, trace.kindsOf.end()) << e.state << " never played";
        EXPECT_EQ(played->second, e.kinds) << e.state << " played" << Named(played->second);
    }
    for (const Expected& e : Sometimes()) {
        if (const auto played = trace.kindsOf.find(e.state); played != trace.kindsOf.end()) {
            EXPECT_EQ(played->second, e.kinds) << e.state << " played" << Named(played->second);
        }
    }
    // His pull-up from a run, one of the auction's cut-scenes with a difference added to his stance.
    EXPECT_TRUE(trace.kindsOf.count("outof_run") != 0 || trace.kindsOf.count("outof_run_straight") != 0);
    EXPECT_EQ(trace.all.count("Subtract"), 1u) << Named(trace.all);
    // The sale's puff of dust at his cane's tip: his character's first locator, on the cane (bone 6).
    EXPECT_NE(std::find(trace.locators.begin(), trace.locators.end(), "0 0 6"), trace.locators.end()) << log;
}

}  // namespace
}  // namespace presenter_trees_program_e2e
