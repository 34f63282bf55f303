// The presenter in a traced Classic game of a person and three computer seats: each line the game asks of him
// is traced as queued with its name, and as it starts on his voice. Every line asked must start (none refused,
// none without a voice), and at each moment the game's own trace shows where the rules have him speak (a
// double thrown, the person's buy question, a square bought, rent paid, a card drawn, the income tax, an
// auction going, a trade accepted) his line for it is the next one asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"

namespace presenter_speech_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::PlayOnPatiently;
using classic_person_script::Step;

struct SpeechTrace {
    std::map<std::string, unsigned> hashOf;  // queued lines' names
    std::vector<std::string> queued;         // names, in order
    std::map<unsigned, int> started;         // hash -> times started on a voice
    std::vector<std::string> faults;         // refused, without a voice
};

SpeechTrace ReadSpeech(const std::string& log) {
    SpeechTrace trace;
    std::map<unsigned, std::string> nameOf;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        unsigned hash = 0;
        char name[128] = {};
        char state[32] = {};
        if (std::sscanf(line.c_str(), "Speech line %8X (%127[^)]) %31s", &hash, name, state) == 3) {
            nameOf[hash] = name;
            trace.hashOf[name] = hash;
            if (std::string(state) == "queued") {
                trace.queued.emplace_back(name);
            } else {
                trace.faults.push_back(line);
            }
        } else if (std::sscanf(line.c_str(), "Speech line %8X %31s", &hash, state) == 2) {
            const std::string what = state;
            if (what == "starts") {
                ++trace.started[hash];
            } else if (what != "dropped") {  // a line queued behind others may expire before its turn
                trace.faults.push_back(nameOf.count(hash) != 0 ? nameOf[hash] + ": " + line : line);
            }
        }
    }
    return trace;
}

bool Heard(const SpeechTrace& trace, const std::string& name) {
    const auto hash = trace.hashOf.find(name);
    return hash != trace.hashOf.end() && trace.started.count(hash->second) != 0;
}

// Where the game's trace shows a moment the rules have the presenter speak at, and the lines he may say there.
struct Moment {
    const char* trace;
    std::vector<std::string> lines;
};

// The seeded game's first goes hold each of these at least once: the person asked to buy, a square bought,
// rent paid, a card of either deck drawn, the income tax square, an auction going, a trade accepted.
const std::vector<Moment>& Moments() {
    static const std::vector<Moment> moments = {
        {"Do you want to buy ", {"Classic-LandOn-UnownedProperty-BuyOrAuction"}},
        {" bought ", {"Classic-LandOn-UnownedProperty-Bought", "Classic-LandOn-UnownedProperty-BoughtVantor"}},
        {" rent\n",
         {"Classic-LandOn-OthersProperty", "Classic-LandOn-Vantor", "Classic-LandOn-Hotel", "Classic-LandOn-Houses",
          "Classic-LandOn-Utility", "Classic-LandOn-UtilityVantor", "Classic-LandOn-Station",
          "Classic-LandOn-StationMulti"}},
        {" drew XK_Chest", {"Classic-LandOn-ZevaderizOdive"}},
        {" drew XK_Ziruru", {"Classic-LandOn-Ziruru"}},
        {"moved to Harbour Toll", {"Classic-LandOn-IncomeTax"}},
        {"Going once", {"Classic-Auction-GoingOnce"}},
        {" accepted the trade ", {"Classic-Deal-Complete"}},
    };
    return moments;
}

// The first line queued after `from` and before the next go starts; empty when none is.
std::string NextLine(const std::string& log, const std::size_t from) {
    const std::size_t go = log.find(" starts a go with ", from);
    const std::string queued = ") queued";
    for (std::size_t at = log.find("Speech line ", from); at != std::string::npos && at < go;
         at = log.find("Speech line ", at + 1)) {
        const std::size_t open = log.find(" (", at);
        const std::size_t end = log.find('\n', at);
        const std::size_t close = log.find(queued, at);
        if (open < end && close < end) {
            return log.substr(open + 2, close - open - 2);
        }
    }
    return {};
}

TEST(PresenterSpeechProgramTest, EveryLineTheGameAsksOfThePresenterStartsWhereTheRulesHaveHimSpeak) {
    const std::string root = classic_person_script::SaveRoot("vantor-presenter-speech");
    std::string script = classic_person_script::SetUpScript();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    for (int go = 0; go < 40; ++go) {
        script += PlayOnPatiently();
    }
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + root, "-edition=tellus",
                                     "-RandomNumberSeed=1", "-MaxFrames=16000"},
                                    script, 1200);
    const std::string& log = run.err;
    const SpeechTrace trace = ReadSpeech(log);
    ASSERT_FALSE(trace.queued.empty()) << "the presenter was never asked to speak\n" << log;
    for (const std::string& fault : trace.faults) {
        ADD_FAILURE() << fault;
    }
    for (const std::string& name : trace.queued) {
        EXPECT_TRUE(Heard(trace, name)) << name << " was asked for and never started";
    }
    // A double thrown: the next line is the first double's.
    std::size_t doubles = 0;
    for (std::size_t at = log.find("Die 1 roll: "); at != std::string::npos; at = log.find("Die 1 roll: ", at + 1)) {
        int first = 0, second = 0;
        if (std::sscanf(log.c_str() + at, "Die 1 roll: %d\nDie 2 roll: %d", &first, &second) == 2 && first == second) {
            ++doubles;
            const std::string next = NextLine(log, at);
            EXPECT_TRUE(next.rfind("Classic-Doubles-", 0) == 0 || next.rfind("Classic-InJail-", 0) == 0)
                << "a double, then " << next;
        }
    }
    EXPECT_GT(doubles, 0u) << "no double was thrown\n" << log;
    for (const Moment& moment : Moments()) {
        std::size_t seen = 0;
        for (std::size_t at = log.find(moment.trace); at != std::string::npos; at = log.find(moment.trace, at + 1)) {
            ++seen;
            const std::string next = NextLine(log, at);
            EXPECT_NE(std::find(moment.lines.begin(), moment.lines.end(), next), moment.lines.end())
                << "\"" << moment.trace << "\", then " << (next.empty() ? "nothing" : next);
        }
        EXPECT_GT(seen, 0u) << "the game never reached \"" << moment.trace << "\"\n" << log;
    }
}

}  // namespace
}  // namespace presenter_speech_e2e
