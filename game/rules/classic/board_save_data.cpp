/*
 * Copies a running game into a flat record and back, and turns that record into fixed-size bytes.
 * Create, CreateCards and CreateMinigameWinners each fill their own part, and the Restore methods
 * put those parts back into live objects. Serialise, Deserialise and operator== all go through the
 * header's Visit, so field order and width are defined once. Property tiles carry no ID in the
 * record: they are matched purely by their order on the board, which must be the same at save and
 * restore.
 */
#include "game/rules/classic/board_save_data.h"

#include <cstring>

#include "foundation/image/byte_order.h"
#include "foundation/streams/input_stream.h"
#include "foundation/streams/output_stream.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/card_deck.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"

namespace board_save_data_detail {

// Writes the fields big-endian into a byte image of the record.
class Writer {
public:
    // The buffer size is not checked, so it must hold a full record: 4 bytes of turn, 4 x 28 for
    // players, 28 x 8 for properties, 2 x 12 for decks, 12 x 4 for winners and 4 for the flag, 416
    // in all.
    explicit Writer(std::uint8_t* out) : mOut(out) {}
    void I16(const std::int16_t& value) { Put(Image::Field<std::int16_t, std::endian::big>(value)); }
    void I32(const std::int32_t& value) { Put(Image::Field<std::int32_t, std::endian::big>(value)); }
    void U32(const std::uint32_t& value) { Put(Image::Field<std::uint32_t, std::endian::big>(value)); }
    [[nodiscard]] std::size_t Size() const { return mUsed; }

private:
    template <class F>
    void Put(const F& field) {
        for (const std::uint8_t byte : field.Bytes()) {
            mOut[mUsed++] = byte;
        }
    }
    std::uint8_t* mOut;
    std::size_t mUsed = 0;
};

// Has the same method names as Writer, so one Visit serves both, but takes its arguments by
// mutable reference and overwrites them.
class Reader {
public:
    explicit Reader(const std::uint8_t* in) : mIn(in) {}
    void I16(std::int16_t& value) { value = Take<std::int16_t>(); }
    void I32(std::int32_t& value) { value = Take<std::int32_t>(); }
    void U32(std::uint32_t& value) { value = Take<std::uint32_t>(); }

private:
    template <class T>
    T Take() {
        Image::Field<T, std::endian::big> field;
        // Copied byte by byte because the position in the buffer carries no alignment promise. The
        // caller must have supplied all the bytes, as no end is checked.
        std::memcpy(&field, mIn + mUsed, sizeof(T));
        mUsed += sizeof(T);
        return field.Get();
    }
    const std::uint8_t* mIn;
    std::size_t mUsed = 0;
};

// Replaces a value outside [low, high] by fallback and reports it.
std::int32_t Fix(const char* what, std::int32_t index, std::int32_t value, std::int32_t low, std::int32_t high,
                 std::int32_t fallback, std::int32_t& replaced) {
    // Both bounds are inclusive. The index serves only the message, and replaced adds up over
    // calls.
    if (value >= low && value <= high) {
        return value;
    }
    VantPrint(u"cVNBoardSaveData - WARNING %hs %d: saved value %d outside %d to %d, using %d\n", what, index, value,
              low, high, fallback);
    ++replaced;
    return fallback;
}

constexpr std::int32_t kMaxJailCards = 2;  // one get-out-of-jail card in each deck
constexpr std::int32_t kMaxLevel = 5;
constexpr std::int32_t kNumTiles = 40;
constexpr std::int32_t kDeckCards = 16;

}  // namespace board_save_data_detail

void cVNBoardSaveData::cPlayerInfo::RestorePlayer(Vant::cVNPlayerState* player) const {
    if (player == nullptr) {
        return;
    }
    player->SetMoney(m_Money);
    player->m_CurrentPlayerStatus = static_cast<Vant::ePlayerStatus>(m_BoardStatus);
    player->m_iDoubleCount = m_NumDoublesRolled;
    player->m_iLastRoundRank = m_RankLastRound;
    player->m_TurnsInJail = m_TurnsInJail;
    // Cards are handed over one call at a time. The cap holds even for a record that did not pass
    // Validate: a saved 5 gives two cards, a negative count none.
    for (std::int32_t card = 0; card < m_NumGetOutOfJailCards && card < board_save_data_detail::kMaxJailCards; ++card) {
        player->AddGetOutOfJailCard();
    }
}

