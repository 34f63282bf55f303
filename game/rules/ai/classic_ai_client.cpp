/*
 * Plays a computer seat: each request the simulator leaves with the client is answered by a
 * number, with -1 meaning no answer yet. GetPlayerInput is the hub. It is polled repeatedly, sends
 * the current transaction to a decision method and ends the task once a real answer comes back.
 * Decisions that take time keep their progress in members between polls: the timer flag, the
 * auction clock and the accounts sub-state. Buying, bidding and building share one estimate of
 * funds, cash plus what unbuilt properties would mortgage for, while a separate disposal order
 * settles what is given up first when cash is short.
 */
#include "game/rules/ai/classic_ai_client.h"

#include "framework/random/random_number.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/vantor.h"

namespace Vant {

// Indexed by m_ePersonality, so it needs one entry for each personality. DecideFine compares the
// value with a draw from 0 to 100: an entry of 100 accepts every draw, one of 80 refuses the draws
// above 80.
const AIPlayer_Internal_PersonalityInfo gcaAIPlayer_Internal_Personalities[EP_NumPersonalities] = {{100}, {80}, {80}};

namespace ai_client_detail {

using LoadData = cVantorProfile::LoadData;

iBoardSceneServices* Board() {
    return Service<iBoardSceneServices>::Get();
}

// Without a board service nothing can hold the game, so a game run without a scene is not stalled
// here.
bool SceneHoldsGame() {
    const iBoardSceneServices* board = Board();
    return board != nullptr && board->IsPausedForEvent();
}

// A missing board counts as idle, the opposite default to the other helpers. TimedWait refuses to
// start until this is true, so answering false would block every timed decision in a game without
// a scene.
bool CameraIdle() {
    const iBoardSceneServices* board = Board();
    return board == nullptr || board->IsCameraIdle();
}

bool ActionRuns() {
    const iBoardSceneServices* board = Board();
    return board != nullptr && board->IsActionActive();
}

bool MessageHoldsGame() {
    const iBoardSceneServices* board = Board();
    return board != nullptr && board->IsPausedForMessage();
}

}  // namespace ai_client_detail

// Fresh start for a seat with no earlier client. Trade slots, the building count, the auction flag
// and the wait flag are all cleared, because later polls read them as progress already made.
bool cVNCAIClient::Init() {
    cVNCClient::Init();
    mNumHousesBuiltThisTurn = 0;
    mThisTradeInfo = cThisTradeInfo{};
    for (std::int32_t i = 0; i < kNumTradeOffers; ++i) {
        maTradeOffers[i].Clear();
        mabTradeOffersInUse[i] = false;
    }
    // Drawn from the client channel, which the timed waits, the easy buyer and the fine decision
    // also use. An extra draw here would shift the values those get from the same seed.
    m_ePersonality = static_cast<EPersonality>(g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, EP_NumPersonalities));
    m_fTimeToBid = 0.0f;
    m_Evaluator.Init();
    m_bAuctionStarted = false;
    m_Timer.Stop();
    m_WaitingOnTimer = false;
    m_iControllerIndex = -1;
    return true;
}

// Takes a seat over from another client, possibly in the middle of a transaction. The base class
// goes first, since the code below reads the player, the current transaction and its packet.
bool cVNCAIClient::Init(cVNClient* previous) {
    Deinit();
    cVNCClient::Init(previous);
    m_ePersonality = static_cast<EPersonality>(g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, EP_NumPersonalities));
    m_fTimeToBid = 0.0f;
    if (m_pPlayer != nullptr) {
        m_pPlayer->SetPlayerType(ePT_AI);
    }
    m_iControllerIndex = -1;
    for (std::int32_t i = 0; i < kNumTradeOffers; ++i) {
        maTradeOffers[i].Clear();
        mabTradeOffersInUse[i] = false;
    }
    m_WaitingOnTimer = false;
    cAccountsData& record = cFeAccountsRecords::smAccountsData;
    // An initialised record means the accounts were already open under the previous client. The
    // screens are told to resign, and DoAccounts then starts at its closing step instead of
    // planning a new round of building and trading.
    if (record.mbInitialised) {
        if (iScreensServices* screens = Service<iScreensServices>::Get()) {
            screens->ResignShutdownAccounts();
            screens->ResignShutdownTradingPlayerSelect();
        }
        m_AccountsSubState = EAS_CloseAccounts;
    } else if (m_CurrentTransaction == eVNT_Accounts) {
        TransactionHelper::sAccounts body;
        // The accounts were requested but not yet opened, so the debt is copied from the pending
        // packet into the shared record. With mbRestart set, or a packet that cannot be read, the
        // record keeps what it holds.
        if (!record.mbRestart && TransactionHelper::GetMessage(m_CurrentPacket.pData, m_CurrentPacket.uiSize, body)) {
            record.mAmountOwed = body.amount;
            record.mPlayerOwedID = body.playerOwedID;
            record.mbCanBankrupt = body.bCanBankrupt != 0;
        }
        m_AccountsSubState = EAS_CloseAccounts;
    }
    mThisTradeInfo = cThisTradeInfo{};
    mNumHousesBuiltThisTurn = 0;
    return true;
}

