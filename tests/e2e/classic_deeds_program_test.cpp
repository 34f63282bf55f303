// The engine program on the demo disc, headless, loads a Classic game on the main board: every deed takes its
// name, price, mortgage value, rents and building cost from the disc's property and names streams, as
// data/demo's sources give them. The game is set up as the set-up screens leave it and asked for directly,
// and the deeds are read from the game the cards are drawn from: through the program's outputs alone a deed's
// numbers show only as pixels of its card, one deed at a time and only once a seat lands there, so no script
// could show all 28. ClassicGameProgramTest plays the set-up screens through a remote script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/strings/utf8.h"
#include "game/rules/board/game_state.h"
#include "game/rules/vantor.h"
#include "game/scene/tiles/game_scene_tile.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"

namespace classic_deeds_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace program_run_support;

struct Deed {
    std::u16string name;
    std::vector<std::int32_t> numbers;  // mortgage value, six rents, building cost
};

std::vector<std::string> Lines(const char* file) {
    std::ifstream in(std::string("data/demo/") + file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the sources say each property's deed shows, by the property's key.
std::map<std::string, Deed> ExpectedDeeds() {
    std::map<std::string, std::u16string> texts;
    for (const std::string& line : Lines("strings_en.txt")) {
        const std::size_t tab = line.find('\t');
        std::u16string text;
        if (!line.empty() && line[0] != '#' && tab != std::string::npos &&
            KRELL::DecodeUtf8(line.substr(tab + 1), text)) {
            texts[line.substr(0, tab)] = text;
        }
    }
    std::map<std::string, Deed> deeds;
    const std::vector<std::string> rows = Lines("property_values_tellus.csv");
    for (std::size_t r = 1; r < rows.size(); ++r) {
        std::vector<std::string> fields;
        std::istringstream row(rows[r]);
        for (std::string field; std::getline(row, field, ',');) {
            fields.push_back(field);
        }
        if (fields.size() < 11) {
            continue;
        }
        std::string key = fields[0];
        while (!key.empty() && key.back() == ' ') {
            key.pop_back();
        }
        Deed& deed = deeds[key];
        deed.name = texts[key + "a"];
        for (std::size_t f = 3; f < 11; ++f) {
            deed.numbers.push_back(std::stoi(fields[f]));
        }
    }
    return deeds;
}

[[noreturn]] void LoadAClassicGame() {
    using Seat = cVantorProfile::LoadData;
    if (!StartClassicGame(7, {Seat::ePT_EasyAI, Seat::ePT_EasyAI, Seat::ePT_EasyAI, Seat::ePT_EasyAI})) {
        std::_Exit(1);
    }
    Vant::cVNGameState* state = gVantor.GetGameState();
    Check(state != nullptr, "the game");
    if (state == nullptr) {
        std::_Exit(1);
    }
    const std::map<std::string, Deed> expected = ExpectedDeeds();
    Check(expected.size() == 28, "28 rows in property_values_tellus.csv");
    for (std::int32_t p = 0; p < 28; ++p) {
        const cVNPropertyTile* tile = state->GetProperty(p);
        const std::string key = tile->m_pSceneTile != nullptr ? tile->m_pSceneTile->GetName() : "";
        const auto found = expected.find(key);
        Check(found != expected.end(), "a row for property " + std::to_string(p) + " (" + key + ")");
        if (found == expected.end()) {
            continue;
        }
        const Deed& deed = found->second;
        Check(!deed.name.empty() && tile->GetName() == deed.name, "the deed's name of " + key);
        std::vector<std::int32_t> shown = {tile->m_MortgageValue};
        shown.insert(shown.end(), std::begin(tile->m_aRentLevels), std::end(tile->m_aRentLevels));
        shown.push_back(tile->GetHouseCost());
        Check(shown == deed.numbers, "the deed's values of " + key);
        Check(tile->m_Value == 2 * tile->m_MortgageValue, "the price of " + key);
    }
    Finish();
}

TEST(ClassicDeedsProgramDeathTest, TheMainBoardsDeedsComeFromTheDisc) {
    EXPECT_EXIT(LoadAClassicGame(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace classic_deeds_e2e