// The unnamed banker argument is not used. Decks and minigame winners keep their old contents, so
// a full save also needs CreateCards and CreateMinigameWinners.
void cVNBoardSaveData::Create(Vant::cVNPlayerState* players, std::int32_t currentPlayer, Vant::cVNPlayerState*,
                              cVNTile* const* tiles, std::int32_t tileCount, std::int32_t turnIndex, bool started) {
    m_CurrentPlayerIdx = static_cast<std::int16_t>(currentPlayer);
    m_CurrentTurnIdx = static_cast<std::int16_t>(turnIndex);
    // Always reads kNumPlayers entries, so a non-null array must hold four seats even when fewer
    // people play.
    for (std::int32_t i = 0; i < kNumPlayers && players != nullptr; ++i) {
        const Vant::cVNPlayerState& player = players[i];
        cPlayerInfo& info = m_pPlayers[i];
        info.m_Money = player.GetMoney();
        info.m_BoardStatus = player.GetPlayerStatus();
        info.m_CurrentTileIdx =
            player.GetCurrentTile() != nullptr ? static_cast<std::int32_t>(player.GetCurrentTile()->m_TileID) : -1;
        info.m_NumDoublesRolled = player.GetNumDoublesRolled();
        info.m_NumGetOutOfJailCards = player.GetNumGetOutOfJailCards();
        info.m_TurnsInJail = player.GetTurnsInJail();
        info.m_RankLastRound = player.m_iLastRoundRank;
    }
    // Counts property tiles only, so a record slot is the tile's rank among properties: if
    // tiles[0] is no property and tiles[1] is, tiles[1] goes to slot 0. RestoreTurn counts the
    // same way, and the two loops must be changed together.
    std::int32_t next = 0;
    for (std::int32_t i = 0; i < tileCount && tiles != nullptr && next < kNumProperties; ++i) {
        if (tiles[i] == nullptr || tiles[i]->m_TileType != eTT_Property) {
            continue;
        }
        const auto* property = static_cast<const cVNPropertyTile*>(tiles[i]);
        cPropertyTileInfo& info = m_pPropertyTiles[next++];
        // A tile without an owner is stored as -1, which RestoreTurn reads as nobody to hand it
        // to.
        info.m_PlayerOwnerIdx = property->m_pOwnedPlayer != nullptr ? property->m_pOwnedPlayer->GetPlayerID() : -1;
        info.m_PropertyCondition = static_cast<std::int16_t>(property->m_PropertyCondition);
        info.m_MortgageValue = property->m_Mortgaged ? 1 : 0;
    }
    m_GameStarted = started ? 1u : 0u;
}

// The card order itself is not stored. ShuffleDeck rebuilds it from the seed, so seed, head and
// the jail card flag are enough.
void cVNBoardSaveData::CreateCards(const Vant::cVNCCardDeck& ziruru, const Vant::cVNCCardDeck& zevaderizOdive) {
    const Vant::cVNCCardDeck* decks[2] = {&ziruru, &zevaderizOdive};
    sCardDeck* saved[2] = {&m_ZiruruCardDeck, &m_ZevaderizOdiveCardDeck};
    for (int d = 0; d < 2; ++d) {
        saved[d]->m_Seed = decks[d]->m_ShuffleSeed;
        saved[d]->m_Head = decks[d]->m_Head;
        saved[d]->m_GOOJFCardInUse = decks[d]->m_GOOJFInUse ? 1 : 0;
    }
}

void cVNBoardSaveData::CreateMinigameWinners(const std::int32_t* winners, std::int32_t) {
    // The unnamed count is not consulted: a non-null array must hold kNumMinigames entries, and a
    // null one leaves the record as it is.
    for (std::int32_t i = 0; i < kNumMinigames && winners != nullptr; ++i) {
        m_MinigameWinners[i] = winners[i];
    }
}

void cVNBoardSaveData::RestoreMinigameWinners(std::int32_t* winners, std::int32_t) const {
    // Writes kNumMinigames entries whatever count is passed, so the target must have room for all
    // of them.
    for (std::int32_t i = 0; i < kNumMinigames && winners != nullptr; ++i) {
        winners[i] = m_MinigameWinners[i];
    }
}