void cVNCAIClient::Deinit() {
    cVNCClient::Deinit();
}

// The medium level is written into the shared profile options, not just kept here, so later
// SeatLevel calls for this seat see it too.
bool cVNCAIClient::Setup(std::int32_t playerIndex, cVNSimulator* simulator) {
    // A seat left without a type (the option for no human players gives every seat none) is played by
    // its computer client instead of sitting out: a game of inactive seats could never end.
    if (cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
        options != nullptr && playerIndex >= 0 && playerIndex < 4 &&
        options->mPlayerTypes[playerIndex] == ai_client_detail::LoadData::ePT_Invalid) {
        options->mPlayerTypes[playerIndex] = ai_client_detail::LoadData::ePT_MediumAI;
    }
    if (cVNCClient::Setup(playerIndex, simulator)) {
        m_pPlayer->SetPlayerType(ePT_AI);
    }
    return true;
}

std::int32_t cVNCAIClient::Seat() const {
    return m_pPlayer != nullptr ? m_pPlayer->GetPlayerID() : -1;
}

std::int32_t cVNCAIClient::GetDifficulty() const {
    return SeatLevel(Seat(), ai_client_detail::LoadData::ePT_MediumAI);
}

// Level of any seat, where the caller chooses what a human counts as: GetDifficulty passes medium,
// so a human seat reads as medium there. Missing options or a seat outside 0 to 3 also give
// medium, which covers the -1 from Seat.
std::int32_t cVNCAIClient::SeatLevel(std::int32_t seat, std::int32_t human) const {
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    if (options == nullptr || seat < 0 || seat >= 4) {
        return ai_client_detail::LoadData::ePT_MediumAI;
    }
    const std::int32_t type = options->mPlayerTypes[seat];
    return type == ai_client_detail::LoadData::ePT_Human ? human : type;
}

// Upper estimate of cash at hand without selling buildings. With 300 in cash, a bare property
// mortgaging for 60 and a built one mortgaging for 100, the result is 360: built and already
// mortgaged properties add nothing.
std::int32_t cVNCAIClient::CashPlusMortgagePotential() const {
    if (m_pPlayer == nullptr) {
        return 0;
    }
    std::int32_t total = m_pPlayer->GetMoney();
    for (std::int32_t i = 0; i < m_pPlayer->m_NumOwnedProperties; ++i) {
        const cVNPropertyTile* property = m_pPlayer->m_apOwnedProperties[i];
        if (!property->m_Mortgaged && property->m_PropertyCondition == 0) {
            total = AddMoney(total, property->m_MortgageValue);
        }
    }
    return total;
}

// Spreads a random pause over many polls: -1 while waiting, 1 once when it is over. One flag and
// one timer serve all callers, so only one such wait can be in progress at a time.
std::int32_t cVNCAIClient::TimedWait(float low, float high) {
    // Checked before the timer is started, so the pause begins after the camera has settled. A
    // camera that moves again later also delays the answer, even if the timer has run out.
    if (!ai_client_detail::CameraIdle()) {
        return -1;
    }
    if (!m_WaitingOnTimer) {
        m_WaitingOnTimer = true;
        m_Timer.Start(g_RandomNumberChannelManager.FRand(RAND_CLIENT, low, high));
        return -1;
    }
    if (m_Timer.IsRunning()) {
        return -1;
    }
    // Cleared on the way out so that the next request starts a new pause instead of finding this
    // one already expired.
    m_WaitingOnTimer = false;
    return 1;
}

