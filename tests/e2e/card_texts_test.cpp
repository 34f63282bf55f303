// Every card the rules can deal, in either edition, has its own text in every language of the disc: a drawn
// card never shows its key. Each table is read as the game reads it, so that a card's text asking for more
// values than the game gives it is refused too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/rules/classic/card_deck.h"
#include "programs/play/classic_texts.h"
#include "world/strings/text_string_database.h"

namespace card_texts_test {  // unity builds join the end-to-end tests' files
namespace {

// The disc's game texts, one table a language, from which its string tables are written.
std::vector<std::filesystem::path> LanguageTables() {
    std::vector<std::filesystem::path> tables;
    for (const auto& entry : std::filesystem::directory_iterator("data/demo")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("strings_") && name.ends_with(".txt")) {
            tables.push_back(entry.path());
        }
    }
    return tables;
}

TEST(CardTexts, EveryCardOfEveryDeckHasATextInEveryLanguage) {
    using Build = void (Vant::cVNCCardDeck::*)(std::int32_t);
    constexpr Build kDecks[] = {
        &Vant::cVNCCardDeck::CreateClassicZiruruDeck,
        &Vant::cVNCCardDeck::CreateClassicZevaderizOdiveDeck,
        &Vant::cVNCCardDeck::CreateTellusZiruruDeck,
        &Vant::cVNCCardDeck::CreateTellusZevaderizOdiveDeck,
    };
    const std::vector<std::filesystem::path> tables = LanguageTables();
    ASSERT_GE(tables.size(), 2u) << "English and French at least";
    const auto arguments = Vant::ClassicTextArguments();
    for (const std::filesystem::path& path : tables) {
        std::ifstream in(path, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        StringManager::cTextStringDatabase strings;
        std::string error;
        ASSERT_TRUE(strings.Load(text.data(), text.size(), &error, arguments)) << path << ": " << error;
        for (std::size_t d = 0; d < std::size(kDecks); ++d) {
            Vant::cVNCCardDeck deck;
            (deck.*kDecks[d])(40);
            ASSERT_EQ(deck.m_NumCards, Vant::cVNCCardDeck::kMaxCards);
            for (std::int32_t i = 0; i < deck.m_NumCards; ++i) {
                const char* key = deck.GetCard(i)->m_DescriptionStringID;
                const char16_t* shown = strings.GetString(key);
                EXPECT_TRUE(shown != nullptr && *shown != u'\0') << path << ": deck " << d << " card " << i << " "
                                                                 << key << " has no text";
            }
        }
    }
}

}  // namespace
}  // namespace card_texts_test