// Replays ownership and buildings through the tiles' and players' own methods, not by setting
// fields alone, so it expects a board on which nothing has been bought or built yet. Money and
// seat status are left to RestorePlayer.
void cVNBoardSaveData::RestoreTurn(Vant::cVNPlayerState* players, std::int32_t playerCount, Vant::cVNPlayerState*,
                                   cVNTile* const* tiles, std::int32_t tileCount, cVNVantor* sets,
                                   std::int32_t setCount, std::int32_t* currentPlayer, std::int32_t* turnIndex,
                                   bool* started) const {
    if (currentPlayer != nullptr) {
        *currentPlayer = m_CurrentPlayerIdx;
    }
    if (turnIndex != nullptr) {
        *turnIndex = m_CurrentTurnIdx;
    }
    iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    std::int32_t next = 0;
    for (std::int32_t i = 0; i < tileCount && tiles != nullptr && next < kNumProperties; ++i) {
        if (tiles[i] == nullptr || tiles[i]->m_TileType != eTT_Property) {
            continue;
        }
        auto* property = static_cast<cVNPropertyTile*>(tiles[i]);
        const cPropertyTileInfo& info = m_pPropertyTiles[next++];
        // An owner of -1, or a seat beyond the players of this game, leaves the tile with the
        // owner it has.
        if (info.m_PlayerOwnerIdx >= 0 && info.m_PlayerOwnerIdx < playerCount && players != nullptr) {
            Vant::cVNPlayerState& owner = players[info.m_PlayerOwnerIdx];
            owner.BuyProperty(property);
            // The scene is told only if there is one; ownership is restored either way.
            if (board != nullptr) {
                board->PurchaseProperty(&owner, property);
            }
        }
        property->m_Mortgaged = info.m_MortgageValue != 0;
        // Adds one building per saved level: 3 makes three calls, and a value above 5 stops at
        // five.
        for (std::int32_t level = 0; level < info.m_PropertyCondition && level < board_save_data_detail::kMaxLevel;
             ++level) {
            property->AddBuilding();
        }
    }
    // Runs after the tile loop because a set is known to be complete only once all its tiles have
    // their owners.
    for (std::int32_t s = 0; s < setCount && sets != nullptr; ++s) {
        if (sets[s].AnyPlayerHoldsVantor()) {
            sets[s].ShowVantorFlagForAllProperties();
        }
    }
    if (started != nullptr) {
        *started = m_GameStarted != 0;
    }
}

void cVNBoardSaveData::RestoreCards(Vant::cVNCCardDeck& ziruru, Vant::cVNCCardDeck& zevaderizOdive) const {
    Vant::cVNCCardDeck* decks[2] = {&ziruru, &zevaderizOdive};
    const sCardDeck* saved[2] = {&m_ZiruruCardDeck, &m_ZevaderizOdiveCardDeck};
    for (int d = 0; d < 2; ++d) {
        // A seed of -1 marks a deck that was not saved. Passed on to ShuffleDeck it would ask for
        // a fresh shuffle, so the deck is left alone instead.
        if (saved[d]->m_Seed == -1) {
            continue;
        }
        // The deck must already have its cards, since the shuffle works on m_NumCards. The head is
        // written afterwards because ShuffleDeck moves it to the last card.
        decks[d]->ShuffleDeck(saved[d]->m_Seed);
        decks[d]->m_Head = saved[d]->m_Head;
        decks[d]->m_GOOJFInUse = saved[d]->m_GOOJFCardInUse == 1;
    }
}

// A cleared record differs from a newly constructed one: each seat gets 1500 money and each
// minigame winner is -1, where the field defaults are 0.
void cVNBoardSaveData::ClearTurn() {
    m_CurrentPlayerIdx = 0;
    m_CurrentTurnIdx = 0;
    for (cPlayerInfo& player : m_pPlayers) {
        player = cPlayerInfo{};
        player.m_Money = 1500;
    }
    for (cPropertyTileInfo& property : m_pPropertyTiles) {
        // The defaults give the tile no player owner, no buildings and no mortgage.
        property = cPropertyTileInfo{};
    }
    m_GameStarted = 0;
    m_ZiruruCardDeck = sCardDeck{};
    m_ZevaderizOdiveCardDeck = sCardDeck{};
    for (std::int32_t& winner : m_MinigameWinners) {
        winner = -1;
    }
}

