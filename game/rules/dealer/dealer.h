// The dealer role: it paces a game, hands out seats and round seeds, draws cards, clocks auctions and
// carries out agreed trades, talking to the simulator only through transactions.
#pragma once
#include <cstdint>

#include "game/rules/transaction/packet_handler.h"

namespace Vant {

class cVNGameState;

// Whether the dealer's current step may proceed.
enum eDealerSubState : std::int32_t { eGSSS_Waiting = 0, eGSSS_Ready = 1, eGSSS_NumSubStates = 2 };

class cVNDealer {
public:
    virtual bool Init(cVNGameState* gameState) = 0;
    virtual void Deinit() = 0;
    virtual bool Update() = 0;
    virtual bool ProcessTransaction(std::uint32_t sender, cPacketHandler::sPacket* packet) = 0;

protected:
    ~cVNDealer() = default;
};

}  // namespace Vant
