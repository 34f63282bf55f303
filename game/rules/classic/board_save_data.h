// The saved position of one game, kept in each game slot of the profile and written into the profile
// image as a 416-byte big-endian record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

class InputStream;
class OutputStream;
class cVNTile;
class cVNVantor;
namespace Vant {
class cVNPlayerState;
class cVNCCardDeck;
}  // namespace Vant

class cVNBoardSaveData {
public:
    static constexpr std::size_t kStreamSize = 416;
    static constexpr int kNumPlayers = 4;
    static constexpr int kNoCurrentPlayer = -1;  // the current player of a record saved between rounds
    static constexpr int kNumProperties = 28;
    static constexpr int kNumMinigames = 12;

    struct cPlayerInfo {
        // Money, status, doubles count, last-round rank, turns in jail and one get-out-of-jail card per
        // saved card; the position is the caller's.
        void RestorePlayer(Vant::cVNPlayerState* player) const;

        std::int32_t m_Money = 0;
        std::int32_t m_BoardStatus = 0;
        std::int32_t m_CurrentTileIdx = 0;  // -1 for none
        std::int32_t m_NumDoublesRolled = 0;
        std::int32_t m_NumGetOutOfJailCards = 0;
        std::int32_t m_TurnsInJail = 0;
        std::int32_t m_RankLastRound = 0;
    };

    struct cPropertyTileInfo {
        std::int32_t m_PlayerOwnerIdx = -1;    // -1 the banker
        std::int16_t m_PropertyCondition = 0;  // buildings 0-5
        std::int16_t m_MortgageValue = 0;      // 1 when mortgaged
    };

    struct sCardDeck {
        std::int32_t m_Seed = -1;  // -1: not saved
        std::int32_t m_Head = 0;
        std::int32_t m_GOOJFCardInUse = 0;
    };

    void Create(Vant::cVNPlayerState* players, std::int32_t currentPlayer, Vant::cVNPlayerState* banker,
                cVNTile* const* tiles, std::int32_t tileCount, std::int32_t turnIndex, bool started);
    void CreateCards(const Vant::cVNCCardDeck& ziruru, const Vant::cVNCCardDeck& zevaderizOdive);
    void CreateMinigameWinners(const std::int32_t* winners, std::int32_t count);
    void RestoreMinigameWinners(std::int32_t* winners, std::int32_t count) const;
    void RestoreTurn(Vant::cVNPlayerState* players, std::int32_t playerCount, Vant::cVNPlayerState* banker,
                     cVNTile* const* tiles, std::int32_t tileCount, cVNVantor* sets, std::int32_t setCount,
                     std::int32_t* currentPlayer, std::int32_t* turnIndex, bool* started) const;
    void RestoreCards(Vant::cVNCCardDeck& ziruru, Vant::cVNCCardDeck& zevaderizOdive) const;
    void ClearTurn();

    // Replaces every value that cannot index the board, the seats or a deck (seat, positions, owners,
    // deck heads, statuses, building levels, card counts) by its cleared value and reports each one.
    // Returns the number replaced.
    std::int32_t Validate();

    // The stream record: exactly kStreamSize big-endian bytes; false when the stream refused them.
    bool Serialise(OutputStream& stream) const;
    // Refuses (false, record unchanged) a stream that ends before kStreamSize bytes; a value out of
    // range is replaced and reported (Validate).
    bool Deserialise(InputStream& stream);

    // The stream record's fields, in stream order (the started flag last); drives both directions.
    template <class V>
    void Visit(V& v) {
        v.I16(m_CurrentPlayerIdx);
        v.I16(m_CurrentTurnIdx);
        for (cPlayerInfo& p : m_pPlayers) {
            v.I32(p.m_Money);
            v.I32(p.m_BoardStatus);
            v.I32(p.m_CurrentTileIdx);
            v.I32(p.m_NumDoublesRolled);
            v.I32(p.m_NumGetOutOfJailCards);
            v.I32(p.m_TurnsInJail);
            v.I32(p.m_RankLastRound);
        }
        for (cPropertyTileInfo& t : m_pPropertyTiles) {
            v.I32(t.m_PlayerOwnerIdx);
            v.I16(t.m_PropertyCondition);
            v.I16(t.m_MortgageValue);
        }
        for (sCardDeck* deck : {&m_ZiruruCardDeck, &m_ZevaderizOdiveCardDeck}) {
            v.I32(deck->m_Seed);
            v.I32(deck->m_Head);
            v.I32(deck->m_GOOJFCardInUse);
        }
        for (std::int32_t& winner : m_MinigameWinners) {
            v.I32(winner);
        }
        v.U32(m_GameStarted);
    }

    bool operator==(const cVNBoardSaveData& other) const;

    std::int16_t m_CurrentPlayerIdx = 0;
    std::int16_t m_CurrentTurnIdx = 0;
    cPlayerInfo m_pPlayers[kNumPlayers];
    cPropertyTileInfo m_pPropertyTiles[kNumProperties];
    std::uint32_t m_GameStarted = 0;
    sCardDeck m_ZiruruCardDeck;
    sCardDeck m_ZevaderizOdiveCardDeck;
    std::int32_t m_MinigameWinners[kNumMinigames] = {};
};
