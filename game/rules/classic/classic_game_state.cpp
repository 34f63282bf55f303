/*
 * Starts, saves and answers questions about a Classic game on the board, banker and seats of the
 * base state. Initialise checks and installs the rule set, seats the players, then restores the
 * turn and the cards from a save or a cleared record; SaveGame writes that data back. House, hotel
 * and round limits are read through GetRuleSet, so they follow the installed rules until Deinit
 * drops them. Nearest-property answers come from a table filled at the first query, which
 * CustomLoad drops so that it is rebuilt for the new board.
 */
#include "game/rules/classic/classic_game_state.h"

#include "game/rules/board/game_options.h"
#include "game/rules/classic/board_save_data.h"
#include "game/rules/classic/classic_rules_check.h"
#include "game/rules/services/board_scene_services.h"

namespace Vant {

// The order matters: rules are checked before they are installed, players are seated before
// RestoreTurn works on them, and the started flag is set last. The tiles must already be in place,
// since seats are put on squares through m_pTiles.
bool cVNCGameState::Initialise(const cVantorProfile::LoadData& options, const cVNBoardSaveData* save, void* ruleSet) {
    m_CurrentTurnIndex = 0;
    m_CurrentPlayer = 0;
    m_TaxBucket = 0;
    m_pRuleSet = static_cast<ClassicRuleSet*>(ruleSet);
    if (m_pRuleSet != nullptr) {
        CheckClassicRules(*m_pRuleSet, options.GetTheme());
    }
    SetClassicRules(m_pRuleSet);
    m_bGameStarted = false;

    cVNBoardSaveData cleared;
    // The cleared record is declared outside this block because save points to it for the rest of
    // the function.
    if (save == nullptr) {
        cleared.ClearTurn();
        save = &cleared;
    }
    iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    for (std::int32_t i = 0; i < kNumPlayers; ++i) {
        cVNPlayerState& seat = m_Players[i];
        seat.Create(this);
        seat.Init(options.mPlayerNames[i], options.mPlayerTokenID[i], i);
        save->m_pPlayers[i].RestorePlayer(&seat);
        const std::int32_t position = save->m_pPlayers[i].m_CurrentTileIdx;
        // A saved position off the board is not an error: the seat gets no tile and its token is
        // activated at -1.
        const bool onBoard = position >= 0 && position < kNumTiles;
        seat.SetCurrentTile(onBoard ? m_pTiles[position] : nullptr);
        if (board != nullptr) {
            board->ActivateToken(seat.GetTokenID(), onBoard ? position : -1);
        }
    }
    SetGameMode(eVNC_Classic);
    // Read only after the rules were checked and installed, so the level given to the properties
    // is the one later used to tell a hotel from houses.
    const std::int32_t lock = GetRuleSet().mHotelLockLevel;
    for (cVNPropertyTile& property : m_PropertyTiles) {
        property.m_LockLevel = lock;
    }
    bool started = false;
    save->RestoreTurn(m_Players, kNumPlayers, &m_sBanker, m_pTiles, kNumTiles, m_Vantors, m_iNumVantors,
                      &m_CurrentPlayer, &m_CurrentTurnIndex, &started);
    if (m_CurrentPlayer < 0) {
        m_CurrentPlayer = 0;  // a record saved between rounds: the first seat goes
    }
    save->RestoreCards(m_ZiruruCards, m_ZevaderizOdiveCards);
    m_bGameStarted = started;
    return true;
}

// Clears the pointer and the installed rules together, so neither refers to the caller's rule set
// afterwards; the set itself is not deleted. GetRuleSet then answers from GetClassicRules.
void cVNCGameState::Deinit() {
    m_pRuleSet = nullptr;
    SetClassicRules(nullptr);
}

// Keeps one step of history: setting the same state twice makes the previous state equal to the
// current one.
void cVNCGameState::SetState(std::uint32_t state) {
    m_LastState = m_State;
    m_State = static_cast<eVNCState>(state);
}

// A negative seat converted to unsigned becomes a huge number and is rejected by the same test.
// Dice of 3 and 4 store a value of 7.
void cVNCGameState::SetPlayerDice(std::uint32_t player, std::uint8_t die1, std::uint8_t die2) {
    if (player >= static_cast<std::uint32_t>(kNumPlayers)) {
        return;
    }
    cVNPlayerState& seat = m_Players[player];
    seat.m_iDice[0] = die1;
    seat.m_iDice[1] = die2;
    seat.m_iDieValue = die1 + die2;
}

const ClassicRuleSet& cVNCGameState::GetRuleSet() const {
    return m_pRuleSet != nullptr ? *m_pRuleSet : GetClassicRules();
}

std::int32_t cVNCGameState::GetNumRoundsInGame() const {
    return GetRuleSet().mMaxNumTurns;
}

cVNTile* cVNCGameState::GetCurrentlyProcessingTile() const {
    return m_CurrentPlayer >= 0 && m_CurrentPlayer < kNumPlayers ? m_Players[m_CurrentPlayer].GetCurrentTile()
                                                                 : nullptr;
}

void cVNCGameState::SaveGame(cVNBoardSaveData* save) {
    if (save == nullptr) {
        return;
    }
    save->Create(m_Players, m_CurrentPlayer, &m_sBanker, m_pTiles, kNumTiles, m_CurrentTurnIndex, m_bGameStarted);
    save->CreateCards(m_ZiruruCards, m_ZevaderizOdiveCards);
}

// The deck is built before it is shuffled. Seed -1 leaves the dealer channel advanced, so creating
// the two decks in the other order would change how both are shuffled.
void cVNCGameState::CreateZiruruCards() {
    if (GetBoardTheme() == cVantorProfile::LoadData::THEME_TELLUS) {
        m_ZiruruCards.CreateTellusZiruruDeck(GetNumTiles());
    } else {
        m_ZiruruCards.CreateClassicZiruruDeck(GetNumTiles());
    }
    m_ZiruruCards.ShuffleDeck(-1);
}

void cVNCGameState::CreateChestCards() {
    if (GetBoardTheme() == cVantorProfile::LoadData::THEME_TELLUS) {
        m_ZevaderizOdiveCards.CreateTellusZevaderizOdiveDeck(GetNumTiles());
    } else {
        m_ZevaderizOdiveCards.CreateClassicZevaderizOdiveDeck(GetNumTiles());
    }
    m_ZevaderizOdiveCards.ShuffleDeck(-1);
}

bool cVNCGameState::CustomLoad() {
    ForgetNearestProperties();
    m_GoTiles[0].m_AwardedAmount = 200;
    return true;
}

std::int32_t cVNCGameState::GetPropertyIDFromTileID(std::int32_t tile) const {
    // Starting at the smaller of the tile id and the last index relies on a property's index never
    // exceeding its tile id. A negative tile skips the loop and gives -1.
    for (std::int32_t i = tile < kNumProperties - 1 ? tile : kNumProperties - 1; i >= 0; --i) {
        if (m_PropertyTiles[i].m_TileID == static_cast<std::uint32_t>(tile)) {
            return i;
        }
    }
    return -1;
}

void cVNCGameState::ResetBoard() {
    for (cVNPropertyTile& property : m_PropertyTiles) {
        m_sBanker.BuyProperty(&property);
    }
}

void cVNCGameState::BuildNearestProperties() const {
    for (std::int32_t type = 0; type < ePT_NumPropertyTypes; ++type) {
        for (std::int32_t tile = 0; tile < kNumTiles; ++tile) {
            std::int32_t found = -1;
            // The walk starts one square on and its last step returns to the starting square, so a
            // property that is the only one of its type finds itself. With 40 squares, tile 38 and
            // step 3 give position 1.
            for (std::int32_t step = 1; step <= kNumTiles && found < 0; ++step) {
                const std::int32_t position = (tile + step) % kNumTiles;
                const cVNTile* candidate = m_pTiles[position];
                if (candidate != nullptr && candidate->m_TileType == eTT_Property &&
                    static_cast<const cVNPropertyTile*>(candidate)->m_PropertyType == type) {
                    found = position;
                }
            }
            m_NearestOfType[type][tile] = static_cast<std::int8_t>(found);
        }
    }
    m_bNearestKnown = true;
}

std::int32_t cVNCGameState::GetNearestPropertyOfType(std::int32_t tile, ePropertyType type) const {
    if (type < 0 || type >= ePT_NumPropertyTypes) {
        return -1;
    }
    if (!m_bNearestKnown) {
        BuildNearestProperties();
    }
    // Positions off either end are wrapped, with kNumTiles added because % keeps the sign: on 40
    // squares, -1 becomes 39 and 41 becomes 1.
    const std::int32_t square = tile >= 0 && tile < kNumTiles ? tile : (tile % kNumTiles + kNumTiles) % kNumTiles;
    return m_NearestOfType[type][square];
}

std::int32_t cVNCGameState::GetNumHousesLeft() const {
    std::int32_t left = GetRuleSet().mTotalNumHouses;
    for (const cVNPropertyTile& property : m_PropertyTiles) {
        // A property at the hotel level uses no houses; below it the condition is the house count.
        // From 32 houses, properties at 3, 2 and a hotel leave 27.
        left -= property.m_PropertyCondition != GetRuleSet().mHotelLockLevel ? property.m_PropertyCondition : 0;
    }
    return left;
}

std::int32_t cVNCGameState::GetNumHotelsLeft() const {
    std::int32_t left = GetRuleSet().mTotalNumHotels;
    for (const cVNPropertyTile& property : m_PropertyTiles) {
        left -= property.m_PropertyCondition == GetRuleSet().mHotelLockLevel ? 1 : 0;
    }
    return left;
}

bool cVNCGameState::IsTurnBasedAuction() const {
    const cVantorProfile::LoadData& options = GetLoadOptions();
    return options.GetNumberHumanPlayers() >= 2 && options.mControllerMode == 0;
}

}  // namespace Vant
