/*
 * Holds the fixed card tables for two editions of two decks, and fills, shuffles and draws from a
 * deck. A Create method copies one table into m_Cards, ShuffleDeck then permutes only the index
 * list m_CardDeck, and DrawCardID walks that list and returns an ID for GetCard. The order follows
 * from the seed alone, so a saved game can rebuild it. Create must come before ShuffleDeck, which
 * relies on m_NumCards.
 */
#include "game/rules/classic/card_deck.h"

#include "game/rules/random/random_channels.h"

namespace Vant {

namespace card_deck_detail {

// One card as plain data. What value means depends on type: an amount for the collect and fine
// cards, a tile for eCT_Move (-1 on the jail cards), a number of steps for eCT_MoveBack. Only the
// eCT_Repair rows use secondary; the others hold -1.
struct CardRow {
    const char* key;
    cVNCard::eCardType type;
    CardType::Enum picture;
    std::int32_t value;  // kToStart: the board's tile count
    std::int32_t secondary;
};

// A marker no real amount or tile reaches. It is needed because the tile count is known only when
// the deck is built.
constexpr std::int32_t kToStart = 0x7FFFFFFF;

using C = cVNCard;
using P = CardType::Enum;

// A row's position becomes its card ID. Moving rows would make a saved seed bring back different
// cards. The nearest-rail row stands twice on purpose of the count: the deck holds two such cards
// with separate IDs.
constexpr CardRow kClassicZiruru[cVNCCardDeck::kMaxCards] = {
    {"CLA_Ziruru_BankPays", C::eCT_Collect, P::Great, 50, -1},
    {"CLA_Ziruru_BuildingLoan", C::eCT_Collect, P::Great, 150, -1},
    {"CLA_Ziruru_GoToJail", C::eCT_Move, P::Jail, -1, -1},
    {"CLA_Ziruru_GetOutOfJail", C::eCT_GetOutOfJailFree, P::Free, 0, -1},
    {"CLA_Ziruru_Speeding", C::eCT_Fine, P::Crikey, 15, -1},
    {"CLA_Ziruru_AdvanceToGo", C::eCT_Move, P::Advance, kToStart, -1},
    {"CLA_Ziruru_AdvanceToTile39", C::eCT_Move, P::Advance, 39, -1},
    {"CLA_Ziruru_AdvanceToTile11", C::eCT_Move, P::Advance, 11, -1},
    {"CLA_Ziruru_AdvanceToTile24", C::eCT_Move, P::Advance, 24, -1},
    {"CLA_Ziruru_AdvanceToTile5", C::eCT_Move, P::Advance, 5, -1},
    {"CLA_Ziruru_NearestRail", C::eCT_MoveNearestRail, P::Advance, 0, -1},
    {"CLA_Ziruru_NearestRail", C::eCT_MoveNearestRail, P::Advance, 0, -1},
    {"CLA_Ziruru_NearestUtility", C::eCT_MoveNearestUtility, P::Advance, 0, -1},
    {"CLA_Ziruru_GeneralRepairs", C::eCT_Repair, P::Repairs, 25, 100},
    {"CLA_Ziruru_GoBack", C::eCT_MoveBack, P::GoBack, 3, -1},
    {"CLA_Ziruru_Chairman", C::eCT_PayOtherPlayers, P::Crikey, 50, -1},
};

// Same layout as the table above. This deck collects from the other players where the first one
// pays them.
constexpr CardRow kClassicZevaderizOdive[cVNCCardDeck::kMaxCards] = {
    {"CLA_Comm_Consultant", C::eCT_Collect, P::Great, 25, -1},
    {"CLA_Comm_DoctorsFee", C::eCT_Fine, P::Crikey, 50, -1},
    {"CLA_Comm_LifeInsur", C::eCT_Collect, P::Great, 100, -1},
    {"CLA_Comm_SaleOfStock", C::eCT_Collect, P::Great, 50, -1},
    {"CLA_Comm_Beauty", C::eCT_Collect, P::Great, 10, -1},
    {"CLA_Comm_Inherit", C::eCT_Collect, P::Great, 100, -1},
    {"CLA_Comm_HolidayFund", C::eCT_Collect, P::Great, 100, -1},
    {"CLA_Comm_SchoolFees", C::eCT_Fine, P::Crikey, 50, -1},
    {"CLA_Comm_TaxRefund", C::eCT_Collect, P::Great, 20, -1},
    {"CLA_Comm_BankError", C::eCT_Collect, P::Great, 200, -1},
    {"CLA_Comm_Hospital", C::eCT_Fine, P::Crikey, 100, -1},
    {"CLA_Comm_AdvanceToGo", C::eCT_Move, P::Advance, kToStart, -1},
    {"CLA_Comm_GetOutOfJail", C::eCT_GetOutOfJailFree, P::Free, 0, -1},
    {"CLA_Comm_GoToJail", C::eCT_Move, P::Jail, -1, -1},
    {"CLA_Comm_StreetRepairs", C::eCT_Repair, P::Repairs, 40, 115},
    {"CLA_Comm_Birthday", C::eCT_CollectOtherPlayers, P::Birthday, 10, -1},
};

// Matches kClassicZiruru row by row in type. Amounts are 10,000 times larger (50 becomes 500000),
// while tiles and the three steps back stay the same.
constexpr CardRow kTellusZiruru[cVNCCardDeck::kMaxCards] = {
    {"XK_Ziruru_BikeRepair", C::eCT_Collect, P::Great, 500000, -1},
    {"XK_Ziruru_BellyDancing", C::eCT_Collect, P::Great, 1500000, -1},
    {"XK_Ziruru_InternationalFraud", C::eCT_Move, P::Jail_small, -1, -1},
    {"XK_Ziruru_GetOutOfJail", C::eCT_GetOutOfJailFree, P::Free, 0, -1},
    {"XK_Ziruru_LondonEye", C::eCT_Fine, P::Crikey, 150000, -1},
    {"XK_Ziruru_AdvanceToGo", C::eCT_Move, P::Advance, kToStart, -1},
    {"XK_Ziruru_AdvanceToMontreal", C::eCT_Move, P::Advance, 39, -1},
    {"XK_Ziruru_AdvanceToIstanbul", C::eCT_Move, P::Advance, 11, -1},
    {"XK_Ziruru_AdvanceToLondon", C::eCT_Move, P::Advance, 24, -1},
    {"XK_Ziruru_RailTrip", C::eCT_Move, P::Advance, 5, -1},
    {"XK_Ziruru_NearestTransport", C::eCT_MoveNearestRail, P::Advance, 0, -1},
    {"XK_Ziruru_NearestTransport", C::eCT_MoveNearestRail, P::Advance, 0, -1},
    {"XK_Ziruru_NearestUtility", C::eCT_MoveNearestUtility, P::Advance, 0, -1},
    {"XK_Ziruru_PropMakeOver", C::eCT_Repair, P::Repairs, 250000, 1000000},
    {"XK_Ziruru_GoBack", C::eCT_MoveBack, P::GoBack, 3, -1},
    {"XK_Ziruru_Food", C::eCT_PayOtherPlayers, P::Crikey, 500000, -1},
};

// Also follows its classic counterpart row by row, with the same factor of 10,000: the repair pair
// 40 and 115 becomes 400000 and 1150000.
constexpr CardRow kTellusZevaderizOdive[cVNCCardDeck::kMaxCards] = {
    {"XK_Chest_Fashion", C::eCT_Collect, P::PayUp, 250000, -1},
    {"XK_Chest_ChristmasMarket", C::eCT_Fine, P::Crikey, 500000, -1},
    {"XK_Chest_Mountain", C::eCT_Collect, P::Great, 1000000, -1},
    {"XK_Chest_TaxRebate", C::eCT_Collect, P::PayUp, 500000, -1},
    {"XK_Chest_Karaoke", C::eCT_Collect, P::Twizzler, 100000, -1},
    {"XK_Chest_ArtCollection", C::eCT_Collect, P::Great, 1000000, -1},
    {"XK_Chest_MusicFestival", C::eCT_Collect, P::Great, 1000000, -1},
    {"XK_Chest_BeachParty", C::eCT_Fine, P::Crikey, 500000, -1},
    {"XK_Chest_FancyBall", C::eCT_Collect, P::Great, 200000, -1},
    {"XK_Chest_Travel", C::eCT_Collect, P::Great, 2000000, -1},
    {"XK_Chest_SaintPatrick", C::eCT_Fine, P::Crikey, 1000000, -1},
    {"XK_Chest_AdvanceToGo", C::eCT_Move, P::Advance, kToStart, -1},
    {"XK_Chest_GetOutOfJail", C::eCT_GetOutOfJailFree, P::Free, 0, -1},
    {"XK_Chest_IndetityFraud", C::eCT_Move, P::Jail, -1, -1},
    {"XK_Chest_TaxHike", C::eCT_Repair, P::Repairs, 400000, 1150000},
    {"XK_Chest_Adrenaline", C::eCT_CollectOtherPlayers, P::Birthday, 100000, -1},
};

// Taking the table by reference to an array of kMaxCards makes the compiler reject one of another
// size. Seed and head are not set here; ShuffleDeck does that.
void Build(cVNCCardDeck& deck, const CardRow (&rows)[cVNCCardDeck::kMaxCards], std::int32_t tileCount) {
    deck.m_NumCards = cVNCCardDeck::kMaxCards;
    for (std::int32_t i = 0; i < cVNCCardDeck::kMaxCards; ++i) {
        const CardRow& row = rows[i];
        // Starts in table order, so list position and card ID are equal until the first shuffle.
        deck.m_CardDeck[i] = i;
        // The start marker turns into the tile count: on a 40-tile board the card gets 40, one
        // past the last tile index 39.
        deck.m_Cards[i].Init(row.type, row.picture, row.key, cVNCard::kNoPopup,
                             row.value == kToStart ? tileCount : row.value, row.secondary);
    }
}

}  // namespace card_deck_detail

// This and the three methods below overwrite all cards of the deck, so the last one called decides
// its contents.
void cVNCCardDeck::CreateClassicZiruruDeck(std::int32_t tileCount) {
    card_deck_detail::Build(*this, card_deck_detail::kClassicZiruru, tileCount);
}
void cVNCCardDeck::CreateClassicZevaderizOdiveDeck(std::int32_t tileCount) {
    card_deck_detail::Build(*this, card_deck_detail::kClassicZevaderizOdive, tileCount);
}
void cVNCCardDeck::CreateTellusZiruruDeck(std::int32_t tileCount) {
    card_deck_detail::Build(*this, card_deck_detail::kTellusZiruru, tileCount);
}
void cVNCCardDeck::CreateTellusZevaderizOdiveDeck(std::int32_t tileCount) {
    card_deck_detail::Build(*this, card_deck_detail::kTellusZevaderizOdive, tileCount);
}

void cVNCCardDeck::ShuffleDeck(std::int32_t seed) {
    // Goes back to table order first. Otherwise the result would depend on earlier shuffles, and
    // the same seed would not give the same order.
    for (std::int32_t i = 0; i < m_NumCards; ++i) {
        m_CardDeck[i] = i;
    }
    cRandomNumberChannelManager& random = g_RandomNumberChannelManager;
    // With -1 the dealer channel's current seed is used and recorded, so CreateCards can save it
    // and RestoreCards can repeat the shuffle.
    m_ShuffleSeed = seed == -1 ? random.GetSeed(RAND_DEALER) : seed;
    const std::int32_t saved = random.GetSeed(RAND_DEALER);
    random.SetSeed(RAND_DEALER, m_ShuffleSeed);
    // The swap count is fixed, and a and b may be the same slot, which changes nothing. An empty
    // deck makes no draws from the channel.
    for (std::int32_t swap = 0; swap < kShuffleSwaps && m_NumCards > 0; ++swap) {
        const std::int32_t a = random.Rand(RAND_DEALER, 0, m_NumCards);
        const std::int32_t b = random.Rand(RAND_DEALER, 0, m_NumCards);
        const std::int32_t card = m_CardDeck[a];
        m_CardDeck[a] = m_CardDeck[b];
        m_CardDeck[b] = card;
    }
    // Repeating a known shuffle must not disturb the dealer channel, so its seed is put back.
    // After a fresh shuffle the channel stays where the swaps left it.
    if (seed != -1) {
        random.SetSeed(RAND_DEALER, saved);
    }
    // The head names the card drawn last, so pointing it at the end makes the next draw wrap to
    // slot 0.
    m_Head = m_NumCards - 1;
}

// Steps first and reads afterwards, and starts over at the end without shuffling again. The result
// is a card ID, or -1 for an empty deck.
std::int32_t cVNCCardDeck::DrawCardID() {
    if (m_NumCards <= 0) {
        return -1;
    }
    // With 16 cards a head of 15 goes to 0 and a head of 4 goes to 5. A negative head also starts
    // at 0.
    m_Head = m_Head + 1 >= m_NumCards || m_Head < 0 ? 0 : m_Head + 1;
    return m_CardDeck[m_Head];
}

// Takes a card ID, not a place in the shuffled order. The -1 of an empty deck gives null, so
// callers must test the result.
cVNCard* cVNCCardDeck::GetCard(std::int32_t index) {
    return index >= 0 && index < kMaxCards ? &m_Cards[index] : nullptr;
}

const cVNCard* cVNCCardDeck::GetCard(std::int32_t index) const {
    return index >= 0 && index < kMaxCards ? &m_Cards[index] : nullptr;
}

}  // namespace Vant
