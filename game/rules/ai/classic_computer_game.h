// A Classic game whose seats are all played by computer clients, created and wired as the game module
// sets up a game: the mailboxes, the game state from the profile's Classic slot, the dealer, the
// simulator and one computer client per seat, stepped dealer, simulator, clients.
//
// Use: install the board scene, string, save (profile) services and the property-values table first;
// fill the profile's Classic slot with SetupSlot; Start(seed); then each simulation step advance the
// game clock (or call Step, which does) and let the board scene run its own update after Tick.
#pragma once
#include <cstdint>

#include "game/rules/ai/classic_ai_client.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/dealer/classic_dealer.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/vantor_profile.h"

namespace Vant {

class cVNCComputerGame {
public:
    static constexpr std::int32_t kMaxSeats = 4;
    static constexpr std::uint32_t kMailboxSize = 512;
    static constexpr std::int32_t kSimulatorID = 9;
    static constexpr float kSimulationStep = 1.0f / 20.0f;

    // Fills the slot's set-up for a new game: seats below numSeats are computer seats of the given
    // levels (1 easy, 2 medium, 3 hard; null for medium), the others empty; theme and start cash from
    // the theme; a cleared save holding the start cash.
    static void SetupSlot(cVantorProfile::ClassicGameSlot& slot, std::int32_t numSeats, const std::int32_t* levels,
                          cVantorProfile::LoadData::eTheme theme);

    cVNCComputerGame() = default;
    ~cVNCComputerGame() { Stop(); }
    cVNCComputerGame(const cVNCComputerGame&) = delete;
    cVNCComputerGame& operator=(const cVNCComputerGame&) = delete;

    // Seeds the dealer channel with seed and the other channels from it, creates the mailboxes and starts a game from
    // the Classic slot of the installed profile on the installed board scene. False when there is no profile.
    bool Start(std::int32_t seed);
    // One simulation step of the rules: dealer, simulator, then every ready client.
    void Tick();
    // Advances the game clock by one simulation step, then Tick.
    void Step();
    [[nodiscard]] bool IsOver() const { return m_bStarted && m_State.GetCurrentState() == eVNC_EndGame; }
    // Tears the game down; Start may be called again after.
    void Stop();

    [[nodiscard]] cVNCGameState& GetGameState() { return m_State; }
    [[nodiscard]] cVNCSimulator& GetSimulator() { return m_Simulator; }
    [[nodiscard]] cVNCDealer& GetDealer() { return m_Dealer; }
    [[nodiscard]] cVNCAIClient& GetClient(std::int32_t seat) { return m_Clients[seat]; }

private:
    cVNCGameState m_State;
    cVNCDealer m_Dealer;
    cVNCSimulator m_Simulator;
    cVNCAIClient m_Clients[kMaxSeats];
    bool m_bStarted = false;
};

}  // namespace Vant
