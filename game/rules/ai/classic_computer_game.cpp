/*
 * Prepares a profile slot and runs one computer-only game from it. The slot's load data, save data
 * and house rules feed the game state, which the dealer and simulator then work on, with one
 * client bound to each seat. A single started flag governs the lifetime: ticks do nothing before a
 * successful start, and teardown runs once per start.
 */
#include "game/rules/ai/classic_computer_game.h"

#include "game/rules/ai/computer_game_steps.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/vantor.h"

namespace Vant {

void cVNCComputerGame::SetupSlot(cVantorProfile::ClassicGameSlot& slot, std::int32_t numSeats,
                                 const std::int32_t* levels, cVantorProfile::LoadData::eTheme theme) {
    using LoadData = cVantorProfile::LoadData;
    slot.mLoadData.SetTheme(theme);
    for (std::int32_t seat = 0; seat < kMaxSeats; ++seat) {
        std::int32_t type = LoadData::ePT_None;
        if (seat < numSeats) {
            // A level outside easy to hard falls back to medium, so with levels {3, 0} seat 0 is
            // hard and seat 1 medium.
            type = levels != nullptr ? levels[seat] : LoadData::ePT_MediumAI;
            if (type < LoadData::ePT_EasyAI || type > LoadData::ePT_HardAI) {
                type = LoadData::ePT_MediumAI;
            }
        }
        slot.mLoadData.mPlayerTypes[seat] = type;
    }
    slot.mHouseRules.SetDefaults(theme);
    slot.mSaveData.ClearTurn();
    for (cVNBoardSaveData::cPlayerInfo& player : slot.mSaveData.m_pPlayers) {
        // Read after SetDefaults, which fills in the rules for the theme.
        player.m_Money = slot.mHouseRules.mStartCash;
    }
}

bool cVNCComputerGame::Start(std::int32_t seed) {
    // Ends a running game first, so a failed start leaves the object stopped.
    Stop();
    cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot();
    if (slot == nullptr) {
        return false;
    }
    cSharedMemoryPacketHandler::ReopenMessageBuffers(kMailboxSize);
    g_RandomNumberChannelManager.SeedGame(seed);  // as the game module seeds a game
    EnsureSimulationRate(kSimulationStep);
    ResetGameClock();
    cFeAuction::smAuctionData = cAuctionData{};
    cFeAccountsRecords::smAccountsData.Clear();

    m_State.Load(Service<iBoardSceneServices>::Get());
    m_State.Initialise(slot->mLoadData, &slot->mSaveData, &slot->mHouseRules);
    m_Dealer.Init(&m_State);
    m_Dealer.SetSimulator(&m_Simulator);
    m_Simulator.Init(&m_State, kSimulatorID);
    // StopComputerGame clears both of these pointers only while this one still names the same
    // simulator.
    gVantor.m_pSimulator = &m_Simulator;
    gVantor.m_pGameState = &m_State;
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->SetSimulator(&m_Simulator);
        board->ManagerInit(&m_Simulator);
    }
    for (std::int32_t seat = 0; seat < kMaxSeats; ++seat) {
        m_Clients[seat].Init();
        m_Simulator.AddClient(&m_Clients[seat], seat);
    }
    m_bStarted = true;
    return true;
}

void cVNCComputerGame::Tick() {
    if (!m_bStarted) {
        return;
    }
    TickComputerGame(m_Dealer, m_Simulator, m_Clients);
}

void cVNCComputerGame::Step() {
    // The clock moves first, so dealer, simulator and clients all run at the new time.
    AdvanceGameClock();
    Tick();
}

void cVNCComputerGame::Stop() {
    if (!m_bStarted) {
        return;
    }
    StopComputerGame(m_State, m_Dealer, m_Simulator, m_Clients);
    // Makes a second Stop, such as the destructor's, do nothing.
    m_bStarted = false;
}

}  // namespace Vant
