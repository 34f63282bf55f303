// A quick-play game whose seats are all played by computer clients, created and wired as the game
// module sets up a game: the mailboxes, the game state from the profile's quick-play slot of the mode,
// the dealer, the simulator and one computer client per seat, stepped dealer, simulator, clients.
//
// Use: install the board scene, string, save (profile) services and the property-values table first;
// fill the mode's slot with SetupSlot; Start(mode, seed); then Step each simulation step and let the
// board scene run its own update after it.
#pragma once
#include <cstdint>

#include "game/rules/quickplay/qp_ai_client.h"
#include "game/rules/quickplay/qp_dealer.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"

namespace Vant {

// Seeds a game as the game module does: the dealer channel from the seed, the other channels from the
// dealer channel, the dealer's library generator and the mini-games' table position from the seed.
void SeedQuickPlayGame(std::int32_t seed);

class cVNQPComputerGame {
public:
    static constexpr std::int32_t kSeats = 4;
    static constexpr std::uint32_t kMailboxSize = 512;
    static constexpr std::int32_t kSimulatorID = 9;
    static constexpr float kSimulationStep = 1.0f / 20.0f;

    // Fills the slot for a new game of the mode: four computer seats of the given levels (1 easy, 2
    // medium, 3 hard; null for medium), the mode's rules, mini-games off (none can be played here) and
    // a cleared save.
    static void SetupSlot(cVantorProfile::QuickPlayGameSlot& slot, std::int32_t mode, const std::int32_t* levels);

    cVNQPComputerGame() = default;
    ~cVNQPComputerGame() { Stop(); }
    cVNQPComputerGame(const cVNQPComputerGame&) = delete;
    cVNQPComputerGame& operator=(const cVNQPComputerGame&) = delete;

    // Starts a game from the mode's slot of the installed profile (the game module plays that mode until
    // Stop); false when there is no profile.
    bool Start(std::int32_t mode, std::int32_t seed);
    void Tick();
    // Advances the game clock by one simulation step, then Tick.
    void Step();
    [[nodiscard]] bool IsOver() const { return m_bStarted && m_State.GetCurrentState() == eVNQP_EndGame; }
    void Stop();

    [[nodiscard]] cVNQPGameState& GetGameState() { return m_State; }
    [[nodiscard]] cVNQPSimulator& GetSimulator() { return m_Simulator; }
    [[nodiscard]] cVNQPDealer& GetDealer() { return m_Dealer; }
    [[nodiscard]] cVNQPAIClient& GetClient(std::int32_t seat) { return m_Clients[seat]; }

private:
    cVNQPGameState m_State;
    cVNQPDealer m_Dealer;
    cVNQPSimulator m_Simulator;
    cVNQPAIClient m_Clients[kSeats];
    Vantor::StartGameOptions m_PreviousOptions;  // the game module's, given back at Stop
    bool m_bStarted = false;
};

}  // namespace Vant
