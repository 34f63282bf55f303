/*
 * Holds the state of a quick-play game and answers the questions the rules ask of it. Initialise
 * repairs the mode's rule set, sets up the seats, lays the save over them and restores the turn
 * from it; SaveGame hands the same kind of data back. m_CurrentTurnIndex counts rounds from 0 and
 * ties the round logic together: the excluded squares depend on whether it is 0, the mini-game
 * sweep tests on whether it is the last round. It must be up to date before ResetForNewRound,
 * which rebuilds the excluded list from it.
 */
#include "game/rules/quickplay/qp_game_state.h"

#include "game/rules/classic/board_save_data.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"

namespace Vant {

namespace qp_game_state_detail {

// Puts the default in place of a value outside [low, high] and reports it.
void CheckRule(const char* name, std::int16_t& value, std::int32_t low, std::int32_t high, std::int16_t fallback,
               std::int32_t& replaced) {
    // Both bounds are allowed values, so a round count of 12 passes while 13 is replaced by the
    // mode's default.
    if (value >= low && value <= high) {
        return;
    }
    // Reported before the assignment below, while value still holds the rejected number.
    VantPrint(u"QuickPlayRuleSet - WARNING %hs %d outside %d to %d, using %d\n", name, static_cast<int>(value),
              static_cast<int>(low), static_cast<int>(high), static_cast<int>(fallback));
    value = fallback;
    ++replaced;
}

// The squares that are not properties, in board order.
constexpr std::int32_t kSpecialSquares[] = {2, 4, 7, 10, 17, 20, 22, 30, 33, 36, 38};
constexpr std::int32_t kSuperQuickAlways[] = {0, 4, 10, 20, 30, 38};
// With the six squares above these make twelve, exactly kMaxExcludedTiles. One more square in
// either table would be dropped by the capacity test in UpdateExcludedTilesList.
constexpr std::int32_t kSuperQuickFirstRound[] = {2, 7, 17, 22, 33, 36};

}  // namespace qp_game_state_detail

// Repairs the caller's rule set in place, one value at a time, so a bad entry doesn't cost the
// good ones their settings.
std::int32_t CheckQuickPlayRules(QuickPlayRuleSet& rules, std::int32_t mode) {
    using qp_game_state_detail::CheckRule;
    QuickPlayRuleSet defaults;
    // Richest is the highest mode with defaults of its own here; eVNQP_Custom (3) and negative
    // modes take those of mode 0.
    defaults.SetDefaults(mode >= 0 && mode <= static_cast<std::int32_t>(eVNQP_Richest) ? mode : 0);
    std::int32_t replaced = 0;
    CheckRule("NumRounds", rules.mNumRounds, 1, cVNQPGameState::kMaxRounds, defaults.mNumRounds, replaced);
    CheckRule("HotelLockLevel", rules.mHotelLockLevel, 1, cVNPropertyTile::kMaxLevel, defaults.mHotelLockLevel,
              replaced);
    CheckRule("RentForUtilityVantor", rules.mRentForUtilityVantor, -1, cVNGameState::kNumProperties,
              defaults.mRentForUtilityVantor, replaced);
    CheckRule("TradingEnabled", rules.mTradingEnabled, 0, 1, defaults.mTradingEnabled, replaced);
    CheckRule("MinigamesActive", rules.mMinigamesActive, 0, 1, defaults.mMinigamesActive, replaced);
    // The card range indexes the five cards and must hold card 2, the one that can always be drawn.
    std::int16_t* range = rules.mZevaderizOdiveRange;
    // Requiring a low end of 0 to 2 and a high end of 2 to 4 also rules out reversed ranges: 1 to
    // 3 passes, 3 to 4 fails because it skips card 2. Both ends are replaced together and count as
    // one replacement.
    if (range[0] < 0 || range[0] > 2 || range[1] < 2 || range[1] >= cVNQPGameState::kNumChestCards) {
        VantPrint(
            u"QuickPlayRuleSet - WARNING ZevaderizOdiveRange %d to %d is not a range of 0 to 4 holding 2, "
            u"using %d to %d\n",
            static_cast<int>(range[0]), static_cast<int>(range[1]), static_cast<int>(defaults.mZevaderizOdiveRange[0]),
            static_cast<int>(defaults.mZevaderizOdiveRange[1]));
        range[0] = defaults.mZevaderizOdiveRange[0];
        range[1] = defaults.mZevaderizOdiveRange[1];
        ++replaced;
    }
    // The dealer divides the completed rounds by the frequency.
    if (rules.mTradingEnabled != 0 && rules.mTradingFrequency < 1) {
        VantPrint(u"QuickPlayRuleSet - WARNING TradingFrequency %d with trading on, switching trading off\n",
                  static_cast<int>(rules.mTradingFrequency));
        // Runs after the 0-or-1 check of TradingEnabled, so it judges the repaired flag. The
        // frequency itself is left alone, since it isn't used as a divisor once trading is off.
        rules.mTradingEnabled = 0;
        ++replaced;
    }
    return replaced;
}

// Prepares the seats, properties and turn for a new or a saved game. RunningMiniGamesOnly has to
// be called beforehand if only mini-games are wanted, because m_State is read here to decide
// whether the board is set up at all.
bool cVNQPGameState::Initialise(const cVantorProfile::LoadData& options, const cVNBoardSaveData* save, void* ruleSet) {
    m_CurrentTurnIndex = 0;
    m_iCurrentProcessSquare = 0;
    // Only the pointer is kept, so the rule set must outlive its use here, and the repairs below
    // show up in the caller's object.
    m_pRuleSet = static_cast<QuickPlayRuleSet*>(ruleSet);
    if (m_pRuleSet != nullptr) {
        CheckQuickPlayRules(*m_pRuleSet, static_cast<std::int32_t>(m_GameMode));
    }
    const bool miniGamesOnly = m_State == eVNQP_MiniGamesOnly;
    // Declared outside the if because save may point at it until the function returns.
    cVNBoardSaveData cleared;
    if (save == nullptr) {
        cleared.ClearTurn();
        save = &cleared;
    }
    iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    for (std::int32_t i = 0; i < kNumPlayers; ++i) {
        cVNPlayerState& seat = m_Players[i];
        seat.Create(this);
        seat.Init(options.mPlayerNames[i], options.mPlayerTokenID[i], i);
        // Has to follow Create and Init, so that the saved values are laid over a freshly set up
        // seat.
        save->m_pPlayers[i].RestorePlayer(&seat);
        if (!miniGamesOnly) {
            const std::int32_t position = save->m_pPlayers[i].m_CurrentTileIdx;
            const bool onBoard = position >= 0 && position < kNumTiles;
            // A saved position off the board leaves the seat without a tile instead of indexing
            // past m_pTiles.
            seat.SetCurrentTile(onBoard ? m_pTiles[position] : nullptr);
            if (board != nullptr) {
                board->ActivateToken(seat.GetTokenID(), 0);
            }
        }
    }
    m_iZevaderizOdivePlayerIndex = -1;
    const std::int32_t lock = GetRuleSet().mHotelLockLevel;
    for (cVNPropertyTile& property : m_PropertyTiles) {
        // Read through GetRuleSet after the check above, so the properties get the repaired level,
        // or the default one when no rule set was given.
        property.m_LockLevel = lock;
    }
    if (!miniGamesOnly) {
        SetState(eVNQP_BeginGame);
        SetGameMode(eVNQP_Richest);
        std::int32_t currentPlayer = -1;
        bool started = false;
        save->RestoreTurn(m_Players, kNumPlayers, &m_sBanker, m_pTiles, kNumTiles, m_Vantors, m_iNumVantors,
                          &currentPlayer, &m_CurrentTurnIndex, &started);
        // RestoreTurn reports through a local flag, which is then copied to the member. The round
        // index goes straight into m_CurrentTurnIndex, replacing the 0 set at the start.
        m_bGameStarted = started;
    }
    // Done in mini-games-only mode too, as the winners don't depend on the board.
    save->RestoreMinigameWinners(m_MinigameWinners, kMaxRounds);
    return true;
}

const QuickPlayRuleSet& cVNQPGameState::GetRuleSet() const {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QuickPlayRuleSet kDefaults;
    return m_pRuleSet != nullptr ? *m_pRuleSet : kDefaults;
}

void cVNQPGameState::SetPlayerDice(std::uint32_t player, std::uint8_t die1, std::uint8_t die2) {
    if (player >= static_cast<std::uint32_t>(kNumPlayers)) {
        return;
    }
    m_Players[player].m_iDice[0] = die1;
    m_Players[player].m_iDice[1] = die2;
    m_Players[player].m_iDieValue = die1 + die2;
}

// Stores four separate faces and leaves m_iDieValue as it was; the two-dice form also stores their
// sum.
void cVNQPGameState::SetPlayerDice(std::uint32_t player, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3,
                                   std::uint8_t d4) {
    if (player >= static_cast<std::uint32_t>(kNumPlayers)) {
        return;
    }
    std::int32_t* dice = m_Players[player].m_iDice;
    dice[0] = d1;
    dice[1] = d2;
    dice[2] = d3;
    dice[3] = d4;
}

// Null once the walk has passed the last square, so callers must test the result.
cVNTile* cVNQPGameState::GetCurrentlyProcessingTile() const {
    return m_iCurrentProcessSquare >= 0 && m_iCurrentProcessSquare < kNumTiles ? m_pTiles[m_iCurrentProcessSquare]
                                                                               : nullptr;
}

void cVNQPGameState::SaveGame(cVNBoardSaveData* save) {
    if (save == nullptr) {
        return;
    }
    save->Create(m_Players, -1, &m_sBanker, m_pTiles, kNumTiles, m_CurrentTurnIndex, m_bGameStarted);
    save->CreateMinigameWinners(m_MinigameWinners, kMaxRounds);
}

// The order of the table matters: ZevaderizOdiveRange holds indices into it. A range of 1 to 3
// covers CardTakeVantor, CardTakeThree and CardEarthquake, and index 2 is the card every accepted
// range contains.
void cVNQPGameState::CreateChestCards() {
    struct CardSpec {
        cVNCard::eCardType type;
        const char* key;
        std::int32_t popup;
    };
    static constexpr CardSpec kCards[kNumChestCards] = {
        {cVNCard::eCT_Landslide, "CardLandslide", 4},
        {cVNCard::eCT_LowestPlayerTakeOneVantor, "CardTakeVantor", 3},
        {cVNCard::eCT_LowestPlayerTakeThree, "CardTakeThree", 5},
        {cVNCard::eCT_Earthquake, "CardEarthquake", 6},
        {cVNCard::eCT_PropertyBoom, "CardPropertyBoom", 7},
    };
    for (std::int32_t i = 0; i < kNumChestCards; ++i) {
        m_ZevaderizOdiveCards[i].Create();
        m_ZevaderizOdiveCards[i].Init(kCards[i].type, CardType::None, kCards[i].key, kCards[i].popup, -1, -1);
    }
}

void cVNQPGameState::ResetPlayerDice() {
    for (cVNPlayerState& seat : m_Players) {
        for (std::int32_t& die : seat.m_iDice) {
            die = 0;
        }
        seat.m_iDieValue = 0;
    }
}

void cVNQPGameState::ResetTileOccupation() {
    for (cVNTile* tile : m_pTiles) {
        if (tile != nullptr) {
            tile->m_OccupiedPlayer = -1;
        }
    }
}

std::int32_t cVNQPGameState::GetPlayerDicePickPosition(std::int32_t seat) const {
    for (std::int32_t k = 0; k < kNumPlayers; ++k) {
        if (m_iDicePickOrder[k] == seat) {
            return k;
        }
    }
    return -1;
}

bool cVNQPGameState::AllPropertiesOwned() const {
    for (const cVNPropertyTile& property : m_PropertyTiles) {
        // A property without an owner and one held by the banker both count as unowned.
        if (property.m_pOwnedPlayer == nullptr || property.m_pOwnedPlayer->IsBanker()) {
            return false;
        }
    }
    return true;
}

bool cVNQPGameState::VantorsActive() const {
    for (std::int32_t i = 0; i < m_iNumVantors; ++i) {
        if (m_Vantors[i].AnyPlayerHoldsVantor()) {
            return true;
        }
    }
    return false;
}

void cVNQPGameState::ResetForNewRound() {
    for (cVNPlayerState& seat : m_Players) {
        seat.m_bPaysRentThisTurn = true;
    }
    m_iCurrentProcessSquare = 0;
    // Reads the round index and the property owners, so both must be settled before the round is
    // reset.
    UpdateExcludedTilesList();
}

std::int32_t cVNQPGameState::GetWealthiestPlayer() const {
    std::int32_t best = 0;
    for (std::int32_t i = 1; i < kNumPlayers; ++i) {
        // The strict comparison lets the lowest seat win a tie: with wealth 500, 700, 700, 200 the
        // result is seat 1.
        if (m_Players[i].CalcTotalWealth() > m_Players[best].CalcTotalWealth()) {
            best = i;
        }
    }
    return best;
}

bool cVNQPGameState::IsTileInExcludedTilesList(std::int32_t position) const {
    for (std::int32_t i = 0; i < m_iNumExcludedTiles; ++i) {
        if (m_pExcludedTiles[i] == position) {
            return true;
        }
    }
    return false;
}

void cVNQPGameState::GetExcludedTilesList(const std::int32_t** list, std::int32_t* count) const {
    *list = m_pExcludedTiles;
    *count = m_iNumExcludedTiles;
}

// Rebuilds the list from nothing each time. In round 0 SuperQuick gives 6 + 6 squares and the
// other modes 1 + 11, twelve either way. Later SuperQuick keeps its six, while the other modes
// exclude only square 0, and that only once all properties are owned.
void cVNQPGameState::UpdateExcludedTilesList() {
    using namespace qp_game_state_detail;
    std::int32_t count = 0;
    const auto add = [this, &count](std::int32_t position) {
        if (count < kMaxExcludedTiles) {
            m_pExcludedTiles[count++] = position;
        }
    };
    const bool firstRound = m_CurrentTurnIndex == 0;
    if (m_GameMode == eVNQP_SuperQuick) {
        for (const std::int32_t position : kSuperQuickAlways) {
            add(position);
        }
        if (firstRound) {
            for (const std::int32_t position : kSuperQuickFirstRound) {
                add(position);
            }
        }
    } else {
        if (firstRound || AllPropertiesOwned()) {
            add(0);
        }
        if (firstRound) {
            for (const std::int32_t position : kSpecialSquares) {
                add(position);
            }
        }
    }
    BubbleSort(m_pExcludedTiles, count);
    m_iNumExcludedTiles = count;
}

bool cVNQPGameState::HasPlayerWonAllMinigames(std::int32_t seat) const {
    const std::int32_t rounds = GetRuleSet().mNumRounds;
    // True only in the last round: with 5 rounds the index must be 4. The second test keeps the
    // loop inside m_MinigameWinners.
    if (rounds != m_CurrentTurnIndex + 1 || rounds > kMaxRounds) {
        return false;
    }
    for (std::int32_t r = 0; r < rounds; ++r) {
        if (m_MinigameWinners[r] != seat) {
            return false;
        }
    }
    return true;
}

bool cVNQPGameState::HasPlayerLostAllMinigames(std::int32_t seat) const {
    const std::int32_t rounds = GetRuleSet().mNumRounds;
    if (rounds != m_CurrentTurnIndex + 1 || rounds > kMaxRounds) {
        return false;
    }
    for (std::int32_t r = 0; r < rounds; ++r) {
        // A round still marked -1 has no winner and therefore counts as not won by this seat.
        if (m_MinigameWinners[r] == seat) {
            return false;
        }
    }
    return true;
}

// At most one seat can match, since each round stores a single winner; -1 is also the answer
// before the last round.
std::int32_t cVNQPGameState::GetPlayerWhoWonAllMinigames() const {
    for (std::int32_t seat = 0; seat < kNumPlayers; ++seat) {
        if (HasPlayerWonAllMinigames(seat)) {
            return seat;
        }
    }
    return -1;
}

}  // namespace Vant