std::int32_t cVNCAIClient::GetPlayerInput() {
    // Must run before the switch: TimedWait asks whether the timer still runs, and this is where
    // it is brought up to date.
    m_Timer.Update();
    if (m_pPlayer == nullptr) {
        return -1;
    }
    std::int32_t decision = -1;
    switch (m_CurrentTransaction) {
        case eVNT_CheckJailOptions:
        case eVNT_Continue:
            decision = 1;
            break;
        case eVNT_C_BeginRound:
            decision = TimedWait(1.0f, 2.5f);
            // The counters are reset only when the opening pause ends, which happens once a round.
            // The easy level's building limit counts from here.
            if (decision == 1) {
                mNumHousesBuiltThisTurn = 0;
                mThisTradeInfo = cThisTradeInfo{};
            }
            break;
        case eVNT_RollDiceForIntroPrompt:
        case eVNT_RollDiceForFinePrompt:
            decision = TimedWait(0.5f, 1.5f);
            break;
        case eVNT_BuyProperty:
            decision = DecideBuy();
            break;
        case eVNT_UseGetOutOfJailFree:
            decision = 2;
            break;
        case eVNT_PayFine:
            decision = DecideFine();
            break;
        case eVNT_UseGetOutOfJailFreeTimeUp:
            decision = 1;
            break;
        case eVNT_PayFineTimeUp:
            decision = 2;
            break;
        case eVNT_SendTradeOffer:
            decision = HandleTradeReply();
            break;
        case eVNT_NewBid:
            decision = DecideBid();
            break;
        case eVNT_ChooseAccounts:
            decision = 1;
            break;
        case eVNT_Accounts:
            decision = DoAccounts();
            break;
        case eVNT_GenerateCash:
            // Raises the money within this one call and answers 1 whatever was raised.
            GenerateCash();
            decision = 1;
            break;
        default:
            break;
    }
    // The task is ended only with a real answer. While the decision is -1 the transaction stays
    // current and the next poll comes back to the same case.
    if (decision != -1) {
        InternalEndCurrentTask();
    }
    return decision;
}

// Answers 1 to buy and 0 to decline. The square comes from the request, so it is checked for range
// and type before the cast to a property.
std::int32_t cVNCAIClient::DecideBuy() {
    const std::int32_t square = static_cast<std::int32_t>(RequestWord());
    if (m_pGameState == nullptr || square < 0 || square >= m_pGameState->GetNumTiles() ||
        m_pGameState->GetTile(square)->m_TileType != eTT_Property) {
        return 0;
    }
    const auto* property = static_cast<const cVNPropertyTile*>(m_pGameState->GetTile(square));
    const std::int32_t price = property->m_Value;
    const cVNVantor* set = property->m_pVantor;
    const std::int32_t money = m_pPlayer->GetMoney();
    const std::int32_t difficulty = GetDifficulty();
    if (difficulty == ai_client_detail::LoadData::ePT_EasyAI) {
        // An easy player who already holds part of the set buys whenever the cash is there.
        // Otherwise chance decides, and mortgages are never counted.
        if (set != nullptr && set->GetNumPropertiesHeldByPlayer(m_pPlayer) >= 1 && money >= price) {
            return 1;
        }
        const float draw = g_RandomNumberChannelManager.FRand(RAND_CLIENT, 0.0f, 1.0f);
        return draw < msEasyAIBuyProb && money >= price ? 1 : 0;
    }
    // Open means that no rival holds part of the set, so it could still be completed.
    const bool open = set == nullptr || !set->DoesAnotherPlayerOwnAProperty(m_pPlayer);
    // Medium always finds it worth blocking a rival's set. The hard level does so only if some
    // other player has the cash to buy the property.
    bool worthBlocking = difficulty == ai_client_detail::LoadData::ePT_MediumAI;
    if (!worthBlocking) {
        for (std::uint32_t i = 0; i < m_pGameState->GetNumPlayers(); ++i) {
            const cVNPlayerState* other = m_pGameState->GetPlayer(i);
            if (other != m_pPlayer && other->GetMoney() >= price) {
                worthBlocking = true;
            }
        }
    }
    // Take a price of 200, cash of 120 and 100 in possible mortgages. An open set is bought, since
    // 220 covers it. If a rival holds part of the set, cash alone must cover the price and the
    // answer is 0.
    if (open && price <= CashPlusMortgagePotential()) {
        return 1;
    }
    return worthBlocking && price <= money ? 1 : 0;
}

