/*
 * Follows each mini-game's name from both places that show it and checks that they meet. For each
 * language the carousel's string is compared with the intro's string, both loaded through
 * ReadTable; after that IntroTitleKey takes the label out of each intro package and compares it
 * with the key whose string was just checked. Packages hold a key and not a text, so that second
 * step runs once and not per language.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tools/formats/tx_source.h"

namespace demo_minigame_names_test {

// A person meets each mini-game under one name: the carousel's title in the game's table, the name in
// the mini-games' table and the title the intro package shows are the same text in every language.
struct MiniGameNames {
    // Looked up in the game's table, Language::game.
    const char* carouselKey;
    // Serves twice: as a key of the mini-games' table and as the label expected in the intro
    // package.
    const char* introKey;
    const char* introPackage;  // under minigames/
};
// Paths are written out because the package names follow no single pattern: some end in _KPW_ and
// some do not. A mini-game without a row here is not checked.
constexpr MiniGameNames kMiniGames[] = {
    {"MiniGame_Title_GoToJail", "MINIGAME_GOTOJAIL_NAME", "gotojail/MG_Intro_GoToJail_KPW_.fng.txt"},
    {"MiniGame_Title_TakeARideReading", "MINIGAME_TRAINRIDE_NAME", "trainride/MG_Intro_TakeARideReading_KPW_.fng.txt"},
    {"MiniGame_Title_GoToHospital", "MINIGAME_GOTOHOSPITAL_NAME", "gotohospital/MG_Intro_GoToHospital_KPW_.fng.txt"},
    {"MiniGame_Title_BankPaysYouDividends", "MINIGAME_BANKDIVIDEND_NAME",
     "bankdividend/MG_Intro_BankDividend_KPW_.fng.txt"},
    {"MiniGame_Title_GetOutOfJail", "MINIGAME_GETOUTOFJAIL_NAME", "getoutofjail/MG_Intro_GetOutofJail_KPW_.fng.txt"},
    {"MiniGame_Title_ElectedChairperson", "MINIGAME_ELECTEDCHAIRPERSON_NAME",
     "electedchairperson/MG_Intro_ElectedChairperson_KPW_.fng.txt"},
    {"MiniGame_Title_AdvanceToGo", "MINIGAME_ADVANCETOGO_NAME", "advancetogo/MG_Intro_AdvanceToGo.fng.txt"},
    {"MiniGame_Title_AdvanceToNearestRailroad", "MINIGAME_NEARESTRAILROAD_NAME",
     "nearestrailroad/MG_Intro_AdvanceToNearestRailroad.fng.txt"},
    {"MiniGame_Title_PaySchoolTax", "MINIGAME_SCHOOLTAX_NAME", "schooltax/MG_Intro_SchoolTax_KPW_.fng.txt"},
    {"MiniGame_Title_DoctorsFee", "MINIGAME_DOCTORSFEE_NAME", "doctorsfee/MG_Intro_DoctorsFee_KPW_.fng.txt"},
    {"MiniGame_Title_SaleOfStock", "MINIGAME_SALEOFSTOCK_NAME", "saleofstock/MG_Intro_SaleOfStock.fng.txt"},
    {"MiniGame_Title_ChristmasFundMatures", "MINIGAME_CHRISTMASFUND_NAME",
     "christmasfund/MG_Intro_ChristmasFund_KPW_.fng.txt"},
};

// Each language the disc holds: its game table and its mini-games' table.
struct Language {
    const char* game;
    const char* minigames;
};
constexpr Language kLanguages[] = {
    {"strings_en.txt", "minigames/strings_en.txt"},
    {"strings_fr.txt", "minigames/strings_fr.txt"},
};

std::string ReadDemoFile(const std::string& file) {
    std::ifstream in(std::string(VANTOR_DEMO_DIR_PATH) + "/" + file, std::ios::binary);
    // A file that cannot be opened fails the test but still yields an empty text, so callers must
    // cope with one.
    EXPECT_TRUE(in.is_open()) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::u16string> ReadTable(const std::string& file) {
    std::map<std::string, std::u16string> strings;
    std::string error;
    // Assignment by key means that a repeated key would keep its last text.
    EXPECT_TRUE(Tools::ReadTxSourceEntries(
        ReadDemoFile(file), [&strings](const std::string& key, std::u16string text) { strings[key] = std::move(text); },
        error))
        << file << ": " << error;
    return strings;
}

// The string-table key the package's "MiniGame_Title" object shows.
std::string IntroTitleKey(const std::string& file) {
    const std::string text = ReadDemoFile("minigames/" + file);
    const std::string opening = "tag SL str \"";
    const std::size_t object = text.find("tag On str \"MiniGame_Title\"");
    // The object's end is recognised by indentation: a brace after exactly six spaces. Braces of
    // deeper chunks stand further in and do not match.
    const std::size_t close = text.find("\n      }", object);
    const std::size_t start = text.find(opening, object);
    const std::size_t end = text.find('"', start + opening.size());
    // All four searches run before any result is tested; a search that starts at npos simply finds
    // nothing. A label beyond the closing brace belongs to a later object and is refused, and so
    // is a title labelled only by hash, which has no SL tag.
    if (object == std::string::npos || start == std::string::npos || start > close || end == std::string::npos) {
        ADD_FAILURE() << file << " has no title object with a label";
        return {};
    }
    // The opening is 12 characters long, so with start at 100 and the closing quote at 134 the key
    // is the 22 characters from 112, as in MINIGAME_GOTOJAIL_NAME.
    return text.substr(start + opening.size(), end - start - opening.size());
}

TEST(DemoMiniGameNames, CarouselAndIntroNameEachGameAlike) {
    for (const Language& language : kLanguages) {
        const auto game = ReadTable(language.game);
        const auto minigames = ReadTable(language.minigames);
        for (const MiniGameNames& names : kMiniGames) {
            const auto carousel = game.find(names.carouselKey);
            const auto intro = minigames.find(names.introKey);
            // These two must stop the test, since the lines below dereference both iterators.
            ASSERT_NE(carousel, game.end()) << language.game << " lacks " << names.carouselKey;
            ASSERT_NE(intro, minigames.end()) << language.minigames << " lacks " << names.introKey;
            // Two empty strings would compare equal, so an unnamed game has to be caught
            // separately.
            EXPECT_FALSE(carousel->second.empty()) << language.game << ": " << names.carouselKey;
            EXPECT_EQ(intro->second, carousel->second) << language.minigames << ": " << names.introKey;
        }
    }
    for (const MiniGameNames& names : kMiniGames) {
        EXPECT_EQ(IntroTitleKey(names.introPackage), names.introKey) << names.introPackage;
    }
}

}  // namespace demo_minigame_names_test
