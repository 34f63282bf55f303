#include "programs/play/classic_texts.h"

#include "game/rules/classic/card_deck.h"

namespace Vant {

std::vector<StringManager::TextArgumentCount> ClassicTextArguments() {
    // The game messages and popups the simulator fills, with the values it passes them.
    std::vector<StringManager::TextArgumentCount> arguments = {
        {"PropertyBought", 2},       {"BoughtHouse", 2},
        {"BoughtHotel", 2},          {"ThreeDoubleInARowRollGoToJail", 1},
        {"PassedGoCollect", 1},      {"PayTax", 2},
        {"LandedOnFreeParking", 1},  {"PropertyWon", 3},
        {"GetOutOfJailCardUsed", 1}, {"FinePaidToGetOutOfJail", 1},
        {"CLA_GOTO_JAIL", 1},        {"PayRent", 3},
    };
    // Every card of both editions is shown with two values (an amount or a square, then a second amount).
    static cVNCCardDeck decks[4];
    decks[0].CreateClassicZiruruDeck(40);
    decks[1].CreateClassicZevaderizOdiveDeck(40);
    decks[2].CreateTellusZiruruDeck(40);
    decks[3].CreateTellusZevaderizOdiveDeck(40);
    for (const cVNCCardDeck& deck : decks) {
        for (std::int32_t i = 0; i < deck.m_NumCards; ++i) {
            if (const cVNCard* card = deck.GetCard(i); card != nullptr && card->m_DescriptionStringID[0] != '\0') {
                arguments.push_back({card->m_DescriptionStringID, 2});
            }
        }
    }
    return arguments;
}

}  // namespace Vant
