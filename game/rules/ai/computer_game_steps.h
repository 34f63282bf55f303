// The steps every all-computer game harness takes alike, whatever the mode: the dealer, simulator and
// client types differ, the order they run and are torn down in does not.
#pragma once
#include <cstddef>

#include "game/rules/transaction/packet_handler.h"
#include "game/rules/vantor.h"

namespace Vant {

// Sets the dispatcher's simulation rate to step unless one is set already.
void EnsureSimulationRate(float step);

// Sets the game clock back to zero, where a fresh process starts it: a game then replays the same from its
// seed whatever games ran before it in the process, and its 32-bit clock never wraps within a game.
void ResetGameClock();

// Advances the game clock by one simulation step.
void AdvanceGameClock();

// One simulation step of the rules: dealer, simulator, then the clients once every seat is bound.
template <class Dealer, class Simulator, class Client, std::size_t Seats>
void TickComputerGame(Dealer& dealer, Simulator& simulator, Client (&clients)[Seats]) {
    dealer.Update();
    simulator.Update();
    for (Client& client : clients) {
        if (!client.Ready()) {
            return;
        }
    }
    for (Client& client : clients) {
        client.Update();
    }
}

// Tears a game down, clients first, and lets go of the game module's pointers when they name it.
template <class State, class Dealer, class Simulator, class Client, std::size_t Seats>
void StopComputerGame(State& state, Dealer& dealer, Simulator& simulator, Client (&clients)[Seats]) {
    for (Client& client : clients) {
        client.Deinit();
    }
    simulator.Deinit();
    dealer.Deinit();
    state.Deinit();
    if (gVantor.m_pSimulator == &simulator) {
        gVantor.m_pSimulator = nullptr;
        gVantor.m_pGameState = nullptr;
    }
    cSharedMemoryPacketHandler::DestroyMessageBuffers();
}

}  // namespace Vant