std::int32_t cVNCAIClient::DecideFine() {
    // Drawn before the money is checked, so the channel advances by one draw whether or not the
    // player can afford the bail.
    const std::int32_t draw = g_RandomNumberChannelManager.Rand(RAND_CLIENT, 0, 100);
    const bool pay = draw <= gcaAIPlayer_Internal_Personalities[m_ePersonality].m_ZiruruPayOutOfJail;
    if (m_pPlayer->GetMoney() < m_pGameState->GetRuleSet().mBailAmount) {
        return 0;
    }
    return pay ? 1 : 0;
}

// Answers -1 while thinking, 1 to bid and 0 to pass. The start state clears the flag, so each new
// auction restarts the clock.
std::int32_t cVNCAIClient::DecideBid() {
    if (cFeAuction::smAuctionData.meState == EAS_Start) {
        m_bAuctionStarted = false;
        return -1;
    }
    if (!m_bAuctionStarted) {
        m_fTimeInState = 0.0f;
        m_bAuctionStarted = true;
    }
    const sAuctionInfo& auction = m_pGameState->GetCurrentAuctionInfo();
    const std::int32_t square =
        auction.pAuctionTile != nullptr ? static_cast<std::int32_t>(auction.pAuctionTile->m_TileID) : -1;
    auto valueOfTile = [this, square] {
        return square >= 0 && square < cVNCSquareEvaluator::kNumSquares ? m_Evaluator.m_SquareValue[square] : 0;
    };
    // The clock has just been reset, so the thinking time is chosen now. It grows as the bid nears
    // the property's value: a next bid of 50 on a value of 200 gives a ratio of 0.25 and a delay
    // between 1 and 2.75.
    if (m_fTimeInState < 0.001f) {
        m_Evaluator.EvaluateValueOfProperties(Seat(), GetDifficulty());
        const std::int32_t value = valueOfTile();
        // A property worth nothing would divide by zero and never be answered: wait the longest time.
        const float ratio = value > 0 ? static_cast<float>(auction.iNextBid) / static_cast<float>(value) : 1.0f;
        const float high = 2.0f + 3.0f * ratio;
        // The delay normally comes from the general generator and leaves the client channel
        // untouched; the channel is only the fallback when there is no manager.
        RandomNumberManager* manager = RandomNumberManager::GetInstance();
        m_fTimeToBid = manager != nullptr ? manager->FRand(1.0f, high)
                                          : g_RandomNumberChannelManager.FRand(RAND_CLIENT, 1.0f, high);
    }
    if (m_fTimeInState < m_fTimeToBid) {
        return -1;
    }
    if (auction.iHighestBidder == Seat()) {
        return 0;
    }
    // Both tests are strict. With a next bid of 150, funds of 180 and a value of 160 the seat
    // bids; with a value of exactly 150 it passes. The value is worked out again because the first
    // estimate dates from the start of the delay.
    if (CashPlusMortgagePotential() > auction.iNextBid) {
        m_Evaluator.EvaluateValueOfProperties(Seat(), GetDifficulty());
        return valueOfTile() > auction.iNextBid ? 1 : 0;
    }
    return 0;
}

