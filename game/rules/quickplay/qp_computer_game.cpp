/*
 * Runs a quick-play game in which a computer client plays each seat. A caller first prepares the
 * profile's slot, then Start seeds the generators, loads the game state from that slot and wires
 * dealer, simulator and clients to it. Each Step moves the game clock on before the parties run,
 * while Tick runs them at the present time. Start overwrites the global game options and points
 * the global simulator and state at this object, so Stop must run to give the options back.
 */
#include "game/rules/quickplay/qp_computer_game.h"

#include "foundation/maths/rand_table.h"
#include "game/rules/ai/computer_game_steps.h"
#include "game/rules/random/library_rand.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/vantor.h"

namespace Vant {

void SeedQuickPlayGame(std::int32_t seed) {
    g_RandomNumberChannelManager.SeedGame(seed);
    g_LibraryRandom.Seed(static_cast<std::uint32_t>(seed));
    // The mini-games draw on the shared table of fractions, whose position the profile's defaults left at
    // the wall clock's: from the seed, the rounds' games and so their places replay with the game.
    RandTablePos = static_cast<std::uint32_t>(seed) & RandTableMask;
}

void cVNQPComputerGame::SetupSlot(cVantorProfile::QuickPlayGameSlot& slot, std::int32_t mode,
                                  const std::int32_t* levels) {
    using LoadData = cVantorProfile::LoadData;
    for (std::int32_t seat = 0; seat < kSeats; ++seat) {
        std::int32_t type = levels != nullptr ? levels[seat] : LoadData::ePT_MediumAI;
        // A level outside easy to hard becomes medium: 0 or 4 ends up as 2.
        if (type < LoadData::ePT_EasyAI || type > LoadData::ePT_HardAI) {
            type = LoadData::ePT_MediumAI;
        }
        slot.mLoadData.mPlayerTypes[seat] = type;
    }
    slot.mHouseRules.SetDefaults(mode);
    slot.mHouseRules.mMinigamesActive = 0;
    slot.mSaveData.ClearTurn();
    slot.mFlags = 0;
}

bool cVNQPComputerGame::Start(std::int32_t mode, std::int32_t seed) {
    // Ending a running game first restores the options, so the copy saved next is the game
    // module's and not the previous game's.
    Stop();
    m_PreviousOptions = gVantor.m_StartGameOptions;
    gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
    gVantor.m_StartGameOptions.m_GameMode = mode;
    cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot();
    // The options are given back here because m_bStarted is still false, and a later Stop would
    // return before restoring them.
    if (slot == nullptr) {
        gVantor.m_StartGameOptions = m_PreviousOptions;
        return false;
    }
    cSharedMemoryPacketHandler::ReopenMessageBuffers(kMailboxSize);
    SeedQuickPlayGame(seed);
    EnsureSimulationRate(kSimulationStep);
    ResetGameClock();
    // The dealer's pacing flags live outside the dealer object, so values from an earlier game
    // would otherwise carry over.
    VNQPDealer_Internal::ResetAll();
    iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    m_State.Load(board);
    m_State.SetGameMode(static_cast<std::uint32_t>(mode));
    m_State.Initialise(slot->mLoadData, &slot->mSaveData, &slot->mHouseRules);
    m_Dealer.Init(&m_State);
    m_Dealer.SetSimulator(&m_Simulator);
    m_Simulator.Init(&m_State, kSimulatorID);
    m_Simulator.SetGameMode(static_cast<std::uint32_t>(mode));
    gVantor.m_pSimulator = &m_Simulator;
    gVantor.m_pGameState = &m_State;
    if (board != nullptr) {
        board->SetSimulator(&m_Simulator);
        board->ManagerInit(&m_Simulator);
    }
    for (std::int32_t seat = 0; seat < kSeats; ++seat) {
        m_Clients[seat].Init();
        m_Simulator.AddClient(&m_Clients[seat], seat);
    }
    m_bStarted = true;
    return true;
}

void cVNQPComputerGame::Tick() {
    if (!m_bStarted) {
        return;
    }
    TickComputerGame(m_Dealer, m_Simulator, m_Clients);
}

void cVNQPComputerGame::Step() {
    AdvanceGameClock();
    Tick();
}

void cVNQPComputerGame::Stop() {
    if (!m_bStarted) {
        return;
    }
    StopComputerGame(m_State, m_Dealer, m_Simulator, m_Clients);
    gVantor.m_StartGameOptions = m_PreviousOptions;
    m_bStarted = false;
}

}  // namespace Vant
