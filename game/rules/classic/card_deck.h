// One deck of 16 cards built in code, shuffled from the dealer's random channel and drawn in order.
#pragma once
#include <cstdint>

#include "game/rules/classic/scene_card.h"

namespace Vant {

class cVNCCardDeck {
public:
    static constexpr std::int32_t kMaxCards = 16;
    static constexpr std::int32_t kShuffleSwaps = 100;

    // The four decks; a card that advances to the start square moves by the board's tile count.
    void CreateClassicZiruruDeck(std::int32_t tileCount);
    void CreateClassicZevaderizOdiveDeck(std::int32_t tileCount);
    void CreateTellusZiruruDeck(std::int32_t tileCount);
    void CreateTellusZevaderizOdiveDeck(std::int32_t tileCount);

    // Shuffles from the dealer channel seeded with seed, or with the channel's own current seed for -1.
    // An explicit seed leaves the dealer channel as it was; -1 leaves it advanced.
    void ShuffleDeck(std::int32_t seed);
    // Moves the head on (wrapping after the last card) and returns the card index there.
    std::int32_t DrawCardID();
    // Card index of m_Cards, not of the play order; null outside the deck.
    [[nodiscard]] cVNCard* GetCard(std::int32_t index);
    [[nodiscard]] const cVNCard* GetCard(std::int32_t index) const;

    cVNCard m_Cards[kMaxCards];
    std::int32_t m_CardDeck[kMaxCards] = {};  // the order of play: card indices into m_Cards
    std::int32_t m_NumCards = 0;
    std::int32_t m_Head = 0;          // position of the last card drawn
    std::int32_t m_ShuffleSeed = -1;  // the dealer-channel seed of the last shuffle
    bool m_GOOJFInUse = false;        // the deck's get-out-of-jail card is held by a player
};

}  // namespace Vant