// A state machine moved on by polling. It returns 1 only from EAS_Finished, and most states do one
// small piece of work and return -1, so the game can run between them.
std::int32_t cVNCAIClient::DoAccounts() {
    if (ai_client_detail::SceneHoldsGame()) {
        return -1;
    }
    switch (m_AccountsSubState) {
        case EAS_None:
            m_Evaluator.EvaluateProbabilityOfLanding(Seat());
            m_Evaluator.EvaluateValueOfProperties(Seat(), GetDifficulty());
            m_AccountsSubState = EAS_BuyHouses;
            [[fallthrough]];
        case EAS_BuyHouses:
            // CheckToBuildHouses puts up at most one building a call, so this state repeats until
            // it returns false.
            if (!CheckToBuildHouses()) {
                m_AccountsSubState = EAS_Trading;
            }
            return -1;
        case EAS_Trading: {
            const bool sent =
                GetDifficulty() == ai_client_detail::LoadData::ePT_HardAI ? CheckToTrade2() : CheckToTrade();
            if (sent) {
                // Nothing in this method leaves the waiting state; it keeps returning -1 until the
                // sub-state is changed elsewhere.
                m_AccountsSubState = EAS_WaitingForTradeReply;
                return -1;
            }
            m_AccountsSubState = EAS_BuyHouses2;
            [[fallthrough]];
        }
        // Second round of building, for when no trade offer went out. Mortgages are lifted only
        // after it, so buildings have first call on the cash.
        case EAS_BuyHouses2:
            if (!CheckToBuildHouses()) {
                CheckToUnmortgage();
                m_AccountsSubState = EAS_Finished;
            }
            return -1;
        case EAS_PreScreen:
            m_AccountsSubState = EAS_WaitForTransition;
            return -1;
        case EAS_WaitForTransition:
            m_AccountsSubState = EAS_InScreen;
            return -1;
        case EAS_InScreen:
            m_AccountsSubState = EAS_CloseAccounts;
            return -1;
        // Entered directly by Init when the seat is taken over during accounts. It waits for a
        // running action, then closes trading or accounts according to what the shared records say
        // was open.
        case EAS_CloseAccounts: {
            if (ai_client_detail::ActionRuns()) {
                return -1;
            }
            // Screens a human left open when the seat passed to the computer.
            const cAccountsData& record = cFeAccountsRecords::smAccountsData;
            const bool tradeDirty = cFeTradingRecords::smTradingData.mbDataDirty;
            if (record.mbTradingMode) {
                CloseTrading(!tradeDirty);
            } else if (record.mbGoingTrading || (m_pPlayer->m_ePlayerState == ePTS_WaitForTrade && tradeDirty)) {
                CloseAccounts(false);
            } else {
                CloseAccounts(true);
            }
            if (iBoardSceneServices* board = ai_client_detail::Board()) {
                board->SetTileSelectionResult(-1);
            }
            m_AccountsSubState = EAS_Finished;
            return -1;
        }
        // The answer is held back until the board's action, its message and the moving money are
        // all done, so the turn does not go on under them.
        case EAS_Finished:
            if (ai_client_detail::ActionRuns() || ai_client_detail::MessageHoldsGame() ||
                cPlayerCornersRecords::sm_bMoneyMoving) {
                return -1;
            }
            return 1;
        case EAS_WaitingForTradeReply:
        default:
            return -1;
    }
}

