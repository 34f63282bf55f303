// The interface of the client that plays one seat: it answers the simulator's tasks through its own
// mailbox. The rule sets' clients implement it.
#pragma once
#include <cstdint>

#include "game/rules/transaction/packet_handler.h"

namespace Vant {

class cVNSimulator;
class cVNPlayerState;

class cVNClient {
public:
    virtual bool Init() = 0;
    virtual bool Init(cVNClient* previous) = 0;
    virtual void Deinit() = 0;
    virtual void Update() = 0;
    virtual bool ProcessTransaction(std::uint32_t senderID, cPacketHandler::sPacket* packet) = 0;
    [[nodiscard]] virtual std::int32_t GetClientID() const = 0;
    virtual bool Setup(std::int32_t playerIndex, cVNSimulator* simulator) = 0;
    virtual bool Ready() = 0;
    [[nodiscard]] virtual cVNPlayerState* GetPlayer() const = 0;
    virtual void Resign() = 0;

    std::int32_t m_iControllerIndex = -1;  // -1 for a computer player or an unmapped seat

protected:
    ~cVNClient() = default;
};

}  // namespace Vant