std::int32_t cVNBoardSaveData::Validate() {
    using board_save_data_detail::Fix;
    // Passed by reference through every Fix call below, so it ends as the total.
    std::int32_t replaced = 0;
    // -1 is no seat's turn: quick play saves between rounds.
    m_CurrentPlayerIdx = static_cast<std::int16_t>(
        Fix("current player", 0, m_CurrentPlayerIdx, kNoCurrentPlayer, kNumPlayers - 1, 0, replaced));
    // The upper bound is the largest 16-bit value, so only a negative turn is replaced.
    m_CurrentTurnIdx = static_cast<std::int16_t>(Fix("turn", 0, m_CurrentTurnIdx, 0, 0x7FFF, 0, replaced));
    for (std::int32_t i = 0; i < kNumPlayers; ++i) {
        cPlayerInfo& p = m_pPlayers[i];
        p.m_BoardStatus = Fix("seat status", i, p.m_BoardStatus, 0, 3, 0, replaced);
        // -1 is accepted as no tile, but anything else off the board falls back to tile 0: a saved
        // 40 becomes 0.
        p.m_CurrentTileIdx =
            Fix("seat position", i, p.m_CurrentTileIdx, -1, board_save_data_detail::kNumTiles - 1, 0, replaced);
        p.m_NumGetOutOfJailCards =
            Fix("seat jail cards", i, p.m_NumGetOutOfJailCards, 0, board_save_data_detail::kMaxJailCards, 0, replaced);
    }
    for (std::int32_t i = 0; i < kNumProperties; ++i) {
        cPropertyTileInfo& t = m_pPropertyTiles[i];
        // Here the fallback is -1, so a tile with an impossible owner, such as seat 7, goes to no
        // player instead of to seat 0.
        t.m_PlayerOwnerIdx = Fix("property owner", i, t.m_PlayerOwnerIdx, -1, kNumPlayers - 1, -1, replaced);
        t.m_PropertyCondition = static_cast<std::int16_t>(
            Fix("property buildings", i, t.m_PropertyCondition, 0, board_save_data_detail::kMaxLevel, 0, replaced));
    }
    sCardDeck* decks[2] = {&m_ZiruruCardDeck, &m_ZevaderizOdiveCardDeck};
    for (std::int32_t d = 0; d < 2; ++d) {
        // The head indexes the 16 card slots, so 15 is the last value kept.
        decks[d]->m_Head =
            Fix("deck head", d, decks[d]->m_Head, 0, board_save_data_detail::kDeckCards - 1, 0, replaced);
    }
    return replaced;
}

bool cVNBoardSaveData::Serialise(OutputStream& stream) const {
    std::uint8_t bytes[kStreamSize];
    board_save_data_detail::Writer writer(bytes);
    // Visit takes mutable references to serve reading too. Writer only reads them, so dropping
    // const changes nothing in the record.
    const_cast<cVNBoardSaveData*>(this)->Visit(writer);
    // The stream's Write reports success as 0.
    return stream.Write(bytes, static_cast<long>(writer.Size())) == 0;
}

bool cVNBoardSaveData::Deserialise(InputStream& stream) {
    std::uint8_t bytes[kStreamSize];
    // The whole record is read into a local buffer before any field is set, which is what keeps
    // the old values when the stream is too short.
    if (stream.Read(bytes, static_cast<long>(kStreamSize)) != static_cast<long>(kStreamSize)) {
        VantPrint(u"cVNBoardSaveData - ERROR the board save ends before %d bytes; not read\n",
                  static_cast<int>(kStreamSize));
        return false;
    }
    board_save_data_detail::Reader reader(bytes);
    Visit(reader);
    // The count of replaced values is not passed on: a record with repaired fields still loads and
    // returns true.
    Validate();
    return true;
}

// Compares the serialised images, so padding between members plays no part and a field added to
// Visit is compared without a change here.
bool cVNBoardSaveData::operator==(const cVNBoardSaveData& other) const {
    std::uint8_t mine[kStreamSize];
    std::uint8_t theirs[kStreamSize];
    board_save_data_detail::Writer a(mine);
    board_save_data_detail::Writer b(theirs);
    const_cast<cVNBoardSaveData*>(this)->Visit(a);
    const_cast<cVNBoardSaveData&>(other).Visit(b);
    for (std::size_t i = 0; i < kStreamSize; ++i) {
        if (mine[i] != theirs[i]) {
            return false;
        }
    }
    return true;
}
