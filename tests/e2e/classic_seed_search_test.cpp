// A search, not a test (disabled, so never part of a run): the engine program played over many seeds by a
// person who plays on patiently against one computer seat, each game's trace read for what a scripted program test
// needs within a script's reach: the person drawing the card that frees it from jail and being jailed after,
// and the person owning every square of a set. Run it by hand, a range of seeds a process:
//   VANTOR_SEEDS=1-20 build/ci/tests/e2e_tests --gtest_also_run_disabled_tests --gtest_filter='ClassicSeed*'
// VANTOR_SEED_GOES sets how many of the person's presses each game plays (60 unless set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"

namespace classic_seed_search_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::PlayOnPatiently;

// The Tellus board's sets, by the names the trace gives their squares.
const std::map<int, std::vector<std::string>>& Sets() {
    static const std::map<int, std::vector<std::string>> sets = {
        {1, {"Tallow Lane", "Cinder Yard"}},
        {2, {"Pewter Row", "Ropewalk", "Tanners Close"}},
        {3, {"Bellfounder Street", "Inkwell Court", "Gullwing Steps"}},
        {4, {"Amberlight Way", "Mapmaker Row", "Foxglove Hill"}},
        {5, {"Clocktower Rise", "Weavers Arcade", "Saltmarsh Road"}},
        {6, {"Lindenfall Quay", "Heronmere Gardens", "Ashvale Crescent"}},
        {7, {"Goldthread Avenue", "Observatory Hill", "Mariners Parade"}},
        {8, {"Highwater Terrace", "Citadel Walk"}},
    };
    return sets;
}

// How many of the person's goes had started when the log reached `at`.
int GoAt(const std::string& log, const std::size_t at) {
    int goes = 0;
    for (std::size_t p = log.find("Player 1 starts a go"); p != std::string::npos && p < at;
         p = log.find("Player 1 starts a go", p + 1)) {
        ++goes;
    }
    return goes;
}

// The person's pardon card and a later jailing, and each set the person came to own, with the go each came.
std::string Findings(const std::string& log) {
    std::string found;
    const std::size_t card = log.find("Player 1 drew ");
    for (std::size_t drew = card; drew != std::string::npos; drew = log.find("Player 1 drew ", drew + 1)) {
        const std::string key = log.substr(drew + 14, log.find('\n', drew) - drew - 14);
        if (key.find("GetOutOfJail") == std::string::npos) {
            continue;
        }
        found += " card at go " + std::to_string(GoAt(log, drew));
        const std::size_t jailed = log.find("Player 1 is in jail", drew);
        if (jailed != std::string::npos) {
            found += ", jailed at go " + std::to_string(GoAt(log, jailed));
        }
        break;
    }
    for (const auto& [group, names] : Sets()) {
        std::size_t last = 0;
        bool all = true;
        for (const std::string& name : names) {
            const std::size_t bought = log.find("Player 1 bought " + name + "\n");
            all = all && bought != std::string::npos;
            last = all ? std::max(last, bought) : last;
        }
        if (all) {
            found += " set " + std::to_string(group) + " at go " + std::to_string(GoAt(log, last));
        }
    }
    return found;
}

TEST(ClassicSeedSearch, DISABLED_ReportsSeedsWithThePersonsPardonAndJailOrAFullSet) {
    int from = 1;
    int to = 20;
    if (const char* seeds = std::getenv("VANTOR_SEEDS"); seeds != nullptr) {
        const std::string range(seeds);
        from = std::stoi(range.substr(0, range.find('-')));
        to = std::stoi(range.substr(range.find('-') + 1));
    }
    const char* goesSet = std::getenv("VANTOR_SEED_GOES");
    const int goes = goesSet != nullptr ? std::stoi(goesSet) : 60;
    std::string script = classic_person_script::TwoSeatsFromTheBoot();
    for (int go = 0; go < goes; ++go) {
        script += PlayOnPatiently();
    }
    for (int seed = from; seed <= to; ++seed) {
        const std::string save = classic_person_script::SaveRoot(("vantor-seed-" + std::to_string(seed)).c_str());
        const program_process::ProcessRun run = program_process::RunProcess(
            {program_paths::Vantor(), "-NoFMV", "-saveroot=" + save, "-edition=tellus",
             "-RandomNumberSeed=" + std::to_string(seed), "-MaxFrames=" + std::to_string(4000 + goes * 400)},
            script, 1800);
        std::filesystem::remove_all(save);
        std::printf("seed %d: %d goes;%s\n", seed, GoAt(run.err, std::string::npos), Findings(run.err).c_str());
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace classic_seed_search_e2e
