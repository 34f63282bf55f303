#include "game/rules/ai/classic_computer_game.h"

#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/screens/screens_services.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/vantor.h"
#include "game/scene/board_scene_services.h"

namespace Vant {

void cVNCComputerGame::SetupSlot(cVantorProfile::ClassicGameSlot& slot, std::int32_t numSeats,
                                 const std::int32_t* levels, cVantorProfile::LoadData::eTheme theme) {
    using LoadData = cVantorProfile::LoadData;
    slot.mLoadData.SetTheme(theme);
    for (std::int32_t seat = 0; seat < kMaxSeats; ++seat) {
        std::int32_t type = LoadData::ePT_None;
        if (seat < numSeats) {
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
        player.m_Money = slot.mHouseRules.mStartCash;
    }
}

bool cVNCComputerGame::Start(std::int32_t seed) {
    Stop();
    cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot();
    if (slot == nullptr) {
        return false;
    }
    cSharedMemoryPacketHandler::DestroyMessageBuffers();
    cSharedMemoryPacketHandler::CreateMessageBuffers(kMailboxSize);
    cPacketHandler::ResetClientUIDs();
    // As the game module seeds a game: the dealer channel from the seed, the others from the dealer.
    g_RandomNumberChannelManager.SetSeed(RAND_DEALER, seed);
    for (const eRandChannels channel : {RAND_DICE, RAND_SIM, RAND_CLIENT, RAND_SCENE, RAND_MINIGAME}) {
        g_RandomNumberChannelManager.SetSeed(channel, g_RandomNumberChannelManager.Rand(RAND_DEALER, 0, 32767));
    }
    if (KRELL::Clocks::Dispatcher::GetSimRate() <= 0.0f) {
        KRELL::Clocks::Dispatcher::SetSimRate(kSimulationStep);
    }
    cFeAuction::smAuctionData = cAuctionData{};
    cFeAccounts::smAccountsData.Clear();

    m_State.Load(Service<iBoardSceneServices>::Get());
    m_State.Initialise(slot->mLoadData, &slot->mSaveData, &slot->mHouseRules);
    m_Dealer.Init(&m_State);
    m_Dealer.SetSimulator(&m_Simulator);
    m_Simulator.Init(&m_State, kSimulatorID);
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
    m_Dealer.Update();
    m_Simulator.Update();
    for (cVNCAIClient& client : m_Clients) {
        if (!client.Ready()) {
            return;  // the clients run only once every seat is bound
        }
    }
    for (cVNCAIClient& client : m_Clients) {
        client.Update();
    }
}

void cVNCComputerGame::Step() {
    cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    clock = clock + cTime(static_cast<std::int32_t>(KRELL::Clocks::Dispatcher::GetSimRate() * 3000.0f + 0.5f));
    Tick();
}

void cVNCComputerGame::Stop() {
    if (!m_bStarted) {
        return;
    }
    for (cVNCAIClient& client : m_Clients) {
        client.Deinit();
    }
    m_Simulator.Deinit();
    m_Dealer.Deinit();
    m_State.Deinit();
    if (gVantor.m_pSimulator == &m_Simulator) {
        gVantor.m_pSimulator = nullptr;
        gVantor.m_pGameState = nullptr;
    }
    cSharedMemoryPacketHandler::DestroyMessageBuffers();
    m_bStarted = false;
}

}  // namespace Vant