// Buys one building at most and returns true if it did, so the caller asks again. False ends the
// building phase.
bool cVNCAIClient::CheckToBuildHouses() {
    cVNPlayerState* player = m_pPlayer;
    if (player->WasDoubleRolled() && !player->m_bInJail && player->GetPlayerStatus() != ePS_InJail) {
        return false;
    }
    const std::int32_t difficulty = GetDifficulty();
    const bool easy = difficulty == ai_client_detail::LoadData::ePT_EasyAI;
    if (easy && mNumHousesBuiltThisTurn >= kEasyBuildingLimit) {
        return false;
    }
    // A cheap test that avoids the evaluation below when the player holds no complete set.
    bool holdsSet = false;
    for (std::int32_t i = 0; i < player->m_NumOwnedProperties && !holdsSet; ++i) {
        const cVNVantor* set = player->m_apOwnedProperties[i]->m_pVantor;
        holdsSet = set != nullptr && set->PlayerHoldsVantor(player);
    }
    if (!holdsSet) {
        return false;
    }
    m_Evaluator.EvaluateProbabilityOfLanding(Seat());
    cVNVantor* chosen = nullptr;
    // Starting at the threshold makes it the least chance that qualifies. If it were 0.2, sets at
    // 0.15, 0.3 and 0.3 would leave the second chosen: the first is too low and a tie does not
    // replace the earlier one.
    float chance = smfProbBuildThreshold;
    for (std::int32_t n = 0; n < cVNCSquareEvaluator::kNumSets; ++n) {
        cVNVantor* set = m_pGameState->GetVantor(n);
        // The count is tested before the first property is read, as an empty set has none. That
        // first property's type then stands for the whole set.
        if (set == nullptr || set->m_NumProperties == 0 || !set->PlayerHoldsVantor(player) ||
            set->m_ppaProperties[0]->m_PropertyType != ePT_Site || set->FullyBuilt()) {
            continue;
        }
        const float p = m_Evaluator.GetProbabilityOfLandingOnVantor(n);
        if (p > chance) {
            chance = p;
            chosen = set;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    const std::int32_t housesLeft = m_pGameState->GetNumHousesLeft();
    const std::int32_t hotelsLeft = m_pGameState->GetNumHotelsLeft();
    const std::int32_t h = m_pGameState->GetRuleSet().mHotelLockLevel;
    for (std::int32_t i = chosen->m_NumProperties - 1; i >= 0; --i) {
        cVNPropertyTile* property = chosen->m_ppaProperties[i];
        const std::int32_t level = property->m_PropertyCondition;
        // The last level before a hotel needs a hotel in stock, lower ones a house. With h at 5,
        // levels 0 to 3 take a house, level 4 takes a hotel and level 5 matches neither.
        const bool stock = (level < h - 1 && housesLeft > 0) || (level == h - 1 && hotelsLeft > 0);
        if (!stock || !property->CanBuild() || property->m_Mortgaged) {
            continue;
        }
        const std::int32_t cost = property->GetCostOfNextUpgrade();
        // Easy players count cash only, so a cost that passes the next test is already covered and
        // they never reach the mortgaging below.
        const std::int32_t available = easy ? player->GetMoney() : CashPlusMortgagePotential();
        if (cost < 0 || cost >= available) {
            continue;
        }
        // Mortgages other sets, never the one being built on, and only for a set likely enough to
        // be landed on. It can raise too little, which is why the cash is tested again afterwards.
        if (player->GetMoney() < cost && chance > kMortgageToBuildThreshold) {
            GenerateCashFromMortgaging(chosen, cost);
        }
        if (player->GetMoney() < cost) {
            continue;
        }
        // The building goes up before it is paid for, so a refusal costs nothing.
        if (!property->AddBuilding()) {
            return false;
        }
        VantTrace(u"AI has bought a house\n");
        player->Pay(m_pGameState->GetBanker(), cost);
        ++mNumHousesBuiltThisTurn;
        SendHousesBoughtMessage(static_cast<std::int32_t>(property->m_TileID), 1);
        return true;
    }
    return false;
}

void cVNCAIClient::CheckToUnmortgage() {
    cVNPlayerState* player = m_pPlayer;
    const std::int32_t rate = m_pGameState->GetRuleSet().mMortgageRate;
    // Complete sets are freed first, then whatever the remaining cash allows. The cash is read
    // again for each property and must exceed the price: with 110 in hand, a cost of 110 is left
    // alone.
    for (const bool completeOnly : {true, false}) {
        for (std::int32_t i = 0; i < player->m_NumOwnedProperties; ++i) {
            cVNPropertyTile* property = player->m_apOwnedProperties[i];
            if (!property->m_Mortgaged || (completeOnly && !property->IsSetComplete())) {
                continue;
            }
            const std::int32_t value = property->GetUnMortgageValue(rate);
            if (value < player->GetMoney()) {
                property->m_Mortgaged = false;
                player->Pay(m_pGameState->GetBanker(), value);
            }
        }
    }
}

// Fills the list with the player's properties, walking smVantorOrder from its end, so the sets at
// its front are given up last. The caller's array must hold kMaxProperties entries. Mortgaged and
// built properties are included, so callers have to filter them.
std::int32_t cVNCAIClient::DisposalOrder(cVNPropertyTile** list) const {
    std::int32_t n = 0;
    for (std::int32_t k = cVNCSquareEvaluator::kNumSets - 1; k >= 0; --k) {
        const cVNVantor* set = m_pGameState->GetVantor(smVantorOrder[k]);
        if (set == nullptr) {
            continue;
        }
        for (std::int32_t i = 0; i < set->m_NumProperties; ++i) {
            if (set->m_ppaProperties[i]->m_pOwnedPlayer == m_pPlayer && n < cVNPlayerState::kMaxProperties) {
                list[n++] = set->m_ppaProperties[i];
            }
        }
    }
    return n;
}

void cVNCAIClient::GenerateCashFromMortgaging(const cVNVantor* excluded, std::int32_t amount) {
    cVNPlayerState* player = m_pPlayer;
    if (player->GetMoney() > amount) {
        return;
    }
    std::int32_t need = amount - player->GetMoney();
    cVNPropertyTile* list[cVNPlayerState::kMaxProperties];
    const std::int32_t count = DisposalOrder(list);
    // Properties from incomplete sets go first, and complete sets are touched only if that was not
    // enough. Needing 150, mortgages of 60 and 100 bring the need to 90 and then -10, where both
    // passes stop.
    for (const bool incompleteOnly : {true, false}) {
        for (std::int32_t i = 0; i < count && need > 0; ++i) {
            cVNPropertyTile* property = list[i];
            if (property->m_pVantor == excluded) {
                continue;
            }
            const bool allowed =
                incompleteOnly ? !property->m_Mortgaged && !property->IsSetComplete() : property->CanMortgage();
            if (allowed) {
                property->m_Mortgaged = true;
                m_pGameState->GetBanker()->Pay(player, property->m_MortgageValue);
                need -= property->m_MortgageValue;
            }
        }
    }
}

// Meets a demand for cash in order of harm: mortgage incomplete sets, then sell buildings, then
// mortgage whatever is still allowed.
void cVNCAIClient::GenerateCash() {
    cVNPlayerState* player = m_pPlayer;
    TransactionHelper::sGenerateCash body;
    if (m_CurrentPacket.uiMessageID != eVNT_GenerateCash ||
        !TransactionHelper::GetMessage(m_CurrentPacket.pData, m_CurrentPacket.uiSize, body)) {
        return;
    }
    if (static_cast<std::uint32_t>(body.amount) < static_cast<std::uint32_t>(player->GetMoney())) {
        return;
    }
    cVNPlayerState* banker = m_pGameState->GetBanker();
    std::int32_t need = body.amount - player->GetMoney();
    cVNPropertyTile* list[cVNPlayerState::kMaxProperties];
    const std::int32_t count = DisposalOrder(list);
    // Flag, payment and remaining need change together, so the loops can stop as soon as need
    // reaches zero.
    auto mortgage = [&](cVNPropertyTile* property) {
        property->m_Mortgaged = true;
        banker->Pay(player, property->m_MortgageValue);
        need -= property->m_MortgageValue;
    };
    for (std::int32_t i = 0; i < count && need > 0; ++i) {
        if (!list[i]->m_Mortgaged && !list[i]->IsSetComplete()) {
            mortgage(list[i]);
        }
    }
    if (need > 0) {
        const std::int32_t h = m_pGameState->GetRuleSet().mHotelLockLevel;
        std::int32_t housesLeft = m_pGameState->GetNumHousesLeft();
        housesLeft = housesLeft < 0 ? 0 : housesLeft;
        for (std::int32_t i = 0; i < count; ++i) {
            cVNVantor* set = list[i]->m_pVantor;
            if (list[i]->m_PropertyCondition <= 0 || set == nullptr) {
                continue;
            }
            std::int32_t setValue = 0;
            for (std::int32_t p = 0; p < set->m_NumProperties; ++p) {
                setValue += set->m_ppaProperties[p]->GetHousesValue();
            }
            // If the set's buildings are worth more than is needed, they are sold one at a time to
            // keep the rest. Otherwise all of them must go.
            if (setValue > need) {
                // Sell the set down evenly, a building from each property a pass.
                for (bool sold = true; sold;) {
                    sold = false;
                    for (std::int32_t p = 0; p < set->m_NumProperties; ++p) {
                        cVNPropertyTile* property = set->m_ppaProperties[p];
                        if (!property->CanSellHouse()) {
                            continue;
                        }
                        // Breaking up a hotel takes h - 1 houses from the stock, while selling a
                        // house returns one. With h at 5 and 2 houses left, a hotel sale gives -2.
                        housesLeft += property->m_PropertyCondition == h ? -(h - 1) : 1;
                        const std::int32_t gained = property->SellBuilding();
                        banker->Pay(player, gained);
                        need -= gained;
                        sold = true;
                        // Having enough money does not end the selling while the house count is
                        // negative: more buildings must go until the stock covers the houses that
                        // replaced hotels.
                        if (need <= 0 && housesLeft >= 0) {
                            return;
                        }
                    }
                }
            } else {
                // The sale pays the player itself, so the gain is measured from the change in
                // money instead of being paid again here.
                const std::int32_t before = player->GetMoney();
                list[i]->SellHousesOnVantor();
                need -= player->GetMoney() - before;
            }
        }
    }
    // Last resort: properties freed of their buildings above can now qualify, including those of
    // complete sets. If the list runs out, the method ends with the need unmet.
    for (std::int32_t i = 0; i < count && need > 0; ++i) {
        if (list[i]->CanMortgage()) {
            mortgage(list[i]);
        }
    }
}

}  // namespace Vant
